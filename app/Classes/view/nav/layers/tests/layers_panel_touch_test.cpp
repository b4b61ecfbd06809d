// What the user does with handles, sliders and thumbnails: row moves, opacity drags and live thumbnails read
// back from the screen.

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/foundation/format.h"
#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/view/nav/layers/tests/layers_panel_fixture.h"
#include "platform/foundation/atomic_file.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace {

ui::IndexPath at(int row) { return ui::IndexPath::forRowInSection(row, 0); }

class LayersPanelTouchTest : public LayersPanelTest {
protected:
    // Three drawing layers (rows 0 to 2) above the photo row (row 3).
    void showFourRows() {
        AddSketchLayerCommand::performWithIndex(2);
        showPanel();
        ASSERT_EQ(panel->panelRows().size(), 4u);
    }
    int target(int from, int proposed) {
        return panel->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*table(), at(from), at(proposed)).row;
    }
    // Drags a row by its reorder control until its middle is over the middle of row `to`.
    void dragRow(int from, int to) {
        auto cell = cellAt(from);
        ASSERT_TRUE(cell && cell->isShowingReorderControl());
        const cg::Point grip = centerOf(*cell->reorderControl());
        const cg::Rect source = table()->rectForRowAtIndexPath(at(from));
        const cg::Rect dest = table()->rectForRowAtIndexPath(at(to));
        const cg::Float dy = (to > from ? dest.maxY() - source.maxY() : dest.minY() - source.minY()) + (to > from ? 2 : -2);
        host.drag(window, grip, {grip.x, grip.y + dy}, 20, 0.6);
        settle();
    }
    // A filled square over the right half of the drawing around its origin, on a drawing layer.
    void fillRightHalf(artwork::Layer& target) {
        using graphics::testing::curve;
        auto figure = graphics::FigureGraphic::create(nullptr);
        figure->setFigure(graphics::testing::makeFigure(
            true, {0, 0, 0, 1}, {curve(1, {{0, -2000}, {2000, -2000}, {2000, 2000}, {0, 2000}, {0, -2000}})}));
        ASSERT_EQ(state().beginEditingCanUndo(&target, true), nullptr);
        target.addChild(*figure);
        ASSERT_EQ(state().endEditing(), nullptr);
    }
    // The first dark column along the middle row of a thumbnail, in thumbnail points from its left edge; -1
    // when none is dark.
    double darkEdge(const IOSBasicGraphicView& thumbnail) {
        auto image = host.snapshot(window);
        const cg::Rect r = thumbnail.convertRectToView(thumbnail.bounds(), nullptr);
        const auto y = static_cast<std::size_t>(r.midY());
        for (int x = static_cast<int>(r.minX()) + 1; x < static_cast<int>(r.maxX()) - 1; ++x) {
            const auto px = image->pixel(static_cast<std::size_t>(x), y);
            if (std::max({int(px[0]), int(px[1]), int(px[2])}) < 60) return x - r.minX();
        }
        return -1;
    }
    void saveSnapshot(const char* name) {
        if (const char* out = std::getenv("DORVO_SNAPSHOT_DIR"))
            ns::writeFileAtomically(std::string(out) + "/" + name, *host.snapshot(window)->pngData());
    }
};

TEST_F(LayersPanelTouchTest, TargetsOfARowMove) {
    showFourRows();
    // Row 2 active: rows 0 and 1 are collapsed.
    SetActiveLayerCommand::performWithIndex(1);
    settle();
    ASSERT_EQ(expandedRow(), 2);
    EXPECT_EQ(target(0, 3), 2) << "the top row dropped on the photo place lands on the lowest drawing row";
    EXPECT_EQ(target(0, 1), 1);
    EXPECT_EQ(target(1, 0), 0);
    // The expanded row (row 1) goes where it is proposed, down as well as up.
    SetActiveLayerCommand::performWithIndex(2);
    settle();
    ASSERT_EQ(expandedRow(), 1);
    EXPECT_EQ(target(1, 2), 2);
    EXPECT_EQ(target(1, 0), 0);
    EXPECT_EQ(target(1, 3), 2) << "never onto the photo row";
}

