/*
 * Writes a picked colour to where it will be used: a swatch of the open page's palette, or the
 * settings of the last painting tool. A missing model, page or settings object ends the call
 * quietly.
 */
#include "app/Classes/control/commands/color_commands.h"

#include <utility>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/model/model.h"

void SetSwatchWithColorCommand::performWithSwatchAndColor(std::int32_t swatch, KPXColorValuePtr color) {
    auto model = Model::instance();
    if (!model) return;
    auto state = model->sketchEditingState();
    if (!state || state->editInProgress()) return;
    // Swatches count from 1 and the palette from 0, so swatch 5 writes index 4, while 0 and 6 are
    // dropped here.
    if (swatch < 1 || swatch > PagePalette::kNumColors) return;
    auto page = std::dynamic_pointer_cast<PageInstance>(state->page());
    if (!page || !page->palette()) return;
    page->palette()->setColorAtIndex(std::move(color), swatch - 1);
}

void SetColorForCurrentPaintingTool::performWithColor(KPXColorValuePtr color) {
    auto model = Model::instance();
    if (!model || !model->appData()) return;
    AppData& data = *model->appData();
    if (data.lastPaintingToolSelected() == kPaintBucket) {
        if (data.paintBucketSettings()) data.paintBucketSettings()->setColor(std::move(color));
    } else if (data.activeBrushSettings()) {
        data.activeBrushSettings()->setColor(std::move(color));
    }
}
