#pragma once
// The data models of the application's store, defined in code: the current one and the two legacy
// versions of the first product generation, plus the mapping models from each legacy version to the
// current one. Together they stand for the model and mapping resources a bundle would carry.

#include <vector>

#include "platform/store/managed_object_model.h"
#include "platform/store/mapping_model.h"

namespace model_storage_models {

inline constexpr const char* kColorThemeEntity = "ColorTheme";
inline constexpr const char* kPageEntity = "Page";
inline constexpr const char* kAppDataEntity = "AppData";
// The name of the page entity mapping in both legacy mapping models.
inline constexpr const char* kPageMappingName = "PageToPage";

// "ColorTheme", "Page" (guid, creationDate) and "AppData" (toolbarPosition).
store::ModelPtr currentModel();
// The legacy versions: a "Page" with to-one "contents", "thumbnail" (an archived image) and "palette"
// (archived colours); 1.1 adds a to-one "editState".
store::ModelPtr legacyModel1_0();
store::ModelPtr legacyModel1_1();
// Every model version a store may have been written with, newest last.
std::vector<store::ModelPtr> allModels();
// From each legacy version to the current model; the page mapping names its policy class.
std::vector<store::MappingModelPtr> mappingModels();

}  // namespace model_storage_models
