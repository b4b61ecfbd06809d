// The colour buttons of the brush and paint-bucket flyouts: opening and closing the colour picker, the
// previous colour, the mini colour slider and the colour-chip drag.

#include <functional>
#include <string>
#include <vector>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/control/commands/eraser_and_bucket_commands.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/nav/flyouts/tests/flyout_fixture.h"
#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"

namespace flyout_testing {
namespace {

// The two colour flyouts behind one face: whose colour, which command sets it.
struct ColourFlyout {
    std::string name;
    // The drag manager's source view is compared with this, so it must be the flyout itself and
    // not the button inside it.
    ui::ViewPtr view;
    std::function<FlyoutColorButton::Outlets()> outlets;
    std::function<KPXColorValuePtr()> color;
    // Goes through the command, so the change reaches the model and modelChanges records it.
    std::function<void(KPXColorValuePtr)> setColor;
    std::function<KPXColorValuePtr()> previousColor;
    std::function<void(bool)> setPickerVisible;
    std::function<void(bool)> setSliderVisible;
    std::function<bool()> isDraggingColor;
    // Must match, letter for letter, one of the key paths that FlyoutFixture observes in SetUp,
    // because modelChanges holds those strings.
    std::string colorKeyPath;
};

// Lets a behaviour be tested once against ColourFlyout; all tests but the last run their body
// through forBothFlyouts().
class FlyoutColourButton : public FlyoutFixture {
protected:
    // Holds just the brush entry. The bucket is built separately, since each make call replaces
    // the toolbar container, and a brush built beside a bucket would already be out of the window
    // when tapped.
    std::vector<ColourFlyout> flyouts() {
        std::vector<ColourFlyout> list;
        // The local hides the fixture's brush(), which returns the model's settings; that is why
        // the colour closure below writes this->brush().
        auto brush = makeBrush();
        list.push_back({"brush", brush,
                        [brush] {
                            return FlyoutColorButton::Outlets{brush->btnColor(), brush->colorIndicator(),
                                                              brush->previousColorIndicator(), brush->colorTouchSlider()};
                        },
                        [this] { return this->brush()->color(); },
                        [](KPXColorValuePtr c) { BrushColorCommand::performWithColor(std::move(c)); },
                        [brush] { return brush->previousColor(); },
                        [brush](bool v) { brush->setColorPickerVisible(v); },
                        [brush](bool v) { brush->setColorSliderVisible(v); },
                        [brush] { return brush->isDraggingColor(); },
                        "instance.appData.activeBrushSettings.color"});
        return list;
    }
    ColourFlyout bucketFlyout() {
        auto bucket = makeBucket();
        return {"bucket", bucket,
                [bucket] {
                    return FlyoutColorButton::Outlets{bucket->btnColor(), bucket->colorIndicator(),
                                                      bucket->previousColorIndicator(), bucket->colorTouchSlider()};
                },
                [this] { return appData()->paintBucketSettings()->color(); },
                [](KPXColorValuePtr c) { PaintBucketColorCommand::performWithColor(std::move(c)); },
                [bucket] { return bucket->previousColor(); },
                [bucket](bool v) { bucket->setColorPickerVisible(v); },
                [bucket](bool v) { bucket->setColorSliderVisible(v); },
                [bucket] { return bucket->isDraggingColor(); },
                "instance.appData.paintBucketSettings.color"};
    }

    // Runs the body for the brush flyout and then for the paint-bucket flyout, each fresh.
    template <typename Body>
    void forBothFlyouts(Body body) {
        // The model is not reset between rounds, so the bucket round starts with the tool and
        // colours the brush round left; a body must set what it relies on.
        for (int which = 0; which < 2; ++which) {
            ColourFlyout flyout = which == 0 ? flyouts().front() : bucketFlyout();
            SCOPED_TRACE(flyout.name);
            // Cleared after the flyout is built, so that neither its construction nor the previous
            // round shows up in what the body expects.
            broadcasts.clear();
            modelChanges.clear();
            colorSliderDelegate->distances.clear();
            body(flyout);
        }
    }

    // What the toolbar does on the broadcast: it tells the flyout which colour panel is showing.
    void openPicker(ColourFlyout& f) {
        // The tap comes first, while the flyout still takes the picker for closed. With the flag
        // already set, the same tap would be handled as one on an open picker, which closes it or
        // reverts the colour.
        host.tap(window, at(*f.outlets().colorTouchSlider.lock()));
        f.setPickerVisible(true);
    }

