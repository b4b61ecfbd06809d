/*
 * Tests the size, opacity and eraser sliders against the shared app settings. Values travel both
 * ways: setting or observing a value moves the dragger and rewrites the readout, while a touch, or
 * a height passed in with the update flag, is turned into a value and written to the model. The
 * fixture logs model changes as text in writes, so tests can check both what was written and in
 * which order. Expected heights come from heightFor, which states the track's geometry apart from
 * the sliders' own code. Touch tests first put a slider in the window with place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/sliders/eraser_slider.h"
#include "app/Classes/view/nav/sliders/opacity_slider.h"
#include "app/Classes/view/nav/sliders/size_slider.h"
#include "app/Classes/view/nav/sliders/slider_steps.h"
#include "app/Classes/view/nav/tests/tool_settings_fixture.h"
#include "platform/foundation/format.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/image.h"

namespace {

// Counts the reports of touch-down and of moves; lifting is not reported, so a drag with two moves
// gives 3.
class RecordingSliderDelegate : public SliderDelegate {
public:
    void sliderTouchesBeganMoved() override { ++calls; }
    int calls = 0;
};

// Compares two images by content, so that separately loaded copies of one picture count as equal.
// A missing image never matches, and the sizes are compared first so that no pixel is read outside
// the smaller image.
bool samePixels(const ui::ImagePtr& a, const ui::ImagePtr& b) {
    if (!a || !b) return false;
    const auto& x = *a->cgImage();
    const auto& y = *b->cgImage();
    if (x.width() != y.width() || x.height() != y.height()) return false;
    for (std::size_t row = 0; row < x.height(); ++row) {
        for (std::size_t col = 0; col < x.width(); ++col) {
            if (x.pixel(col, row) != y.pixel(col, row)) return false;
        }
    }
    return true;
}

using Writes = std::vector<std::string>;

class FlyoutSliders : public ToolSettingsFixture {
protected:
    // What the sliders' commands write into the model, in order.
    void SetUp() override {
        ToolSettingsFixture::SetUp();
        record("brushSize", "instance.appData.activeBrushSettings.brushSize",
               [this] { return brush()->brushSize(); });
        record("opacity", "instance.appData.activeBrushSettings.opacity", [this] { return brush()->opacity(); });
        record("bucketOpacity", "instance.appData.paintBucketSettings.opacity",
               [this] { return appData()->paintBucketSettings()->opacity(); });
        record("eraserSize", "instance.appData.eraserSize", [this] { return appData()->eraserSize(); });
    }
    // Adds a line such as "opacity 0.3712" to writes when the key path changes. The value is
    // fetched through read at that moment, not taken from the change, and is rounded to four
    // decimals. With no options set, the observation reports nothing until the first change. The
    // name is kept as a bare pointer, so it must be a literal or live as long as the observation.
    void record(const char* what, const char* keyPath, std::function<float()> read) {
        recorders.push_back(ns::observeKeyPath(Model::classObject(), keyPath, 0, [this, what, read](const ns::KeyValueChange&) {
            writes.push_back(ns::format("%s %.4f", what, read()));
        }));
    }
    std::vector<ns::ObserverToken> recorders;
    Writes writes;

    // A slider placed in the window as its flyout would place it, at (100, 100).
    template <typename Slider>
    std::shared_ptr<Slider> place(std::shared_ptr<Slider> slider) {
        // Builders leave the slider at x = −width, out of view; the size they gave it is kept and
        // the origin moved to where windowPoint expects it.
        slider->setFrame({kOrigin.x, kOrigin.y, slider->frame().width(), slider->frame().height()});
        window->addSubview(slider);
        slider->setSliderDelegate(delegate);
        return slider;
    }
    // The dragger centre's height for a value, as the track's geometry has it.
    static cg::Float heightFor(const BaseSlider& slider, float value, float maxValue) {
        // The maximum lies at h / 2 and zero at d + h / 2, with height growing downwards. For
        // example, if d were 240 and h 20, the value 30 of 60 would lie at 240 − 120 + 10 = 130.
        const cg::Float d = slider.sliderDistance();
        const cg::Float h = slider.dragger()->frame().height();
        return d - value * d / maxValue + h / 2;
    }
    cg::Point windowPoint(const BaseSlider& slider, cg::Float y, cg::Float x = 30) const {
        return {kOrigin.x + x, kOrigin.y + y};
    }
    std::string label(const BaseSlider& slider) const { return slider.sliderLabel()->text(); }

    const cg::Point kOrigin{100, 100};
    std::shared_ptr<RecordingSliderDelegate> delegate = std::make_shared<RecordingSliderDelegate>();
};

TEST_F(FlyoutSliders, BuildersMakeTheThreeSlidersOffToTheLeftWithTheirTrackLength) {
    auto size = SizeSlider::createSizeSlider();
    auto opacity = OpacitySlider::createOpacitySliderForActiveBrush();
    auto bucket = OpacitySlider::createOpacitySliderForPaintBucket();
    auto eraser = EraserSlider::createEraserSlider();
    ASSERT_TRUE(size && opacity && bucket && eraser);
    EXPECT_TRUE(opacity->opacityForBrush());
    EXPECT_FALSE(bucket->opacityForBrush());
    for (const BaseSlider* slider : {static_cast<BaseSlider*>(size.get()), static_cast<BaseSlider*>(opacity.get()),
                                     static_cast<BaseSlider*>(eraser.get())}) {
        EXPECT_EQ(slider->frame().minX(), -slider->frame().width());
        EXPECT_EQ(slider->sliderDistance(), slider->bgSlider()->frame().height());
        EXPECT_GT(slider->sliderDistance(), 0);
        EXPECT_TRUE(slider->isUserInteractionEnabled());
        EXPECT_EQ(slider->sliderIndicator()->alpha(), 1.0);
        EXPECT_TRUE(slider->dragger()->canBecomeFirstResponder());
        EXPECT_TRUE(slider->dragger()->isUserInteractionEnabled());
        EXPECT_TRUE(slider->bgSlider()->image());
        EXPECT_TRUE(slider->sliderMarker()->image());
        EXPECT_TRUE(slider->dragger()->image());
    }
    // Each shows the model's value: the default pencil's size 8, opacity 100 %, the eraser's 50.
    EXPECT_EQ(label(*size), "8.0");
    EXPECT_EQ(label(*opacity), "100");
    EXPECT_EQ(label(*eraser), "50.0");
    EXPECT_NEAR(eraser->dragger()->center().y, heightFor(*eraser, 50, 60), 1e-3);
    EXPECT_TRUE(size->isObserving());
    EXPECT_TRUE(opacity->isObserving());
}

TEST_F(FlyoutSliders, ValuesMapToDraggerHeightsAndBack) {
    auto size = SizeSlider::createSizeSlider();
    auto opacity = OpacitySlider::createOpacitySliderForActiveBrush();
    const cg::Float d = size->sliderDistance();
    const cg::Float h = size->dragger()->frame().height();
    for (float value : {0.5f, 30.0f, 60.0f}) {
        size->setBrushSize(value);
        const cg::Float y = size->dragger()->center().y;
        EXPECT_NEAR(y, d - value * d / 60 + h / 2, 1e-3) << value;
        // The reverse mapping amounts to (d + h / 2 − y) × maximum / d, held within the given
        // maximum and minimum.
        EXPECT_NEAR(size->calculateSliderValueMaxValueMinValue(static_cast<float>(y), 60, 0.5f), value, 1e-3) << value;
        // The indicator is put on whole points while the dragger keeps the exact fraction, on
        // which the way back to the value depends.
        EXPECT_EQ(size->sliderIndicator()->center().y, std::round(y));
    }
    for (float value : {1.0f, 37.12f, 100.0f}) {
        opacity->setOpacity(value);
        const cg::Float y = opacity->dragger()->center().y;
        EXPECT_NEAR(y, d - value * d / 100 + h / 2, 1e-3) << value;
        EXPECT_NEAR(opacity->calculateSliderValueMaxValueMinValue(static_cast<float>(y), 100, 1), value, 1e-3) << value;
    }
    // Heights beyond either end give the range's limits; the minimum sits a little above the track's bottom.
    EXPECT_EQ(size->calculateSliderValueMaxValueMinValue(-50, 60, 0.5f), 60);
    // At y = d + h the plain formula gives a value below zero, which is raised to the minimum.
    EXPECT_EQ(size->calculateSliderValueMaxValueMinValue(static_cast<float>(d + h), 60, 0.5f), 0.5f);
    EXPECT_LT(heightFor(*size, 0.5f, 60), d + h / 2);
}

TEST_F(FlyoutSliders, EachSliderWritesThroughItsCommand) {
    auto size = SizeSlider::createSizeSlider();
    auto opacity = OpacitySlider::createOpacitySliderForActiveBrush();
    auto bucket = OpacitySlider::createOpacitySliderForPaintBucket();
    auto eraser = EraserSlider::createEraserSlider();
    // Showing values never writes.
    size->setBrushSize(12);
    opacity->setOpacity(40);
    bucket->setOpacity(40);
    // The last argument decides whether the model is written; false just shows the value.
    eraser->moveDraggerMaxValueUpdateModel(20, 60, false);
    EXPECT_TRUE(writes.empty());

    // A height for 12.3 is written as 12.5, the nearest half; the eraser's 33.3 likewise becomes
    // 33.5. Opacity is not stepped: 37.12 % is stored as 0.3712 and merely shown as 37.
    size->setIndicatorAndSizeUpdateModel(static_cast<float>(heightFor(*size, 12.3f, 60)), true);
    opacity->setIndicatorAndSizeUpdateModel(static_cast<float>(heightFor(*opacity, 37.12f, 100)), true);
    EXPECT_EQ(label(*opacity), "37");
    EXPECT_NEAR(brush()->opacity(), 0.3712f, 1e-5);
    bucket->setIndicatorAndSizeUpdateModel(static_cast<float>(heightFor(*bucket, 64, 100)), true);
    eraser->setIndicatorAndSizeUpdateModel(static_cast<float>(heightFor(*eraser, 33.3f, 60)), true);
    EXPECT_EQ(writes, (Writes{"brushSize 12.5000", "opacity 0.3712", "bucketOpacity 0.6400", "eraserSize 33.5000"}));
    // The bucket slider left the brush alone and re-read its own value when the brush's opacity changed.
    EXPECT_EQ(label(*bucket), "64");
    EXPECT_EQ(label(*size), "12.5");
}

TEST_F(FlyoutSliders, ValuesStepByHalvesRoundingHalvesAwayFromZero) {
    // The rule amounts to doubling, rounding and halving: 12.25 gives 24.5, then 25, then 12.5,
    // and 12.24 gives 24.48, then 24, then 12. The negative case shows that a tie goes away from
    // zero, not upwards.
    const struct {
        float in, out;
    } cases[] = {{12.25f, 12.5f}, {12.24f, 12.0f}, {12.75f, 13.0f}, {0.74f, 0.5f}, {-12.25f, -12.5f}, {59.9f, 60.0f}};
    for (const auto& c : cases) EXPECT_EQ(slider_steps::nearestHalf(c.in), c.out) << c.in;

    auto size = SizeSlider::createSizeSlider();
    size->setIndicatorAndSizeUpdateModel(static_cast<float>(heightFor(*size, 12.3f, 60)), false);
    EXPECT_EQ(label(*size), "12.5");
    size->setIndicatorAndSizeUpdateModel(static_cast<float>(heightFor(*size, 12.7f, 60)), false);
    EXPECT_EQ(label(*size), "12.5");
    auto eraser = EraserSlider::createEraserSlider();
    eraser->setIndicatorAndSizeUpdateModel(static_cast<float>(heightFor(*eraser, 33.3f, 60)), false);
    EXPECT_EQ(label(*eraser), "33.5");
    auto opacity = OpacitySlider::createOpacitySliderForActiveBrush();
    opacity->setIndicatorAndSizeUpdateModel(static_cast<float>(heightFor(*opacity, 37.12f, 100)), false);
    EXPECT_EQ(label(*opacity), "37");
}

TEST_F(FlyoutSliders, ATouchOnTheIndicatorTipLeavesTheDraggerAndAFarTouchJumps) {
    auto size = place(SizeSlider::createSizeSlider());
    size->setBrushSize(30);
    // The dragger's own movement only: followed by observation, it would snap to the written step.
    size->removeObservers();
    const cg::Float y0 = size->dragger()->center().y;

    // Touches nearer than 11 points to the dragger's centre do not move it; 10.9 on either side
    // stays inside this zone, and exactly 11 is already outside.
    auto touch = host.touchDown(window, windowPoint(*size, y0 + 10.9));
    EXPECT_EQ(size->dragger()->center().y, y0);
    EXPECT_EQ(delegate->calls, 1);
    // The start point is kept in the slider's coordinates while the touch lasts and goes back to
    // zero on lifting.
    EXPECT_NEAR(size->dragStartPt().y, y0 + 10.9, 1e-9);
    host.touchUp(touch);
    EXPECT_EQ(size->dragStartPt(), cg::Point());
    EXPECT_EQ(delegate->calls, 1);  // lifting tells the owner nothing

    touch = host.touchDown(window, windowPoint(*size, y0 - 10.9));
    EXPECT_EQ(size->dragger()->center().y, y0);
    host.touchUp(touch);

    touch = host.touchDown(window, windowPoint(*size, y0 + 11));
    EXPECT_EQ(size->dragger()->center().y, y0 + 11);
    host.touchUp(touch);

    // Far down the track: the dragger jumps there and the brush takes the value at touch-down.
    const cg::Float far = heightFor(*size, 5, 60);
    writes.clear();
    touch = host.touchDown(window, windowPoint(*size, far));
    EXPECT_NEAR(size->dragger()->center().y, far, 1e-6);
    EXPECT_EQ(label(*size), "5.0");
    EXPECT_EQ(writes, (Writes{"brushSize 5.0000"}));
    host.touchUp(touch);

    // Below the slider the whole dragger stays inside it.
    touch = host.touchDown(window, windowPoint(*size, size->bounds().height() - 1));
    // The touch is one point above the slider's bottom, but the centre stops half a dragger height
    // above that edge.
    EXPECT_EQ(size->dragger()->center().y, size->bounds().height() - size->dragger()->bounds().height() / 2);
    host.touchUp(touch);
}

TEST_F(FlyoutSliders, AStraightDragUpByTheTrackLengthAddsTheMaximum) {
    auto size = place(SizeSlider::createSizeSlider());
    size->setBrushSize(0.5f);
    const cg::Float y0 = size->dragger()->center().y;
    const cg::Float d = size->sliderDistance();
    auto touch = host.touchDown(window, windowPoint(*size, y0));
    host.touchMove(touch, windowPoint(*size, y0 - d / 4));
    EXPECT_EQ(label(*size), "15.5");  // 0.5 + 15
    host.touchMove(touch, windowPoint(*size, y0 - d));
    EXPECT_EQ(label(*size), "60.0");  // 60.5, limited
    EXPECT_EQ(delegate->calls, 3);
    // setBrushSize does not write to the model, so the first entry comes from the touch-down on
    // the dragger, which writes the value it stands at.
    EXPECT_EQ(writes, (Writes{"brushSize 0.5000", "brushSize 15.5000", "brushSize 60.0000"}));
    EXPECT_NEAR(size->dragger()->center().y, heightFor(*size, 60, 60), 1e-3);
    host.touchUp(touch);
    EXPECT_EQ(delegate->calls, 3);
}

TEST_F(FlyoutSliders, SidewaysDragsSlowTheValueDownWithinLimits) {
    // No key window, no width: the drag is not scaled rather than divided by zero.
    {
        // A second host without a window, confined to this block so that it is gone before the
        // real window is made.
        host::HeadlessHost bare;
        cg::Point offset{500, 100};
        BaseSlider::vernierAdjust(&offset);
        EXPECT_EQ(offset.y, 100);
        EXPECT_EQ(BaseSlider::getScreenSize(), cg::Size());
    }
    window = host.makeWindow({0, 0, 1024, 768});
    const cg::Float W = BaseSlider::getScreenSize().width;
    ASSERT_EQ(W, 1024);
    // The factor falls in a straight line, 1 − 0.99 × |dx| / W, and stops at 0.01. Half a width
    // gives 1 − 0.495 = 0.505, so −200 becomes −101; from one full width on the 0.01 stays, which
    // keeps the sign of the drag.
    const struct {
        cg::Float dx, factor;
    } cases[] = {{0, 1}, {W / 2, 0.505}, {W, 0.01}, {2 * W, 0.01}, {100 * W, 0.01}};
    for (const auto& c : cases) {
        for (cg::Float sign : {1.0, -1.0}) {
            cg::Point offset{sign * c.dx, -200};
            BaseSlider::vernierAdjust(&offset);
            EXPECT_NEAR(offset.y, -200 * c.factor, 1e-9) << c.dx;
            EXPECT_TRUE(std::isfinite(offset.y));
        }
    }
}

TEST_F(FlyoutSliders, TheScreenSizeIsTakenInTheInterfaceOrientation) {
    // A window in portrait measures is turned for a landscape interface.
    window = host.makeWindow({0, 0, 768, 1024});
    ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(BaseSlider::getScreenSize(), cg::Size(768, 1024));
    // The measures are exchanged when the interface is landscape and the window is taller than
    // wide, so 768 × 1024 is reported as 1024 × 768.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(BaseSlider::getScreenSize(), cg::Size(1024, 768));
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(BaseSlider::getScreenSize(), cg::Size(1024, 768));
    ui::setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    EXPECT_EQ(BaseSlider::getScreenSize(), cg::Size(768, 1024));
    // A desktop window that is wider than tall already has its landscape measures.
    window = host.makeWindow({0, 0, 1280, 800});
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(BaseSlider::getScreenSize(), cg::Size(1280, 800));
}

TEST_F(FlyoutSliders, ADragFarAsideNeverRunsBackwards) {
    auto size = place(SizeSlider::createSizeSlider());
    size->setBrushSize(30);
    const cg::Float y0 = size->dragger()->center().y;
    auto touch = host.touchDown(window, windowPoint(*size, y0));
    // Up by 100 points, more than a screen width to the side (a desktop mouse keeps its grab).
    host.touchMove(touch, windowPoint(*size, y0 - 100, 30 + 1500));
    const float value = std::stof(label(*size));
    EXPECT_GE(value, 30.0f);
    EXPECT_LE(value, 30.5f);
    host.touchUp(touch);
}

TEST_F(FlyoutSliders, SettingAValueAlwaysRewritesTheReadout) {
    auto size = SizeSlider::createSizeSlider();
    size->setBrushSize(8);
    // Label and dragger are changed behind the slider's back. Setting the same value of 8 again
    // must put both right, so the slider may not skip an unchanged value.
    size->sliderLabel()->setText("stale");
    auto handle = size->dragger();
    handle->setCenter({handle->center().x, 3});
    size->setBrushSize(8);
    EXPECT_EQ(label(*size), "8.0");
    EXPECT_NEAR(handle->center().y, heightFor(*size, 8, 60), 1e-3);
    // The readout shows the value given, not one read back from the height.
    size->setBrushSize(7.3f);
    // 7.3 also shows that values set from outside are not stepped to halves.
    EXPECT_EQ(label(*size), "7.3");
}

TEST_F(FlyoutSliders, TheRightHandSideSwapsImagesAndMovesTheReadout) {
    auto size = SizeSlider::createSizeSlider();
    auto opacity = OpacitySlider::createOpacitySliderForActiveBrush();
    const cg::Rect labelFrame = size->sliderLabel()->frame();
    // Taken before any repositioning, to show that side 0 keeps the very same image objects; the
    // right-hand images are compared by pixels, whichever object imageNamed returns.
    const auto track = size->bgSlider()->image();
    const auto marker = size->sliderMarker()->image();
    size->positionSlider(0);
    EXPECT_EQ(size->sliderLabel()->frame(), labelFrame);
    EXPECT_EQ(size->bgSlider()->image(), track);
    EXPECT_EQ(size->sliderMarker()->image(), marker);

    size->positionSlider(1);
    opacity->positionSlider(1);
    EXPECT_EQ(size->sliderLabel()->frame().minX(), 6.0);
    EXPECT_EQ(size->sliderLabel()->frame().minY(), 12.0);
    EXPECT_EQ(size->sliderLabel()->frame().size, labelFrame.size);
    EXPECT_TRUE(samePixels(size->bgSlider()->image(), ui::Image::imageNamed("slider_bg_right.png")));
    EXPECT_TRUE(samePixels(size->sliderMarker()->image(), ui::Image::imageNamed("slider_indicator_right.png")));
    EXPECT_TRUE(samePixels(opacity->bgSlider()->image(), ui::Image::imageNamed("slider_bg_opacity_right.png")));
    // Backs up the checks above: they would mean little if the left and right pictures were the
    // same.
    EXPECT_FALSE(samePixels(track, size->bgSlider()->image()));
}

TEST_F(FlyoutSliders, SlidersFollowTheModel) {
    auto size = SizeSlider::createSizeSlider();
    auto opacity = OpacitySlider::createOpacitySliderForActiveBrush();
    auto bucket = OpacitySlider::createOpacitySliderForPaintBucket();
    appData()->paintBucketSettings()->setOpacity(0.25f);
    brush()->setBrushSize(22.5f);
    EXPECT_EQ(label(*size), "22.5");
    EXPECT_NEAR(size->dragger()->center().y, heightFor(*size, 22.5f, 60), 1e-3);
    brush()->setOpacity(0.5f);
    EXPECT_EQ(label(*opacity), "50");
    EXPECT_EQ(label(*bucket), "25");  // re-read from the bucket when the brush's opacity changes
    // Another slot becoming active moves them too.
    appData()->brush3Settings()->setBrushSize(3);
    appData()->setActiveBrushSettings(appData()->brush3Settings());
    EXPECT_EQ(label(*size), "3.0");
    size->removeObservers();
    EXPECT_FALSE(size->isObserving());
    brush()->setBrushSize(40);
    EXPECT_EQ(label(*size), "3.0");
    // Adding observers twice in a row must be accepted; the next change is shown as usual.
    size->addObservers();
    size->addObservers();
    brush()->setBrushSize(41);
    EXPECT_EQ(label(*size), "41.0");
}

TEST_F(FlyoutSliders, ReadoutsUseTheUsersDecimalSeparator) {
    // Set before the slider is made, so its readout is formatted in this locale. Systems without
    // German locale data skip the test.
    ScopedEnvironment numeric("LC_ALL", "de_DE.UTF-8");
    if (ns::localeDecimalSeparator() != ",") GTEST_SKIP() << "no locale data with a decimal comma";
    auto size = SizeSlider::createSizeSlider();
    size->setBrushSize(12.5f);
    EXPECT_EQ(label(*size), "12,5");
}

TEST_F(FlyoutSliders, ADisabledSliderTakesNoTouches) {
    auto size = place(SizeSlider::createSizeSlider());
    size->setBrushSize(30);
    const cg::Float y0 = size->dragger()->center().y;
    size->setSliderEnabled(false);
    // 100 points from the centre is far outside the 11-point zone, so an enabled slider would have
    // jumped and written a value.
    auto touch = host.touchDown(window, windowPoint(*size, y0 + 100));
    host.touchMove(touch, windowPoint(*size, y0 + 150));
    host.touchUp(touch);
    EXPECT_EQ(size->dragger()->center().y, y0);
    EXPECT_EQ(delegate->calls, 0);
    EXPECT_TRUE(writes.empty());
}

}  // namespace
