/*
 * Exercises the application object and what depends on it: life cycle, quitting, background tasks,
 * URLs, key windows, screens, display links, touch delivery and window snapshots. The delegate and
 * the notification observers append to lists, so the order of events is checked along with the
 * events themselves. Tests move time on by stepping a headless host, which drives display links
 * and animations. Touches are injected through the same host and read back from small view classes
 * declared inside the tests.
 */
#include <gtest/gtest.h>

#include "platform/foundation/notification_center.h"
#include "platform/host/headless_host.h"
#include "platform/quartz/display_link.h"
#include "platform/uikit/application.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace {

// Logs each delegate callback as a short word in the order of arrival, so a whole life cycle can
// be compared as one list. The URL callback adds the URL and returns true, the answer
// handleOpenURL is expected to pass back.
class AppDelegateRecorder : public ui::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const ns::Dictionary&) override {
        events.push_back("launch");
        return true;
    }
    void applicationDidBecomeActive(ui::Application&) override { events.push_back("active"); }
    void applicationWillResignActive(ui::Application&) override { events.push_back("resign"); }
    void applicationDidEnterBackground(ui::Application&) override { events.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { events.push_back("foreground"); }
    void applicationWillTerminate(ui::Application&) override { events.push_back("terminate"); }
    void applicationDidReceiveMemoryWarning(ui::Application&) override { events.push_back("memory"); }
    bool applicationHandleOpenURL(ui::Application&, const std::string& url) override {
        events.push_back("open " + url);
        return true;
    }
    std::vector<std::string> events;
};

class ApplicationTest : public ::testing::Test {
protected:
    host::HeadlessHost host;
};

TEST_F(ApplicationTest, LifeCycleReachesTheDelegateAndTheNotificationCentre) {
    auto app = ui::Application::sharedApplication();
    auto d = std::make_shared<AppDelegateRecorder>();
    app->setDelegate(d);
    std::vector<std::string> heard;
    // The empty name matches whatever this application posts, so heard collects its notifications
    // in order.
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        "", app, [&](const ns::Notification& n) { heard.push_back(n.name()); });
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Inactive);
    app->launch();
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Active);
    // Leaving Active goes through "resign" before "background", and coming back gives "foreground"
    // and then "active", so two calls here add four entries to the delegate's list.
    app->enterBackground();
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Background);
    app->enterForeground();
    app->receiveMemoryWarning();
    EXPECT_TRUE(app->handleOpenURL("dorvo://open"));
    app->terminate();
    EXPECT_EQ(d->events, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active",
                                                   "memory", "open dorvo://open", "terminate"}));
    // Only the two ends of this list are fixed; the order in between is checked through the
    // delegate's list above.
    EXPECT_EQ(heard.front(), ui::ApplicationDidFinishLaunchingNotification);
    EXPECT_EQ(heard.back(), ui::ApplicationWillTerminateNotification);
}

TEST_F(ApplicationTest, ALaunchInTheBackgroundPostsItsOptionsAndStaysThere) {
    auto app = ui::Application::sharedApplication();
    ns::Dictionary options{{ui::ApplicationLaunchOptionsLocationKey, ns::Value(true)}};
    std::vector<std::string> heard;
    ns::Dictionary posted;
    // Starts at a value other than the expected one, so the check below fails if the observer
    // never sees the launch.
    ui::ApplicationState stateWhenPosted = ui::ApplicationState::Active;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver("", app, [&](const ns::Notification& n) {
        heard.push_back(n.name());
        // Every name is kept, but the options and the state are taken from the launch notification
        // alone, since later ones would overwrite them.
        if (n.name() != ui::ApplicationDidFinishLaunchingNotification) return;
        posted = n.userInfo();
        stateWhenPosted = app->applicationState();
    });
    // The second argument makes this a background launch: the state is already Background when the
    // notification is posted, and it stays so until enterForeground.
    app->launch(options, true);
    EXPECT_EQ(posted, options);
    EXPECT_EQ(stateWhenPosted, ui::ApplicationState::Background);
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Background);
    app->enterForeground();
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::Active);
    // The only "became active" entry comes after the one for entering the foreground, so the
    // launch itself did not activate the application.
    EXPECT_EQ(heard, (std::vector<std::string>{ui::ApplicationDidFinishLaunchingNotification,
                                               ui::ApplicationWillEnterForegroundNotification,
                                               ui::ApplicationDidBecomeActiveNotification}));
}

