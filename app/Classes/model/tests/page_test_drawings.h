#pragma once
// Drawings for the tests of the open page: layers with a number of figures, and edits through the
// edit state.

#include <memory>

#include "app/Classes/model/page_edit_state.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

namespace page_testing {

// A per-layer drawing of `layers` layers (the photo layer included; at least 2), saved.
inline std::unique_ptr<artwork::Artwork> drawingWithLayers(int layers) {
    auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    for (int i = 2; i < layers; ++i) drawing->layers().addChild(*drawing->createLayer());
    drawing->setChanged(false);
    return drawing;
}

inline artwork::Layer* layerAt(artwork::Artwork& drawing, int index) {
    return dynamic_cast<artwork::Layer*>(&drawing.layers().childAt(index));
}

inline artwork::Journal& journalOf(artwork::Layer& layer) {
    return static_cast<artwork::Partition*>(layer.collective())->journal();
}

inline void addFigure(artwork::Layer& layer) {
    using graphics::testing::curve;
    auto figure = graphics::FigureGraphic::create(nullptr);
    figure->setFigure(graphics::testing::makeFigure(true, {0, 0, 0, 1}, {curve(1, {{0, 0}, {10, 0}, {10, 5}})}));
    layer.addChild(*figure);
}

// One undoable stroke on the layer, through the edit state.
inline void stroke(PageEditState& state, artwork::Layer& layer) {
    ASSERT_EQ(state.beginEditingCanUndo(&layer, true), nullptr);
    addFigure(layer);
    ASSERT_EQ(state.endEditing(), nullptr);
}

}  // namespace page_testing
