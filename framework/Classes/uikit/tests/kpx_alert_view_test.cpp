/*
 * Tests the alert that slides up from the bottom of the screen, a single shared panel set up
 * through static calls: show it, then set its target, buttons and texts, and a press sends a
 * selector and slides it away. The fixture's `show` lets the slide finish, so frames read after it
 * are final. In the expected frames the panel is 5 points larger than its content on each side, so
 * content of 320 by 185 gives a panel of 330 by 195.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_alert_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/orientation.h"

namespace {

// Long enough to be aligned left and to make the standard panel grow; its first 120 characters
// also serve as a title too long to be centred.
const std::string kLongText =
    "Your drawings are being copied to cloud storage. Keep the application open until the copy has finished, "
    "or the remaining drawings will be copied the next time you open it. This can take a while on a slow "
    "network, and more drawings make it longer still; nothing is lost if it stops half way.";

// Records each `confirm:` it receives and whether the sender was the alert itself. The comparison
// is made during the call, while the alert is still the current one.
struct AlertTarget : ns::Object {
    std::vector<std::string> calls;
    AlertTarget() {
        registerSelector("confirm:", [this](const ns::Variant& sender) {
            calls.push_back(sender.object() == KPXAlertView::current() ? "confirm by alert" : "confirm");
        });
    }
};

class AlertView : public ::testing::Test {
protected:
    void SetUp() override { window = host.makeWindow(); }
    void TearDown() override { KPXAlertView::hide(); }

    // Half a second covers the whole slide, which is still under way at 0.2 s.
    void show(cg::Size size = KPXAlertView::standardAlertSize(), float offset = 100) {
        KPXAlertView::showFromBottom(size, offset);
        host.step(0.5);
    }
    static std::shared_ptr<KPXAlertView> alert() { return KPXAlertView::current(); }
    // Taps the button's centre in window coordinates, so the press takes the way of a real touch
    // instead of calling the action directly. The alert must have stopped moving, or the point
    // would miss.
    void press(const std::shared_ptr<ui::Button>& button) {
        const cg::Rect r = button->convertRectToView(button->bounds(), nullptr);
        host.tap(KPXAlertView::alertWindow(), {r.midX(), r.midY()});
    }

    host::HeadlessHost host;
    ui::WindowPtr window;
};

TEST_F(AlertView, ThePanelSlidesUpToItsOffsetFromTheBottom) {
    KPXAlertView::showFromBottom({320, 185}, 100);
    auto a = alert();
    ASSERT_TRUE(a);
    EXPECT_EQ(KPXAlertView::alertWindow()->windowLevel(), ui::WindowLevelAlert);
    host.step(0.2);
    // A larger y is lower on the screen. The view's own centre is already the final one while the
    // presentation layer is still below it.
    EXPECT_GT(a->backgroundView()->layer()->presentation().position.y, a->backgroundView()->center().y)
        << "still sliding in";
    host.step(0.3);
    const cg::Rect bounds = a->view()->bounds();
    EXPECT_EQ(a->backgroundView()->frame(),
              cg::Rect(bounds.midX() - 165, bounds.maxY() - 195 - 100, 330, 195));
    EXPECT_EQ(a->totalNumberOfButtons(), 2);
    // The two buttons fill the 320 points as 20 + 136 + 8 + 136 + 20. Their y of 125 leaves 60 to
    // the content's bottom, 40 for the button and 20 below it.
    EXPECT_EQ(a->button1()->frame(), cg::Rect(20, 125, 136, 40));
    EXPECT_EQ(a->button2()->frame(), cg::Rect(164, 125, 136, 40));
    // The buttons stay hidden until they are given a label.
    EXPECT_TRUE(a->button1()->isHidden());
}

TEST_F(AlertView, TextsAreLaidOutOnceByTheirLength) {
    // The texts are centred only when both are short; one long text, in either place, turns both
    // labels to the left.
    const struct { std::string title, message; bool centred; } cases[] = {
        {"Sync", "Done.", true},
        {"Sync", kLongText, false},
        {kLongText.substr(0, 120), "Done.", false},
    };
    for (const auto& c : cases) {
        show();
        auto a = alert();
        KPXAlertView::showMessageWithTitle(c.message, c.title);
        const auto expected = c.centred ? cg::TextAlignment::Center : cg::TextAlignment::Left;
        EXPECT_EQ(a->titleLabel()->textAlignment(), expected) << c.title;
        EXPECT_EQ(a->messageLabel()->textAlignment(), expected) << c.title;
        EXPECT_FALSE(a->titleLabel()->isHidden());
        EXPECT_EQ(a->titleLabel()->frame().minY(), 15);
        // The title starts at 15, so 22 plus its height leaves a gap of 7 above the message.
        const cg::Float y = a->titleLabel()->frame().height() + 22;
        EXPECT_EQ(a->messageLabel()->frame().minY(), y);
        // A message never takes more than the room left above the buttons.
        EXPECT_LE(a->messageLabel()->frame().height(), 185 - y - 60);
        // The buttons come 30 below the message, and 60 more is needed from their top down. With a
        // title 20 high the message starts at 42 and may take 83, which puts the buttons at 155
        // and the content height at 215. A message 40 high needs only 172, so the standard 185
        // stays.
        const cg::Float buttonsY = y + a->messageLabel()->frame().height() + 30;
        if (c.message == kLongText) {
            EXPECT_GT(buttonsY + 60, 185) << "a long message needs more room";
        }
        if (buttonsY + 60 > 185) {
            EXPECT_EQ(KPXAlertView::contentSize().height, buttonsY + 60);
            EXPECT_EQ(a->button1()->frame().minY(), buttonsY);
            // The panel grew upwards: its bottom stays at the offset.
            EXPECT_EQ(a->backgroundView()->frame().height(), buttonsY + 70);
            EXPECT_EQ(a->backgroundView()->frame().maxY(), a->view()->bounds().maxY() - 100);
        } else {
            EXPECT_EQ(KPXAlertView::contentSize().height, 185);
            EXPECT_EQ(a->button1()->frame().minY(), 125);
        }
        // A second call replaces the texts without measuring again.
        const cg::Rect frame = a->messageLabel()->frame();
        // These texts are much longer, so an unchanged frame proves that nothing was measured
        // again.
        KPXAlertView::showMessageWithTitle(kLongText + kLongText, "Other");
        EXPECT_EQ(a->messageLabel()->frame(), frame);
        EXPECT_EQ(a->titleLabel()->text(), "Other");
        // The layout is done once for each alert, so every case needs a new one.
        KPXAlertView::hide();
    }
}

TEST_F(AlertView, OneButtonIsFullWidthAndAnyOtherIndexMeansTheSecond) {
    show();
    auto a = alert();
    KPXAlertView::setNumberOfButtons(1);
    EXPECT_EQ(a->totalNumberOfButtons(), 1);
    // A single button takes the whole width between the margins: 320 - 2 * 20 = 280.
    EXPECT_EQ(a->button1()->frame(), cg::Rect(20, 125, 280, 40));
    ASSERT_TRUE(a->button1()->backgroundImageForState(ui::ControlStateNormal));
    // The background image is made to the button's size, so a change in the number of buttons has
    // to replace it too.
    EXPECT_EQ(a->button1()->backgroundImageForState(ui::ControlStateNormal)->size(), cg::Size(280, 40));
    EXPECT_TRUE(a->button2()->isHidden());

    // Indices 0 and 3 must act like 2. The first of them also brings back the second button, which
    // the one-button layout had hidden.
    for (int index : {0, 3, 2}) {
        KPXAlertView::setButtonLabel("Label " + std::to_string(index), index, "confirm:");
        EXPECT_EQ(a->button2()->titleForState(ui::ControlStateNormal), "Label " + std::to_string(index));
        EXPECT_FALSE(a->button2()->isHidden());
        EXPECT_EQ(a->button2Selector(), "confirm:");
    }
    // None of the three calls may have reached the first button.
    EXPECT_TRUE(a->button1Selector().empty());

    KPXAlertView::setNumberOfButtons(2);
    ASSERT_TRUE(a->button2()->backgroundImageForState(ui::ControlStateNormal));
    EXPECT_EQ(a->button2()->backgroundImageForState(ui::ControlStateNormal)->size(), cg::Size(136, 40));
}

TEST_F(AlertView, ASecondShowKeepsTheAlertButChangesSizeAndOffset) {
    show();
    auto a = alert();
    auto w = KPXAlertView::alertWindow();
    // The new size and offset are stored at once, but it is the orientation change below that is
    // checked for applying them to the panel.
    KPXAlertView::showFromBottom({400, 200}, 20);
    EXPECT_EQ(alert(), a);
    EXPECT_EQ(KPXAlertView::alertWindow(), w);
    EXPECT_EQ(KPXAlertView::contentSize(), cg::Size(400, 200));
    EXPECT_EQ(KPXAlertView::bottomOffset(), 20);
    // The next orientation change uses them.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    const cg::Rect bounds = a->view()->bounds();
    // Content of 400 by 200 makes a panel of 410 by 210, and half of 410 is the 205 left of the
    // middle.
    EXPECT_EQ(a->backgroundView()->frame(), cg::Rect(bounds.midX() - 205, bounds.maxY() - 210 - 20, 410, 210));
    // The orientation outlives this test, so it is set back.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

TEST_F(AlertView, APressSendsTheSelectorAndSlidesTheAlertAway) {
    auto target = std::make_shared<AlertTarget>();
    show();
    KPXAlertView::setActionTarget(target);
    KPXAlertView::setNumberOfButtons(1);
    KPXAlertView::setButtonLabel("OK", 1, "confirm:");
    KPXAlertView::showMessageWithTitle("Done.", "Sync");
    host.step(0.1);
    press(alert()->button1());
    // The selector arrives at the press itself, before the slide out has ended, and carries the
    // alert as its sender.
    EXPECT_EQ(target->calls, std::vector<std::string>{"confirm by alert"});
    EXPECT_TRUE(KPXAlertView::alertWindow()) << "still sliding out";
    host.step(0.3);
    EXPECT_FALSE(KPXAlertView::alertWindow());
}

TEST_F(AlertView, APressWithTheTargetGoneOrDeafStillSlidesTheAlertAway) {
    // The first round has a target that is gone, the second a living target that does not know the
    // selector.
    for (const ns::Selector selector : {"confirm:", "unknown:"}) {
        auto target = std::make_shared<AlertTarget>();
        show();
        KPXAlertView::setActionTarget(target);
        KPXAlertView::setButtonLabel("OK", 1, selector);
        // Drops the test's own reference, so nothing in the test keeps the target alive at the
        // press.
        if (selector == "confirm:") target.reset();
        press(alert()->button1());
        host.step(0.3);
        EXPECT_FALSE(KPXAlertView::alertWindow()) << selector;
        // Only the second round still has a target to ask.
        if (target) {
            EXPECT_TRUE(target->calls.empty());
        }
    }
}

TEST_F(AlertView, TheShownAlertDimsTheScreenUnderAWhitePanel) {
    show();
    KPXAlertView::setNumberOfButtons(2);
    KPXAlertView::setButtonLabel("Cancel", 1, "cancel:");
    KPXAlertView::setButtonLabel("Sign Out", 2, "signOut:");
    KPXAlertView::showMessageWithTitle("Your drawings stay on this device.", "Sign out?");
    host.step(0.5);
    const cg::ImagePtr image = host.snapshot(KPXAlertView::alertWindow());
    // The picture is written only when the variable is set; the checks below run either way.
    if (const char* dir = std::getenv("DORVO_SNAPSHOT_DIR")) {
        if (auto png = image->pngData()) {
            if (std::FILE* f = std::fopen((std::string(dir) + "/alert_view.png").c_str(), "wb")) {
                std::fwrite(png->data(), 1, png->size(), f);
                std::fclose(f);
            }
        }
    }
    auto a = alert();
    const cg::Rect panel = a->backgroundView()->convertRectToView(a->backgroundView()->bounds(), nullptr);
    // Around the panel the window is 40 % black over nothing, which dims whatever lies under it.
    EXPECT_EQ(image->pixel(5, 5), (std::array<std::uint8_t, 4>{0, 0, 0, 102}));
    // Just 3 points above the panel's top edge, so the dimming must reach right up to it.
    EXPECT_EQ(image->pixel(static_cast<std::size_t>(panel.midX()), static_cast<std::size_t>(panel.minY() - 3)),
              (std::array<std::uint8_t, 4>{0, 0, 0, 102}));
    // Inside the content, between the title and the buttons: white.
    const auto white = image->pixel(static_cast<std::size_t>(panel.minX() + 12), static_cast<std::size_t>(panel.minY() + 60));
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[3], 255);
    // The buttons show their images, not the content's white.
    const cg::Rect right = a->button2()->convertRectToView(a->button2()->bounds(), nullptr);
    // The point lies 6 in from the button's left edge at half its height, close to the edge to
    // keep clear of the centred title.
    EXPECT_NE(image->pixel(static_cast<std::size_t>(right.minX() + 6), static_cast<std::size_t>(right.midY())),
              white);
}

}  // namespace
