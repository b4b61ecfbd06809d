// The rows' heights and abilities, the panel's size, the header's enabling rules and the modes.

#include <functional>

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/view/nav/layers/tests/layers_panel_fixture.h"
#include "platform/quartz/transition.h"

namespace {

// Puts a layers panel over an open page, changes the page or the panel through layer commands,
// header buttons and cell buttons, and reads the result from rows, cells, header and page.
// Commands reach the panel on a later turn of the run loop, so tests call settle() between a
// command and the checks on the panel. Rows count from the top and layers from the bottom: with
// three layers, row r shows layer 2 - r, and the photo layer 0 is in row 2. The table tests
// rebuild what they need for each case, since a case changes the page or the layout.
struct Enabled {
    // The order of the flags is the order of the braces in the enabling table: {true, false, true,
    // false, true} means add, remove and operations enabled, duplicate and merge disabled.
    bool add, duplicate, remove, merge, operations;
    bool operator==(const Enabled&) const = default;
};

class LayersPanelRowsTest : public LayersPanelTest {};

// Row data is built directly, without a panel, so the heights depend just on layout, kind of layer
// and expansion. An expanded empty photo row shows why there are two heights: on the phone it
// stays at 37 normally but needs 97 in delete mode.
TEST_F(LayersPanelRowsTest, HeightsTable) {
    enum Kind { kDrawing, kPhotoEmpty, kPhotoSet };
    struct Case {
        bool pad;
        Kind kind;
        bool expanded;
        float normal, deleteMode;
    };
    const Case cases[] = {
        {false, kDrawing, false, 37, 37},   {false, kDrawing, true, 75, 97},    {true, kDrawing, false, 45, 45},
        {true, kDrawing, true, 105, 105},   {false, kPhotoEmpty, false, 37, 37}, {false, kPhotoEmpty, true, 37, 97},
        {true, kPhotoEmpty, false, 45, 45}, {true, kPhotoEmpty, true, 45, 105},  {false, kPhotoSet, false, 40, 37},
        {false, kPhotoSet, true, 75, 97},   {true, kPhotoSet, false, 50, 45},    {true, kPhotoSet, true, 105, 105},
    };
    putPhoto();
    // The handle made from it wraps null, so the photo row must give both heights without a layer
    // to ask.
    artwork::Layer* emptyPhoto = nullptr;  // a layer that could hold a picture but holds none
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pad " << c.pad << " kind " << c.kind << " expanded " << c.expanded);
        // The layout comes before the row is created, because the same row measures differently on
        // pad and phone: 105 against 75 for an expanded drawing row.
        setLayout(c.pad, true);
        std::shared_ptr<LayersPanelRowData> row;
        if (c.kind == kDrawing) row = DrawLayerRowData::createDrawLayerFor(graphics::Handle<artwork::Layer>(&layer(1)));
        else if (c.kind == kPhotoSet) row = PhotoLayerRowData::createPhotoLayerFor(graphics::Handle<artwork::Layer>(&layer(0)));
        else row = PhotoLayerRowData::createPhotoLayerFor(graphics::Handle<artwork::Layer>(emptyPhoto));
        row->setExpanded(c.expanded);
        EXPECT_EQ(row->cellHeight(), c.normal);
        EXPECT_EQ(row->deleteModeCellHeight(), c.deleteMode);
    }
}

// The limit is rounded down, by less than one collapsed row: 600 becomes 587 on the pad, 13 less
// with rows of 45, and 594 on the phone, 6 less with rows of 37.
TEST_F(LayersPanelRowsTest, MaximumHeightSnapsToWholeRows) {
    for (const bool pad : {false, true}) {
        setLayout(pad, true);
        auto fresh = LayersPanel::createPanel();
        EXPECT_EQ(fresh->maximumHeight(), 10000);
        fresh->setMaximumHeight(600);
        EXPECT_EQ(fresh->maximumHeight(), pad ? 587 : 594);
    }
}

TEST_F(LayersPanelRowsTest, PanelSizeFollowsTheRowsUpToTheMaximum) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        showPanel(pad);
        // The table starts below the top of the panel, so its y origin is the height to add to the
        // rows. With one expanded and two collapsed rows on the pad, the rows give 105 + 45 + 45 =
        // 195 and the panel is 195 + top + 5 high.
        const cg::Float top = table()->frame().origin.y;
        float rows = 0;
        for (const auto& row : panel->panelRows()) rows += row->cellHeight();
        const cg::Float extra = pad ? 5 : 0;
        EXPECT_EQ(panel->frame().size.height, rows + top + extra);
        EXPECT_EQ(panel->containerView()->frame().size.height, rows + top + extra);
        EXPECT_EQ(table()->frame().size.height, rows);
        // Its bottom-left corner stays at the anchor.
        EXPECT_EQ(panel->frame().maxY(), 720);
        EXPECT_EQ(panel->frame().origin.x, 100);
        // Room for 50 points of rows holds one collapsed row but not all three, so the limit now
        // decides the height. The check reads maximumHeight() back because the setter may have
        // lowered the value passed in.
        panel->setMaximumHeight(top + 50);
        EXPECT_EQ(panel->frame().size.height, panel->maximumHeight() + extra);
        EXPECT_EQ(panel->frame().maxY(), 720);
        panel->removeFromSuperview();
    }
}

