// Layers: a layer added and drawn on, hidden (drawing on it refused while the panel shows why),
// faded; undo on each layer takes back only that layer's strokes; a layer deleted after its
// confirmation; layers reordered by dragging a row and merged; with three and with four layers every row
// dragged to every other place, up and down, the panel showing the order it dropped into and the saved page
// keeping it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/kept_pages.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

// The layers panel with two layers, as it opens above the toolbar's bottom.
constexpr cg::Point kAddLayer{99, 516};
constexpr cg::Point kDeleteLayer{216, 516};
constexpr cg::Point kTopLayerEye{88, 563};
constexpr cg::Point kTopLayerOpacityKnob{314, 610};
constexpr cg::Point kSecondLayerRow{212, 666};
// The panel's grey frame, when it is open.
constexpr cg::Point kPanelProbe{367, 600};
// The red button of the delete confirmation.
constexpr cg::Point kConfirmDelete{258, 655};

constexpr double kFirstY = 150, kSecondY = 250, kRefusedY = 350;
constexpr cg::Point kOnFirst{475, kFirstY}, kOnSecond{475, kSecondY};

bool panelShows(const cg::ImagePtr& screen) { return !isPaper(colourAt(screen, kPanelProbe)); }

// Red pixels of the confirmation's delete button.
int redOfTheDeleteButton(const cg::ImagePtr& screen) {
    int red = 0;
    for (double y = kConfirmDelete.y - 12; y < kConfirmDelete.y + 12; ++y)
        for (double x = kConfirmDelete.x - 40; x < kConfirmDelete.x + 40; ++x) {
            const Rgb c = colourAt(screen, {x, y});
            red += c[0] > 150 && c[1] < 100 && c[2] < 100;
        }
    return red;
}

RegisteredScript layers("layers", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.penStroke(penLine({300, kFirstY}, {650, kFirstY}, 0.5), 0, "stroke on the first layer");
    d.click(kLayers, "layers panel");
    d.click({99, 561}, "add a layer");
    d.click(kLayers, "close the panel");
    d.penStroke(penLine({300, kSecondY}, {650, kSecondY}, 0.5), 0, "stroke on the new layer");

    // Hidden, the new layer's stroke goes from sight and the layer takes no drawing: the panel
    // comes up to show why.
    d.click(kLayers, "layers panel");
    d.click(kTopLayerEye, "hide the new layer");
    auto shown = d.screen();
    d.check(!isInk(colourAt(shown, kOnSecond)), "the hidden layer's stroke is out of sight");
    d.check(isInk(colourAt(shown, kOnFirst)), "the first layer's stroke stays");
    d.click(kLayers, "close the panel");
    d.check(!panelShows(d.screen()), "the panel is closed");
    d.penStroke(penLine({300, kRefusedY}, {650, kRefusedY}, 0.5), 0, "draw on the hidden layer");
    shown = d.screen();
    d.check(!isInk(colourAt(shown, {475, kRefusedY})), "a hidden layer takes no drawing");
    d.check(panelShows(shown), "the layers panel shows why");
    d.click(kTopLayerEye, "show the layer again");
    d.check(isInk(colourAt(d.screen(), kOnSecond)), "its stroke is back");

    // Faded, the layer's stroke lightens; the other layer's keeps its ink.
    d.mouseDrag(line(kTopLayerOpacityKnob, {160, kTopLayerOpacityKnob.y}, 15), "fade the layer");
    shown = d.screen();
    const Rgb faded = colourAt(shown, kOnSecond);
    d.check(!isInk(faded) && !isPaper(faded), "the faded layer's stroke is lighter");
    d.check(isInk(colourAt(shown, kOnFirst)), "the first layer keeps its ink");

    // Undo on the new layer, as often as it goes, never takes the first layer's stroke.
    d.click(kLayers, "close the panel");
    for (int i = 0; i < 4; ++i) d.click(kUndo, "undo on the new layer");
    shown = d.screen();
    d.check(isPaper(colourAt(shown, kOnSecond)), "undo takes the new layer's stroke");
    d.check(isInk(colourAt(shown, kOnFirst)), "undo on the new layer leaves the first layer's stroke");
    // On the first layer undo takes its stroke.
    d.click(kLayers, "layers panel");
    d.click(kSecondLayerRow, "choose the first layer");
    d.click(kLayers, "close the panel");
    d.click(kUndo, "undo on the first layer");
    d.check(isPaper(colourAt(d.screen(), kOnFirst)), "undo on the first layer takes its stroke");

    // Delete asks first.
    d.click(kLayers, "layers panel");
    const auto beforeDelete = d.screen();
    d.click(kDeleteLayer, "delete a layer");
    d.check(redOfTheDeleteButton(d.screen()) > 300, "a confirmation with a red delete button shows");
    d.click(kConfirmDelete, "confirm the delete");
    const auto afterDelete = d.screen();
    d.check(redOfTheDeleteButton(afterDelete) == 0, "the confirmation is gone");
    d.check(differingPixels(beforeDelete, afterDelete, {70, 480, 300, 260}) > 300, "the panel lists one layer fewer");
});