// The delegate starts a save in the background that ends after a few passes of the loop; the quit
// must terminate only once it has ended, and never wait longer than its allowance.
TEST_F(ApplicationTest, AQuitWaitsForTheBackgroundSavesBeforeTerminating) {
    // With 0 passes the save ends inside the background notification, and with 3 it ends on the
    // third pass, well within its allowance. A billion passes cannot be made in 0.05, so there the
    // allowance runs out and the application terminates with the save unfinished.
    const struct {
        int passesNeeded;
        double allowance;
        bool savedBeforeTerminate;
    } cases[] = {{0, 5, true}, {3, 5, true}, {1000000000, 0.05, false}};
    for (const auto& c : cases) {
        // All the cases run in one fixture and use the one shared application, so it is reset
        // here; otherwise a case would start from the terminated state the one before it left.
        ui::Application::resetForTesting();
        auto app = ui::Application::sharedApplication();
        auto d = std::make_shared<AppDelegateRecorder>();
        app->setDelegate(d);
        app->launch();
        int passes = 0;
        bool saved = false;
        ui::BackgroundTaskIdentifier task = ui::BackgroundTaskInvalid;
        auto token = ns::NotificationCenter::defaultCenter()->addObserver(
            ui::ApplicationDidEnterBackgroundNotification, app, [&](const ns::Notification&) {
                if (c.passesNeeded == 0) {
                    saved = true;
                    return;
                }
                // The task is begun while the application is entering the background, so it is
                // already open when the quit starts to wait.
                task = app->beginBackgroundTaskWithExpirationHandler(nullptr);
            });
        bool savedAtTerminate = false;
        // Copies the flag at the moment of termination. Reading saved after the quit has returned
        // could not tell whether the save ended before or after that moment.
        auto terminateToken = ns::NotificationCenter::defaultCenter()->addObserver(
            ui::ApplicationWillTerminateNotification, app, [&](const ns::Notification&) { savedAtTerminate = saved; });
        app->quitAfterBackgroundTasks(
            [&] {
                // The block runs once for each pass of the wait, and the call whose count equals
                // passesNeeded ends the task. With passesNeeded at 0 the count starts from 1 and
                // never matches, so the invalid identifier is not passed to endBackgroundTask.
                if (++passes == c.passesNeeded) {
                    saved = true;
                    app->endBackgroundTask(task);
                }
            },
            c.allowance);
        EXPECT_EQ(savedAtTerminate, c.savedBeforeTerminate);
        EXPECT_EQ(d->events, (std::vector<std::string>{"launch", "active", "resign", "background", "terminate"}));
        // In the last case nothing ends the task, so the count reaches 0 only because terminating
        // drops the tasks still open.
        EXPECT_EQ(app->backgroundTaskCount(), 0u);
    }
}

TEST_F(ApplicationTest, BackgroundTasksAndURLsAndArguments) {
    auto app = ui::Application::sharedApplication();
    bool expired = false;
    auto task = app->beginBackgroundTaskWithExpirationHandler([&] { expired = true; });
    EXPECT_NE(task, ui::BackgroundTaskInvalid);
    EXPECT_EQ(app->backgroundTaskCount(), 1u);
    app->endBackgroundTask(task);
    EXPECT_EQ(app->backgroundTaskCount(), 0u);
    // The identifier is dropped and the task left open, so terminate has to expire it. The first
    // task was ended properly, and its handler sets the same flag.
    app->beginBackgroundTaskWithExpirationHandler([&] { expired = true; });
    app->terminate();
    EXPECT_TRUE(expired);

    EXPECT_FALSE(app->openURL("https://example.invalid"));  // no desktop handler
    std::string opened;
    // The handler's own return value becomes the result of openURL, so the same call that failed
    // without a handler can now succeed.
    app->setOpenURLHandler([&](const std::string& u) {
        opened = u;
        return true;
    });
    EXPECT_TRUE(app->openURL("mailto:a@b.c"));
    EXPECT_EQ(opened, "mailto:a@b.c");

    app->setLaunchArguments({"-XCTest", "x"});
    EXPECT_TRUE(app->hasLaunchArgument("-XCTest"));
    EXPECT_FALSE(app->hasLaunchArgument("-y"));
}

TEST_F(ApplicationTest, KeyWindowAndLevels) {
    auto a = host.makeWindow();
    // A window from Window::make starts hidden and is not key, while the host's makeWindow gives
    // one that is key already.
    auto b = ui::Window::make({0, 0, 100, 100});
    EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(a->isKeyWindow());
    b->setWindowLevel(ui::WindowLevelAlert);
    b->makeKeyAndVisible();
    EXPECT_TRUE(b->isKeyWindow());
    EXPECT_FALSE(a->isKeyWindow());
    EXPECT_EQ(ui::Application::sharedApplication()->keyWindow(), b);
    // Losing the key status does not take a window off the list: both are still there.
    EXPECT_EQ(ui::Application::sharedApplication()->windows().size(), 2u);
    EXPECT_EQ(a->nextResponder(), ui::Application::sharedApplication());
}

