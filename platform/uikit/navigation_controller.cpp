/*
 * Keeps a stack of child view controllers and shows the last one's view beneath a navigation bar.
 * Pushing, popping and replacing the stack edit stack_ first and then call transition(), which
 * copies the stack's items to the bar, swaps the views, sends the appearance callbacks and
 * detaches removed children. The bar and the container view exist only after loadView(); before
 * that, changes touch just the stack and the parent links, and loadView() catches up. A tap on the
 * back button comes in through BarDelegate and takes the same pop path.
 */
#include "platform/uikit/navigation_controller.h"

#include <algorithm>

#include "platform/uikit/navigation_item.h"
#include "platform/uikit/screen.h"

namespace ui {

// Only stacks the root: no shared_ptr owns the object during construction, so loadView() adds it
// as a child later.
NavigationController::NavigationController(const ViewControllerPtr& root) {
    if (root) stack_.push_back(root);
}

std::shared_ptr<NavigationController> NavigationController::make(const ViewControllerPtr& root) {
    // The controller is shared before the root goes in, so setViewControllers() can make it a
    // child at once.
    auto nav = std::make_shared<NavigationController>();
    if (root) nav->setViewControllers({root}, false);
    return nav;
}

// The back button: the controller pops its top controller, which takes the bar's item with it.
class NavigationController::BarDelegate : public NavigationBarDelegate {
public:
    explicit BarDelegate(std::weak_ptr<NavigationController> owner) : owner_(std::move(owner)) {}
    bool navigationBarShouldPopItem(NavigationBar&, NavigationItem& item) override {
        auto owner = owner_.lock();
        if (!owner) return true;
        auto top = owner->topViewController();
        if (top && top->navigationItem().get() == &item) owner->popViewControllerAnimated(true);
        // Refuses the bar's own pop, since popping the controller has already replaced the bar's
        // items through syncBarItems(); agreeing would remove a second one.
        return false;
    }

private:
    std::weak_ptr<NavigationController> owner_;
};

void NavigationController::syncBarItems(bool animated) {
    if (!bar_) return;
    std::vector<NavigationItemPtr> items;
    for (auto& c : stack_) items.push_back(c->navigationItem());
    bar_->setItems(std::move(items), animated);
}

void NavigationController::loadView() {
    auto v = View::make(Screen::mainScreen()->bounds());
    setView(v);
    bar_ = std::make_shared<NavigationBar>(cg::Rect{0, 0, v->bounds().width(), kBarHeight});
    bar_->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    barDelegate_ = std::make_shared<BarDelegate>(std::static_pointer_cast<NavigationController>(self()));
    bar_->setDelegate(barDelegate_);
    bar_->setHidden(barHidden_);
    v->addSubview(bar_);
    // A root given to the constructor joins the family now that the controller is shared.
    for (auto& c : stack_) {
        if (!c->parentViewController()) addChildViewController(c);
    }
    syncBarItems(false);
    if (auto top = topViewController()) {
        shown_ = top->view();
        shown_->setFrame(contentFrame());
        shown_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        v->insertSubviewBelowSubview(shown_, bar_.get());
    }
}

const NavigationBarPtr& NavigationController::navigationBar() {
    // Asking for the view loads it if needed, and loadView() is what creates bar_.
    view();
    return bar_;
}

cg::Rect NavigationController::contentFrame() {
    cg::Rect b = view()->bounds();
    if (barHidden_) return b;
    // A 320 by 480 view leaves {0, 44, 320, 436}; the max keeps the height at 0 in a view shorter
    // than the bar.
    return {b.minX(), b.minY() + kBarHeight, b.width(), std::max<cg::Float>(0, b.height() - kBarHeight)};
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    barHidden_ = hidden;
    // Before loading, storing the flag is enough: loadView() applies it to the bar and
    // contentFrame() reads it.
    if (!isViewLoaded()) return;
    bar_->setHidden(hidden);
    if (shown_) {
        cg::Rect frame = contentFrame();
        if (animated) View::animateWithDuration(0.2, [&] { shown_->setFrame(frame); });
        else shown_->setFrame(frame);
    }
}

ViewControllerPtr NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (auto presented = presentedViewController()) return presented;
    return top;
}

unsigned NavigationController::supportedInterfaceOrientations() const {
    if (auto top = topViewController()) return top->supportedInterfaceOrientations();
    return ViewController::supportedInterfaceOrientations();
}

