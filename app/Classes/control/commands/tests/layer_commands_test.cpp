/*
 * Drives the layer commands on a real drawing and checks the resulting stack, the active layer,
 * the recorded action ids and the alerts. Index 0 is the bottom layer, which can be made active,
 * hidden or faded but not duplicated, deleted, moved or merged. Stacks are compared by layer
 * pointer, so a test notices when a layer was replaced by an equal copy. A merge has two stages:
 * it first leaves a pending result that blocks other edits, and then it is confirmed, cancelled or
 * rolled back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "framework/Classes/model/kpx_command_error.h"

namespace {

using namespace layer_testing;
using Ids = std::vector<std::string>;
using Stack = std::vector<artwork::Layer*>;

class LayerCommandsTest : public CommandTest {
protected:
    // A fresh drawing of `count` layers, the top one active; each drawing layer holds one rectangle
    // whose left edge is its index, so that copies can be told apart.
    void useLayers(int count) {
        page->contents()->setArtwork(page_testing::drawingWithLayers(count));
        // Starts at 1 because layer 0 stays empty. Layer 2, for example, gets a rectangle from x 2
        // to x 12, so the first point of a layer tells which index it was made with.
        for (int i = 1; i < count; ++i) addRectangle(layer(i), float(i), 0, float(i) + 10, 10);
        state().makeLayerActive(&layer(count - 1));
    }
    // Lists the layers bottom first. The pointers are borrowed from the drawing, and the next
    // useLayers replaces that drawing, so an older list may then serve for comparing positions but
    // not for reading layers.
    Stack stack() {
        Stack out;
        for (int i = 0; i < int(drawing().layers().numChildren()); ++i) out.push_back(&layer(i));
        return out;
    }
    int activeIndex() { return state().activeLayerIndex(); }
    // The message of the one failure shown, and its description.
    void expectOneFailure(const std::string& message, const std::string& cause) {
        ASSERT_EQ(alerts->errors.size(), 1u);
        auto error = std::dynamic_pointer_cast<const KPXCommandError>(alerts->errors[0]);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message(), message);
        const std::string text = error->localizedDescription();
        EXPECT_NE(text.find(cause), std::string::npos) << text;
        alerts->errors.clear();
    }
};

TEST_F(LayerCommandsTest, AddAndDuplicate) {
    useLayers(4);
    Stack before = stack();
    // An index means "above this layer": adding at 0 puts the empty layer at 1, moves the old
    // layer 1 up to 2 and makes the new layer active.
    AddSketchLayerCommand::performWithIndex(0);
    ASSERT_EQ(stack().size(), 5u);
    EXPECT_EQ(layer(0).numChildren(), 0u);
    EXPECT_EQ(&layer(2), before[1]);
    EXPECT_EQ(activeIndex(), 1);
    EXPECT_EQ(layer(1).numChildren(), 0u);

    // Without an index the new layer goes on top, at 5 of six layers, although the active layer
    // was at 1.
    AddSketchLayerCommand::perform();
    EXPECT_EQ(stack().size(), 6u);
    EXPECT_EQ(activeIndex(), 5);
    EXPECT_EQ(analytics->ids(), (Ids{"NewLayer", "NewLayer"}));

    // Duplicate copies the active layer's content and opacity below the layer at the index.
    analytics->clear();
    SetActiveLayerCommand::performWithIndex(3);
    layer(3).setOpacity(0.4f);
    artwork::Layer* active = &layer(3);
    // The active layer is itself the one at index 3, so the copy takes that place and the original
    // moves up to 4. It stays active there, which is why the index changes and the pointer does
    // not.
    DuplicateSketchLayerCommand::performWithIndex(3);
    ASSERT_EQ(stack().size(), 7u);
    EXPECT_EQ(&layer(4), active);
    EXPECT_EQ(state().activeLayer(), active);
    EXPECT_EQ(pointsOf(layer(3)), pointsOf(*active));
    EXPECT_FLOAT_EQ(layer(3).opacity(), 0.4f);
    EXPECT_EQ(analytics->ids(), Ids{"DuplicateLayer"});

    analytics->clear();
    // Index 0 is refused here although adding accepts it, and a duplicate that fails is not
    // recorded as an action.
    DuplicateSketchLayerCommand::performWithIndex(0);
    expectOneFailure("$$$/DuplicateSketchLayerHandler/Failed=Could not duplicate the layer.",
                     "layer index out of range");
    EXPECT_TRUE(analytics->ids().empty());
    EXPECT_EQ(stack().size(), 7u);

    // A full stack changes nothing and still counts.
    while (stack().size() < 11u) AddSketchLayerCommand::perform();
    before = stack();
    analytics->clear();
    AddSketchLayerCommand::perform();
    // Index 3 is valid, so the full stack is what stops the duplicate. Unlike the bad index above,
    // this raises no alert and is still recorded.
    DuplicateSketchLayerCommand::performWithIndex(3);
    EXPECT_EQ(stack(), before);
    EXPECT_EQ(analytics->ids(), (Ids{"NewLayer", "DuplicateLayer"}));
    EXPECT_TRUE(alerts->errors.empty());
}

// The four cases delete the active layer at the bottom and at the top of the drawing layers, then
// a layer above and one below the active one.
TEST_F(LayerCommandsTest, Delete) {
    struct Case {
        int layers, active, index, wantActiveIndex;
    } cases[] = {{4, 1, 1, 2}, {4, 3, 3, 2}, {4, 2, 3, 2}, {4, 3, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.active << " " << c.index);
        useLayers(c.layers);
        state().makeLayerActive(&layer(c.active));
        Stack want = stack();
        // Worked out before the erase, while the old indices still hold. Deleting active layer 1
        // hands over to the top layer, old 3, which then sits at 2; deleting active layer 3 hands
        // over to the one below, old 2. An active layer that is not deleted stays active. The
        // index ends at 2 in all four cases, so the pointer check is what tells them apart.
        artwork::Layer* wantActive = c.index == c.active ? (c.index == 1 ? want.back() : want[c.index - 1]) : want[c.active];
        want.erase(want.begin() + c.index);
        DeleteSketchLayerCommand::performWithIndex(c.index);
        EXPECT_EQ(stack(), want);
        EXPECT_EQ(state().activeLayer(), wantActive);
        EXPECT_EQ(activeIndex(), c.wantActiveIndex);
    }
    useLayers(2);
    // The last drawing layer above layer 0 is kept without an alert, whereas index 0 counts as out
    // of range and is reported.
    DeleteSketchLayerCommand::performWithIndex(1);
    EXPECT_EQ(stack().size(), 2u);
    EXPECT_TRUE(alerts->errors.empty());
    DeleteSketchLayerCommand::performWithIndex(0);
    expectOneFailure("$$$/DeleteSketchLayerHandler/Failed=Could not delete the layer.", "layer index out of range");
}

TEST_F(LayerCommandsTest, Reorder) {
    useLayers(5);
    // The pointers in s serve as names for positions in the table below. They are not
    // dereferenced, since the drawing is made anew for each case.
    const Stack s = stack();
    // dst is the index the layer has after the move: 1 to 4 gives the order 0 2 3 4 1, and 4 to 1
    // gives 0 4 1 2 3.
    struct Case {
        int src, dst;
        Stack want;
    } cases[] = {
        {2, 2, s}, {1, 4, {s[0], s[2], s[3], s[4], s[1]}}, {4, 1, {s[0], s[4], s[1], s[2], s[3]}},
        {3, 2, {s[0], s[1], s[3], s[2], s[4]}},
    };
    for (const Case& c : cases) {
        useLayers(5);
        const Stack fresh = stack();
        state().makeLayerActive(fresh[3]);
        ReorderSketchLayerCommand::performWithSrcIndexDstIndex(c.src, c.dst);
        Stack want;
        // Translates the expected order to this case's drawing: finds the position of the old
        // pointer in s and takes the new layer at the same position.
        for (artwork::Layer* l : c.want) want.push_back(fresh[std::find(s.begin(), s.end(), l) - s.begin()]);
        EXPECT_EQ(stack(), want) << c.src << "->" << c.dst;
        EXPECT_EQ(state().activeLayer(), fresh[3]);
    }
    // With five layers the valid range is 1 to 4 at both ends of the move: 0 is the bottom layer
    // and 5 is one past the top.
    for (auto [src, dst] : {std::pair{0, 1}, {1, 0}, {5, 1}, {1, 5}}) {
        ReorderSketchLayerCommand::performWithSrcIndexDstIndex(src, dst);
        expectOneFailure("$$$/ReorderSketchLayerHandler/Failed=Could not move the layer.", "layer index out of range");
    }
}

TEST_F(LayerCommandsTest, ActiveVisibilityAndOpacityAcceptThePhotoLayer) {
    useLayers(4);
    SetActiveLayerCommand::performWithIndex(0);
    EXPECT_EQ(activeIndex(), 0);
    HideLayerCommand::performWithIndex(0);
    EXPECT_FALSE(layer(0).visible());
    ShowLayerCommand::performWithIndex(0);
    EXPECT_TRUE(layer(0).visible());
    SetLayerOpacityCommand::performWithIndexAndOpacity(0, 0.25f);
    EXPECT_FLOAT_EQ(layer(0).opacity(), 0.25f);
    EXPECT_TRUE(alerts->errors.empty());

    // Four layers have indices 0 to 3, so 4 is the first one past the top. Each command reports
    // the same cause under its own message.
    struct Case {
        std::function<void()> run;
        std::string message;
    } cases[] = {
        {[] { SetActiveLayerCommand::performWithIndex(4); }, "$$$/SetActiveLayerHandler/Failed=Could not set the current layer."},
        {[] { HideLayerCommand::performWithIndex(-1); }, "$$$/HideLayerHandler/Failed=Could not set visibility of the layer."},
        {[] { ShowLayerCommand::performWithIndex(9); }, "$$$/ShowLayerHandler/Failed=Could not set visibility of the layer."},
        {[] { SetLayerOpacityCommand::performWithIndexAndOpacity(4, 1); },
         "$$$/SetLayerOpacityHandler/Failed=Could not set the opacity of the layer."},
        {[] { AddSketchLayerCommand::performWithIndex(4); },
         "$$$/AddSketchLayerHandler/Failed=Could not set visibility of the Sketch layer."},
    };
    for (const Case& c : cases) {
        c.run();
        expectOneFailure(c.message, "layer index out of range");
    }
    EXPECT_EQ(stack().size(), 4u);
}

TEST_F(LayerCommandsTest, EraseAllIsOneUndoStep) {
    useLayers(3);
    addRectangle(layer(2), 50, 50, 60, 60);
    const Points before = pointsOf(layer(2));
    // Both rectangles of the layer go in one step, so a single undo has to bring back the points
    // of both.
    EraseAllArtworkInLayerCommand::perform();
    EXPECT_EQ(layer(2).numChildren(), 0u);
    EXPECT_EQ(state().undoCount(), 1);
    UndoDrawingCommand::perform();
    EXPECT_EQ(pointsOf(layer(2)), before);
}

TEST_F(LayerCommandsTest, MergeAndCancel) {
    useLayers(4);
    const Stack s = stack();
    state().makeLayerActive(s[2]);
    s[1]->setOpacity(0.5f);
    // Layers 1 and 2 give way to one merged layer at index 1, which becomes active, and the old
    // layer 3 drops to index 2.
    MergeSketchLayersCommand::performFromIndexToIndex(2, 1);
    ASSERT_EQ(stack().size(), 3u);
    EXPECT_EQ(layer(2).numChildren(), s[3]->numChildren());
    EXPECT_EQ(&layer(2), s[3]);
    EXPECT_EQ(activeIndex(), 1);
    EXPECT_EQ(state().editMode(), PageEditState::kEditModeMergePending);
    // Lower layers' copies first, with their opacity baked in.
    Points want = pointsOf(*s[1]);
    for (const auto& p : pointsOf(*s[2])) want.push_back(p);
    EXPECT_EQ(pointsOf(layer(1)), want);
    auto* first = dynamic_cast<graphics::FigureGraphic*>(layer(1).getFirstChild());
    ASSERT_NE(first, nullptr);
    // The first figure comes from layer 1: its fill alpha 1 times the layer opacity 0.5 gives 0.5.
    EXPECT_FLOAT_EQ(first->figure().paint().color[3], 0.5f);
    EXPECT_TRUE(analytics->ids().empty());

    // Refused while it waits.
    const Stack pending = stack();
    // These four change nothing and raise no alert. The add still records its id, which is the
    // single "NewLayer" expected at the end; the pending and cancelled merge records none.
    AddSketchLayerCommand::perform();
    DeleteSketchLayerCommand::performWithIndex(2);
    HideLayerCommand::performWithIndex(2);
    UndoDrawingCommand::perform();
    EXPECT_EQ(stack(), pending);
    EXPECT_TRUE(layer(2).visible());

    CancelMergeSketchLayersCommand::perform();
    // The same layer pointers are back, so the sources were set aside and restored, not rebuilt
    // from copies.
    EXPECT_EQ(stack(), s);
    EXPECT_EQ(state().activeLayer(), s[2]);
    EXPECT_EQ(state().editMode(), PageEditState::kEditModeNone);
    EXPECT_EQ(state().mergeSourceLayer1(), nullptr);
    EXPECT_EQ(state().mergeSourceLayer2(), nullptr);

    // Without a pending merge neither does anything.
    ConfirmMergeSketchLayersCommand::perform();
    CancelMergeSketchLayersCommand::perform();
    EXPECT_EQ(stack(), s);
    EXPECT_EQ(analytics->ids(), (Ids{"NewLayer"}));
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(LayerCommandsTest, MergeConfirmAndRefusals) {
    useLayers(4);
    MergeSketchLayersCommand::performFromIndexToIndex(3, 2);
    // The action id is recorded on confirming, and the merge sources are let go.
    ConfirmMergeSketchLayersCommand::perform();
    EXPECT_EQ(stack().size(), 3u);
    EXPECT_EQ(state().editMode(), PageEditState::kEditModeNone);
    EXPECT_EQ(state().mergeSourceLayer1(), nullptr);
    EXPECT_EQ(analytics->ids(), Ids{"MergeLayers"});

    useLayers(4);
    const Stack s = stack();
    // The stack is built once for the three cases, as a refused merge must leave it untouched and
    // no edit open.
    struct Case {
        int from, to;
        std::string cause;
    } cases[] = {{2, 0, "layer index out of range"},
                 {4, 2, "layer index out of range"},
                 {2, 2, "MergeSketchLayersCommand requires at least two layer indices."}};
    for (const Case& c : cases) {
        MergeSketchLayersCommand::performFromIndexToIndex(c.from, c.to);
        expectOneFailure("$$$/MergeSketchLayersHandler/Failed=Could not merge the layers.", c.cause);
        EXPECT_EQ(stack(), s);
        EXPECT_FALSE(state().editInProgress());
    }
    useLayers(2);
    // Index 0 is out of range as well, but the alert names the number of layers: that check comes
    // first.
    MergeSketchLayersCommand::performFromIndexToIndex(1, 0);
    expectOneFailure("$$$/MergeSketchLayersHandler/Failed=Could not merge the layers.",
                     "MergeSketchLayersCommand requires that there be at least three layers.");
}

TEST_F(LayerCommandsTest, AWideMergeRolledBackRestoresEveryLayer) {
    useLayers(6);
    const Stack s = stack();
    state().makeLayerActive(s[4]);
    // The range takes in the layers between its ends: 1 to 4 become one, leaving layer 0, the
    // merged layer and the old layer 5.
    MergeSketchLayersCommand::performFromIndexToIndex(4, 1);
    ASSERT_EQ(stack().size(), 3u);
    EXPECT_EQ(&layer(2), s[5]);
    // As the application's suspension does.
    EXPECT_EQ(LayersOperations::rollbackMerge(), nullptr);
    EXPECT_EQ(stack(), s);
    EXPECT_EQ(state().activeLayer(), s[4]);
    EXPECT_FALSE(state().editInProgress());
    // Each rectangle starts at the index its layer was made with, so this shows that contents and
    // order are both back. Layer 0 is left out because it has no points to read.
    for (int i = 1; i < 6; ++i) EXPECT_EQ(pointsOf(layer(i)).front()[0], float(i));
}

}  // namespace