// The selected (expanded) top row dragged down by its handle until its middle is past the middle of the
// next row stays where it was dropped (it used to snap back).
TEST_F(LayersPanelTouchTest, TheSelectedRowMovesDownOnePlace) {
    showFourRows();
    SetActiveLayerCommand::performWithIndex(3);
    settle();
    ASSERT_EQ(expandedRow(), 0);
    artwork::Layer* moved = panel->panelRows()[0]->layer();
    auto cell = cellAt(0);
    ASSERT_TRUE(cell && cell->isShowingReorderControl());
    const cg::Point grip = centerOf(*cell->reorderControl());
    const cg::Rect source = table()->rectForRowAtIndexPath(at(0));
    const cg::Rect dest = table()->rectForRowAtIndexPath(at(1));
    host.drag(window, grip, {grip.x, grip.y + dest.midY() - source.midY() + 4}, 20, 0.6);
    settle();
    EXPECT_EQ(panel->panelRows()[1]->layer(), moved) << "the row stays where dropped";
    EXPECT_EQ(rowLayers(), pageOrder());
}

// Every drawing row dragged by its handle to every other drawing row's place, with three and with four
// drawing layers, the dragged row selected (taller) or not: while the finger holds it the other rows stand in
// the order it would drop into, none hidden under it, and on release that order is the page's.
TEST_F(LayersPanelTouchTest, EveryRowMovesToEveryPlaceUpAndDown) {
    for (int drawingLayers : {3, 4}) {
        while (static_cast<int>(drawing().layers().numChildren()) < drawingLayers + 1) AddSketchLayerCommand::perform();
        if (panel) panel->removeFromSuperview();
        showPanel();
        const int n = drawingLayers + 1;
        ASSERT_EQ(static_cast<int>(panel->panelRows().size()), n);
        for (bool selected : {false, true}) {
            for (int from = 0; from < drawingLayers; ++from) {
                for (int to = 0; to < drawingLayers; ++to) {
                    if (from == to) continue;
                    SCOPED_TRACE(ns::format("%d layers, row %d to %d, %s", drawingLayers, from, to,
                                            selected ? "selected" : "not selected"));
                    // Rows show the layers top first: row r is layer n - 1 - r.
                    SetActiveLayerCommand::performWithIndex(selected ? n - 1 - from : n - 1 - (from == 0 ? 1 : 0));
                    settle();
                    ASSERT_EQ(panel->panelRows()[static_cast<std::size_t>(from)]->expanded(), selected);
                    artwork::Layer* const active = state().activeLayer();

                    std::vector<artwork::Layer*> expected = rowLayers();
                    artwork::Layer* moved = expected[static_cast<std::size_t>(from)];
                    expected.erase(expected.begin() + from);
                    expected.insert(expected.begin() + to, moved);

                    // The row's top is taken to the top of the place it goes to, the other rows closed up.
                    cg::Float placeTop = 0;
                    for (int r = 0, placed = 0; placed < to; ++r) {
                        if (r == from) continue;
                        placeTop += table()->rectForRowAtIndexPath(at(r)).height();
                        ++placed;
                    }
                    auto cell = cellAt(from);
                    ASSERT_TRUE(cell && cell->isShowingReorderControl());
                    const cg::Point grip = centerOf(*cell->reorderControl());
                    // A little further than the place, as a hand goes.
                    const cg::Float dy = placeTop - table()->rectForRowAtIndexPath(at(from)).minY() + (to > from ? 2 : -2);
                    auto touch = host.touchDown(window, grip);
                    for (int step = 1; step <= 12; ++step) {
                        host.touchMove(touch, {grip.x, grip.y + dy * step / 12});
                        host.step(0.03);
                    }
                    host.step(0.5);
                    // While the finger holds it, every other row stands where the drop puts it, uncovered.
                    const cg::Rect held = cell->frame();
                    std::vector<std::pair<cg::Float, artwork::Layer*>> onScreen{{held.midY(), moved}};
                    for (int r = 0; r < n; ++r) {
                        if (r == from) continue;
                        auto other = cellAt(r);
                        ASSERT_TRUE(other) << "row " << r;
                        // The hand went 2 points past the place.
                        EXPECT_LE(other->frame().intersection(held).height(), 2.5) << "row " << r << " is under the held row";
                        onScreen.push_back({other->frame().midY(), panel->panelRows()[static_cast<std::size_t>(r)]->layer()});
                    }
                    std::sort(onScreen.begin(), onScreen.end());
                    std::vector<artwork::Layer*> shown;
                    for (const auto& [y, layer] : onScreen) shown.push_back(layer);
                    EXPECT_EQ(shown, expected) << "the order shown while the row is held";

                    host.touchUp(touch);
                    settle();
                    EXPECT_EQ(rowLayers(), expected) << "the order shown at release";
                    for (int r = 0; r < drawingLayers; ++r) {
                        auto shownCell = cellAt(r);
                        ASSERT_TRUE(shownCell);
                        const auto& grip = shownCell->reorderControl();
                        ASSERT_TRUE(grip) << "row " << r << " has its grip";
                        const cg::Rect g = grip->convertRectToView(grip->bounds(), shownCell.get());
                        EXPECT_TRUE(!grip->isHidden() && grip->alpha() > 0 && shownCell->bounds().contains(g))
                            << "row " << r << " shows its grip at " << g.minX() << "," << g.minY();
                    }
                    EXPECT_EQ(pageOrder(), expected);
                    EXPECT_EQ(state().activeLayer(), active);
                }
            }
        }
    }
}