void NavigationController::transition(const ViewControllerPtr& outgoing, const ViewControllerPtr& incoming,
                                      bool animated, bool forward, std::vector<ViewControllerPtr> removed) {
    // The completion below holds this pointer, so the controller outlives a slide even if its
    // owner lets go.
    auto keep = std::static_pointer_cast<NavigationController>(self());
    syncBarItems(animated);
    // With no view yet, or when the top stays the same (say {A, B, C} becoming {B, C}), there is
    // nothing to slide, so removed children are detached at once.
    if (!isViewLoaded() || outgoing == incoming) {
        for (auto& c : removed) c->removeFromParentViewController();
        return;
    }
    const ViewPtr& container = view();
    const bool onScreen = isVisible() && container->window();
    animated = animated && onScreen;
    const cg::Rect frame = contentFrame();
    ViewPtr outView = outgoing && outgoing->isViewLoaded() ? outgoing->view() : nullptr;
    ViewPtr inView = incoming ? incoming->view() : nullptr;
    if (auto d = delegate_.lock(); d && incoming) d->navigationControllerWillShowViewController(*this, *incoming, animated);
    if (inView) {
        inView->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        // On an animated push at width 320 the incoming view starts at x = 320 and the outgoing
        // one ends at -320; a pop swaps the signs. Without animation the view goes straight to its
        // final frame.
        inView->setFrame(animated ? frame.offsetBy(forward ? frame.width() : -frame.width(), 0) : frame);
        container->insertSubviewBelowSubview(inView, bar_.get());
    }
    // Recorded before the slide so that the completion can compare against the view that is
    // current by then.
    shown_ = inView;
    if (onScreen) {
        if (incoming) incoming->beginAppearanceTransition(true, animated);
        if (outgoing) outgoing->beginAppearanceTransition(false, animated);
    }
    if (animated) {
        View::animateWithDuration(kTransitionDuration, [&] {
            if (inView) inView->setFrame(frame);
            if (outView) outView->setFrame(frame.offsetBy(forward ? -frame.width() : frame.width(), 0));
        });
    }
    afterTransition(animated, [keep, outgoing, incoming, outView, onScreen, animated, removed] {
        // A later transition may have put this view back on show while the slide ran; removing it
        // then would empty the screen.
        if (outView && outView != keep->shown_) outView->removeFromSuperview();
        if (onScreen) {
            if (outgoing) outgoing->endAppearanceTransition();
            if (incoming) incoming->endAppearanceTransition();
        }
        for (auto& c : removed) c->removeFromParentViewController();
        if (auto d = keep->delegate_.lock(); d && incoming)
            d->navigationControllerDidShowViewController(*keep, *incoming, animated);
    });
}

void NavigationController::pushViewController(const ViewControllerPtr& controller, bool animated) {
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    ViewControllerPtr old = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    transition(old, controller, animated, true, {});
    controller->didMoveToParentViewController(this);
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return nullptr;
    ViewControllerPtr popped = stack_.back();
    stack_.pop_back();
    popped->willMoveToParentViewController(nullptr);
    transition(popped, topViewController(), animated, false, {popped});
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& controller,
                                                                         bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // Popping to B in {A, B, C, D} collects {C, D}, in stack order, and slides straight from D to
    // B.
    std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
    ViewControllerPtr old = topViewController();
    // popToRootViewControllerAnimated() passes a reference to stack_.front(); erasing only what
    // lies after `it` keeps that reference valid.
    stack_.erase(it + 1, stack_.end());
    for (auto& c : popped) c->willMoveToParentViewController(nullptr);
    transition(old, controller, animated, false, popped);
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(const std::vector<ViewControllerPtr>& controllers, bool animated) {
    ViewControllerPtr old = topViewController();
    std::vector<ViewControllerPtr> removed;
    for (auto& c : stack_) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
    }
    stack_.clear();
    for (auto& c : controllers) {
        // Nulls and duplicates are dropped: {A, null, B, A} stacks A, B.
        if (!c || std::find(stack_.begin(), stack_.end(), c) != stack_.end()) continue;
        if (c->parentViewController().get() != this) addChildViewController(c);
        stack_.push_back(c);
    }
    ViewControllerPtr top = topViewController();
    // Slides as a push when the old top is still in the stack or there was none, else as a pop:
    // {A, B} to {A, B, C} goes forward, {A, B, C} to {A} goes back.
    const bool forward = !old || std::find(stack_.begin(), stack_.end(), old) != stack_.end();
    transition(old, top, animated, forward, removed);
}

}  // namespace ui
