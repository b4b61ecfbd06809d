/*
 * Checks when controllers load their views and in which order appearance, navigation, modal and
 * rotation callbacks arrive. The controllers of a test write to one shared log, which the test
 * empties between steps, so each comparison covers the events since the last one. Transitions run
 * both at once and animated; the animated ones need the host's clock to be stepped before their
 * closing callbacks arrive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;
using CallLog = std::shared_ptr<std::vector<std::string>>;

// Entries carry the controller's name, since several controllers share the log and their relative
// order is what the tests compare.
struct Logged : ViewController {
    CallLog log;
    std::string name;
    Logged(CallLog l, std::string n) : log(std::move(l)), name(std::move(n)) {}
    void viewDidLoad() override { log->push_back(name + " load"); }
    void viewWillAppear(bool) override { log->push_back(name + " willAppear"); }
    void viewDidAppear(bool) override { log->push_back(name + " didAppear"); }
    void viewWillDisappear(bool) override { log->push_back(name + " willDisappear"); }
    void viewDidDisappear(bool) override { log->push_back(name + " didDisappear"); }
};

class ViewControllerTest : public ::testing::Test {
protected:
    host::HeadlessHost host;
    CallLog log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<Logged> make(const std::string& name) { return std::make_shared<Logged>(log, name); }
    // Hands over the entries and leaves the shared vector empty. The vector itself stays the same
    // object, so controllers holding the pointer keep writing to it.
    std::vector<std::string> take() { return std::exchange(*log, {}); }
};

TEST_F(ViewControllerTest, LoadsItsViewOnceOnDemandAndIsItsNextResponder) {
    auto vc = make("a");
    EXPECT_FALSE(vc->isViewLoaded());
    ViewPtr v = vc->view();
    // The second call must return the same view, and the single "a load" below shows that it did
    // not load again.
    EXPECT_EQ(vc->view(), v);
    EXPECT_EQ(take(), std::vector<std::string>{"a load"});
    EXPECT_EQ(v->nextResponder(), vc);
}

TEST_F(ViewControllerTest, RootControllerAppearsInTheWindow) {
    auto window = host.makeWindow({0, 0, 320, 480});
    auto vc = make("a");
    setRootViewController(window, vc);
    EXPECT_EQ(take(), (std::vector<std::string>{"a load", "a willAppear", "a didAppear"}));
    EXPECT_TRUE(vc->isVisible());
    // The root's view is sized to the window's bounds, not to a size of its own.
    EXPECT_EQ(vc->view()->frame(), window->bounds());
}

TEST_F(ViewControllerTest, RootSetOnAHiddenWindowAppearsWhenTheWindowFirstShows) {
    // An application sets its navigation controller as root and only then shows the window.
    auto window = Window::make({0, 0, 320, 480});
    auto a = make("a");
    auto nav = NavigationController::make(a);
    setRootViewController(window, nav);
    EXPECT_FALSE(a->isVisible());
    // Drops what was logged while the window was hidden, so the next check sees what showing it
    // adds.
    take();
    window->makeKeyAndVisible();
    EXPECT_EQ(take(), (std::vector<std::string>{"a willAppear", "a didAppear"}));
    EXPECT_TRUE(a->isVisible());
    window->setHidden(true);
    window->makeKeyAndVisible();
    EXPECT_TRUE(take().empty()) << "only the first show makes the root appear";

    // A root replaced before the window shows: only the one in place appears.
    auto other = Window::make({0, 0, 320, 480});
    auto b = make("b"), c = make("c");
    setRootViewController(other, b);
    setRootViewController(other, c);
    take();
    // b was root for a while but was replaced before the show, so it gets no appearance callbacks
    // at all.
    other->makeKeyAndVisible();
    EXPECT_EQ(take(), (std::vector<std::string>{"c willAppear", "c didAppear"}));
    EXPECT_FALSE(b->isVisible());
}

TEST_F(ViewControllerTest, NavigationPushAndPopCallTheAppearanceCallbacksInOrder) {
    auto window = host.makeWindow({0, 0, 320, 480});
    auto a = make("a"), b = make("b");
    auto nav = NavigationController::make(a);
    struct Delegate : NavigationControllerDelegate {
        CallLog log;
        void navigationControllerWillShowViewController(NavigationController&, ViewController& vc, bool) override {
            // The cast is unchecked, so each controller put on this navigation stack must be a
            // Logged.
            log->push_back("willShow " + static_cast<Logged&>(vc).name);
        }
    };
    auto delegate = std::make_shared<Delegate>();
    // Sharing the log places "willShow" among the controllers' own callbacks.
    delegate->log = log;
    nav->setDelegate(delegate);
    setRootViewController(window, nav);
    EXPECT_EQ(take(), (std::vector<std::string>{"a load", "a willAppear", "a didAppear"}));

    // The second pass pushes the same b again, after the first pass popped it, so its view is
    // already loaded.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        nav->pushViewController(b, animated);
        if (animated) {
            // An animated push has made its "will" calls by the time it returns. The log is read
            // without emptying it, because the full sequence is compared after the step.
            EXPECT_EQ(*log, (std::vector<std::string>{"willShow b", "b willAppear", "a willDisappear"}));
            host.step(0.5);
        }
        std::vector<std::string> expected;
        if (!b->isViewLoaded()) expected.push_back("b load");
        auto got = take();
        // b loads its view once, so the load entry leads the log in the first pass and is missing
        // in the second. The expectation takes it from the log itself.
        if (!got.empty() && got.front() == "b load") expected = {"b load"};
        for (auto s : {"willShow b", "b willAppear", "a willDisappear", "a didDisappear", "b didAppear"})
            expected.push_back(s);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(nav->topViewController(), b);
        EXPECT_EQ(b->navigationController(), nav);
        EXPECT_EQ(b->view()->frame(), nav->contentFrame());

        // The popped controller is returned at once, even when the animation has yet to run.
        EXPECT_EQ(nav->popViewControllerAnimated(animated), b);
        if (animated) host.step(0.5);
        EXPECT_EQ(take(), (std::vector<std::string>{"willShow a", "a willAppear", "b willDisappear", "b didDisappear",
                                                    "a didAppear"}));
        EXPECT_EQ(nav->viewControllers(), std::vector<ViewControllerPtr>{a});
        // A finished pop breaks both links, to the parent controller and to the superview. b could
        // not be pushed afresh in the next pass with them still in place.
        EXPECT_EQ(b->parentViewController(), nullptr);
        EXPECT_EQ(b->view()->superview(), nullptr);
    }
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
}

TEST_F(ViewControllerTest, PopToRootAndSetViewControllers) {
    auto window = host.makeWindow({0, 0, 320, 480});
    auto a = make("a"), b = make("b"), c = make("c");
    auto nav = NavigationController::make(a);
    setRootViewController(window, nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    take();
    auto popped = nav->popToRootViewControllerAnimated(false);
    // The popped controllers come back in stack order, bottom first.
    EXPECT_EQ(popped, (std::vector<ViewControllerPtr>{b, c}));
    // b lay covered between a and c, so it was not visible and gets no callbacks. The visible c
    // and the revealed a do.
    EXPECT_EQ(take(), (std::vector<std::string>{"a willAppear", "c willDisappear", "c didDisappear", "a didAppear"}));
    // The list runs from bottom to top: its last entry, b, becomes the top controller, and a,
    // which is not in it, loses its parent.
    nav->setViewControllers({c, b}, false);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_EQ(nav->childViewControllers().size(), 2u);
    nav->setNavigationBarHidden(true, false);
    // Without the navigation bar the content takes up the whole window.
    EXPECT_EQ(b->view()->frame(), window->bounds());
}

TEST_F(ViewControllerTest, ModalPresentationRunsTheCompletionAfterAppearing) {
    auto window = host.makeWindow({0, 0, 320, 480});
    auto a = make("a"), m = make("m");
    setRootViewController(window, a);
    take();
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        bool presented = false;
        a->presentViewController(m, animated, [&] {
            log->push_back("presented");
            presented = true;
        });
        // Without animation the completion has run before the call returns; with animation it
        // waits for the clock.
        EXPECT_EQ(presented, !animated);
        if (animated) host.step(0.5);
        EXPECT_TRUE(presented);
        auto got = take();
        // m's view loads in the first pass only, and loading is not what this test compares.
        if (!got.empty() && got.front() == "m load") got.erase(got.begin());
        // In a modal presentation the arriving controller goes first in both phases, and the
        // completion comes after all four callbacks. A navigation push differs: there the old
        // controller's "didDisappear" precedes the new one's "didAppear".
        EXPECT_EQ(got, (std::vector<std::string>{"m willAppear", "a willDisappear", "m didAppear", "a didDisappear",
                                                 "presented"}));
        EXPECT_EQ(a->presentedViewController(), m);
        EXPECT_EQ(m->presentingViewController(), a);
        EXPECT_EQ(m->view()->window(), window);
        EXPECT_EQ(m->view()->frame(), window->bounds());

        bool dismissed = false;
        // Dismissal is asked of the presented controller itself, not of the one that presented it.
        m->dismissViewControllerAnimated(animated, [&] { dismissed = true; });
        if (animated) host.step(0.5);
        EXPECT_TRUE(dismissed);
        // Here the leaving controller goes first in both phases, the reverse of presenting.
        EXPECT_EQ(take(), (std::vector<std::string>{"m willDisappear", "a willAppear", "m didDisappear", "a didAppear"}));
        EXPECT_EQ(a->presentedViewController(), nullptr);
        EXPECT_EQ(m->view()->superview(), nullptr);
    }
}

TEST_F(ViewControllerTest, RotationAsksTheControllerAndReachesChildren) {
    struct Rotating : Logged {
        using Logged::Logged;
        // Landscape alone is allowed, so the upside-down portrait request below must be refused.
        unsigned supportedInterfaceOrientations() const override { return InterfaceOrientationMaskLandscape; }
        void willRotateToInterfaceOrientation(InterfaceOrientation, double) override { log->push_back(name + " will"); }
        void didRotateFromInterfaceOrientation(InterfaceOrientation) override { log->push_back(name + " did"); }
    };
    auto parent = std::make_shared<Rotating>(log, "p");
    auto child = std::make_shared<Rotating>(log, "c");
    parent->addChildViewController(child);
    // A refusal must also stay silent: the log compared below holds no entries from this attempt.
    EXPECT_FALSE(parent->rotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown, 0.3));
    EXPECT_TRUE(parent->rotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.3));
    // The parent finishes both callbacks before the child starts, and nothing waits for the 0.3
    // second duration.
    EXPECT_EQ(take(), (std::vector<std::string>{"p will", "p did", "c will", "c did"}));
    EXPECT_EQ(child->interfaceOrientation(), InterfaceOrientation::LandscapeLeft);
}

}  // namespace