// Two layers, each with a stroke, and the layers panel open on the new (top, selected) one.
void twoLayersWithThePanelOpen(JourneyDriver& d) {
    openTheFirstPage(d);
    d.penStroke(penLine({300, kFirstY}, {650, kFirstY}, 0.5), 0, "stroke on the first layer");
    d.click(kLayers, "layers panel");
    d.click({99, 561}, "add a layer");
    d.click(kLayers, "close the panel");
    d.penStroke(penLine({300, kSecondY}, {650, kSecondY}, 0.5), 0, "stroke on the new layer");
    d.click(kLayers, "layers panel");
}

// The selected row's opacity knob and the merge confirmation are the panel's blue.
bool isBlue(const Rgb& c) { return c[2] > 180 && c[0] < 120; }
constexpr cg::Point kKnobOfTheTopRow{314, 610}, kKnobOfTheBottomRow{314, 655};
constexpr cg::Point kConfirmMerge{260, 656};

// Reordered by dragging the selected row below the other, then merged: one layer holds both strokes,
// and it stays so after a relaunch.
RegisteredScript reorderAndMerge("reorder-and-merge", [](JourneyDriver& d) {
    twoLayersWithThePanelOpen(d);
    d.check(isBlue(colourAt(d.screen(), kKnobOfTheTopRow)), "the new layer's row is on top, selected");
    d.mouseDrag(line({346, 593}, {346, 720}, 40), "drag the selected row below the other");
    auto shown = d.screen();
    d.check(isBlue(colourAt(shown, kKnobOfTheBottomRow)) && !isBlue(colourAt(shown, kKnobOfTheTopRow)),
            "the dragged row stays below the other on release");
    d.check(isInk(colourAt(shown, kOnFirst)) && isInk(colourAt(shown, kOnSecond)), "both strokes stay");

    d.click({212, 561}, "choose the top layer");
    d.click({275, 516}, "merge it down");
    d.check(isBlue(colourAt(d.screen(), kConfirmMerge)), "the merge asks for confirmation");
    d.click(kConfirmMerge, "confirm the merge");
    d.click(kLayers, "close the panel");
    d.click(kLayers, "layers panel");
    shown = d.screen();
    d.check(isPaper(colourAt(shown, {99, 516})), "the panel lists one layer");
    d.check(isInk(colourAt(shown, kOnFirst)) && isInk(colourAt(shown, kOnSecond)), "the merged layer holds both strokes");
});

RegisteredScript mergedLayerThere("merged-layer-there", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.click(kLayers, "layers panel");
    const auto shown = d.screen();
    d.check(isPaper(colourAt(shown, {99, 516})), "one layer after the relaunch");
    d.check(isInk(colourAt(shown, kOnFirst)) && isInk(colourAt(shown, kOnSecond)), "with both strokes");
});

// Every ordered pair of distinct drawing rows, in the order the table drags them: row `from` to the place of
// row `to`.
std::vector<std::pair<int, int>> everyMove(int layers) {
    std::vector<std::pair<int, int>> moves;
    for (int from = 0; from < layers; ++from)
        for (int to = 0; to < layers; ++to)
            if (from != to) moves.push_back({from, to});
    return moves;
}

