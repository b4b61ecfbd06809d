// Which of a flyout's panels a hide-all of the panel broadcast closes, by the name it spares, how the slider
// was opened, and the device's layout.

#include <functional>
#include <string>
#include <vector>

#include "app/Classes/view/nav/flyouts/tests/flyout_fixture.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/nav_main_view.h"

namespace flyout_testing {
namespace {

// Posts a hide-all with each of a list of spared names and checks which panel stays open.
// FlyoutHideRules opens a slider by tap or by drag, posts the broadcast while a drag's finger is
// still down, compares the flags and then releases the touch. Cases made from a NavConstants
// object and cases made from plain text are kept apart, because the text "BrushSize" does not
// spare the slider that the kBrushSize object spares. The expected results are read from the
// case's label, so a label must stay unique and in step with the name it posts.
struct ExcludeCase {
    std::string label;
    std::function<void()> post;
};

// Passes the constant object itself, not its text. The closure holds its own PanelName, since post
// runs after this function has returned.
ExcludeCase object(const char* label, const PanelName& name) {
    return {label, [name] { NavMainView::hideAllPanelsExcept(name); }};
}

ExcludeCase text(const std::string& name) {
    return {name, [name] { NavMainView::hideAllPanelsExcept(name); }};
}

// Fourteen cases; forEachCase multiplies them by two layouts and two ways of opening, which gives
// 56 runs.
std::vector<ExcludeCase> excludeCases() {
    return {object("kBrushSize", NavConstants::kBrushSize()),
            object("kBrushOpacity", NavConstants::kBrushOpacity()),
            object("kEraserSize", NavConstants::kEraserSize()),
            object("kPaintBucketOpacity", NavConstants::kPaintBucketOpacity()),
            text("BrushSize"),
            text("EraserSize"),
            text("PaintBucketOpacity"),
            text("BrushSliders"),
            text("UndoRedo"),
            text("BrushStylePanel"),
            text("Eyedropper"),
            text("ColorPickerUI"),
            text(""),
            {"nil", [] { NavMainView::hideAllPanelsExcept(nullptr); }}};
}

enum class Opening { Tap, Drag };

class FlyoutHideRules : public FlyoutFixture {
protected:
    // Opens a slider through its touch area; a drag stays down until `release` runs.
    ui::TouchPtr open(TouchSlider& area, Opening opening) {
        if (opening == Opening::Tap) {
            host.tap(window, at(area));
            // Nothing is left down after a tap; release() accepts the null.
            return nullptr;
        }
        // Four moves of 5 points, with the finger left on the area so that the hide-all arrives in
        // mid-drag.
        return dragUp(at(area), 20);
    }
    void release(const ui::TouchPtr& touch) {
        if (touch) host.touchUp(touch);
    }

