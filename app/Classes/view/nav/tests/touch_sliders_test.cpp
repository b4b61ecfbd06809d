/*
 * Sends touches through a test window to the two kinds of touch slider and checks what each tells
 * its delegate. Recording delegates turn the calls into strings, so a test compares the whole
 * sequence, including calls that should be absent. The value slider is judged by distance: it
 * tells a tap from a drag and turns vertical movement into a value. The colour slider is judged by
 * time, so its tests step the clock around the hold that opens the mini slider.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Classes/view/nav/sliders/color_touch_slider.h"
#include "app/Classes/view/nav/sliders/touch_slider.h"
#include "app/Classes/view/nav/tests/tool_settings_fixture.h"
#include "platform/foundation/format.h"

namespace {

class RecordingTouchSliderDelegate : public TouchSliderDelegate {
public:
    void touchSliderTouchesBeganFor(TouchSlider& s) override { record(s, "began"); }
    // The slider asks for this when a touch begins and measures the drag from it, so a test picks
    // its starting value by setting the field.
    float touchSliderGetValueFor(TouchSlider& s) override {
        record(s, "get");
        return value;
    }
    void touchSliderShowSliderForShowFlag(TouchSlider& s, bool show) override { record(s, show ? "show YES" : "show NO"); }
    // Recorded twice: as text with two decimals for the call sequence, and as the raw number for
    // tests that compare the value itself.
    void touchSliderMoveDraggerForSliderValue(TouchSlider& s, float v) override {
        record(s, ns::format("move %.2f", v));
        values.push_back(v);
    }
    void touchSliderTouchesEndedFor(TouchSlider& s) override { record(s, "ended"); }
    void touchSliderToggleVisibilityFor(TouchSlider& s) override { record(s, "toggle"); }

    float value = 30;
    std::vector<std::string> calls;
    std::vector<float> values;
    // The slider that called last. It is compared for identity and not dereferenced.
    TouchSlider* from = nullptr;

private:
    void record(TouchSlider& s, std::string call) {
        from = &s;
        calls.push_back(std::move(call));
    }
};

class RecordingColorDelegate : public ColorTouchSliderDelegate {
public:
    void colorSliderTouchesBegan(bool onPrevious) override { calls.push_back(onPrevious ? "began previous" : "began"); }
    void colorSliderShowMiniColorSlider(bool show) override { calls.push_back(show ? "mini YES" : "mini NO"); }
    // Rounded to whole points, which is enough for the whole-number distances used here.
    void colorSliderTouchesMoved(float dy) override { calls.push_back(ns::format("moved %.0f", dy)); }
    void colorSliderTap() override { calls.push_back("tap"); }
    void colorSliderTouchesEnded() override { calls.push_back("ended"); }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

class TouchSliders : public ToolSettingsFixture {
protected:
    void SetUp() override {
        ToolSettingsFixture::SetUp();
        slider = std::make_shared<TouchSlider>(cg::Rect{200, 300, 60, 60});
        // Called by hand because the slider is made in code rather than loaded from an interface
        // file.
        slider->awakeFromNib();
        slider->setTouchSliderDelegate(delegate);
        // With a maximum of 60 on a track 290 long, one point is worth 60 / 290, about 0.21. The
        // minimum of 0.5 does not enter into that rate; it just bounds the result.
        slider->setSliderMinValue(0.5f);
        slider->setSliderMaxValue(60);
        slider->setSliderSize({24, 290});
        window->addSubview(slider);
    }
    // A point relative to where touches come down (the slider's centre).
    cg::Point at(cg::Float dx, cg::Float dy) const { return {230 + dx, 330 + dy}; }

    std::shared_ptr<TouchSlider> slider;
    std::shared_ptr<RecordingTouchSliderDelegate> delegate = std::make_shared<RecordingTouchSliderDelegate>();
};

TEST_F(TouchSliders, ATouchThatMovesLessThanFivePointsIsATap) {
    auto touch = host.touchDown(window, at(0, 0));
    // In the slider's own coordinates: window point (230, 330) less the origin (200, 300).
    EXPECT_EQ(slider->touchDownPt(), cg::Point(30, 30));
    host.touchMove(touch, at(0, 4));
    // About 4.86 points from the start, just short of the limit. Distance counts from where the
    // touch came down, not from the previous move.
    host.touchMove(touch, at(2.9, 3.9));
    host.touchUp(touch);
    // The value is fetched at touch-down even though a tap has no use for it; no show or move call
    // may appear.
    EXPECT_EQ(delegate->calls, (Calls{"began", "get", "ended", "toggle"}));
    EXPECT_EQ(delegate->from, slider.get());
    EXPECT_EQ(slider->touchDownPt(), cg::Point());
    EXPECT_FALSE(slider->touchMoveCalled());
}

TEST_F(TouchSliders, ADragStartsAtFivePointsAndMovesOnEveryMove) {
    auto touch = host.touchDown(window, at(0, 0));
    host.touchMove(touch, at(3, 4));    // exactly 5 points away: dy 4 → 30 − 4 × 60 / 290
    host.touchMove(touch, at(0, 2));    // back within 5 points, still a drag now
    host.touchMove(touch, at(0, -29));  // up 29 points: + 6
    host.touchUp(touch);
    // Each move is worked out afresh from the starting value and the touch-down point, so the
    // results are 29.17, 29.59 and 36.00 rather than a running sum. Scaling by the range of 59.5
    // instead of the maximum would make the last one 35.95.
    EXPECT_EQ(delegate->calls, (Calls{"began", "get", "show YES", ns::format("move %.2f", 30 - 4 * 60 / 290.0), "show YES",
                                      ns::format("move %.2f", 30 - 2 * 60 / 290.0), "show YES", "move 36.00", "ended",
                                      "show NO"}));
    // Still set after the drag has ended, whereas a tap leaves it false.
    EXPECT_TRUE(slider->touchMoveCalled());
    EXPECT_EQ(slider->startValue(), 30);
}

TEST_F(TouchSliders, ACancelledTouchHidesTheSlider) {
    auto touch = host.touchDown(window, at(0, 0));
    host.touchCancel(touch);
    // A cancelled touch hides the slider instead of toggling it, although it never moved and would
    // have been a tap on release.
    EXPECT_EQ(delegate->calls, (Calls{"began", "get", "ended", "show NO"}));
    EXPECT_EQ(slider->touchDownPt(), cg::Point());
}

TEST_F(TouchSliders, ValuesStayInTheRangeAndAFullTrackDragChangesByTheMaximum) {
    auto touch = host.touchDown(window, at(0, 0));
    // 1000 points are worth about 207, so unclamped the two moves would give roughly 237 and -177.
    host.touchMove(touch, at(0, -1000));
    host.touchMove(touch, at(0, 1000));
    host.touchUp(touch);
    EXPECT_EQ(delegate->values, (std::vector<float>{60, 0.5f}));

    // Starting from a minimum of 0, a drag over the full 290 points comes to 60 without help from
    // the clamp.
    slider->setSliderMinValue(0);
    delegate->value = 0;
    delegate->values.clear();
    touch = host.touchDown(window, at(0, 0));
    host.touchMove(touch, at(0, -290));
    host.touchUp(touch);
    ASSERT_EQ(delegate->values.size(), 1u);
    EXPECT_NEAR(delegate->values[0], 60, 1e-4);
}

TEST_F(TouchSliders, SidewaysDragsAreSlowedLikeTheSliders) {
    // Half the screen width aside: a little over half the rate.
    slider->setFrame({0, 300, 1024, 60});
    auto touch = host.touchDown(window, {100, 330});
    host.touchMove(touch, {100 + 512, 330 - 100});
    host.touchUp(touch);
    ASSERT_EQ(delegate->values.size(), 1u);
    // About 40.45; at the full rate the same 100 points would give 50.69.
    EXPECT_NEAR(delegate->values[0], 30 + 100 * 0.505 * 60 / 290, 1e-3);
}

TEST_F(TouchSliders, WithInteractionOffNothingIsCalled) {
    slider->setSliderEnabled(false);
    auto touch = host.touchDown(window, at(0, 0));
    host.touchMove(touch, at(0, -50));
    host.touchUp(touch);
    // The handlers are also called directly, past hit testing, with an empty set and no event, and
    // must still report nothing.
    ui::TouchSet none;
    slider->touchesBegan(none, nullptr);
    slider->touchesEnded(none, nullptr);
    slider->touchesCancelled(none, nullptr);
    EXPECT_TRUE(delegate->calls.empty());
}

class ColorTouchSliders : public ToolSettingsFixture {
protected:
    void SetUp() override {
        ToolSettingsFixture::SetUp();
        slider = std::make_shared<ColorTouchSlider>(cg::Rect{200, 300, 40, 40});
        slider->setDelegate(delegate);
        window->addSubview(slider);
    }
    // Measured from the view's top left corner, unlike the other fixture, which measures from the
    // centre.
    cg::Point at(cg::Float x, cg::Float y) const { return {200 + x, 300 + y}; }

    std::shared_ptr<ColorTouchSlider> slider;
    std::shared_ptr<RecordingColorDelegate> delegate = std::make_shared<RecordingColorDelegate>();
};

TEST_F(ColorTouchSliders, AShortPressIsATap) {
    auto touch = host.touchDown(window, at(30, 10));
    // Just under the hold time: the next test waits 0.21 seconds and finds the mini slider open.
    host.step(0.19);
    host.touchUp(touch);
    // Waits well past the hold time to show that the release cancelled the pending opening.
    host.step(0.5);
    EXPECT_EQ(delegate->calls, (Calls{"began", "tap", "ended"}));
    EXPECT_FALSE(slider->colorSliderVisible());

    delegate->calls.clear();
    touch = host.touchDown(window, at(10, 30));
    host.touchUp(touch);
    EXPECT_EQ(delegate->calls, (Calls{"began previous", "tap", "ended"}));
}

TEST_F(ColorTouchSliders, APressHeldOpensTheMiniSliderAndDragsAlongIt) {
    auto touch = host.touchDown(window, at(30, 10));
    host.step(0.21);
    EXPECT_TRUE(slider->colorSliderVisible());
    // Distances count from the touch-down at y 10, not from the last move: 22 gives 12, and -40
    // gives -50.
    host.touchMove(touch, at(30, 22));
    host.touchMove(touch, at(30, -40));  // outside the view: still moves the mini slider
    host.touchUp(touch);
    EXPECT_EQ(delegate->calls, (Calls{"began", "mini YES", "moved 12", "moved -50", "mini NO", "ended"}));
    EXPECT_EQ(slider->touchDownPt(), cg::Point());
}

TEST_F(ColorTouchSliders, LeavingTheViewEarlyKeepsTheMiniSliderShutButStillTaps) {
    auto touch = host.touchDown(window, at(20, 20));
    host.step(0.1);
    // The view is 40 points high, so this leaves it before the hold time is up. The long wait that
    // follows must then bring neither the mini slider nor any moved calls.
    host.touchMove(touch, at(20, 80));
    host.step(0.5);
    host.touchUp(touch);
    EXPECT_EQ(delegate->calls, (Calls{"began", "tap", "ended"}));
}

TEST_F(ColorTouchSliders, ACancelClosesTheMiniSlider) {
    auto touch = host.touchDown(window, at(20, 20));
    host.touchCancel(touch);
    host.step(0.5);
    // The mini slider is told to close even though it had not opened yet, and no tap is reported.
    EXPECT_EQ(delegate->calls, (Calls{"began", "mini NO", "ended"}));
}

TEST_F(ColorTouchSliders, TheLowerLeftTriangleLiesStrictlyBelowTheDiagonal) {
    // On the square view the diagonal is y = x, and a point is inside when its y is greater. (20,
    // 20) lies on the line and is out; (39, 40) is in by one point.
    const struct {
        cg::Point p;
        bool inside;
    } cases[] = {{{10, 30}, true}, {{30, 10}, false}, {{20, 20}, false}, {{0, 40}, true}, {{0, 0}, false}, {{39, 40}, true}};
    for (const auto& c : cases) EXPECT_EQ(slider->isPointInLowerLeftTriangle(c.p), c.inside) << c.p.x << "," << c.p.y;
    // The frame's proportions count: on a 80 × 40 view (40, 30) is below the diagonal, (40, 10) is not.
    slider->setFrame({0, 0, 80, 40});
    // At x = 40 the diagonal of this view is at y = 20, so 30 is below it and 10 above.
    EXPECT_TRUE(slider->isPointInLowerLeftTriangle({40, 30}));
    EXPECT_FALSE(slider->isPointInLowerLeftTriangle({40, 10}));
}

}  // namespace
