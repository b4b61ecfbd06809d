#pragma once
// The layer tree: geometry, appearance, contents and drawing. Coordinates are points with the origin at the
// top-left corner and y going down, as the user-interface kit has them. Layers belong to the main thread,
// except that a tiled layer's drawInContext runs on worker threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/affine_transform.h"
#include "platform/graphics/color.h"
#include "platform/graphics/context.h"
#include "platform/graphics/image.h"
#include "platform/quartz/animation.h"

namespace ca {

class Layer;
using LayerPtr = std::shared_ptr<Layer>;

// Who draws and lays out a layer that does not do it itself.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    // Draw the layer's content; the context is in layer coordinates and clipped to the area to repaint. A
    // delegate that leaves this unanswered leaves the layer without drawn content.
    virtual void drawLayerInContext(Layer& layer, cg::Context& ctx);
    virtual void layoutSublayersOfLayer(Layer&) {}
    // How far above and below its bounds the layer's drawn content may reach (a line of text taller than a
    // label); asked before each repaint. Unless the layer masks to its bounds, what is drawn there shows.
    virtual double drawingOverflowForLayer(const Layer&) const { return 0; }
    // An animation to run when the property `key` changes; null (the default) changes it at once.
    virtual AnimationPtr actionForLayer(Layer&, const std::string& key) { return nullptr; }
};

// How contents are placed in the bounds.
enum class ContentsGravity { Resize, ResizeAspect, ResizeAspectFill, Center, Top, Bottom, Left, Right,
                             TopLeft, TopRight, BottomLeft, BottomRight };

// What the compositor reads: the values shown now, with animations applied.
struct PresentationState {
    cg::Rect bounds;
    cg::Point position;
    cg::AffineTransform transform;
    double opacity = 1;
};

class Layer : public ns::Object {
public:
    static LayerPtr make() { return std::make_shared<Layer>(); }
    Layer();
    ~Layer() override;

