/*
 * Checks the editing state of a page: active and previous layer, view transform, edit mode, and
 * undo and redo steps. Layers are stored as indices and resolved once the page's contents receive
 * a drawing, so most tests start from a page with a drawing already set. Steps are kept in a
 * journal per layer, while the state's counts and its undo and redo follow the active layer. An
 * edit runs from beginEditingCanUndo to endEditing or abortEditing, and revertEditing empties it
 * without closing it.
 */
#include "app/Classes/model/page_edit_state.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "app/Classes/model/tests/page_test_drawings.h"
#include "platform/foundation/key_value_observing.h"
#include "testing/app/fake_page_instance.h"

namespace {

using namespace page_testing;

// A page holding a drawing of `layers` layers, its layers resolved from the indices -1.
struct OpenPage {
    // The page member is initialised before this body runs, although it is declared last. Both
    // stored indices are -1 here, so with 3 layers the active and the previous layer become layer
    // 2, the topmost.
    explicit OpenPage(int layers = 3) {
        page->contents()->setArtwork(drawingWithLayers(layers));
    }
    artwork::Artwork& drawing() { return *page->contents()->artwork(); }
    // Looks the layer up in the current drawing on each call, so after a replacement it gives the
    // new drawing's layer.
    artwork::Layer& layer(int index) { return *layerAt(drawing(), index); }
    PageEditState& state() { return *page->editState(); }
    // Strokes on the layer, the last `undone` of them undone.
    void strokeAndUndo(artwork::Layer& target, int strokes, int undone) {
        for (int i = 0; i < strokes; ++i) stroke(state(), target);
        // Undo works on the active layer, so target must be active if undone is above 0. A failed
        // ASSERT leaves only this helper, not the calling test.
        for (int i = 0; i < undone; ++i) ASSERT_EQ(state().undoChanges(), nullptr);
    }

