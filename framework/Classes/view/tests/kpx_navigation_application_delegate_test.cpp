/*
 * Drives a navigation application delegate through launch, life-cycle callbacks and URL opening on
 * a headless host, and checks which hooks run and in what order. RecordingDelegate appends a short
 * string to one log for each hook, so a test compares a sequence rather than separate flags, while
 * NoticeScreen stands at the root and counts what reaches it. The application, the host strings
 * and the error presenter are shared by the whole process: TearDown clears the last two, and the
 * loops over cases reset the application before each launch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/services/kpx_error_presenter.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "framework/Classes/view/kpx_navigation_controller.h"
#include "framework/Classes/view/kpx_responder_notices.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"

namespace {

// A screen that records the notices it takes and opens the URLs it is told to.
class NoticeScreen : public ui::ViewController, public KPXResponderNotices {
public:
    // The URL is logged before it is compared, so a refused request leaves an entry too. The
    // answer is true just for an exact match with acceptedURL.
    bool respondToOpenURLRequest(const std::string& url) override {
        urls.push_back(url);
        return url == acceptedURL;
    }
    void handleDidBecomeActive() override { ++becameActive; }
    std::vector<std::string> urls;
    std::string acceptedURL;
    int becameActive = 0;
};

class RecordingDelegate : public KPXNavigationApplicationDelegate {
public:
    std::shared_ptr<KPXAllStrings> hostStrings() override {
        calls.push_back("hostStrings");
        return strings;
    }
    void initializeApplication() override { calls.push_back("initialize"); }
    ui::ViewControllerPtr createRootController() override {
        calls.push_back("root");
        return root;
    }
    // The hook is const but has to write to the log, hence the cast. It is well defined because
    // the tests create their delegates as non-const objects.
    bool useAutorotateNavigationController() const override {
        const_cast<RecordingDelegate*>(this)->calls.push_back("autorotate");
        return autorotate;
    }
    // Reads the status bar at the moment of the call, so the entry "finish:hidden" proves that the
    // bar was hidden before this hook ran, not merely by the end of the launch.
    void finishInitializeApplication() override {
        calls.push_back(std::string("finish:") + (ui::Application::sharedApplication()->isStatusBarHidden() ? "hidden" : "shown"));
    }
    // Stores how many notices the root had taken when the hook ran. "activate:0" therefore means
    // the hook came before the screen heard of it; -1 marks a delegate without a root.
    void activateApplication() override {
        calls.push_back("activate:" + std::to_string(root ? root->becameActive : -1));
    }
    void willSuspendApplication() override { calls.push_back("willSuspend"); }
    void suspendApplication() override { calls.push_back("suspend"); }
    void resumeApplication() override { calls.push_back("resume"); }
    void exitApplication() override { calls.push_back("exit"); }
    void memoryWarning() override { calls.push_back("memory"); }
    bool deviceSupportsMultitasking() const override { return multitasking; }

    std::shared_ptr<KPXAllStrings> strings = std::make_shared<kpx::testing::TestHostStrings>();
    std::shared_ptr<NoticeScreen> root = std::make_shared<NoticeScreen>();
    bool autorotate = false;
    bool multitasking = true;
    std::vector<std::string> calls;
};

class NavigationApplicationDelegate : public ::testing::Test {
protected:
    void TearDown() override {
        kpx::RegisterHostStrings(nullptr);
        KPXErrorPresenter::setInstance(nullptr);
    }
    // Arguments and delegate must both be in place before launch(), since the launch consults
    // them. A test that has to change the delegate beforehand cannot use this helper and does the
    // steps itself.
    std::shared_ptr<RecordingDelegate> launch(std::vector<std::string> arguments = {}) {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto app = ui::Application::sharedApplication();
        app->setLaunchArguments(std::move(arguments));
        app->setDelegate(delegate);
        app->launch();
        return delegate;
    }
    host::HeadlessHost host;
};

TEST_F(NavigationApplicationDelegate, OnlyTheExactTestArgumentGivesABareWindow) {
    // The second and third rows show that the argument counts wherever it stands in the list. The
    // last two are near misses, one longer at the end and one at the front, which rule out
    // matching by prefix, suffix or substring.
    const struct {
        std::vector<std::string> arguments;
        bool testing;
    } cases[] = {
        {{}, false},
        {{"-XCTest"}, true},
        {{"--window", "-XCTest"}, true},
        {{"-XCTests"}, false},
        {{"x-XCTest"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.back());
        // Without these resets the ordinary first case would leave its strings and presenter
        // registered, and the test-mode case after it, which expects both to be null, would fail.
        ui::Application::resetForTesting();
        kpx::RegisterHostStrings(nullptr);
        KPXErrorPresenter::setInstance(nullptr);
        auto delegate = launch(c.arguments);
        EXPECT_EQ(delegate->isTesting(), c.testing);
        ASSERT_TRUE(delegate->window());
        EXPECT_FALSE(delegate->window()->isHidden());
        EXPECT_EQ(delegate->window()->isUserInteractionEnabled(), !c.testing);
        ASSERT_TRUE(delegate->window()->backgroundColor());
        EXPECT_EQ(delegate->window()->backgroundColor()->alpha(), 0);
        if (c.testing) {
            // Only the platform's becoming active reaches its hook; the launch calls none.
            EXPECT_EQ(delegate->calls, std::vector<std::string>{"activate:0"});
            EXPECT_FALSE(delegate->navigationController());
            EXPECT_FALSE(kpx::HostStrings());
            EXPECT_FALSE(KPXErrorPresenter::instance());
        } else {
            EXPECT_EQ(kpx::HostStrings(), delegate->strings);
            EXPECT_TRUE(KPXErrorPresenter::instance());
            ASSERT_TRUE(delegate->navigationController());
        }
    }
}

TEST_F(NavigationApplicationDelegate, TheLaunchCallsTheHooksInOrderAndHidesTheBars) {
    auto delegate = launch();
    // Becoming active is the last step: its hook follows the finish hook, and the root has taken
    // no notice by then.
    const std::vector<std::string> expected = {"hostStrings", "initialize", "root", "autorotate", "finish:hidden",
                                               "activate:0"};
    EXPECT_EQ(delegate->calls, expected);
    auto nav = delegate->navigationController();
    ASSERT_TRUE(std::dynamic_pointer_cast<KPXNavigationController>(nav));
    EXPECT_TRUE(nav->prefersStatusBarHidden());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(nav->topViewController(), delegate->root);
    EXPECT_EQ(delegate->window()->rootViewController(), nav);
    EXPECT_TRUE(delegate->window()->isKeyWindow());
}

TEST_F(NavigationApplicationDelegate, AnAutorotatingRootWhenTheHookAsksForIt) {
    auto delegate = std::make_shared<RecordingDelegate>();
    // Set before the launch because the hook is asked while the root is being built.
    delegate->autorotate = true;
    auto app = ui::Application::sharedApplication();
    app->setDelegate(delegate);
    app->launch();
    auto nav = std::dynamic_pointer_cast<KPXAutorotateNavigationController>(delegate->navigationController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(nav->topViewController(), delegate->root);
}

TEST_F(NavigationApplicationDelegate, TheVisibleScreenHearsOfBecomingActiveOnePassAfterTheHook) {
    auto delegate = launch();
    EXPECT_EQ(delegate->root->becameActive, 0);
    // One short step lets the deferred notice through, taking the count from 0 to 1. The log still
    // ends in "activate:0", because that text was fixed when the hook ran and the hook is not
    // called again.
    host.step(0.05);
    EXPECT_EQ(delegate->root->becameActive, 1);
    EXPECT_EQ(delegate->calls.back(), "activate:0");
}

TEST_F(NavigationApplicationDelegate, LifeCycleCallbacksReachTheirHooks) {
    // Without multitasking the suspend entry alone drops out; willSuspend and resume are still
    // expected. The host is not stepped after the launch, so the root's count is still 0 and the
    // entry reads "activate:0".
    const struct {
        bool multitasking;
        std::vector<std::string> expected;
    } cases[] = {
        {true, {"willSuspend", "suspend", "resume", "activate:0", "memory", "exit"}},
        {false, {"willSuspend", "resume", "activate:0", "memory", "exit"}},
    };
    for (const auto& c : cases) {
        ui::Application::resetForTesting();
        auto delegate = launch();
        // Changed after the launch, so the delegate has to ask for it when the application goes to
        // the background. Clearing the log then removes the launch's own entries from the
        // comparison.
        delegate->multitasking = c.multitasking;
        delegate->calls.clear();
        auto app = ui::Application::sharedApplication();
        app->enterBackground();
        app->enterForeground();
        app->receiveMemoryWarning();
        app->terminate();
        EXPECT_EQ(delegate->calls, c.expected);
    }
}

TEST_F(NavigationApplicationDelegate, AURLGoesToTheVisibleScreensChain) {
    auto delegate = launch();
    auto app = ui::Application::sharedApplication();
    // Refused, yet logged by the screen, which is why the list below holds the same URL twice
    // after one refusal and one acceptance.
    EXPECT_FALSE(app->handleOpenURL("dorvo://open"));
    delegate->root->acceptedURL = "dorvo://open";
    EXPECT_TRUE(app->handleOpenURL("dorvo://open"));
    EXPECT_EQ(delegate->root->urls, (std::vector<std::string>{"dorvo://open", "dorvo://open"}));
    // A screen that takes no notices passes the question on; the chain ends with NO.
    delegate->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_FALSE(kpx::respondToOpenURLRequest(delegate->navigationController()->visibleViewController(), "x"));
}

}  // namespace
