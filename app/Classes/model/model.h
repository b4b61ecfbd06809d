#pragma once
// The application's model singleton: the store, the tool state, the colour themes and the page open
// for editing. Screens watch it through key paths rooted at "instance." on the class object.

#include <memory>

#include "app/Classes/model/app_data.h"
#include "app/Classes/model/color_themes.h"
#include "app/Classes/model/model_storage.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/model/page_instance.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"

class Model;
using ModelPtr = std::shared_ptr<Model>;

class Model : public ns::Object {
public:
    Model();

    static ModelPtr instance();
    // Announces "instance" before and after, but only when the model really changes.
    static void setInstance(ModelPtr model);
    static std::shared_ptr<ns::ClassObject> classObject();
    // Always returns the model; the error says whether it is usable.
    static ModelPtr createWithStorage(ModelStoragePtr storage, ns::ErrorPtr* error = nullptr);

    ns::ErrorPtr prepareWithStorage(ModelStoragePtr storage);
    // Writes the tool state into the settings, then saves the store (which synchronises the settings).
    ns::ErrorPtr save();

    const ModelStoragePtr& storage() const { return storage_; }
    const AppDataPtr& appData() const { return appData_; }
    void setAppData(AppDataPtr appData);
    const std::shared_ptr<ColorThemes>& colorThemes() const { return colorThemes_; }
    void setColorThemes(std::shared_ptr<ColorThemes> themes);
    // Held weakly: the page owns its edit state, so this reads nil once the page is released.
    std::shared_ptr<PageEditState> sketchEditingState() const { return sketchEditingState_.lock(); }
    void setSketchEditingState(const std::shared_ptr<PageEditState>& state);
    const std::shared_ptr<PageInstance>& sketchBeingEdited() const { return sketchBeingEdited_; }
    void setSketchBeingEdited(std::shared_ptr<PageInstance> page);
    // The framework document of the open page.
    const ns::ObjectPtr& documentBeingEdited() const { return documentBeingEdited_; }
    void setDocumentBeingEdited(ns::ObjectPtr document);

private:
    ModelStoragePtr storage_;
    AppDataPtr appData_;
    std::shared_ptr<ColorThemes> colorThemes_;
    std::weak_ptr<PageEditState> sketchEditingState_;
    std::shared_ptr<PageInstance> sketchBeingEdited_;
    ns::ObjectPtr documentBeingEdited_;
};
