/*
 * Checks a dialog whose background slides in from above, or from below when climbing, in a
 * headless window whose clock the tests move by hand. The fixture puts a button behind the dialog,
 * so a tap shows whether a touch was swallowed or passed on, and a close target counts the closing
 * messages. Stepping the host between checks lets a test look at a slide halfway and again once it
 * has ended.
 */
#include <gtest/gtest.h>

#include "framework/Classes/uikit/kpx_any_drop_down_dialog.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/button.h"

namespace {

// The selector name registered here has to match the one given to the dialog in make(), or the
// count stays at zero.
struct CloseTarget : ns::Object {
    int closed = 0;
    CloseTarget() { registerSelector("dialogClosed", [this] { ++closed; }); }
};

class AnyDropDownDialog : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow();
        parent = ui::View::make({0, 0, 1024, 768});
        window->addSubview(parent);
        behind = std::make_shared<ui::Button>(cg::Rect{20, 600, 100, 40});
        behind->addAction([this](ui::Control&) { ++pressed; }, ui::ControlEventTouchUpInside);
        parent->addSubview(behind);
        target = std::make_shared<CloseTarget>();
    }
    std::shared_ptr<KPXAnyDropDownDialog> make(cg::Size content = {200, 150}) {
        auto d = KPXAnyDropDownDialog::makeWithView(ui::View::make({0, 0, content.width, content.height}));
        d->setCloseTargetSelector(target, "dialogClosed");
        parent->addSubview(d);
        return d;
    }
    // The tap lands at (70, 620) in the window. A dialog anchored at top right (1000, 44) covers x
    // 795 to 1005 and y 44 to 199, so this point is outside it.
    void tapBehind() { host.tap(window, behind->convertPointToView({50, 20}, nullptr)); }

    host::HeadlessHost host;
    ui::WindowPtr window;
    ui::ViewPtr parent;
    std::shared_ptr<ui::Button> behind;
    int pressed = 0;
    std::shared_ptr<CloseTarget> target;
};

TEST_F(AnyDropDownDialog, BackgroundIsTheContentWithABorder) {
    auto d = make();
    // The border adds 5 on the left, the right and one horizontal edge: 200 + 5 + 5 = 210 and 150
    // + 5 = 155. The edge it slides out from has none, so the content sits at y 0 here and at y 5
    // when climbing.
    EXPECT_EQ(d->frame().size, cg::Size(210, 155));
    EXPECT_EQ(d->backgroundView()->frame(), cg::Rect(0, -155, 210, 155)) << "hidden above";
    EXPECT_EQ(d->dialogContentView()->frame(), cg::Rect(5, 0, 200, 150));
    EXPECT_TRUE(d->clipsToBounds());
    EXPECT_TRUE(d->autoDismiss());
    d->showDialogAnimated(true, false);
    EXPECT_EQ(d->backgroundView()->frame().minY(), 0);

    auto climbing = make();
    climbing->setIsClimbUpDialog(true);
    EXPECT_EQ(climbing->backgroundView()->frame(), cg::Rect(0, 155, 210, 155)) << "hidden below";
    EXPECT_EQ(climbing->dialogContentView()->frame(), cg::Rect(5, 5, 200, 150));
    climbing->showDialogAnimated(false, false);
    EXPECT_EQ(climbing->backgroundView()->frame().minY(), 155);

    auto empty = KPXAnyDropDownDialog::makeWithView(nullptr);
    EXPECT_EQ(empty->backgroundView()->frame().size, cg::Size(10, 5));
}

TEST_F(AnyDropDownDialog, AnchorsPlaceTheCorner) {
    auto d = make();
    d->setTopRightPosition({500, 44});
    // x is 500 - 210 + 5 = 295: the content's right edge meets the anchor at 500 and the border
    // lies beyond it. The bottom anchor below gives y as 400 - 155 = 245.
    EXPECT_EQ(d->frame().origin, cg::Point(295, 44));
    d->setBottomRightPosition({500, 400});
    EXPECT_EQ(d->frame().origin, cg::Point(295, 245));
}

TEST_F(AnyDropDownDialog, ShowAndHideSlideAndTellTheCloseTarget) {
    auto d = make();
    d->showDialogAnimated(true, true);
    host.step(0.2);
    // The presentation layer holds what is drawn mid-slide, while center() already has the final
    // place.
    EXPECT_LT(d->backgroundView()->layer()->presentation().position.y, d->backgroundView()->center().y);
    host.step(0.3);
    d->showDialogAnimated(false, true);
    // The model frame jumps to its end at once; hiding and the closing message wait until the
    // slide ends, between 0.2 and 0.3 seconds.
    EXPECT_EQ(d->backgroundView()->frame().minY(), -155);
    host.step(0.2);
    EXPECT_EQ(target->closed, 0);
    EXPECT_FALSE(d->isHidden());
    host.step(0.1);
    EXPECT_EQ(target->closed, 1);
    EXPECT_TRUE(d->isHidden());
    EXPECT_EQ(d->superview(), parent) << "kept for the next opening";

    d->showDialogAnimated(true, false);
    d->showDialogAnimated(false, false);
    EXPECT_EQ(target->closed, 2) << "at once without animation";
}

TEST_F(AnyDropDownDialog, OutsideTouchWithAutoDismissClosesAndReachesNothing) {
    auto d = make();
    d->setTopRightPosition({1000, 44});
    d->showDialogAnimated(true, false);
    tapBehind();
    EXPECT_EQ(pressed, 0);
    host.step(0.3);
    EXPECT_EQ(target->closed, 1);
    // Hidden, it claims nothing.
    tapBehind();
    EXPECT_EQ(pressed, 1);
}

TEST_F(AnyDropDownDialog, WithoutAutoDismissTouchesPass) {
    auto d = make();
    d->setAutoDismiss(false);
    d->setTopRightPosition({1000, 44});
    d->showDialogAnimated(true, false);
    tapBehind();
    EXPECT_EQ(pressed, 1);
    host.step(0.3);
    EXPECT_EQ(target->closed, 0);
    host.tap(window, d->convertPointToView({100, 100}, nullptr));
    host.step(0.3);
    EXPECT_EQ(target->closed, 1) << "a touch on the inert area closes it";
}

TEST_F(AnyDropDownDialog, GoneCloseTargetIsSkipped) {
    auto d = make();
    // Drops the fixture's reference, so closing has nobody to tell and must still hide the dialog.
    target.reset();
    d->showDialogAnimated(true, false);
    d->showDialogAnimated(false, false);
    EXPECT_TRUE(d->isHidden());
}

TEST_F(AnyDropDownDialog, RefitKeepsAHiddenBackgroundHidden) {
    auto d = make();
    d->dialogContentView()->setFrame({5, 0, 200, 250});
    d->updateBackgroundViewSize();
    // A hidden background has to move up with its new height. Left at -155, the lower 100 points
    // of a 255 high background would show inside the dialog's frame.
    EXPECT_EQ(d->backgroundView()->frame(), cg::Rect(0, -255, 210, 255));
    EXPECT_EQ(d->frame().size, cg::Size(210, 255));
    d->showDialogAnimated(true, false);
    d->dialogContentView()->setFrame({5, 0, 200, 100});
    d->updateBackgroundViewSize();
    EXPECT_EQ(d->backgroundView()->frame(), cg::Rect(0, 0, 210, 105));
}

}  // namespace