    std::shared_ptr<FakePageInstance> page = FakePageInstance::make();
};

// Counts the announcements of one key of an object.
struct Announcements {
    // The callback captures this, so an Announcements object has to stay where it was constructed.
    Announcements(const std::shared_ptr<ns::Object>& object, const std::string& key)
        : token(ns::observeKeyPath(object, key, ns::NSKeyValueObservingOptionNew,
                                   [this](const ns::KeyValueChange&) { ++count; })) {}
    // Declared before the token, so the count is set to 0 before the observer is registered.
    int count = 0;
    ns::ObserverToken token;
};

TEST(PageEditStateTest, FreshStateIsUnsavedUntilCleared) {
    auto page = FakePageInstance::make();
    PageEditState& state = *page->editState();
    EXPECT_TRUE(state.viewTransform().isIdentity());
    EXPECT_EQ(state.activeLayerIndex(), -1);
    EXPECT_EQ(state.previousDrawLayerIndex(), -1);
    EXPECT_EQ(state.editMode(), 0);
    EXPECT_FALSE(state.editInProgress());
    EXPECT_EQ(state.activeLayer(), nullptr);
    EXPECT_EQ(state.imageLayer(), nullptr);
    // A new state counts as unsaved although nothing was edited, until clearHasUnsavedChanges is
    // called.
    EXPECT_TRUE(state.hasUnsavedChanges());
    EXPECT_FALSE(state.hasViewOrientationChanged());
    state.clearHasUnsavedChanges();
    EXPECT_FALSE(state.hasUnsavedChanges());
}

// Any transform other than the cleared one is unsaved, but only a large enough turn changes the
// orientation: 30 degrees is too little and 45 is enough. Zoom and pan do not matter for it.
TEST(PageEditStateTest, ViewTransformTable) {
    const double degree = std::numbers::pi / 180;
    struct Case {
        std::string name;
        cg::AffineTransform transform;
        bool unsaved;
        bool turned;
    } cases[] = {
        {"identity", cg::AffineTransform{}, false, false},
        {"zoomed and panned", cg::AffineTransform{2, 0, 0, 2, 100, -30}, true, false},
        {"30 degrees", cg::AffineTransform::makeRotation(30 * degree), true, false},
        {"45 degrees", cg::AffineTransform{2, 2, -2, 2, 0, 0}, true, true},
        {"90 degrees", cg::AffineTransform::makeRotation(90 * degree), true, true},
        {"-90 degrees", cg::AffineTransform::makeRotation(-90 * degree), true, true},
        {"359 degrees", cg::AffineTransform::makeRotation(359 * degree), true, false},
    };
    for (const auto& c : cases) {
        OpenPage open;
        PageEditState& state = open.state();
        state.clearHasUnsavedChanges();
        state.setViewTransform(c.transform);
        EXPECT_EQ(state.hasUnsavedChanges(), c.unsaved) << c.name;
        EXPECT_EQ(state.hasViewOrientationChanged(), c.turned) << c.name;
        // Clearing makes the current transform the new reference: both answers become false
        // although the transform is not set back.
        state.clearHasUnsavedChanges();
        EXPECT_FALSE(state.hasUnsavedChanges()) << c.name;
        EXPECT_FALSE(state.hasViewOrientationChanged()) << c.name;
    }
}

// The active index is compared with the one at the last clear, which was 2. Moving to layer 1
// differs, and going back to 2 matches again, so the state is clean without another clear.
TEST(PageEditStateTest, ActiveLayerIndexCountsAsUnsaved) {
    OpenPage open;
    PageEditState& state = open.state();
    state.clearHasUnsavedChanges();
    state.makeLayerActive(&open.layer(1));
    EXPECT_TRUE(state.hasUnsavedChanges());
    state.makeLayerActive(&open.layer(2));
    EXPECT_FALSE(state.hasUnsavedChanges());
}

TEST(PageEditStateTest, SettersAnnounceAsTheyShould) {
    auto page = FakePageInstance::make();
    auto state = page->editState();
    Announcements editInProgress(state, "editInProgress"), viewTransform(state, "viewTransform"),
        undoCount(state, "undoCount"), isStroking(state, "isStroking");
    // The mode is 0 already, so nothing is announced. Setting 2 twice counts once, and going from
    // 2 to 1 counts again.
    state->setEditMode(0);
    EXPECT_EQ(editInProgress.count, 0);
    state->setEditMode(2);
    state->setEditMode(2);
    EXPECT_EQ(editInProgress.count, 1);
    EXPECT_TRUE(state->editInProgress());
    state->setEditMode(1);
    EXPECT_EQ(editInProgress.count, 2);

    // The identity equals the current transform and is not announced, unlike the plain setters at
    // the end of this test.
    state->setViewTransform(cg::AffineTransform{});
    EXPECT_EQ(viewTransform.count, 0);
    state->setViewTransform(cg::AffineTransform::makeScale(2, 2));
    EXPECT_EQ(viewTransform.count, 1);
    // Read by key, the transform is an array of its six matrix entries.
    EXPECT_EQ(state->valueForKey("viewTransform").value().arrayValue().size(), 6u);

    // Plain setters announce every call, as the platform's do.
    state->setUndoCount(0);
    state->setIsStroking(true);
    state->setIsStroking(true);
    EXPECT_EQ(undoCount.count, 1);
    EXPECT_EQ(isStroking.count, 2);
}

// An index outside the drawing, such as 7 or -5 with 3 layers, falls back to the topmost layer.
// Layer 0 is the photo layer: it may be active but not the previous drawing layer, so index 0
// gives active 0 and previous 2.
TEST(PageEditStateTest, IndicesResolveInTheDrawing) {
    struct Case {
        int layers;
        int index;
        int active;
        int previous;
    } cases[] = {
        {3, 0, 0, 2}, {3, 1, 1, 1}, {3, 2, 2, 2}, {3, 7, 2, 2}, {3, -1, 2, 2}, {3, -5, 2, 2}, {2, 0, 0, 1}, {5, 3, 3, 3},
    };
    for (const auto& c : cases) {
        auto page = FakePageInstance::make();
        PageEditState& state = *page->editState();
        // As page.xml is read: before the drawing exists.
        state.setIndexOfActiveLayerPreviousDrawLayer(c.index, c.index);
        EXPECT_EQ(state.activeLayer(), nullptr);
        page->contents()->setArtwork(drawingWithLayers(c.layers));
        artwork::Artwork& drawing = *page->contents()->artwork();
        EXPECT_EQ(state.activeLayer(), layerAt(drawing, c.active)) << c.layers << " " << c.index;
        EXPECT_EQ(state.previousDrawLayer(), layerAt(drawing, c.previous)) << c.layers << " " << c.index;
        // After resolving, the indices report the layers actually chosen and not the numbers
        // passed in: 7 reads back as 2.
        EXPECT_EQ(state.activeLayerIndex(), c.active);
        EXPECT_EQ(state.previousDrawLayerIndex(), c.previous);
        EXPECT_EQ(state.isPhotoLayerActive(), c.active == 0);
    }
}

TEST(PageEditStateTest, ReplacedDrawingReResolvesTheIndices) {
    OpenPage open(4);
    PageEditState& state = open.state();
    state.makeLayerActive(&open.layer(1));
    // Activating the photo layer leaves the previous drawing layer at 1, so the two indices differ
    // before the replacement.
    state.makeLayerActive(&open.layer(0));
    EXPECT_EQ(state.activeLayerIndex(), 0);
    EXPECT_EQ(state.previousDrawLayerIndex(), 1);
    Announcements active(open.page->editState(), "activeLayer");

    open.page->contents()->setArtwork(drawingWithLayers(3));
    EXPECT_EQ(state.activeLayer(), &open.layer(0));
    EXPECT_EQ(state.previousDrawLayer(), &open.layer(1));
    // The change from the old drawing's layer to the new one's is announced once.
    EXPECT_EQ(active.count, 1);

    // Without a drawing the layers are gone and the indices stay as stored.
    open.page->contents()->close();
    EXPECT_EQ(state.activeLayer(), nullptr);
    // Only the layer pointers are lost with the drawing. The indices remain, so a later drawing
    // can be resolved from them.
    EXPECT_EQ(state.activeLayerIndex(), 0);
    EXPECT_EQ(state.previousDrawLayerIndex(), 1);
}

TEST(PageEditStateTest, IndicesSurviveObserversDuringTheReplacement) {
    auto page = FakePageInstance::make();
    auto contents = page->contents();
    PageEditState& state = *page->editState();
    state.setIndexOfActiveLayerPreviousDrawLayer(1, 1);
    std::vector<int> seen;
    // This observer asks for the active index in the middle of the replacement, while the state is
    // still between two drawings.
    auto token = ns::observeKeyPath(contents, "artwork", ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange&) { seen.push_back(state.activeLayerIndex()); });
    contents->setArtwork(drawingWithLayers(3));
    // The observer has to see the stored index 1, and its reading must not disturb it: layer 1 is
    // still the one resolved below.
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(state.activeLayer(), layerAt(*contents->artwork(), 1));
}

