#pragma once
// A view: a rectangle of the screen backed by a layer, with subviews, layout, drawing, hit testing and touch
// handling. Main thread only. Views are made with std::make_shared (or View::make).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/affine_transform.h"
#include "platform/graphics/color.h"
#include "platform/graphics/context.h"
#include "platform/quartz/layer.h"
#include "platform/uikit/responder.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;
using ViewPtr = std::shared_ptr<View>;

enum AutoresizingMask : unsigned {
    ViewAutoresizingNone = 0,
    ViewAutoresizingFlexibleLeftMargin = 1 << 0,
    ViewAutoresizingFlexibleWidth = 1 << 1,
    ViewAutoresizingFlexibleRightMargin = 1 << 2,
    ViewAutoresizingFlexibleTopMargin = 1 << 3,
    ViewAutoresizingFlexibleHeight = 1 << 4,
    ViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ViewContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left,
                             Right, TopLeft, TopRight, BottomLeft, BottomRight };

enum class ViewAnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// The platform's option bits for block animations.
enum ViewAnimationOptions : unsigned {
    ViewAnimationOptionLayoutSubviews = 1 << 0,
    ViewAnimationOptionAllowUserInteraction = 1 << 1,
    ViewAnimationOptionBeginFromCurrentState = 1 << 2,
    ViewAnimationOptionRepeat = 1 << 3,
    ViewAnimationOptionAutoreverse = 1 << 4,
    ViewAnimationOptionOverrideInheritedDuration = 1 << 5,
    ViewAnimationOptionOverrideInheritedCurve = 1 << 6,
    ViewAnimationOptionAllowAnimatedContent = 1 << 7,
    ViewAnimationOptionShowHideTransitionViews = 1 << 8,
    ViewAnimationOptionCurveEaseInOut = 0 << 16,
    ViewAnimationOptionCurveEaseIn = 1 << 16,
    ViewAnimationOptionCurveEaseOut = 2 << 16,
    ViewAnimationOptionCurveLinear = 3 << 16,
};

class View : public Responder, public ca::LayerDelegate {
public:
    static ViewPtr make(const cg::Rect& frame = {}) { return std::make_shared<View>(frame); }
    explicit View(const cg::Rect& frame = {});
    // A view over a layer of a particular kind (the platform's layerClass).
    View(const cg::Rect& frame, ca::LayerPtr layer);
    ~View() override;

    const ca::LayerPtr& layer() const { return layer_; }

    // Geometry. The frame is in the superview's coordinates; with a transform other than the identity it is
    // the bounding box, and setting it is undefined, as on the platform.
    cg::Rect frame() const { return layer_->frame(); }
    virtual void setFrame(const cg::Rect& frame);
    cg::Rect bounds() const { return layer_->bounds(); }
    virtual void setBounds(const cg::Rect& bounds);
    cg::Point center() const { return layer_->position(); }
    void setCenter(cg::Point center);
    cg::AffineTransform transform() const { return layer_->affineTransform(); }
    void setTransform(const cg::AffineTransform& t);