TEST_F(ApplicationTest, ScreensConnectAndDisconnect) {
    auto main = ui::Screen::mainScreen();
    EXPECT_EQ(main->bounds(), (cg::Rect{0, 0, 1024, 768}));
    // The status bar takes the top 20 points, which leaves 768 - 20 = 748; once it is hidden the
    // frame equals the full bounds.
    EXPECT_EQ(main->applicationFrame(), (cg::Rect{0, 20, 1024, 748}));
    ui::Application::sharedApplication()->setStatusBarHidden(true);
    EXPECT_EQ(main->applicationFrame(), main->bounds());
    std::vector<std::string> heard;
    // With a null sender the observer hears this notification from any screen, so it can be added
    // before the external one exists.
    auto t1 = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ScreenDidConnectNotification, nullptr, [&](const ns::Notification& n) { heard.push_back(n.name()); });
    auto t2 = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ScreenDidDisconnectNotification, nullptr, [&](const ns::Notification& n) { heard.push_back(n.name()); });
    auto external = ui::Screen::make({1920, 1080}, 1);
    ui::Screen::connectScreen(external);
    EXPECT_EQ(ui::Screen::screens().size(), 2u);
    ui::Screen::disconnectScreen(main);  // the main screen cannot go
    ui::Screen::disconnectScreen(external);
    EXPECT_EQ(ui::Screen::screens().size(), 1u);
    // There is a single disconnect entry, so the refused removal of the main screen posted
    // nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{ui::ScreenDidConnectNotification, ui::ScreenDidDisconnectNotification}));
}

TEST_F(ApplicationTest, DisplayLinksTickWithTheHost) {
    int ticks = 0;
    auto link = ca::DisplayLink::make([&](ca::DisplayLink&) { ++ticks; });
    // Ten frames give ten ticks. At an interval of 2 the next ten frames add five, which makes 15,
    // and a paused link adds none.
    host.step(10 * host.kFrame);
    EXPECT_EQ(ticks, 10);
    link->setFrameInterval(2);
    host.step(10 * host.kFrame);
    EXPECT_EQ(ticks, 15);
    link->setPaused(true);
    host.step(4 * host.kFrame);
    EXPECT_EQ(ticks, 15);
    link->invalidate();
    // Clearing the pause after invalidate must not start the link again, so the count stays at 15.
    link->setPaused(false);
    host.step(4 * host.kFrame);
    EXPECT_EQ(ticks, 15);
}

TEST_F(ApplicationTest, TouchesCarryLocationsPhasesAndTapCounts) {
    auto window = host.makeWindow({0, 0, 200, 200});
    // Keeps the tap count of each touch down, and the last move as two points in the view's own
    // coordinates.
    struct V : ui::View {
        using View::View;
        void touchesBegan(const ui::TouchSet& t, ui::Event* e) override {
            counts.push_back(t.front()->tapCount());
            event = e->allTouches().size();
        }
        void touchesMoved(const ui::TouchSet& t, ui::Event*) override {
            previous = t.front()->previousLocationInView(this);
            current = t.front()->locationInView(this);
        }
        std::vector<int> counts;
        std::size_t event = 0;
        cg::Point previous, current;
    };
    auto v = std::make_shared<V>(cg::Rect{100, 100, 50, 50});
    window->addSubview(v);
    host.tap(window, {110, 110});
    // The second tap follows after 0.1 and lands 2 points away, so it counts as 2. After a whole
    // second the count starts again at 1.
    host.step(0.1);
    host.tap(window, {112, 110});
    host.step(1);
    host.tap(window, {110, 110});
    EXPECT_EQ(v->counts, (std::vector<int>{1, 2, 1}));
    // The view's origin is at (100, 100), so the window point (120, 120) is (20, 20) in the view,
    // and (125, 130) is (25, 30).
    auto t = host.touchDown(window, {120, 120});
    host.touchMove(t, {125, 130});
    EXPECT_EQ(v->previous, (cg::Point{20, 20}));
    EXPECT_EQ(v->current, (cg::Point{25, 30}));
    EXPECT_EQ(t->view(), v);
    EXPECT_EQ(t->window(), window);
    host.touchUp(t);
    EXPECT_EQ(t->phase(), ui::TouchPhase::Ended);
}