TEST(PageEditStateTest, MakeLayerActiveKeepsThePhotoLayerOutOfThePrevious) {
    OpenPage open;
    PageEditState& state = open.state();
    Announcements previous(open.page->editState(), "previousDrawLayer");
    state.makeLayerActive(&open.layer(1));
    EXPECT_EQ(state.previousDrawLayer(), &open.layer(1));
    state.makeLayerActive(state.imageLayer());
    EXPECT_TRUE(state.isPhotoLayerActive());
    EXPECT_FALSE(state.isDrawingLayerActive());
    EXPECT_EQ(state.previousDrawLayer(), &open.layer(1));
    // Only the move from layer 2 to layer 1 was announced; activating the photo layer left the
    // previous one unchanged.
    EXPECT_EQ(previous.count, 1);
}

// The limit applies to the steps, not to the figures: 60 strokes leave 60 figures but 50 steps.
// Undoing all 50 leaves the 10 oldest strokes, which can no longer be undone.
TEST(PageEditStateTest, JournalKeepsFiftyStepsPerLayer) {
    OpenPage open;
    PageEditState& state = open.state();
    artwork::Layer& layer = open.layer(2);
    for (int i = 0; i < 60; ++i) stroke(state, layer);
    EXPECT_EQ(state.undoCount(), 50);
    EXPECT_EQ(state.redoCount(), 0);
    EXPECT_EQ(journalOf(layer).numBack(false), 50);
    EXPECT_EQ(layer.numChildren(), 60u);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(state.undoChanges(), nullptr);
    EXPECT_EQ(state.undoCount(), 0);
    EXPECT_EQ(state.redoCount(), 50);
    EXPECT_EQ(layer.numChildren(), 10u);
    // Undo with no steps left is not an error and changes nothing.
    EXPECT_EQ(state.undoChanges(), nullptr);
    EXPECT_EQ(layer.numChildren(), 10u);
    EXPECT_EQ(state.undoCount(), 0);
    ASSERT_EQ(state.redoChanges(), nullptr);
    EXPECT_EQ(layer.numChildren(), 11u);
    EXPECT_EQ(state.undoCount(), 1);
    EXPECT_EQ(state.redoCount(), 49);
    // Undo acts on the active layer only.
    state.makeLayerActive(&open.layer(1));
    EXPECT_EQ(state.undoCount(), 0);
    EXPECT_EQ(state.undoChanges(), nullptr);
    EXPECT_EQ(layer.numChildren(), 11u);
}