    // Appearance.
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden);
    bool isOpaque() const { return layer_->isOpaque(); }
    void setOpaque(bool opaque) { layer_->setOpaque(opaque); }
    std::optional<cg::Color> backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(std::optional<cg::Color> color);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    ViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(ViewContentMode mode);
    double contentScaleFactor() const { return layer_->contentsScale(); }
    void setContentScaleFactor(double scale) { layer_->setContentsScale(scale); }
    bool clearsContextBeforeDrawing() const { return clearsContextBeforeDrawing_; }
    void setClearsContextBeforeDrawing(bool b) { clearsContextBeforeDrawing_ = b; }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    ViewPtr viewWithTag(int tag);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool b) { userInteractionEnabled_ = b; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool b) { multipleTouchEnabled_ = b; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool b) { exclusiveTouch_ = b; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool b) { autoresizesSubviews_ = b; }

    // The hierarchy.
    ViewPtr superview() const { return superview_.lock(); }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    // The window the view is in (null when not in one).
    std::shared_ptr<Window> window() const;
    void addSubview(const ViewPtr& view);
    void insertSubviewAtIndex(const ViewPtr& view, std::size_t index);
    void insertSubviewAboveSubview(const ViewPtr& view, const View* sibling);
    void insertSubviewBelowSubview(const ViewPtr& view, const View* sibling);
    void exchangeSubviewAtIndex(std::size_t a, std::size_t b);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOfView(const View* view) const;

    // Hooks around changes of the hierarchy.
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // Layout: layoutSubviews runs before the next frame after setNeedsLayout, or now from layoutIfNeeded.
    virtual void layoutSubviews() {}
    void setNeedsLayout() { layer_->setNeedsLayout(); }
    void layoutIfNeeded() { layer_->layoutIfNeeded(); }
    virtual cg::Size sizeThatFits(cg::Size size) const { return bounds().size; }
    void sizeToFit();

    // Drawing: drawRect draws in view coordinates (y down); views that do not override it draw nothing.
    virtual void drawRect(const cg::Rect& rect);
    void setNeedsDisplay() { layer_->setNeedsDisplay(); }
    void setNeedsDisplayInRect(const cg::Rect& rect) { layer_->setNeedsDisplayInRect(rect); }
    // The context drawRect draws into (valid only inside drawRect), the platform's current context.
    static cg::Context* currentContext();

    // Hit testing: the deepest descendant that is visible, takes touches and contains the point.
    virtual ViewPtr hitTest(cg::Point point, Event* event);
    virtual bool pointInside(cg::Point point, Event* event) const;

    // Coordinates (a null view means the window's coordinates).
    cg::Point convertPointToView(cg::Point p, const View* view) const;
    cg::Point convertPointFromView(cg::Point p, const View* view) const;
    cg::Rect convertRectToView(const cg::Rect& r, const View* view) const;
    cg::Rect convertRectFromView(const cg::Rect& r, const View* view) const;

    // Gesture recognisers attached to this view.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // The responder after this view: the controller that owns it (set by the controller), else the superview.
    std::shared_ptr<Responder> nextResponder() const override;
    void setViewController(std::weak_ptr<Responder> controller) { controller_ = std::move(controller); }
    std::shared_ptr<Responder> viewController() const { return controller_.lock(); }

    // Block animations: the model changes at once, the presentation animates. The completion hears whether
    // every animation made by the block ran to its end (a later animation of the same property cuts one short).
    static void animateWithDuration(double duration, double delay, unsigned options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = nullptr);
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = nullptr) {
        animateWithDuration(duration, 0, 0, animations, std::move(completion));
    }
    static void performWithoutAnimation(const std::function<void()>& changes);
    // The older begin/commit form.
    static void beginAnimations(const std::string& animationID = {});
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(ViewAnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool b);
    // The did-stop message: the selector gets a dictionary {"animationID", "finished"}; the callback the same.
    static void setAnimationDelegate(std::weak_ptr<ns::Object> delegate);
    static void setAnimationDidStopSelector(const ns::Selector& selector);
    static void setAnimationDidStopCallback(std::function<void(const std::string& animationID, bool finished)> f);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    // ca::LayerDelegate
    void drawLayerInContext(ca::Layer& layer, cg::Context& ctx) override;
    void layoutSublayersOfLayer(ca::Layer& layer) override;
    ca::AnimationPtr actionForLayer(ca::Layer& layer, const std::string& key) override;

protected:
    virtual void resizeSubviewsWithOldSize(cg::Size oldSize);
    void resizeWithOldSuperviewSize(cg::Size oldSize);
    // Called when the view joins or leaves a window (also for every descendant).
    void notifyWindowChange(Window* newWindow);

private:
    friend class Window;
    void insertSubviewAt(const ViewPtr& view, std::size_t index);
    void setBoundsKeepingLayout(const cg::Rect& bounds);

    ca::LayerPtr layer_;
    std::weak_ptr<View> superview_;
    std::vector<ViewPtr> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::weak_ptr<Responder> controller_;
    ViewContentMode contentMode_ = ViewContentMode::ScaleToFill;
    bool clearsContextBeforeDrawing_ = true;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    unsigned autoresizingMask_ = ViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
};

}  // namespace ui
