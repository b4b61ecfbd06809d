#include "app/Classes/view/nav/sliders/tool_settings_model.h"

#include "app/Classes/model/model.h"
#include "app/Classes/model/page_instance.h"

namespace tool_settings {

AppDataPtr appData() {
    auto model = Model::instance();
    return model ? model->appData() : nullptr;
}

std::string selectedTool() {
    auto data = appData();
    return data ? data->toolSelected() : std::string();
}

StrokeSettingsDataPtr activeBrushSettings() {
    auto data = appData();
    return data ? data->activeBrushSettings() : nullptr;
}

PaintBucketSettingsDataPtr paintBucketSettings() {
    auto data = appData();
    return data ? data->paintBucketSettings() : nullptr;
}

std::vector<KPXColorValuePtr> openPagePaletteColors() {
    auto model = Model::instance();
    auto state = model ? model->sketchEditingState() : nullptr;
    auto page = state ? std::dynamic_pointer_cast<PageInstance>(state->page()) : nullptr;
    if (!page || !page->palette()) return {};
    return page->palette()->colors();
}

ns::ObserverToken observeModel(const std::string& keyPath, std::function<void()> changed) {
    return ns::observeKeyPath(Model::classObject(), keyPath, 0,
                              [changed = std::move(changed)](const ns::KeyValueChange&) { changed(); });
}

}  // namespace tool_settings