// Three strokes with one undone leave 2 figures, 2 steps back and 1 forward. An edit begun with
// canUndo false adds a third figure and removes the steps in both directions, since they no longer
// fit the layer's content.
TEST(PageEditStateTest, EditThatCannotBeUndoneCutsTheHistory) {
    OpenPage open;
    PageEditState& state = open.state();
    artwork::Layer& layer = open.layer(2);
    open.strokeAndUndo(layer, 3, 1);
    EXPECT_EQ(state.undoCount(), 2);
    EXPECT_EQ(state.redoCount(), 1);
    ASSERT_EQ(state.beginEditingCanUndo(&layer, false), nullptr);
    EXPECT_EQ(state.editMode(), 1);
    addFigure(layer);
    ASSERT_EQ(state.endEditing(), nullptr);
    EXPECT_EQ(state.undoCount(), 0);
    EXPECT_EQ(state.redoCount(), 0);
    EXPECT_EQ(layer.numChildren(), 3u);
    EXPECT_EQ(journalOf(layer).numBack(false), 0);
}

TEST(PageEditStateTest, EditLifeCycle) {
    OpenPage open;
    PageEditState& state = open.state();
    artwork::Layer& layer = open.layer(2);
    artwork::Layer& other = open.layer(1);
    Announcements editInProgress(open.page->editState(), "editInProgress");

    // Nothing to end, revert or abort yet; a null layer begins nothing.
    EXPECT_EQ(state.endEditing(), nullptr);
    EXPECT_EQ(state.revertEditing(), nullptr);
    EXPECT_EQ(state.abortEditing(), nullptr);
    EXPECT_EQ(state.beginEditingCanUndo(nullptr, true), nullptr);
    EXPECT_EQ(state.editMode(), 0);

    ASSERT_EQ(state.beginEditingCanUndo(&layer, true), nullptr);
    EXPECT_EQ(state.editMode(), 1);
    // A second begin while one is open is ignored.
    EXPECT_EQ(state.beginEditingCanUndo(&other, true), nullptr);
    addFigure(layer);
    addFigure(layer);
    // Reverting takes back both figures but leaves the edit open, so the next figure belongs to
    // the same edit.
    ASSERT_EQ(state.revertEditing(), nullptr);
    EXPECT_EQ(state.editMode(), 1);
    EXPECT_EQ(layer.numChildren(), 0u);
    addFigure(layer);
    ASSERT_EQ(state.endEditing(), nullptr);
    EXPECT_EQ(state.editMode(), 0);
    EXPECT_EQ(layer.numChildren(), 1u);
    // The whole edit makes one step, holding the one figure added after the revert.
    EXPECT_EQ(state.undoCount(), 1);
    // The ignored second begin left no step on the other layer.
    EXPECT_EQ(journalOf(other).numBack(false), 0);

    ASSERT_EQ(state.beginEditingCanUndo(&layer, true), nullptr);
    addFigure(layer);
    // Aborting discards the figure and closes the edit, so both the figure count and the undo
    // count stay at 1.
    ASSERT_EQ(state.abortEditing(), nullptr);
    EXPECT_EQ(layer.numChildren(), 1u);
    EXPECT_EQ(state.undoCount(), 1);
    // Two begins, one end and one abort. The revert, the ignored begins and the calls without an
    // open edit announce nothing.
    EXPECT_EQ(editInProgress.count, 4);
}

TEST(PageEditStateTest, JournalFaultsBecomeSketchErrors) {
    OpenPage open;
    PageEditState& state = open.state();
    // No undo group is open in this layer's journal, so both calls in the loop run into the
    // journal's fault.
    auto* partition = static_cast<artwork::Partition*>(open.layer(2).collective());
    // The calls return an error object instead of throwing. Aborting reports the same description
    // as ending.
    for (const auto& error : {state.endUndoGroup(*partition), state.abortUndoGroup(*partition)}) {
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), "SketchError");
        EXPECT_EQ(error->code(), -1);
        EXPECT_EQ(error->localizedDescription(), "Journal::endGroup()");
    }
    // An edit whose group was closed behind its back reports that on its end and still ends.
    ASSERT_EQ(state.beginEditingCanUndo(&open.layer(2), true), nullptr);
    // Closes the group directly on the journal, so the state still believes its edit is open.
    partition->journal().endGroup();
    EXPECT_NE(state.endEditing(), nullptr);
    // The mode goes back to 0 despite the error, so a failed end does not block later edits.
    EXPECT_EQ(state.editMode(), 0);
}

