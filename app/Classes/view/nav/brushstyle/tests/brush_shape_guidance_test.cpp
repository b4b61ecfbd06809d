#include <gtest/gtest.h>

#include <cmath>

#include "app/Classes/view/nav/brushstyle/brush_shape_guidance.h"
#include "app/Classes/view/nav/tests/tool_settings_fixture.h"

namespace {

// Frames go through the layer's position and bounds, so their edges come back within rounding.
bool near(const cg::Rect& a, const cg::Rect& b) {
    return std::fabs(a.minX() - b.minX()) < 1e-6 && std::fabs(a.minY() - b.minY()) < 1e-6 &&
           std::fabs(a.width() - b.width()) < 1e-6 && std::fabs(a.height() - b.height()) < 1e-6;
}

class Guidance : public ToolSettingsFixture {
protected:
    void SetUp() override {
        ToolSettingsFixture::SetUp();
        guidance = BrushShapeGuidance::make(cg::Rect{0, 0, 238, 130});
        guidance->setHidden(true);
        window->addSubview(guidance);
    }
    cg::Rect finger() const { return guidance->swipeView()->frame(); }
    std::shared_ptr<BrushShapeGuidance> guidance;
};

TEST_F(Guidance, StartsHiddenWithTheFingerAtHomeAndInvisible) {
    ASSERT_GT(guidance->swipeImageSize().width, 0);
    EXPECT_EQ(guidance->alpha(), 0);
    EXPECT_EQ(guidance->swipeView()->alpha(), 0);
    EXPECT_TRUE(guidance->swipeView()->isHidden());
    const cg::Size s = guidance->swipeImageSize();
    EXPECT_TRUE(near(finger(), cg::Rect(0.2 * 238 - s.width / 2, 0.8 * 130 - s.height / 2, s.width, s.height)));
    EXPECT_EQ(guidance->swipeEndFrame1().midY(), 0.2 * 130);
    EXPECT_EQ(guidance->swipeEndFrame0().midX(), 0.8 * 238);
}

TEST_F(Guidance, ShowingFadesInThenPlaysUpAndBackThenRightAndBackOnce) {
    guidance->showHideGuidance(true, true);
    EXPECT_FALSE(guidance->isHidden());
    EXPECT_EQ(guidance->alpha(), 1);
    host.step(0.39);
    EXPECT_TRUE(guidance->swipeView()->isHidden()) << "the finger waits for the fade-in";
    // Each step's target is in place as soon as its animation starts: fade-in 0.4, finger 0.4, up 0.75,
    // home 0.75, right 1.0, home 1.0.
    const struct {
        double at;
        cg::Rect frame;
    } path[] = {{0.45, guidance->swipeStartFrame()}, {0.85, guidance->swipeEndFrame1()},
                {1.6, guidance->swipeStartFrame()},  {2.35, guidance->swipeEndFrame0()},
                {3.35, guidance->swipeStartFrame()}, {6.0, guidance->swipeStartFrame()}};
    double now = 0.39;
    for (const auto& step : path) {
        host.step(step.at - now);
        now = step.at;
        EXPECT_TRUE(near(finger(), step.frame)) << "at " << step.at;
    }
    EXPECT_FALSE(guidance->swipeView()->isHidden());
    EXPECT_EQ(guidance->swipeView()->alpha(), 1) << "the finger stays visible at home";
}

TEST_F(Guidance, AnimatedHideIsImmediateAndResetsTheFingerWhenItsSlideEnds) {
    guidance->showHideGuidance(true, true);
    host.step(5);
    guidance->showHideGuidance(false, true);
    EXPECT_TRUE(guidance->isHidden());
    EXPECT_EQ(guidance->alpha(), 0);
    EXPECT_EQ(guidance->swipeView()->alpha(), 1);
    host.step(0.2);
    EXPECT_EQ(guidance->swipeView()->alpha(), 1);
    host.step(0.1);
    EXPECT_EQ(guidance->swipeView()->alpha(), 0);
}

TEST_F(Guidance, HidingWithoutAnimationResetsAtOnce) {
    guidance->showHideGuidance(true, false);
    EXPECT_FALSE(guidance->isHidden());
    host.step(5);
    guidance->showHideGuidance(false, false);
    EXPECT_TRUE(guidance->isHidden());
    EXPECT_EQ(guidance->swipeView()->alpha(), 0);
}

TEST_F(Guidance, ASecondShowingDuringARunningSequenceStartsAnother) {
    guidance->showHideGuidance(true, true);
    host.step(2.0);  // the first sequence is on its way back home from the upward swipe
    guidance->showHideGuidance(false, false);
    guidance->showHideGuidance(true, true);
    // The reset hid the finger; only a new sequence's first step shows it again (the first sequence is past
    // that step), and it ends at home like the first.
    EXPECT_EQ(guidance->swipeView()->alpha(), 0);
    host.step(0.85);
    EXPECT_EQ(guidance->swipeView()->alpha(), 1);
    host.step(6);
    EXPECT_TRUE(near(finger(), guidance->swipeStartFrame()));
}

TEST_F(Guidance, ALiftAnywhereOnTheOverlayHidesIt) {
    guidance->showHideGuidance(true, true);
    host.step(1);
    host.tap(window, {200, 20});
    EXPECT_TRUE(guidance->isHidden());
    host.step(0.3);
    EXPECT_EQ(guidance->swipeView()->alpha(), 0);
}

}  // namespace
