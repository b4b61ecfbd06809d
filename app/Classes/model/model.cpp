/*
 * Wires the store, tool state and colour themes into one observable object and publishes the
 * current one through a class object. Creation attaches the storage first, then builds the tool
 * state and the themes from it; installing the result with setInstance is a separate step. The
 * setters make their assignment inside changeValueForKey, so observers are told around the real
 * change.
 */
#include "app/Classes/model/model.h"

#include "framework/Classes/model/kpx_errors.h"

namespace {
constexpr const char* kInstance = "instance";

// The static sits inside a function so that it is built on first use, whatever order the program's
// other statics are initialised in.
ModelPtr& sharedInstance() {
    static ModelPtr instance;
    return instance;
}
}  // namespace

Model::Model() {
    declareProperty("storage", [this] { return ns::Variant(storage_); });
    declareProperty("appData", [this] { return ns::Variant(appData_); });
    declareProperty("colorThemes", [this] { return ns::Variant(colorThemes_); });
    declareProperty("sketchEditingState", [this] { return ns::Variant(sketchEditingState_.lock()); });
    declareProperty("sketchBeingEdited", [this] { return ns::Variant(sketchBeingEdited_); });
    declareProperty("documentBeingEdited", [this] { return ns::Variant(documentBeingEdited_); });
}

ModelPtr Model::instance() { return sharedInstance(); }

void Model::setInstance(ModelPtr model) {
    if (model == sharedInstance()) return;
    auto classObject = Model::classObject();
    classObject->willChangeValueForKey(kInstance);
    // The old model is held in a local until the function ends, so it is not released between the
    // two notices, while observers may still be moving from it to the new one.
    auto previous = std::exchange(sharedInstance(), std::move(model));
    classObject->didChangeValueForKey(kInstance);
}

std::shared_ptr<ns::ClassObject> Model::classObject() {
    static const std::shared_ptr<ns::ClassObject> object = [] {
        auto classObject = ns::ClassObject::make("Model");
        classObject->declareProperty(kInstance, [] { return ns::Variant(instance()); });
        return classObject;
    }();
    return object;
}

ModelPtr Model::createWithStorage(ModelStoragePtr storage, ns::ErrorPtr* error) {
    auto model = std::make_shared<Model>();
    ns::ErrorPtr result = model->prepareWithStorage(std::move(storage));
    // Written on success too, where it becomes null, so an error left from an earlier call does
    // not linger.
    if (error) *error = result;
    return model;
}

ns::ErrorPtr Model::prepareWithStorage(ModelStoragePtr storage) {
    // The storage is kept even when preparation fails, and it is assigned without a change notice.
    storage_ = std::move(storage);
    AppDataPtr appData = storage_ ? AppData::createAppDataWithStorage(*storage_) : nullptr;
    // A null storage ends here as well, so it is reported with the same error as tool state that
    // could not be created. The colour themes are then left unset.
    if (!appData) return kpx::NSOutOfMemoryError();
    setAppData(std::move(appData));
    setColorThemes(std::make_shared<ColorThemes>(storage_));
    return nullptr;
}

ns::ErrorPtr Model::save() {
    // Has to come before the storage's save, which synchronises the settings; later writes would
    // miss that synchronisation. A model without storage returns null, just like a successful
    // save.
    if (appData_) appData_->prepareForSave();
    return storage_ ? storage_->save() : nullptr;
}

void Model::setAppData(AppDataPtr appData) {
    changeValueForKey("appData", [&] { appData_ = std::move(appData); });
}

void Model::setColorThemes(std::shared_ptr<ColorThemes> themes) {
    changeValueForKey("colorThemes", [&] { colorThemes_ = std::move(themes); });
}

void Model::setSketchEditingState(const std::shared_ptr<PageEditState>& state) {
    changeValueForKey("sketchEditingState", [&] { sketchEditingState_ = state; });
}

void Model::setSketchBeingEdited(std::shared_ptr<PageInstance> page) {
    changeValueForKey("sketchBeingEdited", [&] { sketchBeingEdited_ = std::move(page); });
}

void Model::setDocumentBeingEdited(ns::ObjectPtr document) {
    changeValueForKey("documentBeingEdited", [&] { documentBeingEdited_ = std::move(document); });
}