// Hiding the active layer only hides its steps: the state shows 0 and 0 while the journal still
// has 2 back and 1 forward. The change of visibility itself adds no step to that journal.
TEST(PageEditStateTest, HiddenActiveLayerShowsNoSteps) {
    OpenPage open;
    PageEditState& state = open.state();
    artwork::Layer& layer = open.layer(2);
    open.strokeAndUndo(layer, 3, 1);
    ASSERT_EQ(state.beginLayersEdits(), nullptr);
    layer.setVisible(false);
    ASSERT_EQ(state.endLayersEdits(), nullptr);
    EXPECT_EQ(state.undoCount(), 0);
    EXPECT_EQ(state.redoCount(), 0);
    EXPECT_EQ(journalOf(layer).numBack(false), 2);
    EXPECT_EQ(journalOf(layer).numForward(), 1);
    layer.setVisible(true);
    // Called without a matching begin. After it the state shows the visible layer's steps again.
    state.endLayersEdits();
    EXPECT_EQ(state.undoCount(), 2);
    EXPECT_EQ(state.redoCount(), 1);
}

// The active layer keeps half its steps, rounded down, but at least one if it had any: 9 gives 4,
// 3 gives 1 and 1 stays 1. The other layers lose their steps in both directions.
TEST(PageEditStateTest, MemoryWarningFreesHistory) {
    struct Case {
        int steps;
        int kept;
    } cases[] = {{9, 4}, {8, 4}, {3, 1}, {2, 1}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        OpenPage open(4);
        PageEditState& state = open.state();
        // The strokes on layers 2 and 0 are recorded in those layers' journals although layer 3 is
        // the active one.
        open.strokeAndUndo(open.layer(2), c.steps, 0);
        open.strokeAndUndo(open.layer(0), 2, 0);
        open.strokeAndUndo(open.layer(3), 3, 1);  // layer 3 is active: one redo step there
        // Layer 2 has to be active before the memory is freed, because the active layer is the one
        // whose history is partly kept.
        state.makeLayerActive(&open.layer(2));
        state.freeUpMemory();
        EXPECT_EQ(journalOf(open.layer(2)).numBack(false), c.kept) << c.steps;
        EXPECT_EQ(state.undoCount(), c.kept) << c.steps;
        for (int other : {0, 1, 3}) {
            EXPECT_EQ(journalOf(open.layer(other)).numBack(false), 0) << c.steps << " " << other;
            EXPECT_EQ(journalOf(open.layer(other)).numForward(), 0) << c.steps << " " << other;
        }
        // Freeing history does not touch the drawing: the figures remain even where their steps
        // are gone.
        EXPECT_EQ(open.layer(2).numChildren(), std::size_t(c.steps));
    }
}

TEST(PageEditStateTest, MergeSourcesAreKeptAlive) {
    OpenPage open(4);
    PageEditState& state = open.state();
    artwork::Layer* first = &open.layer(2);
    artwork::Layer* second = &open.layer(3);
    state.setMergeSourceLayer1(first);
    state.setMergeSourceLayer2(second);
    // Removes layer 3 and then layer 2, so the drawing no longer owns either merge source.
    open.drawing().layers().removeLastChild();
    open.drawing().layers().removeLastChild();
    EXPECT_EQ(state.mergeSourceLayer1(), first);
    EXPECT_EQ(state.mergeSourceLayer2(), second);
    // Reading through the raw pointer is valid here only because the state still holds the removed
    // layer.
    EXPECT_EQ(second->numChildren(), 0u);
    // Each source is held separately, so letting go of the first leaves the second in place.
    state.setMergeSourceLayer1(nullptr);
    EXPECT_EQ(state.mergeSourceLayer1(), nullptr);
    EXPECT_EQ(state.mergeSourceLayer2(), second);
}

TEST(PageEditStateTest, LayerDeletedDuringAnEditEndsNothing) {
    OpenPage open(4);
    PageEditState& state = open.state();
    ASSERT_EQ(state.beginEditingCanUndo(&open.layer(3), true), nullptr);
    // Moves the active layer away first, so the layer deleted next is the edited one but not the
    // active one.
    state.makeLayerActive(&open.layer(1));
    open.drawing().layers().removeLastChild();
    // With the edited layer gone there is no group left to close, and that is not reported as an
    // error.
    EXPECT_EQ(state.endEditing(), nullptr);
    // Sets the mode by hand, so the next begin starts from 0. Layer 2 is now the topmost of three
    // and can be edited as usual.
    state.setEditMode(0);
    EXPECT_EQ(state.beginEditingCanUndo(&open.layer(2), true), nullptr);
    EXPECT_EQ(state.endEditing(), nullptr);
}

}  // namespace