    // Geometry.
    cg::Rect bounds() const { return bounds_; }
    void setBounds(const cg::Rect& bounds);
    cg::Point position() const { return position_; }
    void setPosition(cg::Point position);
    cg::Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(cg::Point anchor);
    // The bounding box of the bounds in the superlayer; setting it keeps the transform and sets position and
    // bounds size (as the platform does, the result is only exact for an identity transform).
    cg::Rect frame() const;
    void setFrame(const cg::Rect& frame);
    cg::AffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(const cg::AffineTransform& t);
    // The platform's 3D transform is only used in its affine form here.
    cg::AffineTransform transform() const { return transform_; }
    void setTransform(const cg::AffineTransform& t) { setAffineTransform(t); }
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) { zPosition_ = z; }

    // Appearance.
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    std::optional<cg::Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<cg::Color> color);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    cg::Color borderColor() const { return borderColor_; }
    void setBorderColor(const cg::Color& color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    cg::ImagePtr contents() const { return contents_; }
    void setContents(cg::ImagePtr image);
    ContentsGravity contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(ContentsGravity g);
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale);
    bool needsDisplayOnBoundsChange() const { return needsDisplayOnBoundsChange_; }
    void setNeedsDisplayOnBoundsChange(bool b) { needsDisplayOnBoundsChange_ = b; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // A layer whose alpha masks this layer and its sublayers: only where the mask paints does anything show,
    // as strongly as the mask is opaque. The mask sits in this layer's coordinates, belongs to no tree, and
    // follows only its own geometry (nothing resizes it with this layer).
    LayerPtr mask() const { return mask_; }
    void setMask(LayerPtr mask);

    // The delegate is held weakly. A view owns its layer and is its delegate through setOwnerDelegate, which
    // the view clears when it goes.
    void setDelegate(std::weak_ptr<LayerDelegate> delegate);
    LayerDelegate* delegate() const;
    void setOwnerDelegate(LayerDelegate* owner) { ownerDelegate_ = owner; }

    // The tree.
    Layer* superlayer() const { return superlayer_; }
    const std::vector<LayerPtr>& sublayers() const { return sublayers_; }
    void addSublayer(const LayerPtr& layer);
    void insertSublayerAtIndex(const LayerPtr& layer, std::size_t index);
    void insertSublayerAbove(const LayerPtr& layer, const Layer* sibling);
    void insertSublayerBelow(const LayerPtr& layer, const Layer* sibling);
    void replaceSublayer(const Layer* old, const LayerPtr& replacement);
    void removeFromSuperlayer();
    void setSublayers(const std::vector<LayerPtr>& layers);
    // The topmost layer of the tree.
    const Layer* rootLayer() const;
    bool isDescendantOf(const Layer* ancestor) const;

    // The transform from this layer's coordinates to its superlayer's (model values).
    cg::AffineTransform transformToSuperlayer() const;
    // Coordinates between layers of one tree; a null other layer means the root's coordinates.
    cg::Point convertPointToLayer(cg::Point p, const Layer* other) const;
    cg::Point convertPointFromLayer(cg::Point p, const Layer* other) const;
    cg::Rect convertRectToLayer(const cg::Rect& r, const Layer* other) const;
    cg::Rect convertRectFromLayer(const cg::Rect& r, const Layer* other) const;
    // The transform from this layer's coordinates to the root's.
    cg::AffineTransform transformToRoot() const;
    bool containsPoint(cg::Point p) const { return bounds_.contains(p); }
    // The deepest visible layer at a point given in the superlayer's coordinates.
    Layer* hitTest(cg::Point pointInSuperlayer);

    // Drawing. setNeedsDisplay asks for the whole bounds to be drawn again before the next frame.
    void setNeedsDisplay();
    virtual void setNeedsDisplayInRect(const cg::Rect& rect);
    // Paints drawing that lies on top of everything the layer shows: at the next display, `over`
    // paints onto the pixels already there, clipped to rect, instead of the area being cleared and
    // drawn again whole. For content that only gained drawing on top, this gives the pixels a
    // repaint would. Where no pixels are kept yet or a repaint is due anyway, rect is repainted
    // whole instead. A tiled layer may run `over` on its worker threads.
    using Overdraw = std::function<void(cg::Context&)>;
    virtual void setNeedsDisplayOverInRect(const cg::Rect& rect, Overdraw over);
    bool needsDisplay() const { return !dirtyRect_.isNull() || !overdraws_.empty(); }
    void displayIfNeeded();
    // Draws the dirty area into the backing store now.
    virtual void display();
    // Draws the layer into ctx, in layer coordinates. The default asks the delegate; a subclass overrides it.
    virtual void drawInContext(cg::Context& ctx);
    // The backing store's pixels as drawn so far (null when the layer draws nothing); for tests and tools.
    cg::ImagePtr backingImage() const;
    // How far above and below the bounds the content last drawn reaches (see drawingOverflowForLayer).
    double drawnOverflow() const { return drawnOverflow_; }

    // Layout.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // Animations.
    void addAnimation(const AnimationPtr& animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    AnimationPtr animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty(); }
    // The animation for a property change; the default asks the delegate, which says none.
    virtual AnimationPtr actionForKey(const std::string& key);
    // The values shown at a time (the model values where nothing animates).
    PresentationState presentationAt(double time) const;
    PresentationState presentation() const { return presentationAt(mediaTime()); }
    AnimationValue modelValueForKey(const std::string& key) const;

    // Bumped on every change the compositor must show; the compositor compares it with what it drew last.
    std::uint64_t changeCount() const { return changeCount_; }
    std::uint64_t contentVersion() const { return contentVersion_; }
    // Bumped by the changes of how the layer looks other than its drawn content.
    std::uint64_t appearanceCount() const { return appearanceCount_; }
    // The area (layer coordinates) of the drawn content changed since content version `version`, when
    // every change since repainted a known part of it; null when one redrew it all or is forgotten.
    cg::Rect contentChangedSince(std::uint64_t version) const;

    // For the compositor: the backing store (opaque handle owned by the .cpp), its scale and size.
    struct Backing;
    const Backing* backing() const { return backing_.get(); }
    // Finishes animations that are over at `time`, telling their delegates (called by the display link and
    // by timers).
    void finishAnimationsDueAt(double time);

protected:
    // A change that shows without repainting the contents.
    void touch() { ++changeCount_; ++appearanceCount_; }
    // Asks for a frame for a change that shows nothing yet (a repaint asked for).
    void requestFrame() { ++changeCount_; }
    // The drawn content changed everywhere, or only within rect (layer coordinates).
    void contentChanged() { contentChangedIn(cg::Rect::null()); }
    void contentChangedIn(const cg::Rect& rect);
    // Subclasses that cache drawn content drop it here when bounds or scale change.
    virtual void boundsDidChange(const cg::Rect& old) {}
    // Runs an implicit animation the delegate or actionForKey asks for, from `oldValue`.
    void runActionForKey(const std::string& key, const AnimationValue& oldValue);

private:
    void stopAnimation(const std::string& key, bool finished);
    bool backingFitsBounds() const;
    // The bounds with the room the content may draw into above and below them.
    cg::Rect drawnArea() const { return drawnOverflow_ > 0 ? bounds_.insetBy(0, -drawnOverflow_) : bounds_; }
    void drawOverdraws(std::vector<std::pair<cg::Rect, Overdraw>> overdraws);
    void insertAt(const LayerPtr& layer, std::size_t index);
    void scheduleAnimationEnd(const AnimationPtr& animation, const std::string& key);

    cg::Rect bounds_;
    cg::Point position_;
    cg::Point anchorPoint_{0.5, 0.5};
    cg::AffineTransform transform_;
    double zPosition_ = 0;
    float opacity_ = 1;
    bool hidden_ = false;
    std::optional<cg::Color> backgroundColor_;
    double borderWidth_ = 0;
    cg::Color borderColor_ = cg::Color::rgb(0, 0, 0, 1);
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    bool opaque_ = false;
    cg::ImagePtr contents_;
    ContentsGravity contentsGravity_ = ContentsGravity::Resize;
    double contentsScale_ = 1;
    bool needsDisplayOnBoundsChange_ = false;
    std::string name_;
    LayerPtr mask_;

    std::weak_ptr<LayerDelegate> delegate_;
    LayerDelegate* ownerDelegate_ = nullptr;

    Layer* superlayer_ = nullptr;
    std::vector<LayerPtr> sublayers_;

    // Either a dirty rect or overdraws are pending, never both: a repaint takes in every overdraw
    // that would have fallen on its area, so they are folded into it.
    cg::Rect dirtyRect_ = cg::Rect::null();
    std::vector<std::pair<cg::Rect, Overdraw>> overdraws_;
    bool displayWhenSized_ = false;
    double drawnOverflow_ = 0;
    bool needsLayout_ = false;
    std::unique_ptr<Backing> backing_;

    std::vector<std::pair<std::string, AnimationPtr>> animations_;
    std::uint64_t changeCount_ = 1;
    std::uint64_t contentVersion_ = 1;
    std::uint64_t appearanceCount_ = 1;
    // The content version of the last change that redrew everything, and the partial changes made
    // since (their versions, consecutive, and areas), the latest few only.
    std::uint64_t wholeContentVersion_ = 1;
    std::vector<std::pair<std::uint64_t, cg::Rect>> partialContent_;
};

namespace detail {
// True on a thread while drawInContext found no one to draw (the layer then keeps no backing store).
extern thread_local bool drewNothing;
}  // namespace detail

}  // namespace ca
