/*
 * Checks undo and redo by drawing strokes and counting what is left on a layer. Strokes are made
 * with the begin, continue and end commands; the layer's child count and the state's undo and redo
 * counts then show the effect of each step. Each test also expects no error alert, since having
 * nothing to step, a refusal or a missing page is not a failure.
 */
#include "app/Classes/control/commands/undo_redo_commands.h"

#include <gtest/gtest.h>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/commands/tests/command_fixture.h"

namespace {

class UndoRedoCommandsTest : public CommandTest {
protected:
    // Draws one horizontal stroke from x 100 to 200. The end call has to come last: it closes the
    // edit, and undo is refused while one is open.
    void drawStroke(float y) {
        BeginStrokeCommand::performWithPointPressureToolAndInputScale({100, y}, 0.5f, kBrush1, 1);
        ContinueStrokeCommand::performWithPointPressure({200, y}, 0.5f);
        EndStrokeCommand::performWithPointAndInputScale({200, y}, 1);
    }
    // A finished stroke adds one child to its layer, so this tells how many strokes are applied.
    int children(int index) { return static_cast<int>(layer(index).numChildren()); }
};

TEST_F(UndoRedoCommandsTest, NothingToUndoOnAFreshPage) {
    UndoDrawingCommand::perform();
    RedoDrawingCommand::perform();
    EXPECT_EQ(state().undoCount(), 0);
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(UndoRedoCommandsTest, UndoAndRedoStepTheActiveLayerOnly) {
    state().makeLayerActive(&layer(1));
    drawStroke(100);
    drawStroke(200);
    state().makeLayerActive(&layer(2));
    drawStroke(300);
    ASSERT_EQ(children(1), 2);
    ASSERT_EQ(children(2), 1);

    UndoDrawingCommand::perform();
    EXPECT_EQ(children(2), 0);
    EXPECT_EQ(children(1), 2);
    // Layer 2 is empty by now, and the undo must not fall through to the strokes of layer 1. The
    // redo count staying at 1 shows that nothing was stepped.
    UndoDrawingCommand::perform();
    EXPECT_EQ(children(1), 2);
    EXPECT_EQ(state().redoCount(), 1);

    state().makeLayerActive(&layer(1));
    UndoDrawingCommand::perform();
    EXPECT_EQ(children(1), 1);
    RedoDrawingCommand::perform();
    EXPECT_EQ(children(1), 2);
    RedoDrawingCommand::perform();
    EXPECT_EQ(children(1), 2);

    state().makeLayerActive(&layer(2));
    // The redo step of layer 2 has outlasted the undo and redo made on layer 1.
    RedoDrawingCommand::perform();
    EXPECT_EQ(children(2), 1);
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(UndoRedoCommandsTest, RefusedWhileAnEditIsOpenOrTheLayerIsHidden) {
    // With two strokes drawn and one undone, both undo and redo have a step to take, so a call
    // without effect in the loop is due to the arranged state. The strokes land on layer 2, which
    // is active from the start.
    drawStroke(100);
    drawStroke(200);
    UndoDrawingCommand::perform();
    ASSERT_EQ(children(2), 1);
    ASSERT_EQ(state().redoCount(), 1);
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::function<void()> restore;
    } cases[] = {
        {"a pending merge", [&] { state().setEditMode(PageEditState::kEditModeMergePending); },
         [&] { state().setEditMode(PageEditState::kEditModeNone); }},
        {"a stroke under way",
         [&] { BeginStrokeCommand::performWithPointPressureToolAndInputScale({5, 5}, 1, kBrush1, 1); },
         [&] { CancelStrokeCommand::perform(); }},
        {"a hidden layer", [&] { layer(2).setVisible(false); state().updateUndoRedoCounts(); },
         [&] { layer(2).setVisible(true); state().updateUndoRedoCounts(); }},
    };
    for (const auto& c : cases) {
        c.arrange();
        // Counted after arrange, so that only undo and redo can make a difference.
        const int before = children(2);
        UndoDrawingCommand::perform();
        EXPECT_EQ(children(2), before) << c.name;
        RedoDrawingCommand::perform();
        EXPECT_EQ(children(2), before) << c.name;
        c.restore();
    }
    EXPECT_EQ(children(2), 1);
    // The redo step has survived the refusals and the cancelled stroke.
    RedoDrawingCommand::perform();
    EXPECT_EQ(children(2), 2);
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(UndoRedoCommandsTest, NoPageDoesNothing) {
    closePage();
    UndoDrawingCommand::perform();
    RedoDrawingCommand::perform();
    EXPECT_TRUE(alerts->errors.empty());
}

}  // namespace
