/*
 * Gives null-tolerant access to the shared model. Each getter builds on a shorter one and passes a
 * missing link on as null or an empty value, so callers test only the final result. Nothing is
 * cached, so every call sees the current model.
 */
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

std::shared_ptr<PageEditState> openPageEditState() {
    auto model = Model::instance();
    return model ? model->sketchEditingState() : nullptr;
}

std::shared_ptr<PagePalette> openPagePalette() {
    auto state = openPageEditState();
    // A page that is not a PageInstance becomes null here and counts as having no palette.
    auto page = state ? std::dynamic_pointer_cast<PageInstance>(state->page()) : nullptr;
    return page ? page->palette() : nullptr;
}

std::vector<KPXColorValuePtr> openPagePaletteColors() {
    auto palette = openPagePalette();
    return palette ? palette->colors() : std::vector<KPXColorValuePtr>{};
}

ns::ObserverToken observeModel(const std::string& keyPath, std::function<void()> changed) {
    // Observes the class object, not the current instance, which is why key paths start at
    // "instance.". The change record is dropped, so callbacks read the new value themselves.
    return ns::observeKeyPath(Model::classObject(), keyPath, 0,
                              [changed = std::move(changed)](const ns::KeyValueChange&) { changed(); });
}

}  // namespace tool_settings
