/*
 * Exercises the command that puts a coloured background layer into the open drawing, on the
 * three-layer page the fixture opens. The tests run the whole command and read back the layer
 * order, the fill, the bounds and the undo journal, then call its rectangle helper directly to
 * check placement. They also cover the command doing nothing while an edit mode is set or no page
 * is open. Tests that call perform() several times reset the page or the edit mode between calls,
 * because each successful call adds a layer.
 */
#include <gtest/gtest.h>

#include "app/Classes/control/commands/change_background_color_command.h"
#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/control/commands/tool_commands.h"

namespace {

using namespace layer_testing;

class ChangeBackgroundColorCommandTest : public CommandTest {
protected:
    // The fill colour of the layer's only figure.
    geom::Vector<4, float> onlyFillOf(artwork::Layer& target) {
        // These are EXPECT checks because ASSERT macros return void and cannot be used in a
        // function that returns a value. The cast is therefore tested by hand before the figure is
        // read.
        EXPECT_EQ(target.numChildren(), 1u);
        auto* figure = dynamic_cast<graphics::FigureGraphic*>(target.getFirstChild());
        if (!figure) return {};
        EXPECT_TRUE(figure->figure().paint().fill);
        return figure->figure().paint().color;
    }
};

TEST_F(ChangeBackgroundColorCommandTest, TheSelectedToolsColourFillsANewLayerAboveThePhoto) {
    struct Case {
        const char* tool;
        bool bucketColour;
    } cases[] = {{"paintBucket", true}, {"eraser", false}, {"eyedropper", false}, {"brush1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // A fresh page for each row brings the drawing back to three layers, so the count of 4
        // below holds in every pass. The model and its settings are not rebuilt, which is why the
        // row sets its tool again.
        closePage();
        openPage();
        appData().paintBucketSettings()->setColor(KPXColorValue::colorWithRedGreenBlue(1, 0, 0));
        appData().paintBucketSettings()->setOpacity(0.5f);
        appData().activeBrushSettings()->setColor(KPXColorValue::colorWithRedGreenBlue(0, 0, 1));
        appData().activeBrushSettings()->setOpacity(0.25f);
        appData().setToolSelected(c.tool);
        // Taken before the command runs, because the insertion shifts indexes: the layer at 1
        // moves to 2, and only its address shows that it is still the same layer.
        artwork::Layer* oldFirst = &layer(1);
        artwork::Layer* active = state().activeLayer();

        ChangeBackgroundColorCommand::perform();

        ASSERT_EQ(drawing().layers().numChildren(), 4u);
        EXPECT_EQ(&layer(2), oldFirst);
        EXPECT_EQ(state().activeLayer(), active);
        // The two tools' settings differ in both hue and opacity, so taking either from the wrong
        // place changes the result. The bucket row expects red at 0.5, and the other three expect
        // the active brush's blue at 0.25.
        const geom::Vector<4, float> want =
            c.bucketColour ? geom::Vector<4, float>(1, 0, 0, 0.5) : geom::Vector<4, float>(0, 0, 1, 0.25);
        EXPECT_EQ(onlyFillOf(layer(1)), want);
        EXPECT_EQ(boundsOf(layer(1)), geom::Box<float>(-1800, 1800, -1800, 1800));
        EXPECT_EQ(page_testing::journalOf(layer(1)).numBack(true), 1);
        EXPECT_FALSE(state().editInProgress());
    }
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(ChangeBackgroundColorCommandTest, IgnoresTheLayerLimit) {
    // The page opens with 3 layers, so 8 more make 11, and the command must still add a twelfth.
    for (int i = 0; i < 8; ++i) drawing().layers().addChild(*drawing().createLayer());
    ASSERT_EQ(drawing().layers().numChildren(), 11u);
    ChangeBackgroundColorCommand::perform();
    EXPECT_EQ(drawing().layers().numChildren(), 12u);
}

TEST_F(ChangeBackgroundColorCommandTest, NothingDuringAnotherEditOrWithoutAPage) {
    for (auto mode : {PageEditState::kEditModeEditing, PageEditState::kEditModeMergePending}) {
        state().setEditMode(mode);
        ChangeBackgroundColorCommand::perform();
        EXPECT_EQ(drawing().layers().numChildren(), 3u);
        // Back to no edit, so the next mode starts from the same state and the page is closed with
        // no edit mode set.
        state().setEditMode(PageEditState::kEditModeNone);
    }
    // From here on drawing() and state() must not be used, since both go through the page pointer
    // that closePage() resets. Only the alerts can still be checked.
    closePage();
    ChangeBackgroundColorCommand::perform();
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(ChangeBackgroundColorCommandTest, RectangleIsMappedByPointAndScale) {
    // The unscaled square reaches 1800 either way from its centre. At scale 0.5 that is 900, so
    // around (100, -50) x runs from -800 to 1000 and y from -950 to 850. The later call at 0.25
    // gives 450 either way around the origin.
    ChangeBackgroundColorCommand::addFilledRectangleToLayerAtPointScaleColor(layer(1), {100, -50}, 0.5f, {0, 1, 0, 1});
    addRectangle(layer(1), 0, 0, 1, 1);
    ChangeBackgroundColorCommand::addFilledRectangleToLayerAtPointScaleColor(layer(1), {0, 0}, 0.25f, {0, 1, 0, 1});
    ASSERT_EQ(layer(1).numChildren(), 3u);
    // Appended on top, each a closed four-cornered outline.
    auto* top = dynamic_cast<graphics::FigureGraphic*>(layer(1).getLastChild());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(graphics::AllGraphicsTightBounds::calculate(*top), geom::Box<float>(-450, 450, -450, 450));
    auto* first = dynamic_cast<graphics::FigureGraphic*>(layer(1).getFirstChild());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(graphics::AllGraphicsTightBounds::calculate(*first), geom::Box<float>(-800, 1000, -950, 850));
}

}  // namespace
