#pragma once
// A navigation controller: a stack of controllers of which the top one's view is shown under a bar.
// Pushing and popping slide the views when animated and send the appearance callbacks in the platform's
// order: the incoming will-appear and the outgoing will-disappear, then after the slide the outgoing
// did-disappear and the incoming did-appear.

#include <vector>

#include "platform/uikit/navigation_bar.h"
#include "platform/uikit/view_controller.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&, bool animated) {}
    virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&, bool animated) {}
};

class NavigationController : public ViewController {
public:
    NavigationController() = default;
    explicit NavigationController(const ViewControllerPtr& root);
    static std::shared_ptr<NavigationController> make(const ViewControllerPtr& root);

    const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
    void setViewControllers(const std::vector<ViewControllerPtr>& controllers, bool animated);
    void pushViewController(const ViewControllerPtr& controller, bool animated);
    // The popped controller; null when only the root is left.
    ViewControllerPtr popViewControllerAnimated(bool animated);
    std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);
    std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& controller, bool animated);
    ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The top controller, or the controller it presents.
    ViewControllerPtr visibleViewController() const;

    // Shows the top controller's navigation item; its back button pops the top controller.
    const NavigationBarPtr& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    static constexpr cg::Float kBarHeight = NavigationBar::kHeight;

    std::weak_ptr<NavigationControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }

    // Where the top controller's view goes.
    cg::Rect contentFrame();

    void loadView() override;
    unsigned supportedInterfaceOrientations() const override;

private:
    class BarDelegate;
    // The bar shows the stack's items.
    void syncBarItems(bool animated);
    // Shows `incoming` in place of the shown view, sliding from the right (forward) or the left.
    void transition(const ViewControllerPtr& outgoing, const ViewControllerPtr& incoming, bool animated,
                    bool forward, std::vector<ViewControllerPtr> removed);

    std::vector<ViewControllerPtr> stack_;
    NavigationBarPtr bar_;
    std::shared_ptr<BarDelegate> barDelegate_;
    ViewPtr shown_;
    bool barHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

}  // namespace ui
