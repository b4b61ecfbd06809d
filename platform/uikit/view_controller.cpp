/*
 * Loads a controller's view on demand and drives the appearance, rotation, containment and modal
 * presentation of controllers. Presenting, dismissing and changing a window's root all go through
 * beginAppearanceTransition and endAppearanceTransition, which keep visible_ and transition_ in
 * step and pass the change on to children. A begin needs a later end: at once when not animated,
 * from a timer otherwise. Parents own children and presenters own what they present, while the
 * links back are weak, so methods that call out hold a strong reference to the controller
 * meanwhile.
 */
#include "platform/uikit/view_controller.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/navigation_item.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace ui {

ViewController::ViewController() = default;

namespace {

// Empty while the controller is being constructed (it is not shared yet).
std::weak_ptr<ViewController> weakSelfOf(ViewController* controller) {
    if (auto strong = controller->weak_from_this().lock()) return std::static_pointer_cast<ViewController>(strong);
    return {};
}

}  // namespace

// The view is shared and may outlive its controller, so its link back is cleared.
ViewController::~ViewController() {
    if (view_) view_->setViewController({});
}

// loadView may set a view or leave none, in which case a plain one is made. view_ is set before
// viewDidLoad, so an override can call view() there; a loadView override that calls it before
// setView would start loading again.
const ViewPtr& ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) view_ = View::make(Screen::mainScreen()->bounds());
        view_->setViewController(weakSelfOf(this));
        viewDidLoad();
    }
    return view_;
}

// The old view loses its link first, so two views never point here through this call. Setting null
// unloads: the next view() runs loadView and viewDidLoad again.
void ViewController::setView(ViewPtr view) {
    if (view_) view_->setViewController({});
    view_ = std::move(view);
    // weak_from_this is empty while the controller is being constructed; view() sets it again then.
    if (view_) view_->setViewController(weakSelfOf(this));
}

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    // An item not made yet needs nothing here, as navigationItem() starts it with title_.
    if (navigationItem_) navigationItem_->setTitle(title);
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

void ViewController::loadView() { setView(View::make(Screen::mainScreen()->bounds())); }

void ViewController::forwardToChildren(const std::function<void(ViewController&)>& f) {
    // A copy, because a callback may add or remove children during the loop. Children whose view
    // is not loaded, or not inside this one, are skipped and not made to load.
    const std::vector<ViewControllerPtr> children = children_;
    for (const auto& child : children) {
        if (child->isViewLoaded() && view_ && child->view_->isDescendantOfView(view_.get())) f(*child);
    }
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    auto keep = self();
    // Loads the view first, so viewDidLoad comes before the first will-appear.
    view();
    if (appearing) {
        // Repeats are ignored, but a change of direction is not. With visible_ true and
        // transition_ -1, a call to appear sets 1 and sends viewWillAppear; the end then sends
        // viewDidAppear, and viewDidDisappear is never sent for the abandoned transition.
        if (transition_ == 1 || (visible_ && transition_ == 0)) return;
        transition_ = 1;
        transitionAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (transition_ == -1 || (!visible_ && transition_ == 0)) return;
        transition_ = -1;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    forwardToChildren([&](ViewController& c) { c.beginAppearanceTransition(appearing, animated); });
}

void ViewController::endAppearanceTransition() {
    auto keep = self();
    // Cleared before the callbacks, so one of them can begin a new transition. A second end finds
    // 0 and returns without telling the children, which makes a late timer harmless here.
    const int transition = std::exchange(transition_, 0);
    if (transition == 1) {
        visible_ = true;
        viewDidAppear(transitionAnimated_);
    } else if (transition == -1) {
        visible_ = false;
        viewDidDisappear(transitionAnimated_);
    } else {
        return;
    }
    forwardToChildren([](ViewController& c) { c.endAppearanceTransition(); });
}

// The enum value is the bit's position. The default mask is 2 + 8 + 16 = 26: LandscapeRight is 3,
// giving bit 8, which is in it; PortraitUpsideDown is 2, giving bit 4, which is not.
bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
    return (supportedInterfaceOrientations() & (1u << static_cast<unsigned>(o))) != 0;
}

