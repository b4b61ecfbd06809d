#pragma once
// The open page's edit state and its active drawing layer, read afresh from the model by every stroke
// command: nothing about a page or layer is kept between commands but the stroke session's weak handle.

#include <memory>
#include <optional>

#include "app/Classes/model/model.h"

struct StrokeTarget {
    std::shared_ptr<PageEditState> state;
    artwork::Layer* layer = nullptr;
};

// The edit state when a drawing layer is active; none without a model, page or active layer, or with
// the photo layer active.
inline std::optional<StrokeTarget> activeDrawingLayer() {
    auto model = Model::instance();
    if (!model || !model->appData()) return std::nullopt;
    auto state = model->sketchEditingState();
    if (!state || !state->activeLayer() || !state->isDrawingLayerActive()) return std::nullopt;
    return StrokeTarget{state, state->activeLayer()};
}

inline AppData& strokeAppData() { return *Model::instance()->appData(); }

// The open page's edit state, whatever layer is active.
inline std::shared_ptr<PageEditState> openEditState() {
    auto model = Model::instance();
    return model ? model->sketchEditingState() : nullptr;
}

// The eraser's width: its size, but never 0.1 or less. Pressure plays no part.
inline float eraserSampleWidth() {
    const float size = strokeAppData().eraserSize();
    return size > 0.1f ? size : 0.1f;
}