    template <typename Body>
    void forEachCase(Body body) {
        for (const bool phone : {false, true}) {
            for (const Opening opening : {Opening::Tap, Opening::Drag}) {
                for (const auto& exclude : excludeCases()) {
                    SCOPED_TRACE(std::string(phone ? "phone " : "pad ") + (opening == Opening::Tap ? "tap " : "drag ") +
                                 exclude.label);
                    // Set before the body builds its flyout, because the interface is loaded for
                    // the current layout.
                    setPhone(phone);
                    body(phone, opening, exclude);
                }
            }
        }
    }
};

TEST_F(FlyoutHideRules, BrushSizeAndOpacitySliders) {
    forEachCase([&](bool, Opening opening, const ExcludeCase& exclude) {
        auto brush = makeBrush();
        auto touch = open(*brush->sizeTouchSlider(), opening);
        ASSERT_TRUE(brush->showSizeSlider());
        exclude.post();
        // The object spares the size slider however it was opened. "BrushSliders" spares it just
        // during a drag: with that name a tapped slider closes and a dragged one stays.
        const bool sizeKept = exclude.label == "kBrushSize" || (exclude.label == "BrushSliders" && opening == Opening::Drag);
        EXPECT_EQ(brush->showSizeSlider(), sizeKept);
        release(touch);

        // In the kBrushSize case the size slider is still showing here, so this drag or tap is
        // what has to close it.
        touch = open(*brush->opacityTouchSlider(), opening);
        ASSERT_TRUE(brush->showOpacitySlider());
        EXPECT_FALSE(brush->showSizeSlider()) << "opening one slider closes the other";
        exclude.post();
        // Unlike the size slider, the opacity slider gets no exception for "BrushSliders" in a
        // drag.
        EXPECT_EQ(brush->showOpacitySlider(), exclude.label == "kBrushOpacity");
        release(touch);
    });
}

TEST_F(FlyoutHideRules, BrushStylePanelAndColourButton) {
    for (const bool phone : {false, true}) {
        for (const auto& exclude : excludeCases()) {
            SCOPED_TRACE(std::string(phone ? "phone " : "pad ") + exclude.label);
            setPhone(phone);
            auto brush = makeBrush();
            brush->showBrushStylePanelAnimated(true, false);
            ASSERT_TRUE(brush->showBrushStylePanel());
            ASSERT_TRUE(brush->btnSize()->isSelected());
            exclude.post();
            // Layout matters here: "UndoRedo" leaves the panel open on the pad and closes it on
            // the phone, while "BrushStylePanel" spares it on both.
            const bool panelKept = exclude.label == "BrushStylePanel" ||
                                   (!phone && (exclude.label == "BrushSliders" || exclude.label == "UndoRedo"));
            EXPECT_EQ(brush->showBrushStylePanel(), panelKept);
            EXPECT_EQ(brush->btnSize()->isSelected(), panelKept);
            EXPECT_EQ(brush->brushStylePanel()->isShowing(), panelKept);

            host.tap(window, at(*brush->colorTouchSlider()));
            ASSERT_TRUE(brush->btnColor()->isSelected());
            exclude.post();
            // The button stays selected for the picker's own name and for the eyedropper, on both
            // layouts.
            const bool colourKept = exclude.label == "Eyedropper" || exclude.label == "ColorPickerUI";
            EXPECT_EQ(brush->btnColor()->isSelected(), colourKept);
        }
    }
}

TEST_F(FlyoutHideRules, EraserSlider) {
    forEachCase([&](bool, Opening opening, const ExcludeCase& exclude) {
        auto eraser = makeEraser();
        auto touch = open(*eraser->eraserTouchSlider(), opening);
        ASSERT_TRUE(eraser->showEraserSliderFlag());
        // The flag tells the two openings apart: set by a tap, clear during a drag, which is also
        // when "BrushSliders" spares the slider.
        EXPECT_EQ(eraser->disableHideSizeSlider(), opening == Opening::Tap);
        exclude.post();
        const bool kept = exclude.label == "kEraserSize" || (exclude.label == "BrushSliders" && opening == Opening::Drag);
        EXPECT_EQ(eraser->showEraserSliderFlag(), kept);
        release(touch);
    });
}

TEST_F(FlyoutHideRules, PaintBucketOpacitySliderAndColourButton) {
    forEachCase([&](bool, Opening opening, const ExcludeCase& exclude) {
        auto bucket = makeBucket();
        auto touch = open(*bucket->opacityTouchSlider(), opening);
        ASSERT_TRUE(bucket->showOpacitySlider());
        exclude.post();
        // "BrushSliders" does not spare it, however it was opened.
        EXPECT_EQ(bucket->showOpacitySlider(), exclude.label == "kPaintBucketOpacity");
        release(touch);

        host.tap(window, at(*bucket->colorTouchSlider()));
        ASSERT_TRUE(bucket->btnColor()->isSelected());
        exclude.post();
        EXPECT_EQ(bucket->btnColor()->isSelected(), exclude.label == "Eyedropper" || exclude.label == "ColorPickerUI");
    });
}

TEST_F(FlyoutHideRules, PanelCommandsSelectAndDeselectTheColourButtons) {
    auto brush = makeBrush();
    // Made without makeBucket(), which would take the brush out of the toolbar. The bucket has no
    // superview here and still has to follow the broadcast.
    auto bucket = NavSettingsPaintBucket::createNavSettingsPaintBucket();
    for (const char* key : {"ColorPickerUI", "ColorPickerSliderUI"}) {
        SCOPED_TRACE(key);
        NavMainView::navNotifyKey("Show", key);
        EXPECT_TRUE(brush->btnColor()->isSelected());
        EXPECT_TRUE(bucket->btnColor()->isSelected());
        NavMainView::navNotifyKey("Hide", key);
        EXPECT_FALSE(brush->btnColor()->isSelected());
        EXPECT_FALSE(bucket->btnColor()->isSelected());
    }
    // Another panel's command leaves them alone.
    NavMainView::navNotifyKey("Show", "ColorPickerUI");
    NavMainView::navNotifyKey("Hide", "LayersPanelUI");
    EXPECT_TRUE(brush->btnColor()->isSelected());
}

}  // namespace
}  // namespace flyout_testing
