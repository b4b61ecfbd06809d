#pragma once
// What the tool-settings controls read of the application model; each answers null (or the fallback) while
// no model is installed.

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/model/app_data.h"
#include "app/Classes/model/stroke_settings_data.h"
#include "app/Classes/model/page_edit_state.h"
#include "platform/foundation/key_value_observing.h"

class PagePalette;

namespace tool_settings {

AppDataPtr appData();
// The selected tool's identifier; empty without a model.
std::string selectedTool();
StrokeSettingsDataPtr activeBrushSettings();
PaintBucketSettingsDataPtr paintBucketSettings();
// The edit state of the page open for editing; null when none is.
std::shared_ptr<PageEditState> openPageEditState();
// The open page's palette; null without an open page.
std::shared_ptr<PagePalette> openPagePalette();
// The open page's five palette swatches, in order; empty without an open page.
std::vector<KPXColorValuePtr> openPagePaletteColors();

// Observes a key path rooted at "instance." on the Model class, with no options.
ns::ObserverToken observeModel(const std::string& keyPath, std::function<void()> changed);

}  // namespace tool_settings
