/*
 * Drives the external monitor manager on a headless host, connecting and disconnecting made-up
 * screens and then looking at the window the manager put there. The fixture prepares what the
 * manager depends on: the pad idiom, a key window and a manager without a client. Connecting a
 * screen is what sets the manager to work, so a test arranges modes, mirroring, client and
 * activity state before it connects. Screen choice is also tested directly through the static
 * functions.
 */
#include <gtest/gtest.h>

#include "app/Classes/control/services/external_monitor_manager.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image_view.h"
#include "testing/app/recording_analytic_service.h"

namespace {

// A client that always has a view to offer and records, in order, the views handed back to it.
class Client : public ExternalMonitorClient {
public:
    ui::ViewPtr getViewForExternalMonitor() override { return view; }
    std::optional<cg::Color> getBackgroundColorForExternalMonitor() override { return cg::Color::gray(0.1); }
    void releaseViewForExternalMonitor(const ui::ViewPtr& v) override { released.push_back(v); }
    ui::ViewPtr view = ui::View::make(cg::Rect(0, 0, 100, 100));
    std::vector<ui::ViewPtr> released;
};

ui::ScreenMode mode(double w, double h) { return ui::ScreenMode{cg::Size{w, h}}; }

}  // namespace

class ExternalMonitorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The target height depends on the idiom, so it is fixed here for every test.
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        window = host.makeWindow();
        // The manager sets nothing up without a key window, as a test below shows.
        window->makeKeyAndVisible();
        manager = ExternalMonitorManager::instance();
        // A whole-application test before this one may have left its drawing screen as the manager's client.
        manager->setCurrentClient({});
    }
    void TearDown() override {
        // The fixture's own reference goes first, so that it does not keep the instance alive past
        // the release and each test starts with a new manager.
        manager.reset();
        ExternalMonitorManager::releaseExternalMonitorManager();
    }
    ui::ScreenPtr connect(cg::Size size, std::vector<ui::ScreenMode> modes = {}) {
        auto screen = ui::Screen::make(size, 1);
        // Modes must be in place before the connection, because the manager picks one while
        // handling it. An empty list leaves the screen with the modes it was made with.
        if (!modes.empty()) screen->setAvailableModes(std::move(modes));
        ui::Screen::connectScreen(screen);
        return screen;
    }
    // The default picture is up: an aspect-fitted image view over the whole window, on the dark red.
    bool showsDefaultPicture() {
        const auto& w = manager->externalMonitorWindow();
        // Guards back() below, which must not be called on an empty list.
        if (!w || w->subviews().empty()) return false;
        auto image = std::dynamic_pointer_cast<ui::ImageView>(w->subviews().back());
        return image && image->image() && image->contentMode() == ui::ViewContentMode::ScaleAspectFit &&
               image->frame() == w->bounds() && w->backgroundColor() == manager->defaultViewBkgdColor();
    }

    // Declared first, so the host is there before the window and manager and is destroyed after
    // them.
    host::HeadlessHost host;
    RecordingAnalyticService::Installed analytics;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ExternalMonitorManager> manager;
};