TEST_F(ApplicationTest, AViewWithoutMultipleTouchFollowsOneFinger) {
    auto window = host.makeWindow({0, 0, 200, 200});
    // Adds up the sizes of the touch sets, not the calls, so the totals are the same whether two
    // fingers arrive together or one by one.
    struct Counter : ui::View {
        using View::View;
        void touchesBegan(const ui::TouchSet& t, ui::Event*) override { began += static_cast<int>(t.size()); }
        void touchesEnded(const ui::TouchSet& t, ui::Event*) override { ended += static_cast<int>(t.size()); }
        int began = 0, ended = 0;
    };
    auto v = std::make_shared<Counter>(cg::Rect{0, 0, 200, 200});
    window->addSubview(v);
    auto ts = host.touchesDown(window, {{10, 10}, {50, 50}});
    host.touchesUp(ts);
    EXPECT_EQ(v->began, 1);
    EXPECT_EQ(v->ended, 1);
    // The counters are not cleared: one finger from the first round and two from this one make 3.
    v->setMultipleTouchEnabled(true);
    ts = host.touchesDown(window, {{10, 10}, {50, 50}});
    host.touchesUp(ts);
    EXPECT_EQ(v->began, 3);
    EXPECT_EQ(v->ended, 3);
}

TEST_F(ApplicationTest, ExclusiveTouchKeepsOtherViewsQuiet) {
    auto window = host.makeWindow({0, 0, 200, 200});
    struct Counter : ui::View {
        using View::View;
        void touchesBegan(const ui::TouchSet&, ui::Event*) override { ++began; }
        int began = 0;
    };
    // The views lie side by side, so x = 50 always hits a and x = 150 always hits b.
    auto a = std::make_shared<Counter>(cg::Rect{0, 0, 100, 200});
    auto b = std::make_shared<Counter>(cg::Rect{100, 0, 100, 200});
    window->addSubview(a);
    window->addSubview(b);
    a->setExclusiveTouch(true);
    auto first = host.touchDown(window, {50, 50});
    auto second = host.touchDown(window, {150, 50});  // b is kept quiet while a tracks a finger
    host.touchUp(second);
    host.touchUp(first);
    EXPECT_EQ(a->began, 1);
    EXPECT_EQ(b->began, 0);
    // Both fingers were lifted above, so neither view is tracking one when the order is turned
    // round.
    first = host.touchDown(window, {150, 50});
    second = host.touchDown(window, {50, 50});  // the exclusive view gets nothing while b tracks one
    host.touchUp(first);
    host.touchUp(second);
    EXPECT_EQ(a->began, 1);
    EXPECT_EQ(b->began, 1);
    host.tap(window, {150, 50});  // alone, every view gets its touches
    EXPECT_EQ(b->began, 2);
}

TEST_F(ApplicationTest, UnhandledTouchesTravelUpTheResponderChain) {
    auto window = host.makeWindow({0, 0, 200, 200});
    struct Catcher : ui::View {
        using View::View;
        void touchesBegan(const ui::TouchSet&, ui::Event*) override { ++caught; }
        int caught = 0;
    };
    auto outer = std::make_shared<Catcher>(cg::Rect{0, 0, 200, 200});
    auto inner = ui::View::make({50, 50, 50, 50});  // does not handle touches
    window->addSubview(outer);
    outer->addSubview(inner);
    // The point lies in both views and inner is on top, so the touch goes to inner first and can
    // reach outer only along the responder chain.
    host.tap(window, {60, 60});
    EXPECT_EQ(outer->caught, 1);
}

TEST_F(ApplicationTest, WindowSnapshotShowsAnimatedPresentation) {
    auto window = host.makeWindow({0, 0, 100, 100});
    window->setBackgroundColor(cg::Color::rgb(1, 1, 1));
    auto v = ui::View::make({0, 0, 20, 20});
    v->setBackgroundColor(cg::Color::rgb(0, 0, 0));
    window->addSubview(v);
    // The centre moves linearly from x = 10 to x = 90 in one second, so after half of it x is 10 +
    // 80 * 0.5 = 50 and the black square covers 40 to 60.
    ui::View::animateWithDuration(1.0, 0, ui::ViewAnimationOptionCurveLinear, [&] { v->setCenter({90, 10}); });
    host.step(0.5);
    // The centre was set to its final value at once. A snapshot drawn from that value would
    // already be black at x = 85, so this tells the animated position from the final one.
    auto img = host.snapshot(window);
    EXPECT_EQ(img->pixel(50, 10)[0], 0);   // halfway: centre at x = 50
    EXPECT_EQ(img->pixel(85, 10)[0], 255);  // not yet at the end
    // 0.5 + 0.6 is past the end of the animation, and the square now covers 80 to 100.
    host.step(0.6);
    img = host.snapshot(window);
    EXPECT_EQ(img->pixel(85, 10)[0], 0);
}

}  // namespace
