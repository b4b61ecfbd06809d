/*
 * Drives the preferences page through a simulated host window and checks what reaches the app
 * data, the analytics status and the list of opened URLs. The fixture supplies the window and a
 * handler that records each opened URL, and show() puts a new page into that window and steps the
 * host before touches are sent. From there, taps and drags go in at window coordinates and the
 * expectations read back both the control and the stored setting. The layout test reads frames
 * without a window, and the rendering test reads pixels from a snapshot.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/view/settings/preferences_view_controller.h"
#include "app/Classes/view/settings/settings_constants.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/foundation/atomic_file.h"
#include "platform/uikit/application.h"

namespace {

class Preferences : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        window = host.makeWindow({0, 0, 768, 1024});
        // Returning true reports the URL as opened, so nothing leaves the test while the links
        // test can still compare the exact list and order.
        ui::Application::sharedApplication()->setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // LayoutOfPadAndPhone ends with the phone idiom set, and the setting outlives the page, so
        // it goes back to pad here before another test builds one.
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        CommandTest::TearDown();
    }
    // The window is given just the view, so the caller keeps the returned controller for as long
    // as it uses the page. Stored settings have to be set before this call, because the tests
    // expect the controls to show them straight away.
    std::shared_ptr<PreferencesViewController> show() {
        auto page = PreferencesViewController::createController();
        page->view()->setFrame({0, 0, 768, 1024});
        window->addSubview(page->view());
        host.step(0.1);
        return page;
    }
    // Converting to a null view gives window coordinates, the space in which the host's taps and
    // drags are sent.
    cg::Point centreOf(const ui::View& v) {
        const cg::Rect r = v.convertRectToView(v.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
    // `fx` is a fraction of the width and may leave the range 0 to 1: on the 45 point toggle, 3.0
    // is 135 points from the left edge, 90 past the right one.
    cg::Point pointIn(const ui::View& v, cg::Float fx) {
        const cg::Rect r = v.convertRectToView(v.bounds(), nullptr);
        return {r.minX() + r.width() * fx, r.midY()};
    }
    void setPrivacy(int status) { analytics->status = status; }

    ui::WindowPtr window;
    std::vector<std::string> opened;
};

TEST_F(Preferences, StoredSettingsFillTheControls) {
    struct Case {
        int side, option, privacy;
        int segment;
        bool checked, after;
    };
    // Privacy has three stored values but the box has two looks: 1 is checked, while 0 and 2 both
    // show unchecked. Side and option vary independently, so a control wired to the wrong setting
    // fails in at least one case.
    for (const Case& c : {Case{0, 0, 0, 0, false, false}, Case{1, 1, 1, 1, true, true}, Case{1, 0, 2, 1, false, false},
                          Case{0, 1, 1, 0, true, true}}) {
        appData().setToolbarPosition(c.side);
        appData().setStrokePostFitOption(c.option);
        setPrivacy(c.privacy);
        auto page = show();
        EXPECT_EQ(page->leftRightSegmentedControl()->selectedSegmentIndex(), c.segment);
        EXPECT_EQ(page->allowUsageTrackingCheckboxButton()->isSelected(), c.checked);
        const auto& toggle = *page->strokeSmoothingSlider();
        EXPECT_FLOAT_EQ(toggle.value(), c.after ? 0.97f : 0.03f);
        // The pages share one window, so each is taken out before the next is shown.
        page->view()->removeFromSuperview();
    }
}

TEST_F(Preferences, ToggleTapFlipsAndDragSnaps) {
    auto page = show();
    auto& toggle = *page->strokeSmoothingSlider();
    // The taps below flip the toggle, so their expected results hold only from the low position; a
    // different start stops the test here.
    ASSERT_FLOAT_EQ(toggle.value(), toggle.lowPosition());

    host.tap(window, centreOf(toggle));
    EXPECT_FLOAT_EQ(toggle.value(), toggle.highPosition());
    EXPECT_EQ(appData().strokePostFitOption(), 1);
    // The same point is tapped again and the value goes back, which shows that a tap flips the
    // toggle and does not follow the finger's position.
    host.tap(window, centreOf(toggle));
    EXPECT_FLOAT_EQ(toggle.value(), toggle.lowPosition());
    EXPECT_EQ(appData().strokePostFitOption(), 0);

    // A drag that ends right of the middle snaps to after drawing, left of it to while drawing, even when
    // the finger leaves the control.
    host.drag(window, pointIn(toggle, 0.1), pointIn(toggle, 0.8));
    EXPECT_FLOAT_EQ(toggle.value(), toggle.highPosition());
    EXPECT_EQ(appData().strokePostFitOption(), 1);
    host.drag(window, pointIn(toggle, 0.9), pointIn(toggle, 0.3));
    EXPECT_FLOAT_EQ(toggle.value(), toggle.lowPosition());
    EXPECT_EQ(appData().strokePostFitOption(), 0);
    // Ends 90 points beyond the right edge, yet the value must settle at the high position and be
    // stored.
    host.drag(window, pointIn(toggle, 0.1), pointIn(toggle, 3.0));
    EXPECT_FLOAT_EQ(toggle.value(), toggle.highPosition());
    EXPECT_EQ(appData().strokePostFitOption(), 1);
}

TEST_F(Preferences, ToggleSnapsTheMiddleToAfterDrawing) {
    PreferencesToggleControl toggle({0, 0, 45, 20});
    struct Case {
        float before, after;
    };
    for (const Case& c : {Case{0.03f, 0.97f}, Case{0.97f, 0.03f}, Case{0.5f, 0.97f}, Case{0.49f, 0.03f},
                          Case{0.0f, 0.03f}, Case{1.0f, 0.97f}, Case{0.2f, 0.03f}}) {
        toggle.setValue(c.before);
        // Null touch and event are enough here, as the outcome depends on the value set just
        // before.
        toggle.endTrackingWithTouch(nullptr, nullptr);
        EXPECT_FLOAT_EQ(toggle.value(), c.after) << c.before;
    }
}

TEST_F(Preferences, SegmentsSetTheToolbarSide) {
    auto page = show();
    auto& segmented = *page->leftRightSegmentedControl();
    host.tap(window, pointIn(segmented, 0.25));  // the stored side
    EXPECT_EQ(appData().toolbarPosition(), 0);
    // Tapping the segment that is already selected must not be reported; each real change below
    // adds one event.
    EXPECT_TRUE(analytics->ids().empty());
    host.tap(window, pointIn(segmented, 0.75));
    EXPECT_EQ(appData().toolbarPosition(), 1);
    EXPECT_EQ(analytics->ids().size(), 1u);
    host.tap(window, pointIn(segmented, 0.25));
    EXPECT_EQ(appData().toolbarPosition(), 0);
    EXPECT_EQ(analytics->ids().size(), 2u);
}

TEST_F(Preferences, CheckBoxStoresOptInOrOptOutNeverUndecided) {
    // Both unchecked states are tried as the start. From 0 the status goes to 1 and then 2, so
    // unchecking does not bring back the 0 it started with.
    for (int start : {0, 2}) {
        setPrivacy(start);
        auto page = show();
        auto& box = *page->allowUsageTrackingCheckboxButton();
        EXPECT_FALSE(box.isSelected());
        host.tap(window, centreOf(box));
        EXPECT_TRUE(box.isSelected());
        EXPECT_EQ(analytics->status, 1);
        host.tap(window, centreOf(box));
        EXPECT_FALSE(box.isSelected());
        EXPECT_EQ(analytics->status, 2);
        page->view()->removeFromSuperview();
    }
}

TEST_F(Preferences, LayoutOfPadAndPhone) {
    for (int idiom : {kpx::kUserInterfaceIdiomPad, kpx::kUserInterfaceIdiomPhone}) {
        // The idiom is set before the controller is created, so that the page is laid out for it.
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        auto page = PreferencesViewController::createController();
        // Called for its effect: the page has to be built before its labels and controls are read.
        page->view();
        const bool pad = idiom == kpx::kUserInterfaceIdiomPad;
        EXPECT_EQ(page->titleLabel()->text(), "Preferences");
        EXPECT_EQ(page->scrollingContentView()->contentSize().height, 850);
        if (pad) {
            // An assertion rather than an expectation, because the next line dereferences the
            // banner, which the phone page lacks.
            ASSERT_TRUE(page->bannerView());
            EXPECT_EQ(page->bannerView()->frame(), cg::Rect(250, 0, 50, 80));
        } else {
            EXPECT_FALSE(page->bannerView());
        }
        const cg::Float x = pad ? 50 : 25;
        EXPECT_EQ(page->leftRightSegmentedControl()->frame(), cg::Rect(x, 72, 196, 30));
        // The box starts 10 points left of the margin: x is 40 on pad and 15 on phone.
        EXPECT_EQ(page->allowUsageTrackingCheckboxButton()->frame(), cg::Rect(x - 10, pad ? 347 : 385, 40, 40));
        // The toggle sits after the caption, below the message.
        const cg::Rect t = page->strokeSmoothingSlider()->frame();
        // 102 is the bottom of the segmented control, 72 + 30. The sum comes to 192 on pad and 212
        // on phone, where the message gets 40 points of height in place of 20.
        EXPECT_EQ(t.minY(), 102 + 40 + 25 + (pad ? 20 : 40) + 5);
        EXPECT_EQ(t.size, cg::Size(45, 20));
        EXPECT_GT(t.minX(), x + 5);
    }
}

TEST_F(Preferences, LinksOpenTheirWebPages) {
    auto page = show();
    // The links have no accessors, so they are gathered from the subviews by type, and the check
    // box is left out because it is a button too. The indexes below rely on the order in which the
    // page adds them.
    std::vector<std::shared_ptr<ui::Button>> links;
    for (const auto& v : page->scrollingContentView()->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && b != page->allowUsageTrackingCheckboxButton())
            links.push_back(b);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0]->currentTitle(), "Learn More");
    EXPECT_EQ(links[1]->currentTitle(), SettingsConstants::thirdPartyLinkString());
    EXPECT_EQ(links[2]->currentTitle(), SettingsConstants::privacyPolicyLinkString());
    page->scrollingContentView()->setContentOffset({0, 0});
    // The action is sent straight to each button, so the test does not depend on where the links
    // lie or whether they are scrolled into view.
    for (auto& link : links) link->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The third-party link opens the very string it shows as its title; the other two open
    // addresses kept apart from their titles.
    EXPECT_EQ(opened, (std::vector<std::string>{AppDataConstants::learnMoreGoURL(),
                                                SettingsConstants::thirdPartyLinkString(),
                                                AppDataConstants::privacyPolicyGoURL()}));
}

TEST_F(Preferences, RendersTitleBarGreyPageAndWhiteCloseBar) {
    auto page = PreferencesViewController::createController();
    page->view()->setFrame({0, 0, 768, 1024});
    window->addSubview(page->view());
    host.step(0.1);
    auto shot = host.snapshot(window);
    ASSERT_TRUE(shot);
    // A snapshot may have several pixels to a point: a 1536 pixel wide one gives 2, and at() then
    // reads point (600, 5) from pixel (1200, 10).
    const double scale = double(shot->width()) / 768;
    auto at = [&](double x, double y) { return shot->pixel(std::size_t(x * scale), std::size_t(y * scale)); };
    EXPECT_EQ(at(600, 5), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));           // title bar
    EXPECT_EQ(at(700, 500), (std::array<std::uint8_t, 4>{38, 38, 38, 255}));      // page
    EXPECT_EQ(at(20, 1000), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));   // bottom bar
    // Some white text sits in the title bar and on the page.
    auto hasLight = [&](cg::Rect r) {
        // Half-point steps visit each pixel of the area at a scale of 2, so thin strokes of text
        // are not stepped over.
        for (double y = r.minY(); y < r.maxY(); y += 0.5)
            for (double x = r.minX(); x < r.maxX(); x += 0.5)
                if (at(x, y)[0] > 200) return true;
        return false;
    };
    EXPECT_TRUE(hasLight({20, 10, 120, 20}));
    EXPECT_TRUE(hasLight({50, 40 + 27, 100, 15}));
    // Saves the picture for viewing when the variable names a path; without it the test ends here.
    if (const char* out = std::getenv("DORVO_PREFERENCES_PNG")) {
        auto png = shot->pngData();
        ASSERT_TRUE(png);
        EXPECT_TRUE(ns::writeFileAtomically(out, *png));
    }
}

}  // namespace