TEST_F(ExternalMonitorManagerTest, ModeIsTheLeastTallThatReachesTheTargetElseTheTallest) {
    struct Case {
        std::vector<ui::ScreenMode> modes;
        int target;
        std::optional<ui::ScreenMode> want;
    };
    // With heights 480, 768 and 1080, a target of 768 takes 768, and a target of 1200, which none
    // reaches, takes 1080. The third case shuffles the list without changing the answer. For 700
    // both 768-high modes qualify and the first listed, 1366 wide, wins; for 1000 the two 600-high
    // modes tie and again the first wins.
    const std::vector<Case> cases = {
        {{mode(640, 480), mode(1024, 768), mode(1920, 1080)}, 768, mode(1024, 768)},
        {{mode(640, 480), mode(1024, 768), mode(1920, 1080)}, 1200, mode(1920, 1080)},
        {{mode(1920, 1080), mode(640, 480), mode(1024, 768)}, 768, mode(1024, 768)},
        {{mode(1920, 1080), mode(1280, 1080), mode(1366, 768), mode(1024, 768)}, 700, mode(1366, 768)},
        {{mode(800, 600), mode(640, 600), mode(320, 240)}, 1000, mode(800, 600)},
        {{mode(640, 480)}, 480, mode(640, 480)},
        {{}, 768, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ExternalMonitorManager::chooseMode(cases[i].modes, cases[i].target), cases[i].want) << i;
}

TEST_F(ExternalMonitorManagerTest, TargetIsTheShortSideOnThePadAndTheHeightOnThePhone) {
    ui::Screen::mainScreen()->setSize({1024, 768});
    ui::Screen::mainScreen()->setScale(2);
    // The expectation reads the application frame, not the screen size, and cuts it to whole
    // points before scaling: 748.5 points at scale 2 would give 1496, not 1497.
    const double h = ui::Screen::mainScreen()->applicationFrame().size.height;
    EXPECT_EQ(ExternalMonitorManager::targetModeHeight(), int(h) * 2);
    ui::Screen::mainScreen()->setSize({768, 1024});
    const double w = ui::Screen::mainScreen()->applicationFrame().size.width;
    EXPECT_EQ(ExternalMonitorManager::targetModeHeight(), int(w) * 2);
    // The screen is still 768 by 1024, so the phone's answer is now the long side, where the pad
    // took the short one.
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    EXPECT_EQ(ExternalMonitorManager::targetModeHeight(), int(ui::Screen::mainScreen()->applicationFrame().size.height) * 2);
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
}

TEST_F(ExternalMonitorManagerTest, ConnectedScreenGetsItsModeAndTheDefaultPicture) {
    ui::Screen::mainScreen()->setSize({1024, 768});
    auto screen = connect({640, 480}, {mode(640, 480), mode(1024, 768), mode(1920, 1080)});
    // A reference to the manager's own pointer, which becomes null once the screen is
    // disconnected.
    const auto& w = manager->externalMonitorWindow();
    ASSERT_TRUE(w);
    const int target = ExternalMonitorManager::targetModeHeight();
    // Computed, not written out, because the target follows the main screen's application frame.
    EXPECT_EQ(screen->currentMode(), *ExternalMonitorManager::chooseMode(screen->availableModes(), target));
    EXPECT_EQ(w->screen(), screen);
    EXPECT_EQ(w->bounds().size, screen->currentMode().size);
    EXPECT_FALSE(w->isUserInteractionEnabled());
    EXPECT_FALSE(w->isHidden());
    // Touches stay on the device.
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(showsDefaultPicture());
    // One connection is reported exactly once.
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ConnectVGA"});

    ui::Screen::disconnectScreen(screen);
    EXPECT_FALSE(manager->externalMonitorWindow());
}

TEST_F(ExternalMonitorManagerTest, AMirroringScreenIsLeftAlone) {
    auto screen = ui::Screen::make({1024, 768}, 1);
    // Set before connecting, since the manager decides while handling the connection whether the
    // screen is its to control.
    screen->setMirroredScreen(ui::Screen::mainScreen());
    ui::Screen::connectScreen(screen);
    EXPECT_FALSE(manager->needToControlExternalMonitor());
    EXPECT_FALSE(manager->externalMonitorWindow());
    // Asking for the picture outright does not create a window on a mirroring screen either.
    manager->showDefaultView();
    EXPECT_FALSE(manager->externalMonitorWindow());
}

TEST_F(ExternalMonitorManagerTest, WithoutAKeyWindowOrASecondScreenNothingIsSetUp) {
    EXPECT_FALSE(manager->needToControlExternalMonitor());
    EXPECT_FALSE(manager->setUpExternalScreen());
    window->setHidden(true);
    // Hiding the window is followed by clearing the key window explicitly, so the connection below
    // is certain to find none.
    ui::Application::sharedApplication()->setKeyWindow(nullptr);
    connect({800, 600});
    EXPECT_FALSE(manager->externalMonitorWindow());
}

TEST_F(ExternalMonitorManagerTest, AConnectionWhileInactiveWaitsUntilActive) {
    auto app = ui::Application::sharedApplication();
    // Made active first, so that the resignation is a real change of state.
    app->becomeActive();
    app->resignActive();
    connect({800, 600});
    EXPECT_FALSE(manager->externalMonitorWindow());
    // Nothing is reported while the application is inactive, either.
    EXPECT_TRUE(analytics->ids().empty());
    app->becomeActive();
    EXPECT_TRUE(showsDefaultPicture());
}

TEST_F(ExternalMonitorManagerTest, ClientViewReplacesThePictureAndItsRemovalBringsItBack) {
    // The manager holds its client weakly, so this local is what keeps it alive during the test.
    auto client = std::make_shared<Client>();
    manager->setCurrentClient(client);
    connect({800, 600});
    const auto& w = manager->externalMonitorWindow();
    ASSERT_TRUE(w);
    // Exactly one subview: the client's view is shown in place of the default picture, not on top
    // of it.
    ASSERT_EQ(w->subviews().size(), 1u);
    EXPECT_EQ(w->subviews()[0], client->view);
    EXPECT_EQ(w->backgroundColor(), cg::Color::gray(0.1));
    EXPECT_EQ(manager->currentView(), client->view);

    // A view that is not on the screen is ignored.
    manager->removeView(ui::View::make());
    EXPECT_TRUE(client->released.empty());

    manager->removeView(client->view);
    EXPECT_EQ(client->released, std::vector<ui::ViewPtr>{client->view});
    EXPECT_TRUE(showsDefaultPicture());

    // Adding again takes the picture down.
    manager->addViewBackgroundColor(client->view, cg::Color::gray(0.1));
    EXPECT_EQ(w->subviews().size(), 1u);
    EXPECT_EQ(manager->currentView(), client->view);
}
