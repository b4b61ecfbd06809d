/*
 * Checks the first-save alert from show() to either of its buttons: its own window, its layout,
 * its turning with the status bar and its drawn pixels. The alert is a single shared one, reached
 * through current() and alertWindow(), and tests that show it make a host window first. Taps go
 * through a headless host, and their effect is read from the organizer's workflow flag and the
 * recorded sync requests. Model, strings, orientation, idiom and screen size are shared by the
 * process, so TearDown resets them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "framework/Classes/control/kpx_sync_command.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_first_save_workflow_alert.h"
#include "platform/graphics/text.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace {

// The application's three texts of the alert; every other question answers with its own name.
class AlertTexts : public kpx::testing::TestHostStrings {
public:
    // The line break matters: the layout test expects the message to measure as more than one
    // line.
    std::string organizerViewFirstSaveWorkflowMessage() const override {
        return "Access your files anywhere.\nSync with Tavex Skyvault.";
    }
    // This text and the next must match the names in the table of the button test, which compares
    // them with the labels.
    std::string organizerViewFirstSaveWorkflowStartSyncingButton() const override { return "Start Syncing"; }
    std::string organizerViewFirstSaveWorkflowNotNowButton() const override { return "Not Now"; }
};

// The content view's parts in the order they are added.
struct Parts {
    // The fields follow the order of the subviews, because parts() fills them by position. Each
    // label comes after its button and therefore lies on top of it.
    std::shared_ptr<ui::Label> message;
    std::shared_ptr<ui::Button> startSyncing;
    std::shared_ptr<ui::Label> startSyncingLabel;
    std::shared_ptr<ui::Button> notNow;
    std::shared_ptr<ui::Label> notNowLabel;
    std::shared_ptr<ui::ImageView> picture;
};

// Installs a fresh model for each test and keeps its organizer, so that the workflow flag can be
// read even after the model has been removed.
class FirstSaveWorkflowAlert : public ::testing::Test {
protected:
    void SetUp() override {
        kpx::RegisterHostStrings(std::make_shared<AlertTexts>());
        organizer = std::make_shared<KPXOrganizerModel>();
        auto model = std::make_shared<KPXModel>();
        model->setOrganizerData(organizer);
        KPXModel::setInstance(model);
        // The observer holds a pointer to the fixture and has to be removed in TearDown before the
        // fixture is gone.
        KPXSyncCommand::setSynchronizationRequestObserverForTesting([this](bool on) { requests.push_back(on); });
    }
    void TearDown() override {
        // Hidden first, while the model and the strings are still registered and before the
        // orientation is reset, so that no alert is left to react to that change.
        KPXFirstSaveWorkflowAlert::hide();
        KPXSyncCommand::setSynchronizationRequestObserverForTesting(nullptr);
        KPXModel::setInstance(nullptr);
        kpx::RegisterHostStrings(nullptr);
        ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        // Two tests shrink the screen or change its shape, so the size noted at construction is
        // put back.
        ui::Screen::mainScreen()->setSize(screenSize);
    }

    // Needs a shown alert. A part of an unexpected type comes back as null instead of failing
    // here, which is why the layout test first asserts that all six are present.
    static Parts parts() {
        auto content = KPXFirstSaveWorkflowAlert::current()->backgroundView()->subviews().at(0);
        const auto& v = content->subviews();
        EXPECT_EQ(v.size(), 6u);
        return {std::dynamic_pointer_cast<ui::Label>(v.at(0)),  std::dynamic_pointer_cast<ui::Button>(v.at(1)),
                std::dynamic_pointer_cast<ui::Label>(v.at(2)),  std::dynamic_pointer_cast<ui::Button>(v.at(3)),
                std::dynamic_pointer_cast<ui::Label>(v.at(4)), std::dynamic_pointer_cast<ui::ImageView>(v.at(5))};
    }

    // Searches the visible windows by label and does not ask the alert, so a window left behind
    // after hide(), or a second one, would be found.
    static std::vector<ui::WindowPtr> alertWindowsOnScreen() {
        std::vector<ui::WindowPtr> found;
        for (const auto& w : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen()))
            if (w->accessibilityLabel() == "FirstSaveWorkflowAlertWindow") found.push_back(w);
        return found;
    }

    // A tap on the middle of a view, in its window's coordinates.
    void tapOn(const ui::ViewPtr& v) {
        // Converting to no view gives window coordinates. The tap is then sent to that point and
        // not to the view, so whatever lies there and accepts touches receives it.
        const cg::Rect r = v->convertRectToView(v->bounds(), nullptr);
        host.tap(KPXFirstSaveWorkflowAlert::alertWindow(), {r.midX(), r.midY()});
    }

    host::HeadlessHost host;
    // Read when the fixture is constructed, before a test can change the screen.
    const cg::Size screenSize = ui::Screen::mainScreen()->bounds().size;
    std::shared_ptr<KPXOrganizerModel> organizer;
    std::vector<bool> requests;
};

// Walks through showing twice, hiding twice and showing again, with exactly one window or none
// after each step.
TEST_F(FirstSaveWorkflowAlert, ShowsOnceInAWindowOfItsOwnAtTheStatusBarLevel) {
    auto page = host.makeWindow();
    KPXFirstSaveWorkflowAlert::show();
    auto alert = KPXFirstSaveWorkflowAlert::current();
    auto window = KPXFirstSaveWorkflowAlert::alertWindow();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(window);
    KPXFirstSaveWorkflowAlert::show();
    EXPECT_EQ(KPXFirstSaveWorkflowAlert::current(), alert) << "a second show keeps the alert";
    EXPECT_EQ(alertWindowsOnScreen(), std::vector<ui::WindowPtr>{window});
    EXPECT_EQ(window->windowLevel(), ui::WindowLevelStatusBar);
    // The alert's window covers the same area as an ordinary page window.
    EXPECT_EQ(window->frame(), page->frame());
    EXPECT_EQ(alert->accessibilityLabel(), "FirstSaveWorkflowAlert");
    EXPECT_EQ(alert->view()->frame(), window->bounds());
    EXPECT_TRUE(alert->prefersStatusBarHidden());
    // The alert takes no part in automatic rotation; on the pad it turns its own view instead, as
    // tested further down.
    EXPECT_FALSE(alert->shouldAutorotate());
    EXPECT_TRUE(alert->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(alert->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));

    KPXFirstSaveWorkflowAlert::hide();
    EXPECT_FALSE(KPXFirstSaveWorkflowAlert::current());
    EXPECT_FALSE(KPXFirstSaveWorkflowAlert::alertWindow());
    EXPECT_TRUE(alertWindowsOnScreen().empty());
    KPXFirstSaveWorkflowAlert::hide();  // nothing shown: nothing happens
    EXPECT_TRUE(alertWindowsOnScreen().empty());

    KPXFirstSaveWorkflowAlert::show();
    ASSERT_TRUE(KPXFirstSaveWorkflowAlert::current());
    // The old alert is still held by the local pointer, so its address cannot be reused, and a
    // different pointer really means a new object.
    EXPECT_NE(KPXFirstSaveWorkflowAlert::current(), alert);
    EXPECT_EQ(alertWindowsOnScreen().size(), 1u);
}

// Both buttons clear the workflow flag and close the alert; they differ only in whether the sync
// command is asked.
TEST_F(FirstSaveWorkflowAlert, EitherButtonEndsTheWorkflowAndOnlyStartSyncingAsksForSync) {
    const struct {
        const char* name;
        bool startSyncing;
        std::vector<bool> requests;
    } cases[] = {
        {"Not Now", false, {}},
        {"Start Syncing", true, {true}},
    };
    host.makeWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous turn cleared the flag, so it is set again; otherwise the check after the
        // tap would pass without the button doing anything.
        organizer->setFirstSaveWorkflowEnabled(true);
        requests.clear();
        KPXFirstSaveWorkflowAlert::show();
        Parts p = parts();
        const auto label = c.startSyncing ? p.startSyncingLabel : p.notNowLabel;
        EXPECT_EQ(label->text(), c.name);
        // The label covers its button completely, so the tap below can reach the button only
        // through the label.
        EXPECT_EQ(label->frame(), (c.startSyncing ? p.startSyncing : p.notNow)->frame());
        // The tap lands on the label's text; the label lets it through to the button under it.
        tapOn(label);
        EXPECT_FALSE(organizer->firstSaveWorkflowEnabled());
        EXPECT_EQ(requests, c.requests);
        EXPECT_FALSE(KPXFirstSaveWorkflowAlert::current());
        EXPECT_TRUE(alertWindowsOnScreen().empty());
    }
    // Observing ended with the alert: a later turn reaches nothing and shows nothing.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_FALSE(KPXFirstSaveWorkflowAlert::alertWindow());
    // The one request left from the Start Syncing turn; the change of orientation added none.
    EXPECT_EQ(requests, (std::vector<bool>{true}));
}

// The sync command must cope with no model being installed.
TEST_F(FirstSaveWorkflowAlert, SyncCommandWithoutAModelChangesNothing) {
    KPXModel::setInstance(nullptr);
    KPXSyncCommand::disableFirstSaveWorkflow();
    // With no shared model the call has no organizer to reach, so the fixture's own one keeps the
    // enabled state it was created with.
    EXPECT_TRUE(organizer->firstSaveWorkflowEnabled());
    EXPECT_TRUE(KPXSyncCommand::turnSynchronizationOn(false)) << "any request answers YES";
    EXPECT_TRUE(KPXSyncCommand::turnSynchronizationOn(true));
    // Both requests are still reported to the observer, in order, although there is no model.
    EXPECT_EQ(requests, (std::vector<bool>{false, true}));
}

// On the pad the alert's view is rotated to match the status bar, and its width and height are
// exchanged for the two sideways orientations.
TEST_F(FirstSaveWorkflowAlert, OnAPadItTurnsWithTheStatusBar) {
    const float pi = std::numbers::pi_v<float>;
    // The values 1 to 4 have an angle each, and 3 and 4 also swap the sides. 0 and 5 check that
    // any other value leaves the view upright.
    const struct {
        int orientation;
        float angle;
        bool swapped;
    } cases[] = {
        {1, 0, false}, {2, pi, false}, {3, pi / 2, true}, {4, 3 * pi / 2, true}, {0, 0, false}, {5, 0, false},
    };
    // A pad held upright: its screen keeps the portrait shape whatever the status bar says.
    ui::Screen::mainScreen()->setSize({768, 1024});
    // The window is made after the screen is resized, so that it takes the portrait shape.
    host.makeWindow();
    KPXFirstSaveWorkflowAlert::show();
    auto alert = KPXFirstSaveWorkflowAlert::current();
    const cg::Size size = KPXFirstSaveWorkflowAlert::alertWindow()->bounds().size;
    // Width and height must differ, or the swapped cases could not be told from the others.
    ASSERT_LT(size.width, size.height);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        // From portrait each time, so that every value is a change the status bar announces.
        ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
        ui::setStatusBarOrientation(static_cast<ui::InterfaceOrientation>(c.orientation));
        const auto expected = cg::AffineTransform::makeRotation(c.angle);
        const auto t = alert->view()->transform();
        // Compared with a tolerance, because the sine and cosine of a rounded pi do not come out
        // as exactly 0 or 1.
        EXPECT_NEAR(t.a, expected.a, 1e-6);
        EXPECT_NEAR(t.b, expected.b, 1e-6);
        EXPECT_NEAR(t.c, expected.c, 1e-6);
        EXPECT_NEAR(t.d, expected.d, 1e-6);
        // A window of 768 × 1024 becomes 1024 × 768 when swapped, with the panel's centre at (512,
        // 384). The panel itself keeps its size.
        const cg::Size want = c.swapped ? cg::Size{size.height, size.width} : size;
        EXPECT_EQ(alert->view()->bounds(), cg::Rect({0, 0}, want));
        EXPECT_EQ(alert->backgroundView()->center(), (cg::Point{want.width / 2, want.height / 2}));
        EXPECT_EQ(alert->backgroundView()->bounds().size, KPXFirstSaveWorkflowAlert::kPadPanelSize);
    }
}

// On the phone the panel fills the screen, and a change of the status bar leaves both the
// transform and the bounds alone.
TEST_F(FirstSaveWorkflowAlert, OnAPhoneItStaysAsBuilt) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    ui::Screen::mainScreen()->setSize({320, 480});
    host.makeWindow();
    KPXFirstSaveWorkflowAlert::show();
    auto alert = KPXFirstSaveWorkflowAlert::current();
    const cg::Rect before = alert->view()->bounds();
    EXPECT_EQ(alert->backgroundView()->frame(), ui::Screen::mainScreen()->bounds());
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_TRUE(alert->view()->transform().isIdentity());
    EXPECT_EQ(alert->view()->bounds(), before);
}

// Both layouts give a 320 × 480 content view here: the pad's fixed one and a 320 × 480 phone screen.
TEST_F(FirstSaveWorkflowAlert, LayoutOfTheContent) {
    for (int idiom : {kpx::kUserInterfaceIdiomPad, kpx::kUserInterfaceIdiomPhone}) {
        SCOPED_TRACE(idiom);
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        // Only the phone depends on the screen's size here; the pad's turn comes first and uses
        // its fixed panel.
        if (idiom == kpx::kUserInterfaceIdiomPhone) ui::Screen::mainScreen()->setSize({320, 480});
        host.makeWindow();
        KPXFirstSaveWorkflowAlert::show();
        auto content = KPXFirstSaveWorkflowAlert::current()->backgroundView()->subviews().at(0);
        ASSERT_EQ(content->bounds().size, (cg::Size{320, 480}));
        Parts p = parts();
        ASSERT_TRUE(p.message && p.startSyncing && p.startSyncingLabel && p.notNow && p.notNowLabel && p.picture);
        // Measured up from the content's height of 480: a margin of 20, Not Now at 420 to 460, a
        // gap of 10, and Start Syncing at 370 to 410. Both leave 20 at each side.
        EXPECT_EQ(p.startSyncing->frame(), cg::Rect(20, 370, 280, 40));
        EXPECT_EQ(p.notNow->frame(), cg::Rect(20, 420, 280, 40));
        // The button has no title of its own, since its text is drawn by the separate label above
        // it.
        EXPECT_EQ(p.startSyncing->titleForState(ui::ControlStateNormal), "");
        EXPECT_TRUE(p.startSyncing->backgroundImageForState(ui::ControlStateNormal));
        EXPECT_TRUE(p.notNow->backgroundImageForState(ui::ControlStateNormal));

        const cg::Font font = KPXViewConstants::uiBoldFontWithSize(13.5f);
        const cg::Float height = cg::measureText(p.message->text(), font, {320, 60}).height;
        const cg::Float oneLine = cg::measureText("Access", font, {320, 60}).height;
        // One and a half times a single line separates one line from two without relying on the
        // font's exact line spacing.
        EXPECT_GT(height, 1.5 * oneLine) << "two lines";
        EXPECT_EQ(p.message->frame(), cg::Rect(0, 20, 320, height));
        EXPECT_EQ(p.message->font().name, font.name);
        EXPECT_EQ(p.message->numberOfLines(), 0);
        EXPECT_EQ(p.message->textAlignment(), cg::TextAlignment::Center);

        ASSERT_TRUE(p.picture->image());
        EXPECT_EQ(p.picture->frame().size, p.picture->image()->size()) << "its natural size";
        // Centred between the end of the message and the first button: a message 30 high would put
        // it at (20 + 30 + 370) / 2 = 210.
        EXPECT_EQ(p.picture->center(), (cg::Point{160, (20 + height + 370) / 2}));
        // Without this the label would take the touch meant for the button beneath it.
        EXPECT_FALSE(p.startSyncingLabel->isUserInteractionEnabled());
        // show() keeps an alert that is already there, so this one has to go before the next idiom
        // can build its own.
        KPXFirstSaveWorkflowAlert::hide();
    }
}

// Reads single pixels of the composed screen to check the dimmed page, the half-transparent border
// and the opaque content.
TEST_F(FirstSaveWorkflowAlert, DimsThePageAroundTheBorderedPanel) {
    auto page = host.makeWindow();
    // A white page gives a known starting value for the dimming.
    page->setBackgroundColor(cg::Color::gray(1));
    KPXFirstSaveWorkflowAlert::show();
    auto alert = KPXFirstSaveWorkflowAlert::current();
    auto screen = host.snapshotScreen();
    ASSERT_TRUE(screen);
    const cg::Rect panel = alert->backgroundView()->convertRectToView(alert->backgroundView()->bounds(), nullptr);
    // Reads only the first colour channel, which is enough because the expected values are shades
    // from white to dark.
    auto channel = [&](cg::Point p) { return static_cast<int>(screen->pixel(static_cast<int>(p.x), static_cast<int>(p.y))[0]); };
    // White under 40 % black.
    const int dimmed = static_cast<int>(std::lround(255 * 0.6));
    // 255 × 0.6 = 153, with one step allowed for rounding while blending. One point lies in the
    // screen's corner, the other just outside the panel's left edge.
    EXPECT_NEAR(channel({2, 2}), dimmed, 1);
    EXPECT_NEAR(channel({panel.minX() - 3, panel.midY()}), dimmed, 1);
    // The border: the panel colour over the dimmed page.
    const double borderAlpha = KPXViewConstants::panelBorderColor().alpha();
    // The border lets 1 - alpha of the dimmed page through and adds nothing itself, which holds
    // for a colour whose first channel is 0. An alpha of 0.5, for example, would turn 153 into 77.
    const int border = static_cast<int>(std::lround(dimmed * (1 - borderAlpha)));
    for (cg::Point p : {cg::Point{panel.minX() + 2, panel.midY()}, cg::Point{panel.maxX() - 2, panel.minY() + 2},
                        cg::Point{panel.midX(), panel.maxY() - 2}}) {
        // The three points lie two inside the left, right and bottom edges, so they fall within
        // the border.
        EXPECT_NEAR(channel(p), border, 1) << p.x << "," << p.y;
    }
    // Inside, the white content area where nothing is drawn.
    EXPECT_EQ(channel({panel.minX() + 8, panel.minY() + 8}), 255);
    // Eight points in from the corners is past the border but still inside the 20-point margin
    // around the buttons, so only the white background is there.
    EXPECT_EQ(channel({panel.maxX() - 8, panel.maxY() - 8}), 255);
}

}  // namespace