TEST_F(LayersPanelRowsTest, HeaderEnablingTable) {
    struct Case {
        const char* name;
        // Runs after the panel is shown, so the header has to follow a change rather than start
        // from it; the delete mode case also needs the panel to exist.
        std::function<void()> arrange;
        Enabled expected;
    };
    const std::vector<Case> cases = {
        {"two drawing layers, the top active", [this] {}, {true, true, true, true, true}},
        {"eleven layers",
         [this] {
             while (drawing().layers().numChildren() < 11) AddSketchLayerCommand::performWithIndex(1);
         },
         {false, false, true, true, true}},
        {"photo active without a picture", [this] { SetActiveLayerCommand::performWithIndex(0); },
         {true, false, false, false, false}},
        {"photo active with a picture",
         [this] {
             putPhoto();
             SetActiveLayerCommand::performWithIndex(0);
         },
         {true, false, true, false, true}},
        {"active index 1", [this] { SetActiveLayerCommand::performWithIndex(1); },
         {true, true, true, false, true}},
        {"hidden active layer", [this] { HideLayerCommand::performWithIndex(2); },
         {true, false, true, false, false}},
        {"hidden layer below", [this] { HideLayerCommand::performWithIndex(1); },
         {true, true, true, false, true}},
        {"one drawing layer", [this] { DeleteSketchLayerCommand::performWithIndex(1); },
         {true, true, false, false, true}},
        {"delete mode", [this] { panel->setInDeleteModeAnimated(true, false); },
         {false, false, true, false, false}},
        {"merge mode", [this] { MergeSketchLayersCommand::performFromIndexToIndex(2, 1); },
         {false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case undoes what the last one did to layers, active index and
        // pending merge.
        closePage();
        openPage();
        showPanel();
        c.arrange();
        settle();
        // The update without animation puts the final state on the buttons at once.
        header().updateHeaderState(false);
        const auto& o = header().outlets();
        const Enabled got{o.addLayerButton->isEnabled(), o.duplicateLayerButton->isEnabled(),
                          o.deleteLayerButton->isEnabled(), o.mergeLayerButton->isEnabled(), o.layerOpsButton->isEnabled()};
        // On failure the five flags are printed as digits in the order of the struct, such as
        // 10101.
        EXPECT_EQ(got, c.expected) << got.add << got.duplicate << got.remove << got.merge << got.operations;
        panel->removeFromSuperview();
    }
    // Without a page every button is disabled.
    closePage();
    // The panel is out of the window but the fixture still holds it, so its header can be updated
    // with no page open.
    header().updateHeaderState(false);
    for (const auto& button : {header().outlets().addLayerButton, header().outlets().layerOpsButton})
        EXPECT_FALSE(button->isEnabled());
}

TEST_F(LayersPanelRowsTest, HeaderFadesTheModeButtonsOnlyWhenAnimated) {
    showPanel();
    const auto& o = header().outlets();
    auto fadeOf = [](const ui::ButtonPtr& button) {
        // Gives null both when nothing runs under the transition key and when the animation there
        // is of another type.
        return std::dynamic_pointer_cast<ca::Transition>(button->layer()->animationForKey(ca::Transition::kKey));
    };
    const struct {
        const char* name;
        ui::ButtonPtr button;
        bool fades;
    } buttons[] = {{"add", o.addLayerButton, false},
                   {"duplicate", o.duplicateLayerButton, false},
                   {"delete", o.deleteLayerButton, true},
                   {"merge", o.mergeLayerButton, true},
                   {"layer operations", o.layerOpsButton, true}};
    header().updateHeaderState(false);
    for (const auto& b : buttons) EXPECT_FALSE(b.button->layer()->hasAnimations()) << b.name;
    // Nothing about the page has changed since the last update, yet the three mode buttons fade:
    // the animated flag alone starts it.
    header().updateHeaderState(true);
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto fade = fadeOf(b.button);
        EXPECT_EQ(bool(fade), b.fades);
        if (!fade) continue;
        EXPECT_EQ(fade->type, ca::kTransitionFade);
        EXPECT_EQ(fade->duration, 0.3);
    }
    // Settling steps the clock by 0.5 seconds, past the 0.3 seconds of the fade.
    settle();
    for (const auto& b : buttons) EXPECT_FALSE(b.button->layer()->hasAnimations()) << b.name;

    // Entering delete mode, animated, the layer operations button passes from its enabled look to its
    // disabled one through their blend.
    const cg::Rect ops = o.layerOpsButton->convertRectToView(o.layerOpsButton->bounds(), nullptr);
    auto before = host.snapshot(window);
    panel->setInDeleteModeAnimated(true, true);
    auto fade = fadeOf(o.layerOpsButton);
    ASSERT_TRUE(fade);
    host.step(0.15);
    // The progress is taken from the running fade instead of assuming one half at 0.15 of 0.3
    // seconds, so the check does not depend on the timing curve.
    const double p = fade->progressAt(ca::mediaTime());
    auto during = host.snapshot(window);
    host.step(0.3);
    EXPECT_FALSE(o.layerOpsButton->layer()->hasAnimations());
    auto after = host.snapshot(window);
    int changed = 0;
    // The outermost pixels are left out, since the button's edges may fall between pixels.
    for (int y = int(ops.minY()) + 1; y < int(ops.maxY()) - 1; ++y) {
        for (int x = int(ops.minX()) + 1; x < int(ops.maxX()) - 1; ++x) {
            auto b = before->pixel(x, y), d = during->pixel(x, y), a = after->pixel(x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c) {
                differs = differs || std::abs(b[c] - a[c]) > 40;
                // Each colour channel must lie on the line between the two looks: going from 200
                // to 100 at progress 0.5, it must be within 3 of 150.
                ASSERT_NEAR(d[c], b[c] * (1 - p) + a[c] * p, 3) << x << "," << y;
            }
            changed += differs;
        }
    }
    // Without enough pixels that really change, the blend check would also pass on two equal
    // pictures.
    EXPECT_GT(changed, 10);
    // Leaving it without animation changes the buttons at once.
    panel->setInDeleteModeAnimated(false, false);
    for (const auto& b : buttons) EXPECT_FALSE(b.button->layer()->hasAnimations()) << b.name;
}

TEST_F(LayersPanelRowsTest, DeleteAndMergeModesExcludeEachOther) {
    showPanel();
    panel->setInDeleteModeAnimated(true, false);
    EXPECT_TRUE(panel->inDeleteMode());
    // The table is in editing state outside delete mode, and entering delete mode ends that; the
    // last check sees it return.
    EXPECT_FALSE(table()->isEditing());
    EXPECT_EQ(panel->layerMode(), LayersPanel::kLayerModeDelete);
    // The page's merge awaiting confirmation puts the panel in merge mode, out of delete mode.
    MergeSketchLayersCommand::performFromIndexToIndex(2, 1);
    settle();
    EXPECT_TRUE(panel->inMergeMode());
    EXPECT_FALSE(panel->inDeleteMode());
    // Entering delete mode leaves merge mode and rolls the merge back.
    panel->setInDeleteModeAnimated(true, false);
    settle();
    EXPECT_TRUE(panel->inDeleteMode());
    // A pending merge is an open edit on the page. Rolling it back closes the edit and brings the
    // count from two layers to three again.
    EXPECT_FALSE(state().editInProgress());
    EXPECT_EQ(drawing().layers().numChildren(), 3u);
    // The header's delete button leaves delete mode again.
    header().touchUpInDeleteButton();
    EXPECT_FALSE(panel->inDeleteMode());
    EXPECT_TRUE(table()->isEditing());
}

TEST_F(LayersPanelRowsTest, HidingDuringAPendingMergeCancelsIt) {
    showPanel();
    // Kept to prove that cancelling restores the same layer object, not a copy of it.
    artwork::Layer* top = &layer(2);
    header().touchUpInMergeButton();
    settle();
    ASSERT_TRUE(panel->inMergeMode());
    // The merge is already applied while it waits for confirmation: the photo layer and one merged
    // layer.
    ASSERT_EQ(drawing().layers().numChildren(), 2u);
    panel->setPanelDisplayedAnimated(false, true);
    settle();
    EXPECT_FALSE(state().editInProgress());
    EXPECT_EQ(drawing().layers().numChildren(), 3u);
    EXPECT_EQ(&layer(2), top);
    EXPECT_EQ(panel->layerMode(), LayersPanel::kLayerModeNormal);
}

TEST_F(LayersPanelRowsTest, MergeConfirmedOnTheExpandedRow) {
    showPanel();
    header().touchUpInMergeButton();
    settle();
    auto cell = cellAt<DrawLayerView>(0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->outlets().mergeItemsContainer->isHidden());
    // Confirming closes the edit and keeps the merged result, so two layers remain, where
    // cancelling would give back three.
    tap(*cell->outlets().buttonMerge);
    settle();
    EXPECT_FALSE(state().editInProgress());
    EXPECT_EQ(drawing().layers().numChildren(), 2u);
    EXPECT_FALSE(panel->inMergeMode());
    EXPECT_EQ(rowLayers(), pageOrder());
}

TEST_F(LayersPanelRowsTest, DeleteWithOneDrawingLayerDeletesNothing) {
    DeleteSketchLayerCommand::performWithIndex(1);
    showPanel();
    EXPECT_FALSE(panel->panelRows()[0]->canDelete());
    EXPECT_FALSE(panel->panelRows()[0]->canBeDragged());
    panel->setInDeleteModeAnimated(true, false);
    settle();
    auto cell = cellAt<DrawLayerView>(0);
    ASSERT_TRUE(cell);
    // Calling the handler directly shows that the refusal does not rest on the button being hidden
    // or disabled. Delete mode ends even though nothing was deleted.
    cell->buttonDeleteClick();
    settle();
    EXPECT_EQ(drawing().layers().numChildren(), 2u);
    EXPECT_FALSE(panel->inDeleteMode());
}

TEST_F(LayersPanelRowsTest, DeleteButtonOfARowDeletesItsLayer) {
    showPanel();
    artwork::Layer* lower = &layer(1);
    header().touchUpInDeleteButton();
    settle();
    auto cell = cellAt<DrawLayerView>(0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->outlets().deleteItemsContainer->isHidden());
    tap(*cell->outlets().buttonDelete);
    settle();
    EXPECT_EQ(drawing().layers().numChildren(), 2u);
    // Deleting row 0 removes layer 2, so the lower drawing layer must keep both its identity and
    // its index 1.
    EXPECT_EQ(&layer(1), lower);
    EXPECT_FALSE(panel->inDeleteMode());
    EXPECT_EQ(rowLayers(), pageOrder());
}

TEST_F(LayersPanelRowsTest, RowTapsBecomeCommands) {
    showPanel();
    // Tapping the lower drawing row makes its layer active.
    tap(*cellAt(1));
    settle();
    EXPECT_EQ(state().activeLayer(), &layer(1));
    EXPECT_EQ(expandedRow(), 1);
    // The eye hides and shows.
    auto cell = cellAt<DrawLayerView>(0);
    ASSERT_TRUE(cell);
    tap(*cell->outlets().buttonVisible);
    settle();
    // Row 0 is layer 2, which is no longer active here, so the eye works on a collapsed row too.
    EXPECT_FALSE(layer(2).visible());
    tap(*cellAt<DrawLayerView>(0)->outlets().buttonVisible);
    settle();
    EXPECT_TRUE(layer(2).visible());
}

// Counts how often the panel asks its delegate for a picture.
struct PickerRequests : LayersPanelDelegate {
    void handleChooseImageFromFilePickerAction() override { ++count; }
    int count = 0;
};

TEST_F(LayersPanelRowsTest, PhotoRowAsksForAPictureAndClearsIt) {
    showPanel();
    auto delegate = std::make_shared<PickerRequests>();
    panel->setLayersDelegate(delegate);
    auto photoRow = cellAt<PhotoLayerView>(2);
    ASSERT_TRUE(photoRow);
    tap(*photoRow);
    settle();
    EXPECT_EQ(state().activeLayer(), &layer(0));
    EXPECT_EQ(delegate->count, 1);
    // The row is active but stays at its collapsed height, because an empty photo row does not
    // grow outside delete mode.
    EXPECT_EQ(panel->panelRows()[2]->cellHeight(), 45);

    putPhoto();
    // The picture was set on the layer directly, not by a command, so the test reloads the rows
    // itself.
    panel->reloadAllLayers();
    settle();
    photoRow = cellAt<PhotoLayerView>(2);
    ASSERT_TRUE(photoRow);
    EXPECT_FALSE(photoRow->outlets().mainViewSet->isHidden());
    EXPECT_TRUE(photoRow->outlets().mainViewEmpty->isHidden());
    photoRow->buttonCameraClick();
    EXPECT_EQ(delegate->count, 2);
    panel->setInDeleteModeAnimated(true, false);
    photoRow->buttonDeleteClick();
    settle();
    // Deleting on the photo row takes away the picture and keeps the layer, then ends delete mode
    // as a drawing row does.
    EXPECT_FALSE(layer(0).hasLayerImage());
    EXPECT_TRUE(panel->delayClosing());
    EXPECT_FALSE(panel->inDeleteMode());
}

}  // namespace
