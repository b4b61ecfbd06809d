/*
 * Turns a tap point into a region fill. It takes the page state, tool and active layer from the
 * shared model, gives up with null if one of them rules the fill out, picks a colour for the tool
 * and packs everything into a RegionFillTask. The task then goes on the main model queue or runs
 * to its end inside the call.
 */
#include "app/Classes/control/commands/region_fill_command.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"

namespace {

// With no colour set this gives black, but keeps the opacity. Otherwise the colour is converted to
// the default RGB space first, since it may be held in another one.
geom::Vector<4, float> fillColour(const KPXColorValuePtr& color, float opacity) {
    if (!color) return {0.0f, 0.0f, 0.0f, opacity};
    const auto rgb = KPXColorSpace::defaultRGB()->convert(*color);
    return {rgb->component(0), rgb->component(1), rgb->component(2), opacity};
}

}  // namespace

std::shared_ptr<RegionFillTask> RegionFillCommand::performWithPoint(cg::Point point, float scale,
                                                                    std::shared_ptr<KPXCommandResponder> responder,
                                                                    bool async) {
    const ModelPtr model = Model::instance();
    const AppDataPtr data = model ? model->appData() : nullptr;
    const std::shared_ptr<PageEditState> state = model ? model->sketchEditingState() : nullptr;
    if (!data || !state) return nullptr;
    const std::string tool = data->toolSelected();
    const bool bucket = tool == kPaintBucket;
    const bool eraser = tool == kEraser;
    if (!data->isBrushToolSelected() && !bucket && !eraser) return nullptr;
    artwork::Layer* layer = state->activeLayer();
    if (!layer || !state->isDrawingLayerActive() || !layer->visible() || state->editInProgress()) return nullptr;

    auto chained = errorResponder(std::move(responder));
    // All zeros is the eraser's colour and stays so, because both branches below exclude the
    // eraser. A bucket without settings falls through to the brush's colour.
    geom::Vector<4, float> colour{0.0f, 0.0f, 0.0f, 0.0f};
    if (bucket && data->paintBucketSettings()) {
        colour = fillColour(data->paintBucketSettings()->color(), data->paintBucketSettings()->opacity());
    } else if (!eraser && data->activeBrushSettings()) {
        colour = fillColour(data->activeBrushSettings()->color(), data->activeBrushSettings()->opacity());
    }
    const geom::Vector<2, float> location{float(point.x), float(point.y)};
    // The tolerance passed is 0.
    auto task = RegionFillTask::taskWithResponder(chained, state, &colour, &location, 0.0f, scale);
    if (async) {
        KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    } else {
        task->runToCompletion();
    }
    return task;
}

// Synchronous and without a responder: the task has run to completion when this returns.
std::shared_ptr<RegionFillTask> RegionFillCommand::performWithPoint(cg::Point point, float scale) {
    return performWithPoint(point, scale, nullptr, false);
}
