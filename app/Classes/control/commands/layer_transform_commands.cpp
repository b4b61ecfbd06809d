#include "app/Classes/control/commands/layer_transform_commands.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "framework/Classes/model/kpx_errors.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"

namespace {

constexpr const char* kBeginFailed = "$$$/BeginTransformActiveLayerHandler/Failed=Could not draw";
constexpr const char* kContinueFailed = "$$$/ContinueTransformActiveLayerHandler/Failed=Could not draw";
constexpr const char* kEndTransformFailed = "$$$/EndTransformActiveLayerHandler/Failed=Could not draw";

// The content's bounds when the transform under way began; every continue measures its limits
// against them. One gesture drives one transform at a time, so one box serves all.
geom::Box<float> initialLayerBounds;

// The active layer when it is visible; `wantEdit` says whether the transform's edit must be open. A
// merge awaiting confirmation is no open edit: a preview then would change the layer outside any edit.
struct TransformTarget {
    std::shared_ptr<PageEditState> state;
    artwork::Layer* layer = nullptr;
};
std::optional<TransformTarget> visibleActiveLayer(bool wantEdit) {
    auto state = openEditState();
    if (!state) return std::nullopt;
    artwork::Layer* layer = state->activeLayer();
    if (!layer || !layer->visible()) return std::nullopt;
    const bool ready = wantEdit ? state->editMode() == PageEditState::kEditModeEditing : !state->editInProgress();
    if (!ready) return std::nullopt;
    return TransformTarget{state, layer};
}

void throwIfFailed(const ns::ErrorPtr& error) {
    if (error) throw base::Fault(error);
}

// Pulls a value that went `overshoot` (> 0) past its limit back towards it, more the further it went.
float rubberBand(float overshoot, float exponent) { return std::pow(overshoot + 1.0f, exponent) - 1.0f; }

// `value` brought into [low, high]; with bounce, allowed past the end it crossed by a damped amount.
float limitOffset(float value, float low, float high, bool bounce, bool& limited) {
    if (value >= low && value <= high) return value;
    limited = true;
    const float k = std::clamp(value, low, high);
    if (!bounce) return k;
    const float d = value - k;
    return d > 0 ? k + rubberBand(d, 0.8f) : k - rubberBand(-d, 0.8f);
}

}  // namespace

void BeginTransformActiveLayerCommand::perform() {
    auto target = visibleActiveLayer(false);
    if (!target) return;
    PageEditState& state = *target->state;
    try {
        throwIfFailed(state.beginEditingCanUndo(target->layer, true));
        initialLayerBounds = graphics::AllGraphicsTightBounds::calculate(*target->layer);
    } catch (const std::exception& e) {
        // No half-begun transform is left behind for the continues to build on.
        state.abortEditing();
        presentError(kpx::NSCommandFailed(kBeginFailed, base::NSErrorWithException(e)));
    }
}

bool ContinueTransformActiveLayerCommand::performWithCenterOffsetScaleAngleBounce(cg::Point center, cg::Point offset,
                                                                                 float scale, float angle,
                                                                                 bool bounce) {
    auto target = visibleActiveLayer(true);
    if (!target) return false;
    PageEditState& state = *target->state;
    bool limited = false;
    try {
        state.revertEditing();
        const float cx = static_cast<float>(center.x);
        const float cy = static_cast<float>(center.y);
        float s = scale;
        float ox = static_cast<float>(offset.x);
        float oy = static_cast<float>(offset.y);
        const geom::Box<float>& ib = initialLayerBounds;
        if (!ib.isEmpty()) {
            const cg::Size canvas = AppDataConstants::canvasSize();
            const float w = static_cast<float>(canvas.width);
            const float h = static_cast<float>(canvas.height);
            const float maxScale = std::max(1.0f, std::min(w / (ib.x1 - ib.x0), h / (ib.y1 - ib.y0)));
            if (s > maxScale) {
                limited = true;
                s = bounce ? maxScale + rubberBand(s - maxScale, 0.25f) : maxScale;
            }
            const float sx0 = cx + s * (ib.x0 - cx), sx1 = cx + s * (ib.x1 - cx);
            const float sy0 = cy + s * (ib.y0 - cy), sy1 = cy + s * (ib.y1 - cy);
            ox = limitOffset(ox, std::min(-w, ib.x0) - sx0, std::max(w, ib.x1) - sx1, bounce, limited);
            oy = limitOffset(oy, std::min(-h, ib.y0) - sy0, std::max(h, ib.y1) - sy1, bounce, limited);
        }
        const float c = std::cos(angle), sn = std::sin(angle);
        const geom::Affinity<float> m = geom::Affinity<float>::translation(cx + ox, cy + oy) *
                                        geom::Affinity<float>(s * c, -s * sn, s * sn, s * c, 0, 0) *
                                        geom::Affinity<float>::translation(-cx, -cy);
        target->layer->setTransform(m);
    } catch (const std::exception& e) {
        state.abortEditing();
        presentError(kpx::NSCommandFailed(kContinueFailed, base::NSErrorWithException(e)));
    }
    return limited;
}

void EndTransformActiveLayerCommand::perform() {
    auto target = visibleActiveLayer(true);
    if (!target) return;
    PageEditState& state = *target->state;
    try {
        const geom::Affinity<float> preview = target->layer->transform();
        // A gesture that moved nothing leaves no undo step behind.
        if (preview.m00 == 1 && preview.m01 == 0 && preview.m10 == 0 && preview.m11 == 1 && preview.tx == 0 &&
            preview.ty == 0) {
            throwIfFailed(state.abortEditing());
            return;
        }
        // Baking on top of a preview that did not go away would apply it twice.
        throwIfFailed(state.revertEditing());
        graphics::AllGraphicsAffineTransformer::transform(*target->layer, preview);
        throwIfFailed(state.endEditing());
    } catch (const std::exception& e) {
        state.abortEditing();
        presentError(kpx::NSCommandFailed(kEndTransformFailed, base::NSErrorWithException(e)));
    }
}
