/*
 * Tests the activity blocker, a single shared overlay driven through static calls, from its styles
 * and delays to its rotation and drawn pixels. Each test gets a headless host with a 320 by 480
 * window and an observer that records changes of `isShowing`; time passes through `host.step`, so
 * delays are checked just before and just after they end. Because the blocker is shared, teardown
 * hides it, or the next test's first show would be ignored as a second one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/orientation.h"

namespace {

// Whether any pixel of the rectangle is lighter than the black the window is composed on.
bool anyLight(const cg::ImagePtr& image, const cg::Rect& r) {
    // Points serve directly as pixel indices, cut to whole numbers, with the right and bottom
    // edges left out. The rectangle must lie within the image and have no negative coordinates.
    for (auto y = static_cast<std::size_t>(r.minY()); y < static_cast<std::size_t>(r.maxY()); ++y) {
        for (auto x = static_cast<std::size_t>(r.minX()); x < static_cast<std::size_t>(r.maxX()); ++x) {
            // Only the first channel is compared, which is enough for white or grey content; a
            // value of exactly 100 still counts as dark.
            if (image->pixel(x, y)[0] > 100) return true;
        }
    }
    return false;
}

class ActivityBlocker : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 320, 480});
        // Only new values are asked for, with no initial call, so `changes` stays empty until the
        // blocker is really shown or hidden.
        token = ns::observeKeyPath(KPXActivityBlocker::classObject(), "isShowing", ns::NSKeyValueObservingOptionNew,
                                   [this](const ns::KeyValueChange& change) {
                                       changes.push_back(change.newValue.boolValue());
                                   });
    }
    // Hiding is harmless when a test has already hidden the blocker.
    void TearDown() override { KPXActivityBlocker::hide(); }

    // Whether the blocker's content can be seen: its root view is visible and not faded out.
    static bool contentVisible() {
        // The presentation layer holds the opacity at this moment of the fade, while the view's
        // own value may already be the final one.
        auto c = KPXActivityBlocker::current();
        return c && !c->view()->isHidden() && c->view()->layer()->presentation().opacity > 0.99;
    }

    // Declared first and therefore destroyed last, after the window and the observer token.
    host::HeadlessHost host;
    ui::WindowPtr window;
    ns::ObserverToken token;
    std::vector<bool> changes;
};

TEST_F(ActivityBlocker, ASecondShowKeepsTheFirstAndSendsNoChange) {
    KPXActivityBlocker::showStyle(3);
    ASSERT_TRUE(KPXActivityBlocker::isShowing());
    auto first = KPXActivityBlocker::current();
    auto firstWindow = KPXActivityBlocker::blockerWindow();
    EXPECT_EQ(firstWindow->frame(), window->frame());
    EXPECT_EQ(firstWindow->windowLevel(), ui::WindowLevelNormal);
    EXPECT_TRUE(first->translucentView());
    EXPECT_EQ(first->indicatorBackground()->superview(), first->infoView());

    // Both ways of showing are tried, the second with another style, and neither may replace the
    // blocker, its window or style 3.
    KPXActivityBlocker::show(window);
    KPXActivityBlocker::showStyle(0);
    EXPECT_EQ(KPXActivityBlocker::current(), first);
    EXPECT_EQ(KPXActivityBlocker::blockerWindow(), firstWindow);
    EXPECT_EQ(first->style(), 3);
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_TRUE(KPXActivityBlocker::classObject()->valueForKey("isShowing").boolValue());

    KPXActivityBlocker::hide();
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ActivityBlocker, CallsWithNothingShowingDoNothing) {
    KPXActivityBlocker::hide();
    KPXActivityBlocker::showMessage("Busy");
    KPXActivityBlocker::setMessageWidth(300);
    bool ran = false;
    KPXActivityBlocker::showCancelButton("Cancel", [&] { ran = true; });
    // Four seconds is longer than the three after which a cancel button appears, so a timer
    // started by mistake would have fired.
    host.step(4);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_FALSE(KPXActivityBlocker::current());
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(ran);
}

TEST_F(ActivityBlocker, StylesDecideDimmingBackdropAndBorder) {
    // Styles 2 and 3 dim the screen, and 1 and 3 have a backdrop behind the spinner. The cancel
    // button has a border exactly where there is no backdrop.
    const struct { int style; bool dims; bool backdrop; double border; } cases[] = {
        {0, false, false, 1}, {1, false, true, 0}, {2, true, false, 1}, {3, true, true, 0},
    };
    for (const auto& c : cases) {
        KPXActivityBlocker::showStyle(c.style);
        auto b = KPXActivityBlocker::current();
        EXPECT_EQ(static_cast<bool>(b->translucentView()), c.dims) << c.style;
        EXPECT_EQ(b->indicatorBackground()->superview() != nullptr, c.backdrop) << c.style;
        EXPECT_EQ(b->showIndicatorBackground(), c.backdrop) << c.style;
        EXPECT_EQ(b->cancelButton()->layer()->borderWidth(), c.border) << c.style;
        // Without this the next style would be ignored, since a show during another keeps the
        // first.
        KPXActivityBlocker::hide();
    }
}

TEST_F(ActivityBlocker, ContentFadesInOnlyAfterHalfASecond) {
    KPXActivityBlocker::showStyle(3);
    host.step(0.4);
    EXPECT_FALSE(contentVisible());
    // The total is now 0.7 s: the half-second wait is over and the fade has finished.
    host.step(0.3);
    EXPECT_TRUE(contentVisible());
    EXPECT_TRUE(KPXActivityBlocker::current()->indicator()->isAnimating());
}

TEST_F(ActivityBlocker, ABlockerHiddenWithinHalfASecondNeverShows) {
    KPXActivityBlocker::showStyle(2);
    // Kept by the test so that the window can still be examined after `hide`.
    auto blockerWindow = KPXActivityBlocker::blockerWindow();
    host.step(0.3);
    const cg::ImagePtr before = host.snapshot(blockerWindow);
    EXPECT_FALSE(anyLight(before, {0, 0, 320, 480})) << "nothing of the blocker is drawn yet";
    KPXActivityBlocker::hide();
    EXPECT_TRUE(blockerWindow->isHidden());
    // This goes well past the half second at which the content was due, so a fade that was still
    // pending would show itself here.
    host.step(1);
    EXPECT_TRUE(blockerWindow->isHidden());
}

TEST_F(ActivityBlocker, TheCancelButtonAppearsAfterThreeSecondsWithoutRestarting) {
    KPXActivityBlocker::showStyle(3);
    auto b = KPXActivityBlocker::current();
    int first = 0, second = 0;
    KPXActivityBlocker::showCancelButton("Cancel", [&] { ++first; });
    host.step(2);
    // The second request at 2 s replaces the title and action but leaves the timer running. Had it
    // restarted the three seconds, the button would be due at 5 s and still hidden at 3.1 s.
    KPXActivityBlocker::showCancelButton("Stop", [&] { ++second; });
    EXPECT_TRUE(b->cancelButton()->isHidden());
    host.step(1.1);  // 3.1 s after the first request
    EXPECT_FALSE(b->cancelButton()->isHidden());
    EXPECT_FALSE(b->timer());
    EXPECT_TRUE(b->indicatorBackground()->isHidden());
    EXPECT_EQ(b->cancelButton()->titleForState(ui::ControlStateNormal), "Stop");
    // The spinner sits at the button's left end.
    EXPECT_EQ(b->indicator()->frame().minX(), b->cancelButton()->frame().minX() + 20);

    // Converting to a null view gives window coordinates, which the tap needs.
    const cg::Rect r = b->cancelButton()->convertRectToView(b->cancelButton()->bounds(), nullptr);
    host.tap(KPXActivityBlocker::blockerWindow(), {r.midX(), r.midY()});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(KPXActivityBlocker::isShowing()) << "the owner of the action hides the blocker";
}

TEST_F(ActivityBlocker, TheFirstMessageDarkensTheScreenAndShowsTheLine) {
    KPXActivityBlocker::show(window);
    auto b = KPXActivityBlocker::current();
    KPXActivityBlocker::setMessageWidth(300);
    // Setting the width must also keep the line centred in its parent, hence the check of the
    // centre.
    EXPECT_EQ(b->label()->frame().size.width, 300);
    EXPECT_EQ(b->label()->center().x, b->infoView()->bounds().width() / 2);
    KPXActivityBlocker::showMessage("Updating 1 of 3");
    EXPECT_FALSE(b->label()->isHidden());
    EXPECT_EQ(b->label()->text(), "Updating 1 of 3");
    ASSERT_TRUE(b->view()->backgroundColor());
    EXPECT_NEAR(b->view()->backgroundColor()->alpha(), 0.4, 1e-9);
}

TEST_F(ActivityBlocker, AStatusBarTurnRotatesTheOverlayAndSwapsItsBounds) {
    KPXActivityBlocker::showStyle(1);
    auto b = KPXActivityBlocker::current();
    KPXActivityBlocker::showCancelButton("Cancel", [] {});
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);  // 3
    const cg::AffineTransform t = b->view()->transform();
    // `atan2(b, a)` recovers the angle from the matrix: a quarter turn has a = 0 and b = 1, which
    // gives pi / 2.
    EXPECT_NEAR(std::atan2(t.b, t.a), M_PI / 2, 1e-6);
    // Bounds are in the view's own rotated coordinates, so covering a 320 by 480 window takes 480
    // by 320.
    EXPECT_EQ(b->view()->bounds().size.width, 480);
    EXPECT_EQ(b->view()->bounds().size.height, 320);
    host.step(0.1);
    EXPECT_EQ(b->label()->center().x, b->infoView()->bounds().width() / 2);
    EXPECT_EQ(b->indicator()->frame().minX(), b->cancelButton()->frame().minX() + 20);
    ui::setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    // A half turn may come out as pi or -pi, depending on the sign of a b that is almost zero, so
    // the absolute value is compared.
    EXPECT_NEAR(std::abs(std::atan2(b->view()->transform().b, b->view()->transform().a)), M_PI, 1e-6);
    EXPECT_EQ(b->view()->bounds().size.width, 320);
    // The orientation belongs to the application, not to the blocker, so it is put back for the
    // tests that follow.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

// Rendered for a look by eye: DORVO_SNAPSHOT_DIR=/some/folder keeps the picture.
TEST_F(ActivityBlocker, TheVisibleBlockerDrawsItsBandMessageAndButton) {
    KPXActivityBlocker::showStyle(3);
    KPXActivityBlocker::showMessage("Saving your drawing");
    KPXActivityBlocker::showCancelButton("Cancel", [] {});
    // Past the three seconds, so that the cancel button is in the picture as well.
    host.step(3.2);
    const cg::ImagePtr image = host.snapshot(KPXActivityBlocker::blockerWindow());
    if (const char* dir = std::getenv("DORVO_SNAPSHOT_DIR")) {
        if (auto png = image->pngData()) {
            // If the folder cannot be written to, the picture is skipped and the test goes on.
            std::FILE* f = std::fopen((std::string(dir) + "/activity_blocker.png").c_str(), "wb");
            if (f) {
                std::fwrite(png->data(), 1, png->size(), f);
                std::fclose(f);
            }
        }
    }
    auto b = KPXActivityBlocker::current();
    const cg::Rect button = b->cancelButton()->convertRectToView(b->cancelButton()->bounds(), nullptr);
    const cg::Rect spinner = b->indicator()->convertRectToView(b->indicator()->bounds(), nullptr);
    const cg::Rect message = b->label()->convertRectToView(b->label()->bounds(), nullptr);
    EXPECT_TRUE(anyLight(image, spinner));
    // The spinner lies over the button's left end, so the region starts at the spinner's right
    // edge; only the title can then supply the light pixels.
    EXPECT_TRUE(anyLight(image, {spinner.maxX(), button.minY(), button.maxX() - spinner.maxX(), button.height()}))
        << "the title right of the spinner";
    EXPECT_TRUE(anyLight(image, message));
    // The message line is centred under the spinner.
    EXPECT_NEAR(message.midX(), 160, 1);
    // The top 100 rows lie above the band and must stay dark, which shows that the content does
    // not spread over the whole screen.
    EXPECT_FALSE(anyLight(image, {0, 0, 320, 100}));
}

}  // namespace