template <class T>
void move(std::vector<T>& order, int from, int to) {
    T moved = order[static_cast<std::size_t>(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moved);
}

// Each drawing layer holds one stroke of its own, the bottom one highest on the page.
double strokeY(int layer) { return 160.0 + 90 * layer; }

// The ink heights of the drawing rows as the panel shows them, top first.
std::vector<double> rowsShown(const LayersPanelOnScreen& panel) {
    std::vector<std::pair<double, double>> rows;
    for (std::size_t r = 0; r + 1 < panel.rows.size(); ++r) rows.push_back({panel.rows[r].cell.midY(), panel.rows[r].inkMiddle});
    std::sort(rows.begin(), rows.end());
    std::vector<double> inks;
    for (const auto& [y, ink] : rows) inks.push_back(ink);
    return inks;
}

void reorderEveryRow(JourneyDriver& d, int layers) {
    openTheFirstPage(d);
    d.penStroke(penLine({300, strokeY(0)}, {650, strokeY(0)}, 0.5), 0, "a stroke on the first layer");
    for (int k = 1; k < layers; ++k) {
        d.click(kLayers, "layers panel");
        const LayersPanelOnScreen panel = layersPanelOnScreen();
        if (!d.check(panel.found, "the layers panel opens")) return;
        d.click({panel.addButton.midX(), panel.addButton.midY()}, "add a layer");
        d.click(kLayers, "close the panel");
        d.penStroke(penLine({300, strokeY(k)}, {650, strokeY(k)}, 0.5), 0, "a stroke on the new layer");
    }
    d.click(kLayers, "layers panel");
    for (const auto& [from, to] : everyMove(layers)) {
        const LayersPanelOnScreen before = layersPanelOnScreen();
        if (!d.check(static_cast<int>(before.rows.size()) == layers + 1, "the panel lists every layer and the photo"))
            return;
        std::vector<double> expected = rowsShown(before);
        move(expected, from, to);
        // The row's top goes to the top its new place has once the other rows close up.
        double placeTop = before.rows.front().cell.minY();
        for (int r = 0, placed = 0; placed < to; ++r) {
            if (r == from) continue;
            placeTop += before.rows[static_cast<std::size_t>(r)].cell.height();
            ++placed;
        }
        const auto& row = before.rows[static_cast<std::size_t>(from)];
        if (!d.check(row.grip.has_value(), "the row shows its reorder grip")) return;
        const cg::Point grip{row.grip->midX(), row.grip->midY()};
        // A little further than the place, as a hand goes.
        const double past = to > from ? 3 : -3;
        d.mouseDrag(line(grip, {grip.x, grip.y + placeTop - row.cell.minY() + past}, 40),
                    "drag row " + std::to_string(from) + " to " + std::to_string(to));
        d.check(rowsShown(layersPanelOnScreen()) == expected,
                "row " + std::to_string(from) + " dropped at " + std::to_string(to) + ": the panel shows that order");
    }
    // Every stroke still shows.
    const auto page = d.screen();
    for (int k = 0; k < layers; ++k) d.check(isInk(colourAt(page, {475, strokeY(k)})), "every layer's stroke shows");
}

RegisteredScript reorderThree("reorder-three-layers", [](JourneyDriver& d) { reorderEveryRow(d, 3); });
RegisteredScript reorderFour("reorder-four-layers", [](JourneyDriver& d) { reorderEveryRow(d, 4); });

// The order the saved page keeps, top layer first, each layer named by its stroke's rank from the top of the
// page (0 the highest, the first layer's); and the order the same moves give from the order the layers were
// added in.
std::vector<int> savedOrder(const std::filesystem::path& home) {
    const auto drawings = keptDrawings(home);
    if (drawings.size() != 1) return {};
    std::vector<double> inks(drawings.front().layerInkMiddles.rbegin(), drawings.front().layerInkMiddles.rend());
    std::vector<double> sorted = inks;
    // The drawing's heights grow up the page.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    std::vector<int> ranks;
    for (double ink : inks) ranks.push_back(static_cast<int>(std::find(sorted.begin(), sorted.end(), ink) - sorted.begin()));
    return ranks;
}

std::vector<int> orderAfterEveryMove(int layers) {
    // Top first: the last layer added holds the lowest stroke, whose rank is layers - 1.
    std::vector<int> order;
    for (int k = layers - 1; k >= 0; --k) order.push_back(k);
    for (const auto& [from, to] : everyMove(layers)) move(order, from, to);
    return order;
}

class LayersJourney : public JourneyTest {};

TEST_F(LayersJourney, EveryRowOfThreeMovesToEveryPlaceAndThePageKeepsTheOrder) {
    ASSERT_EQ(runApp("reorder-three-layers", home()).exitCode, 0);
    EXPECT_EQ(savedOrder(home()), orderAfterEveryMove(3));
}

TEST_F(LayersJourney, EveryRowOfFourMovesToEveryPlaceAndThePageKeepsTheOrder) {
    ASSERT_EQ(runApp("reorder-four-layers", home()).exitCode, 0);
    EXPECT_EQ(savedOrder(home()), orderAfterEveryMove(4));
}

TEST_F(LayersJourney, ReorderByDragAndMerge) {
    ASSERT_EQ(runApp("reorder-and-merge", home()).exitCode, 0);
    EXPECT_EQ(runApp("merged-layer-there", home()).exitCode, 0);
}

TEST_F(LayersJourney, AddHideFadeUndoPerLayerAndDelete) { EXPECT_EQ(runApp("layers", home()).exitCode, 0); }

}  // namespace
}  // namespace journeys