// A refusal changes nothing and does not reach the children. Once this controller turns, children
// and the presented controller decide for themselves: their answers are ignored, and one that
// refuses keeps its old orientation.
bool ViewController::rotateToInterfaceOrientation(InterfaceOrientation o, double duration) {
    if (!shouldAutorotateToInterfaceOrientation(o)) return false;
    if (o == orientation_) return true;
    auto keep = self();
    const InterfaceOrientation from = orientation_;
    willRotateToInterfaceOrientation(o, duration);
    // Changed between the callbacks: willRotate still sees the old value in
    // interfaceOrientation(), the other two see the new one.
    orientation_ = o;
    willAnimateRotationToInterfaceOrientation(o, duration);
    didRotateFromInterfaceOrientation(from);
    for (const auto& child : std::vector<ViewControllerPtr>(children_)) child->rotateToInterfaceOrientation(o, duration);
    if (presented_) presented_->rotateToInterfaceOrientation(o, duration);
    return true;
}

void ViewController::addChildViewController(const ViewControllerPtr& child) {
    if (!child || child.get() == this) return;
    if (auto old = child->parentViewController(); old.get() == this) return;
    // Leaves the old parent first, so a child is in one children_ list at a time.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weakSelfOf(this);
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent's list may hold the last strong reference, and didMoveToParentViewController
    // still has to run after the erase.
    auto keep = self();
    std::erase(parent->children_, keep);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller does not find itself.
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

void ViewController::afterTransition(bool animated, std::function<void()> then) {
    // Runs before this returns, so an unanimated present or dismiss is complete, completion
    // included, when the call comes back.
    if (!animated) {
        then();
        return;
    }
    ns::Timer::scheduledTimer(kTransitionDuration, false, [then = std::move(then)](ns::Timer&) { then(); });
}

void ViewController::presentViewController(const ViewControllerPtr& controller, bool animated,
                                           std::function<void()> completion) {
    // One presented controller at a time, as on the platform; a second request is ignored.
    if (!controller || presented_ || controller->presentingViewController()) return;
    auto keep = self();
    presented_ = controller;
    controller->presenting_ = keep;
    const ViewPtr& presentedView = controller->view();
    std::shared_ptr<Window> window = view()->window();
    if (window) {
        const cg::Rect full = window->bounds();
        // Placed before the animation block so that the slide has a start: in a 320 by 480 window
        // the view begins at y 480 and moves to 0.
        presentedView->setFrame(animated ? full.offsetBy(0, full.height()) : full);
        presentedView->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        window->addSubview(presentedView);
        if (animated) View::animateWithDuration(kTransitionDuration, [&] { presentedView->setFrame(full); });
    }
    // Takes over the orientation directly, without rotation callbacks.
    controller->orientation_ = orientation_;
    controller->beginAppearanceTransition(true, animated);
    beginAppearanceTransition(false, animated);
    // The captured pointers keep both controllers alive until the timer fires. completion comes
    // last, when both have had their did- callbacks.
    afterTransition(animated, [keep, controller, completion = std::move(completion)] {
        controller->endAppearanceTransition();
        keep->endAppearanceTransition();
        if (completion) completion();
    });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    if (!presented_) {
        // A presented controller hands the request to its presenter, whose presented_ is set, so
        // the work is done there. With neither link there is nothing to dismiss and completion
        // runs at once.
        if (auto presenting = presenting_.lock()) presenting->dismissViewControllerAnimated(animated, std::move(completion));
        else if (completion) completion();
        return;
    }
    auto keep = self();
    ViewControllerPtr controller = presented_;
    // Whatever the presented controller presents in turn goes with it.
    if (controller->presented_) controller->dismissViewControllerAnimated(false);
    controller->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);
    if (animated && controller->isViewLoaded() && controller->view_->superview()) {
        ViewPtr v = controller->view_;
        View::animateWithDuration(kTransitionDuration, [&] { v->setFrame(v->frame().offsetBy(0, v->bounds().height())); });
    }
    // The view leaves its superview after the slide, not before. presented_ also stays set until
    // then, so a new presentation from this controller is ignored meanwhile.
    afterTransition(animated, [keep, controller, completion = std::move(completion)] {
        if (controller->isViewLoaded()) controller->view_->removeFromSuperview();
        controller->endAppearanceTransition();
        keep->endAppearanceTransition();
        if (keep->presented_ == controller) keep->presented_.reset();
        controller->presenting_.reset();
        if (completion) completion();
    });
}