    static bool same(const KPXColorValuePtr& a, const KPXColorValuePtr& b) { return FlyoutColorButton::colorValuesMatch(a, b); }
};

TEST_F(FlyoutColourButton, TapOpensThePickerAndRecordsThePreviousColour) {
    forBothFlyouts([&](ColourFlyout& f) {
        auto o = f.outlets();
        EXPECT_TRUE(o.previousColorIndicator.lock()->isHidden());
        host.tap(window, at(*o.colorTouchSlider.lock()));
        // describe() joins the user info in key order, so the hide-all reads Exclude before
        // HideAllPanels. The order of the two entries matters: the other panels close first, then
        // the picker shows.
        EXPECT_EQ(broadcasts, (std::vector<std::string>{"Exclude=ColorPickerUI HideAllPanels=Hide", "ColorPickerUI=Show"}));
        EXPECT_TRUE(o.btnColor.lock()->isSelected());
        EXPECT_FALSE(o.previousColorIndicator.lock()->isHidden());
        EXPECT_TRUE(same(f.previousColor(), f.color()));
        EXPECT_TRUE(modelChanges.empty());
    });
}

TEST_F(FlyoutColourButton, TapInTheTriangleRevertsADifferentColourAndKeepsThePickerOpen) {
    forBothFlyouts([&](ColourFlyout& f) {
        auto o = f.outlets();
        // Taken before the picker opens, because this is the value the flyout stores as the
        // previous colour at that moment.
        const KPXColorValuePtr before = f.color();
        openPicker(f);
        f.setColor(rgb(1, 0, 0));  // chosen in the picker
        broadcasts.clear();
        host.tap(window, inTriangle(*o.colorTouchSlider.lock()));
        EXPECT_TRUE(same(f.color(), before));
        EXPECT_TRUE(broadcasts.empty()) << "the picker stays open";
        EXPECT_TRUE(o.btnColor.lock()->isSelected());
        EXPECT_FALSE(o.previousColorIndicator.lock()->isHidden());
    });
}

TEST_F(FlyoutColourButton, TapInTheTriangleWithTheSameColourClosesThePicker) {
    forBothFlyouts([&](ColourFlyout& f) {
        auto o = f.outlets();
        // No colour is chosen after this, so previous and current are still equal and there is
        // nothing to revert; the triangle tap then counts as a close.
        openPicker(f);
        broadcasts.clear();
        modelChanges.clear();
        host.tap(window, inTriangle(*o.colorTouchSlider.lock()));
        // Closing sends a single hide for the picker, without the hide-all that goes ahead of a
        // show.
        EXPECT_EQ(broadcasts, (std::vector<std::string>{"ColorPickerUI=Hide"}));
        EXPECT_TRUE(o.previousColorIndicator.lock()->isHidden());
        EXPECT_FALSE(o.btnColor.lock()->isSelected());
        EXPECT_TRUE(modelChanges.empty());
    });
}

TEST_F(FlyoutColourButton, ClosingWithTheEyedropperSelectedReturnsToThePreviousTool) {
    forBothFlyouts([&](ColourFlyout& f) {
        auto o = f.outlets();
        // Gives the flyout a known tool to go back to, also in the bucket round.
        ToolSelectedCommand::performWithToolSelected(kBrush2);
        openPicker(f);
        ToolSelectedCommand::performWithToolSelected(kEyedropper);
        // Outside the triangle, so the tap closes the picker whatever the previous colour is.
        host.tap(window, aboveTriangle(*o.colorTouchSlider.lock()));
        EXPECT_EQ(&appData()->toolSelected(), &kBrush2);

        // Without the eyedropper the tool stays.
        openPicker(f);
        host.tap(window, aboveTriangle(*o.colorTouchSlider.lock()));
        EXPECT_EQ(&appData()->toolSelected(), &kBrush2);
    });
}

TEST_F(FlyoutColourButton, HoldOpensTheMiniSliderOnlyWithThePickerClosed) {
    forBothFlyouts([&](ColourFlyout& f) {
        auto o = f.outlets();
        const cg::Point p = at(*o.colorTouchSlider.lock());
        auto touch = host.touchDown(window, p);
        // A quarter of a second is enough for the hold to open the mini slider; the chip drag
        // tests wait 0.35 s.
        host.step(0.25);
        EXPECT_EQ(broadcasts, (std::vector<std::string>{"Exclude=ColorPickerSliderUI HideAllPanels=Hide",
                                                        "ColorPickerSliderUI=Show"}));
        EXPECT_FALSE(o.previousColorIndicator.lock()->isHidden());
        f.setSliderVisible(true);
        host.touchMove(touch, {p.x, p.y + 12});
        host.touchMove(touch, {p.x + 3, p.y - 30});
        // Distances run from the touch-down point, positive downwards, and ignore sideways
        // movement. The second move ends 30 above the start, so it reports -30, not the -42
        // between the two moves.
        EXPECT_EQ(colorSliderDelegate->distances, (std::vector<float>{12, -30}));
        broadcasts.clear();
        host.touchUp(touch);
        EXPECT_EQ(broadcasts, (std::vector<std::string>{"ColorPickerSliderUI=Hide"}));
        EXPECT_TRUE(o.previousColorIndicator.lock()->isHidden());
        f.setSliderVisible(false);

        openPicker(f);
        broadcasts.clear();
        touch = host.touchDown(window, p);
        host.step(0.25);
        EXPECT_TRUE(broadcasts.empty()) << "no mini slider over an open picker";
        host.touchUp(touch);
        // A hold over an open picker can start a chip drag, and the manager is shared, so a
        // leftover would reach the bucket round.
        KPXDragManager::instance()->clearDrag();
    });
}

TEST_F(FlyoutColourButton, ChipDragStartsOnlyWithThePickerOpenAndTheButtonSelected) {
    forBothFlyouts([&](ColourFlyout& f) {
        auto o = f.outlets();
        auto manager = KPXDragManager::instance();
        // Away from the triangle, so the dragged colour is the current one and no revert takes
        // place.
        const cg::Point p = aboveTriangle(*o.colorTouchSlider.lock());
        // Picker closed: the hold opens the mini slider instead.
        auto touch = host.touchDown(window, p);
        host.step(0.35);
        EXPECT_FALSE(manager->dragInProgress());
        host.touchUp(touch);
        // Picker said open but the button not selected.
        f.setPickerVisible(true);
        // Isolates the second condition: the picker flag alone must not allow a drag.
        o.btnColor.lock()->setSelected(false);
        touch = host.touchDown(window, p);
        host.step(0.35);
        EXPECT_FALSE(manager->dragInProgress());
        host.touchUp(touch);
        // Back to closed, otherwise the tap in openPicker() would act on an open picker and the
        // real case would not be set up.
        f.setPickerVisible(false);

        openPicker(f);
        modelChanges.clear();
        touch = host.touchDown(window, p);
        host.step(0.35);
        ASSERT_TRUE(manager->dragInProgress());
        EXPECT_EQ(manager->dragDataType(), KPXDragDataTypes::dragDataTypeColorChip());
        EXPECT_EQ(manager->srcView(), f.view);
        EXPECT_TRUE(f.isDraggingColor());
        // The cast yields null for an object of another type, and null does not match a real
        // colour.
        auto chip = std::dynamic_pointer_cast<KPXColorValue>(manager->dragData().object());
        EXPECT_TRUE(same(chip, f.color()));
        EXPECT_TRUE(modelChanges.empty());
        host.touchUp(touch);
        manager->clearDrag();
    });
}

TEST_F(FlyoutColourButton, ChipDragFromTheTriangleCarriesAndCommandsThePreviousColour) {
    forBothFlyouts([&](ColourFlyout& f) {
        auto o = f.outlets();
        auto manager = KPXDragManager::instance();
        const KPXColorValuePtr before = f.color();
        openPicker(f);
        f.setColor(rgb(0, 0, 1));
        modelChanges.clear();
        auto touch = host.touchDown(window, inTriangle(*o.colorTouchSlider.lock()));
        host.step(0.35);
        ASSERT_TRUE(manager->dragInProgress());
        auto chip = std::dynamic_pointer_cast<KPXColorValue>(manager->dragData().object());
        EXPECT_TRUE(same(chip, before));
        // Starting the drag has also reverted the model, before the finger lifts.
        EXPECT_TRUE(same(f.color(), before));
        // Exactly one change: the list was cleared after setColor, so the entry comes from the
        // drag.
        EXPECT_EQ(modelChanges, (std::vector<std::string>{f.colorKeyPath}));
        host.touchUp(touch);
        manager->clearDrag();
    });
}

TEST_F(FlyoutColourButton, ColourValuesMatchOnlyComponentForComponent) {
    const float c[3] = {0.2f, 0.4f, 0.6f};
    EXPECT_TRUE(FlyoutColorButton::colorValuesMatch(rgb(0.2f, 0.4f, 0.6f), rgb(0.2f, 0.4f, 0.6f)));
    EXPECT_FALSE(FlyoutColorButton::colorValuesMatch(rgb(0.2f, 0.4f, 0.6f), rgb(0.2f, 0.4f, 0.61f)));
    // No conversion between spaces: the same numbers in HSB match.
    EXPECT_TRUE(FlyoutColorButton::colorValuesMatch(rgb(0.2f, 0.4f, 0.6f), KPXColorValue::make(KPXColorSpace::defaultHSB(), c)));
    // Null equals null but not black, so a missing colour is not taken for zero components.
    EXPECT_FALSE(FlyoutColorButton::colorValuesMatch(nullptr, rgb(0, 0, 0)));
    EXPECT_TRUE(FlyoutColorButton::colorValuesMatch(nullptr, nullptr));
}

}  // namespace
}  // namespace flyout_testing