TEST_F(LayersPanelTouchTest, RefusedReorderShowsThePagesOrderAgain) {
    showFourRows();
    SetActiveLayerCommand::performWithIndex(1);
    settle();
    const auto order = pageOrder();
    // An open edit makes every layer command refuse.
    ASSERT_EQ(state().beginEditingCanUndo(&layer(1), true), nullptr);
    dragRow(0, 2);
    EXPECT_EQ(pageOrder(), order);
    EXPECT_EQ(rowLayers(), order);
    for (int r = 0; r < 4; ++r) {
        if (auto cell = cellAt<DrawLayerView>(r)) {
            EXPECT_EQ(cell->rowData(), panel->panelRows()[r]) << "row " << r;
        }
    }
    ASSERT_EQ(state().endEditing(), nullptr);
    // A tap on the top row acts on the top layer.
    tap(*cellAt(0));
    settle();
    EXPECT_EQ(state().activeLayer(), &layer(3));
}

TEST_F(LayersPanelTouchTest, OpacityDragStartsAtOnceWithOneCommandPerChange) {
    showPanel();
    auto cell = cellAt<DrawLayerView>(0);
    ASSERT_TRUE(cell);
    auto slider = cell->outlets().opacitySlider;
    ASSERT_FALSE(slider->isHidden());
    int changes = 0;
    slider->addAction([&](ui::Control&) { ++changes; }, ui::ControlEventValueChanged);
    const cg::Rect frame = slider->convertRectToView(slider->bounds(), nullptr);
    const cg::Float y = frame.midY();
    // The thumb sits at the right end (opacity 1).
    auto touch = host.touchDown(window, {frame.maxX() - 10, y});
    const std::int32_t before = page->contents()->touchCount();
    int moves = 0;
    for (cg::Float x = frame.maxX() - 20; x > frame.minX() + frame.size.width / 2; x -= 10) {
        host.touchMove(touch, {x, y});
        ++moves;
        // No time has passed: the slider got the touch at once, and the layer follows every step.
        EXPECT_NEAR(layer(2).opacity(), slider->value(), 1e-6);
    }
    host.touchUp(touch);
    settle();
    EXPECT_GE(changes, moves - 1);
    EXPECT_LT(layer(2).opacity(), 0.8);
    EXPECT_EQ(page->contents()->touchCount() - before, changes);
}

TEST_F(LayersPanelTouchTest, ThumbnailsByPixels) {
    fillRightHalf(layer(2));
    showPanel();
    saveSnapshot("layers_panel.png");
    auto thumbnail = panel->panelRows()[0]->thumbnailView();
    ASSERT_TRUE(thumbnail);
    const double shown = darkEdge(*thumbnail);
    const double half = thumbnail->bounds().size.width / 2;
    EXPECT_NEAR(shown, half, 1.5);
    // A hidden layer and a layer at opacity 0 are drawn whole.
    HideLayerCommand::performWithIndex(2);
    settle();
    EXPECT_NEAR(darkEdge(*thumbnail), half, 1.5) << "hidden";
    ShowLayerCommand::performWithIndex(2);
    SetLayerOpacityCommand::performWithIndexAndOpacity(2, 0);
    settle();
    EXPECT_NEAR(darkEdge(*thumbnail), half, 1.5) << "transparent";
    // A pan moves the content by the pan times the thumbnail's width over the extent.
    state().setViewTransform(cg::AffineTransform::makeTranslation(200, 0));
    settle();
    EXPECT_NEAR(darkEdge(*thumbnail), half + 200 * thumbnail->bounds().size.width / 768, 1.5) << "panned";
    saveSnapshot("layers_panel_panned.png");
}

TEST_F(LayersPanelTouchTest, DeleteModeOnThePhone) {
    fillRightHalf(layer(2));
    showPanel(false);
    panel->setInDeleteModeAnimated(true, false);
    settle();
    saveSnapshot("layers_panel_phone_delete.png");
    auto cell = cellAt<DrawLayerView>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().size.height, 97);
    EXPECT_EQ(cell->outlets().mainItemsContainer->frame().origin.x, -37);
    EXPECT_TRUE(cell->outlets().optionItemsContainer->isHidden());
    EXPECT_FALSE(cell->isShowingReorderControl());
}

}  // namespace
