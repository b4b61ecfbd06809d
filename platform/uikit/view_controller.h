#pragma once
// A view controller: owns a view loaded on first use, hears when it appears and disappears, holds child
// controllers and presents other controllers modally over its window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/view.h"

namespace ui {

class NavigationController;
class NavigationItem;
class ViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

// The platform's interface orientations and their mask bits.
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1 << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    InterfaceOrientationMaskLandscapeRight = 1 << 3,
    InterfaceOrientationMaskLandscapeLeft = 1 << 4,
    InterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
    InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
    InterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
};
inline bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;

    // The view, loaded (loadView, then viewDidLoad) when first asked for.
    const ViewPtr& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(ViewPtr view);
    // Makes the view; the default is a plain view the size of the main screen.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // Appearance. The callbacks come in pairs around a transition; containers forward them to the children
    // whose views are inside their own.
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // Sends will-appear or will-disappear (once per transition) and the matching did- at the end.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isVisible() const { return visible_; }

    // Around every layout of the view: before its layoutSubviews and after it.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // Rotation.
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskAllButUpsideDown; }
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const;
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation o, double duration) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double duration) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) {}
    InterfaceOrientation interfaceOrientation() const { return orientation_; }
    // Turns the controller (and its children and presented controller) to the orientation when it allows
    // it, with the three rotation callbacks; false when it refuses.
    bool rotateToInterfaceOrientation(InterfaceOrientation o, double duration);
    virtual bool prefersStatusBarHidden() const { return false; }

    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    virtual void setTitle(const std::string& title);
    // What a navigation bar shows while this controller is on top; made on first use, titled after it.
    const std::shared_ptr<NavigationItem>& navigationItem();

    // Children.
    ViewControllerPtr parentViewController() const { return parent_.lock(); }
    const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
    void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    // The nearest navigation controller among the ancestors.
    std::shared_ptr<NavigationController> navigationController() const;

    // Modal presentation: the presented controller's view covers the presenting one's window. The
    // completion runs after the did-appear callbacks (after the animation when animated).
    void presentViewController(const ViewControllerPtr& controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Dismisses the controller this one presented, or this one when it was presented.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    ViewControllerPtr presentedViewController() const { return presented_; }
    ViewControllerPtr presentingViewController() const { return presenting_.lock(); }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }

    // After the view: its superview.
    std::shared_ptr<Responder> nextResponder() const override;

    // How long animated transitions take.
    static constexpr double kTransitionDuration = 0.35;

protected:
    ViewControllerPtr self() { return std::static_pointer_cast<ViewController>(shared_from_this()); }
    // Runs `then` after an animated transition's time, or at once.
    static void afterTransition(bool animated, std::function<void()> then);

private:
    void forwardToChildren(const std::function<void(ViewController&)>& f);

    ViewPtr view_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::weak_ptr<ViewController> parent_;
    std::vector<ViewControllerPtr> children_;
    ViewControllerPtr presented_;
    std::weak_ptr<ViewController> presenting_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    bool visible_ = false;
    int transition_ = 0;  // 1 appearing, -1 disappearing, 0 none
    bool transitionAnimated_ = false;
};

class Window;
// Puts the controller's view in the window as its content and tells the controller it appears.
void setRootViewController(const std::shared_ptr<Window>& window, const ViewControllerPtr& controller);

}  // namespace ui
