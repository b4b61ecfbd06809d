/*
 * Checks the commands that change the selected tool, the brush, eraser and bucket settings, the
 * palette swatches, the toolbar side and the smoothing flags. Each test performs commands through
 * their static entry points, then reads the outcome from the application data, the page palette or
 * the ids recorded by the fixture's analytics. Table tests run their rows against one shared
 * state, so a row starts from what the rows before it left. Recorded ids pile up until cleared,
 * which is why tests clear them just before the action they measure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/control/commands/color_commands.h"
#include "app/Classes/control/commands/eraser_and_bucket_commands.h"
#include "app/Classes/control/commands/smoothing_after_drawing_command.h"
#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/tool_commands.h"

namespace {

using Ids = std::vector<std::string>;

// The empty subclass only gives these tests a suite name of their own; state and helpers come from
// CommandTest.
class ToolAndSettingsCommandsTest : public CommandTest {};

// Each setter is paired with a reader because the stored value may differ from the one passed:
// brush size 100 comes back as 60 and 0.1 as 0.5, opacity 0 as 0.01, angle 200 as 180, fidelity 3
// as 1. Eraser size and bucket opacity are expected back as given, so -3 stays -3 and 7 stays 7.
TEST_F(ToolAndSettingsCommandsTest, ValueSettersStoreAndClamp) {
    struct Case {
        std::string name;
        std::function<void()> perform;
        std::function<float()> read;
        float stored;
    } cases[] = {
        {"size 100", [] { BrushSizeCommand::performWithBrushSize(100); },
         [&] { return appData().activeBrushSettings()->brushSize(); }, 60},
        {"size 0.1", [] { BrushSizeCommand::performWithBrushSize(0.1f); },
         [&] { return appData().activeBrushSettings()->brushSize(); }, 0.5f},
        {"size 12", [] { BrushSizeCommand::performWithBrushSize(12); },
         [&] { return appData().activeBrushSettings()->brushSize(); }, 12},
        {"opacity 0", [] { BrushOpacityCommand::performWithOpacity(0); },
         [&] { return appData().activeBrushSettings()->opacity(); }, 0.01f},
        {"angle 200", [] { BrushAngleCommand::performWithBrushAngle(200); },
         [&] { return appData().activeBrushSettings()->brushAngle(); }, 180},
        {"y-scale 2", [] { BrushYScaleCommand::performWithBrushYScale(2); },
         [&] { return appData().activeBrushSettings()->brushYScale(); }, 1},
        {"taper 0.25", [] { BrushTaperLengthCommand::performWithTaperLength(0.25f); },
         [&] { return appData().activeBrushSettings()->taperLength(); }, 0.25f},
        {"fidelity 3", [] { BrushFidelityCommand::performWithFidelity(3); },
         [&] { return appData().activeBrushSettings()->fidelity(); }, 1},
        {"velocity 2", [] { BrushVelocityTypeCommand::performWithVelocityType(2); },
         [&] { return static_cast<float>(appData().activeBrushSettings()->velocityType()); }, 2},
        {"eraser 500", [] { EraserSizeCommand::performWithEraserSize(500); }, [&] { return appData().eraserSize(); },
         500},
        {"eraser -3", [] { EraserSizeCommand::performWithEraserSize(-3); }, [&] { return appData().eraserSize(); },
         -3},
        {"bucket opacity 7", [] { PaintBucketOpacityCommand::performWithOpacity(7); },
         [&] { return appData().paintBucketSettings()->opacity(); }, 7},
    };
    // The brush record is not reset between rows, so its size is still 12, from the third row,
    // when the loop ends.
    for (const auto& c : cases) {
        c.perform();
        EXPECT_FLOAT_EQ(c.read(), c.stored) << c.name;
    }
    // Only the active slot changed.
    EXPECT_EQ(appData().activeBrushSettings(), appData().brush1Settings());
    // A size of 12 here would mean that writes to the active brush had reached brush2 as well.
    EXPECT_NE(appData().brush2Settings()->brushSize(), 12);
    // Changing a setting is not a tracked action.
    EXPECT_TRUE(analytics->ids().empty());
}

// Revert copies values into a separate record: size and type match the saved one while the
// pointers differ. Sharing the record would let later changes to the active brush alter the saved
// settings.
TEST_F(ToolAndSettingsCommandsTest, RevertCopiesARecordIntoTheActiveOne) {
    auto saved = AppData::setDefaultMarkerSettings();
    saved->setBrushSize(33);
    RevertBrushSettingsCommand::performWithSettings(saved);
    EXPECT_EQ(appData().activeBrushSettings()->brushSize(), 33);
    EXPECT_EQ(appData().activeBrushSettings()->brushType(), kBrushToolTypeMarker);
    EXPECT_NE(appData().activeBrushSettings(), saved);
    // Null is ignored, so the size from the revert above stays at 33.
    RevertBrushSettingsCommand::performWithSettings(nullptr);
    EXPECT_EQ(appData().activeBrushSettings()->brushSize(), 33);

    // Starts from a nonzero count so that the reset is visible.
    appData().setBrushStrokeCounter(4999);
    ResetBrushStrokeCounterCommand::perform();
    EXPECT_EQ(appData().brushStrokeCounter(), 0);
}

// The steps form one walk through the tools: from the second row on, the previous tool is the
// selected tool of the row above, so a row cannot be moved or removed alone.
TEST_F(ToolAndSettingsCommandsTest, ToolSelection) {
    // The two last-tool fields differ only over the eraser: choosing it after brush2 leaves
    // lastPainting at brush2 but sets lastPaintingOrEraser to the eraser. The pickers and the pan
    // tool change neither, and the bucket sets both.
    struct Step {
        std::string tool;
        std::string selected;
        std::string previous;
        std::string lastPainting;
        std::string lastPaintingOrEraser;
        Ids tracked;
    } steps[] = {
        // The fresh state has brush1 selected: choosing it again changes and tracks nothing.
        {kBrush1, kBrush1, kBrush1, kBrush1, kBrush1, {}},
        {kEyedropper, kEyedropper, kBrush1, kBrush1, kBrush1, {}},
        // Back from the eyedropper: no choice counted.
        {kBrush2, kBrush2, kEyedropper, kBrush2, kBrush2, {}},
        {kBrush1, kBrush1, kBrush2, kBrush1, kBrush1, {"BrushSelected_pencil"}},
        {kBrush2, kBrush2, kBrush1, kBrush2, kBrush2, {"BrushSelected_brush"}},
        {kEraser, kEraser, kBrush2, kBrush2, kEraser, {}},
        {kPaintBucket, kPaintBucket, kEraser, kPaintBucket, kPaintBucket, {"PaintBucketToolSelected"}},
        {kColorCapture, kColorCapture, kPaintBucket, kPaintBucket, kPaintBucket, {}},
        {kPaintBucket, kPaintBucket, kColorCapture, kPaintBucket, kPaintBucket, {}},
        {kPan, kPan, kPaintBucket, kPaintBucket, kPaintBucket, {}},
        {kBrush4, kBrush4, kPan, kBrush4, kBrush4, {"BrushSelected_pen"}},
    };
    for (const auto& s : steps) {
        // Cleared per step, so that ids() holds just what this choice tracked.
        analytics->clear();
        ToolSelectedCommand::performWithToolSelected(s.tool);
        EXPECT_EQ(appData().toolSelected(), s.selected) << s.tool;
        EXPECT_EQ(appData().previousTool(), s.previous) << s.tool;
        EXPECT_EQ(appData().lastPaintingToolSelected(), s.lastPainting) << s.tool;
        EXPECT_EQ(appData().lastPaintingOrEraserToolSelected(), s.lastPaintingOrEraser) << s.tool;
        EXPECT_EQ(analytics->ids(), s.tracked) << s.tool;
        // The slot and the active brush must be the same record, otherwise the brush setting
        // commands would change a record that the slot does not hold.
        if (AppData::isBrushTool(s.tool)) {
            EXPECT_EQ(appData().activeBrushSettings(), appData().settingsForBrush(s.tool)) << s.tool;
        }
    }
}

// The colour follows the last painting tool, not the selected one. With the eraser chosen after
// brush2, red goes to brush2; with the eyedropper chosen after the bucket, blue goes to the bucket
// and brush2 stays red.
TEST_F(ToolAndSettingsCommandsTest, APickedColourGoesToTheLastPaintingTool) {
    auto red = KPXColorValue::colorWithRedGreenBlue(1, 0, 0);
    auto blue = KPXColorValue::colorWithRedGreenBlue(0, 0, 1);
    ToolSelectedCommand::performWithToolSelected(kBrush2);
    ToolSelectedCommand::performWithToolSelected(kEraser);
    SetColorForCurrentPaintingTool::performWithColor(red);
    EXPECT_EQ(appData().brush2Settings()->color(), red);

    ToolSelectedCommand::performWithToolSelected(kPaintBucket);
    ToolSelectedCommand::performWithToolSelected(kEyedropper);
    SetColorForCurrentPaintingTool::performWithColor(blue);
    EXPECT_EQ(appData().paintBucketSettings()->color(), blue);
    EXPECT_EQ(appData().brush2Settings()->color(), red);

    // The direct commands ignore the last painting tool: it is still the bucket here, yet blue
    // reaches brush2, which stayed the active brush because neither the bucket nor the eyedropper
    // replaces the active record.
    PaintBucketColorCommand::performWithColor(red);
    BrushColorCommand::performWithColor(blue);
    EXPECT_EQ(appData().paintBucketSettings()->color(), red);
    EXPECT_EQ(appData().brush2Settings()->color(), blue);
}

// The fresh position is 0, so the first row changes nothing. Going from 0 to 1 tracks
// ToolbarRight, repeating 1 tracks nothing, and going back to 0 tracks ToolbarLeft.
TEST_F(ToolAndSettingsCommandsTest, ToolbarPositionTracksOnlyAChange) {
    struct Step {
        int position;
        Ids tracked;
    } steps[] = {{0, {}}, {1, {"ToolbarRight"}}, {1, {}}, {0, {"ToolbarLeft"}}};
    for (const auto& s : steps) {
        analytics->clear();
        ToolbarPositionCommand::performWithToolbarPosition(s.position);
        EXPECT_EQ(appData().toolbarPosition(), s.position);
        EXPECT_EQ(analytics->ids(), s.tracked) << s.position;
    }
}

TEST_F(ToolAndSettingsCommandsTest, ToolSwap) {
    ToolSelectedCommand::performWithToolSelected(kBrush3);
    auto before = appData().brush3Settings();
    // Marks the old record with an edited size; the swapped slot must show the pencil default
    // instead of carrying it over.
    before->setBrushSize(41);
    // Drops what selecting the slot tracked, leaving the list to the swap.
    analytics->clear();

    // Not a brush type: the slot keeps its record.
    ToolSwapCommand::performWithToolType("crayon");
    EXPECT_EQ(appData().brush3Settings(), before);
    EXPECT_EQ(appData().activeBrushSettings(), before);
    EXPECT_TRUE(analytics->ids().empty());

    ToolSwapCommand::performWithToolType(kBrushToolTypePencil);
    auto swapped = appData().brush3Settings();
    // The swap installs a new record instead of editing the old one, so the active brush has to be
    // pointed at it too. A failure here ends the test, as the checks below mean nothing on the old
    // record.
    ASSERT_NE(swapped, before);
    EXPECT_EQ(swapped->brushType(), kBrushToolTypePencil);
    EXPECT_EQ(swapped->brushSize(), AppData::setDefaultPencilSettings()->brushSize());
    EXPECT_EQ(appData().activeBrushSettings(), swapped);
    EXPECT_EQ(analytics->ids(), Ids{"ToolSwap"});

    // Nothing with the bucket selected.
    ToolSelectedCommand::performWithToolSelected(kPaintBucket);
    // Slots are compared by record identity. The active brush is still that of brush3 while the
    // bucket is selected, so a swap that went by the active brush instead of the selected tool
    // would put a new record into a slot and show up here.
    auto slots = std::vector{appData().brush1Settings(), appData().brush2Settings(), appData().brush3Settings(),
                             appData().brush4Settings()};
    analytics->clear();
    ToolSwapCommand::performWithToolType(kBrushToolTypeMarker);
    EXPECT_EQ(slots, (std::vector{appData().brush1Settings(), appData().brush2Settings(), appData().brush3Settings(),
                                  appData().brush4Settings()}));
    EXPECT_TRUE(analytics->ids().empty());
}

// Swatches count from 1 and palette indexes from 0: swatch 5 is index 4, while 0 and 6 fall
// outside and change nothing. Swatch 3 is in range, so its two rows are refused for the edit mode
// alone.
TEST_F(ToolAndSettingsCommandsTest, SwatchChanges) {
    auto green = KPXColorValue::colorWithRedGreenBlue(0, 1, 0);
    auto palette = page->palette();
    auto colours = palette->colors();
    struct Case {
        std::string name;
        int swatch;
        std::int32_t editMode;
        bool changes;
    } cases[] = {
        {"swatch 0", 0, PageEditState::kEditModeNone, false},
        {"swatch 6", 6, PageEditState::kEditModeNone, false},
        {"during a stroke", 3, PageEditState::kEditModeEditing, false},
        {"during a merge", 3, PageEditState::kEditModeMergePending, false},
        {"swatch 1", 1, PageEditState::kEditModeNone, true},
        {"swatch 5", 5, PageEditState::kEditModeNone, true},
    };
    for (const auto& c : cases) {
        state().setEditMode(c.editMode);
        SetSwatchWithColorCommand::performWithSwatchAndColor(c.swatch, green);
        state().setEditMode(PageEditState::kEditModeNone);
        for (int i = 0; i < 5; ++i) {
            const bool expectGreen = c.changes && i == c.swatch - 1;
            EXPECT_EQ(palette->colorAtIndex(i), expectGreen ? green : colours[i]) << c.name << " swatch " << i + 1;
        }
        // Takes the palette as this case left it for the next comparison: swatch 1 is green by the
        // time swatch 5 is set and must still be so.
        colours = palette->colors();
    }
    // Swatch 2 is in range, so the closed page is the only ground for refusal. No expectation
    // follows; the call just has to return.
    closePage();
    SetSwatchWithColorCommand::performWithSwatchAndColor(2, green);  // no page: nothing to change
}

// Smoothing after drawing turns on the post fit and the fitting of widths and turns off fitting to
// the preview path; smoothing before sets all three the other way round. Running true and then
// false on one state shows that the flags are cleared as well as set.
TEST_F(ToolAndSettingsCommandsTest, SmoothingAfterDrawingSetsThePostFitFlags) {
    struct Case {
        bool after;
        bool postFit;
        bool toPreview;
        bool widths;
        std::string tracked;
    } cases[] = {{true, true, false, true, "FitStrokesAfter"}, {false, false, true, false, "FitStrokesBefore"}};
    for (const auto& c : cases) {
        analytics->clear();
        SmoothingAfterDrawingCommand::perform(c.after);
        EXPECT_EQ(appData().isStrokePostFit(), c.postFit) << c.after;
        EXPECT_EQ(appData().isPostFitToPreviewPath(), c.toPreview) << c.after;
        EXPECT_EQ(appData().fitStrokeWidthsToBezier(), c.widths) << c.after;
        EXPECT_EQ(analytics->ids(), Ids{c.tracked});
    }
}

}  // namespace
