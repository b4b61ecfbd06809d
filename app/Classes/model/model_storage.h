#pragma once
// The application's persistent store "ModelStorage.sqlite" in the Documents folder, with its one
// main-thread context, the settings storage and the data folder. Opening a store of an older model
// version first migrates it (ModelStorageMigration).

#include <memory>
#include <optional>
#include <string>

#include "app/Classes/model/model_settings_storage.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/managed_object_model.h"
#include "platform/store/persistent_store_coordinator.h"

class ModelStorage;
using ModelStoragePtr = std::shared_ptr<ModelStorage>;

class ModelStorage : public ns::Object {
public:
    static const std::string& storeFileName();
    static bool existsAtPath(const std::string& folder);
    static bool storeAtPathNeedsMigration(const std::string& folder);
    // The storage is always returned; without a context when preparing failed (the error says why).
    static ModelStoragePtr createStorageAtPath(const std::string& folder, ns::ErrorPtr* error = nullptr);
    static ModelStoragePtr createStorageAtPathStorePath(const std::string& dataFolder, const std::string& storePath,
                                                        ns::ErrorPtr* error = nullptr);
    static ModelStoragePtr createStorageInMemory(ns::ErrorPtr* error = nullptr);
    // Moves a store that could not be opened aside as "ModelStorage.sqlite.broken-<date and time>"
    // rather than deleting it: the failure may have been passing (a lock, an I/O error) and the file
    // still holds the themes and unmigrated pages. The path moved to, or none.
    static std::optional<std::string> removeStorageAtPath(const std::string& folder);

    ns::ErrorPtr prepareWithType(const std::string& type, const std::optional<std::string>& storePath,
                                 const std::string& dataPath, bool readOnly);
    // Saves the context, then synchronises the settings whatever the outcome.
    ns::ErrorPtr save();

    const store::ModelPtr& model() const { return model_; }
    const std::shared_ptr<store::ManagedObjectContext>& context() const { return context_; }
    const std::shared_ptr<store::PersistentStoreCoordinator>& coordinator() const { return coordinator_; }
    const std::shared_ptr<ModelSettingsStorage>& settings() const { return settings_; }
    const std::string& documentsDirectory() const { return documentsDirectory_; }

private:
    store::ModelPtr model_;
    std::shared_ptr<store::ManagedObjectContext> context_;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator_;
    std::shared_ptr<ModelSettingsStorage> settings_;
    std::string documentsDirectory_;
};
