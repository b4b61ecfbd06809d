/*
 * Passes a command's value on to the settings kept under the shared Model: the eraser size goes to
 * its app data, the opacity and colour to the paint bucket settings found there. While a link of
 * that chain is null, the call does nothing.
 */
#include "app/Classes/control/commands/eraser_and_bucket_commands.h"

#include <utility>

#include "app/Classes/model/model.h"

namespace {

AppData* appData() {
    auto model = Model::instance();
    return model ? model->appData().get() : nullptr;
}

PaintBucketSettingsData* bucket() {
    AppData* data = appData();
    return data ? data->paintBucketSettings().get() : nullptr;
}

}  // namespace

void EraserSizeCommand::performWithEraserSize(float size) {
    if (AppData* data = appData()) data->setEraserSize(size);
}

void PaintBucketOpacityCommand::performWithOpacity(float opacity) {
    if (auto* settings = bucket()) settings->setOpacity(opacity);
}

void PaintBucketColorCommand::performWithColor(KPXColorValuePtr color) {
    if (auto* settings = bucket()) settings->setColor(std::move(color));
}