// Falls back to the window, then to the parent controller. It does not load a view just to answer.
std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_) {
        if (auto superview = view_->superview()) return superview;
        if (auto window = view_->window()) return window;
    }
    if (auto parent = parent_.lock()) return parent;
    return nullptr;
}

namespace {

// A root set while its window is hidden appears when the window first shows, as on the platform; without
// this the application's first screen never heard viewDidAppear.
struct PendingRootAppearance {
    // Weak, so waiting for a window to show does not keep it alive.
    std::weak_ptr<Window> window;
    ns::ObserverToken token;
};

std::vector<std::unique_ptr<PendingRootAppearance>>& pendingRootAppearances() {
    // Allocated once and not destroyed, so the list stays usable during static destruction at
    // exit.
    static auto* pending = new std::vector<std::unique_ptr<PendingRootAppearance>>();
    return *pending;
}

void forgetPendingRootAppearance(const Window* window) {
    auto& pending = pendingRootAppearances();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [window](const auto& p) {
                                     // Entries whose window is gone are dropped too, which also
                                     // makes a call with null useful.
                                     auto w = p->window.lock();
                                     return !w || w.get() == window;
                                 }),
                  pending.end());
}

void showRootWhenWindowShows(const std::shared_ptr<Window>& window, const ViewControllerPtr& controller) {
    auto entry = std::make_unique<PendingRootAppearance>();
    entry->window = window;
    // The observer captures weak pointers, so the registration keeps neither the window nor the
    // controller alive.
    const std::weak_ptr<Window> weakWindow = window;
    const std::weak_ptr<ViewController> weakController = controller;
    entry->token = ns::NotificationCenter::defaultCenter()->addObserver(
        WindowDidBecomeVisibleNotification, window, [weakWindow, weakController](const ns::Notification&) {
            auto shownWindow = weakWindow.lock();
            auto root = weakController.lock();
            // Ends this registration: nothing captured is touched after it.
            forgetPendingRootAppearance(shownWindow.get());
            // The root may have been replaced while the window was hidden; only the current one is
            // told.
            if (!shownWindow || !root || shownWindow->rootViewController() != root) return;
            root->beginAppearanceTransition(true, false);
            root->endAppearanceTransition();
        });
    pendingRootAppearances().push_back(std::move(entry));
}

}  // namespace

void setRootViewController(const std::shared_ptr<Window>& window, const ViewControllerPtr& controller) {
    if (!window) return;
    // Drops a wait left by an earlier root, so a window has one pending entry at most.
    forgetPendingRootAppearance(window.get());
    // The old root's will- and did-disappear come on either side of its removal. Setting the same
    // controller again skips this, and if it is already visible the begin below is ignored.
    if (auto old = std::dynamic_pointer_cast<ViewController>(window->rootViewController()); old && old != controller) {
        old->beginAppearanceTransition(false, false);
        window->setRootViewController(nullptr, nullptr);
        old->endAppearanceTransition();
    }
    if (!controller) return;
    window->setRootViewController(controller, controller->view());
    if (!window->isHidden()) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    } else {
        showRootWhenWindowShows(window, controller);
    }
}

}  // namespace ui
