// Layers: a layer added and drawn on, hidden (drawing on it refused while the panel shows why),
// faded; undo on each layer takes back only that layer's strokes; a layer deleted after its
// confirmation; layers reordered by dragging a row and merged.

#include <gtest/gtest.h>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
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

class LayersJourney : public JourneyTest {};

TEST_F(LayersJourney, ReorderByDragAndMerge) {
    ASSERT_EQ(runApp("reorder-and-merge", home()).exitCode, 0);
    EXPECT_EQ(runApp("merged-layer-there", home()).exitCode, 0);
}

TEST_F(LayersJourney, AddHideFadeUndoPerLayerAndDelete) { EXPECT_EQ(runApp("layers", home()).exitCode, 0); }

}  // namespace
}  // namespace journeys
