/*
 * Checks four small controls by tapping them in a headless window or setting them in code. The
 * switch and the segmented control are watched through their value-changed action, which a real
 * change by touch sends. The progress view and the spinner are read back directly, the spinner
 * after time has been stepped on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/headless_host.h"
#include "platform/uikit/small_controls.h"

namespace {

using namespace ui;

class SmallControlsTest : public ::testing::Test {
protected:
    host::HeadlessHost host;
};

TEST_F(SmallControlsTest, SwitchFlipsOnATapInside) {
    auto window = host.makeWindow({0, 0, 300, 300});
    // The frame has no size, yet a tap 10 points in from its corner must hit: the switch brings
    // its own size.
    auto sw = std::make_shared<Switch>(cg::Rect{10, 10, 0, 0});
    window->addSubview(sw);
    int changes = 0;
    sw->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);
    host.tap(window, {20, 20});
    EXPECT_TRUE(sw->isOn());
    auto t = host.touchDown(window, {20, 20});
    host.touchMove(t, {250, 250});  // dragged well away: not a tap
    host.touchUp(t);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(changes, 1);
    sw->setOn(false);
    EXPECT_EQ(changes, 1);  // setting in code sends nothing
}

TEST_F(SmallControlsTest, SegmentedControlSelectsTheTouchedEnabledSegment) {
    auto window = host.makeWindow({0, 0, 400, 300});
    auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"A", "B", "C"});
    seg->setFrame({0, 0, 300, 44});
    window->addSubview(seg);
    int changes = 0;
    seg->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // Three segments share 300 points, so each is 100 wide and x 150 falls in the middle one,
    // index 1.
    host.tap(window, {150, 20});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    host.tap(window, {150, 20});  // the same segment again: no change
    EXPECT_EQ(changes, 1);
    seg->setEnabled(false, 2);
    host.tap(window, {250, 20});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    seg->insertSegmentWithTitle("Z", 0);
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);  // the selection follows its segment
    // This removes the selected segment itself, so the selection is lost and does not pass to a
    // neighbour.
    seg->removeSegmentAtIndex(2);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    seg->setMomentary(true);
    // A momentary control does not keep the touched segment selected.
    host.tap(window, {10, 20});
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(SmallControlsTest, ProgressIsClampedAndFillsItsShare) {
    auto p = std::make_shared<ProgressView>();
    p->setFrame({0, 0, 200, 9});
    // NaN has its own case because it compares false with everything, so a plain range check can
    // let it through; it must read as 0.
    for (auto [in, out] : {std::pair{0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}}) {
        p->setProgress(in);
        EXPECT_EQ(p->progress(), out);
    }
    p->setProgress(0.5f, true);
    // No time is stepped: even for an animated change the rect is the final one, 200 x 0.5 = 100
    // wide.
    EXPECT_EQ(p->progressRect(), (cg::Rect{0, 0, 100, 9}));
}

TEST_F(SmallControlsTest, ActivityIndicatorSpinsWhileAnimatingAndHidesWhenStopped) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    host.step(0.25);
    EXPECT_GE(spinner->phase(), 2);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // Takes effect at once on a spinner that has already stopped.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
}

}  // namespace
