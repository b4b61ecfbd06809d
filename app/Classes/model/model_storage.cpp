/*
 * Opens the application's store by checking for a file, migrating it if needed, attaching it to a
 * coordinator and only then making the context. The create functions return the storage object
 * even when this fails, so callers must look at the error; a new storage that failed has no
 * context. Settings are picked by store type, and save() covers both the context and the settings.
 * A store can also be moved aside under a new name.
 */
#include "app/Classes/model/model_storage.h"

#include <ctime>

#include "app/Classes/model/model_storage_migration.h"
#include "app/Classes/model/model_storage_models.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "platform/foundation/file_manager.h"
#include "platform/store/persistent_store.h"

namespace {
// An empty folder gives the bare name, and a folder ending in a slash does not get a second one.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The time is UTC and exact to the second, so two calls within one second give the same suffix;
// removeStorageAtPath deals with such clashes.
std::string brokenSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return std::string(".broken-") + text;
}
}  // namespace

const std::string& ModelStorage::storeFileName() {
    static const std::string name = "ModelStorage.sqlite";
    return name;
}

bool ModelStorage::existsAtPath(const std::string& folder) {
    return ns::FileManager::defaultManager()->fileExistsAtPath(joinPath(folder, storeFileName()));
}

bool ModelStorage::storeAtPathNeedsMigration(const std::string& folder) {
    const std::string path = joinPath(folder, storeFileName());
    if (!ns::FileManager::defaultManager()->fileExistsAtPath(path)) return false;
    auto metadata = store::PersistentStoreCoordinator::metadataForPersistentStoreOfType(store::NSSQLiteStoreType, path,
                                                                                       nullptr);
    // Unreadable metadata answers false, as a missing file does; true means a store that was read
    // and does not fit the current model.
    if (!metadata) return false;
    return !model_storage_models::currentModel()->isConfigurationCompatibleWithStoreMetadata(std::nullopt, *metadata);
}

ModelStoragePtr ModelStorage::createStorageAtPath(const std::string& folder, ns::ErrorPtr* error) {
    return createStorageAtPathStorePath(folder, joinPath(folder, storeFileName()), error);
}

ModelStoragePtr ModelStorage::createStorageAtPathStorePath(const std::string& dataFolder, const std::string& storePath,
                                                           ns::ErrorPtr* error) {
    auto storage = std::make_shared<ModelStorage>();
    ns::ErrorPtr result = storage->prepareWithType(store::NSSQLiteStoreType, storePath, dataFolder, false);
    if (error) *error = result;
    return storage;
}

ModelStoragePtr ModelStorage::createStorageInMemory(ns::ErrorPtr* error) {
    auto storage = std::make_shared<ModelStorage>();
    // There is no store path, so the migration step is skipped, but the data folder is still the
    // real documents folder.
    ns::ErrorPtr result = storage->prepareWithType(store::NSInMemoryStoreType, std::nullopt, kpx::NSDocumentsDirectory(), false);
    if (error) *error = result;
    return storage;
}

// Renames the store file instead of deleting it and returns the new path. No value means nothing
// was moved, either because there was no store or because the move failed.
std::optional<std::string> ModelStorage::removeStorageAtPath(const std::string& folder) {
    const auto& files = ns::FileManager::defaultManager();
    const std::string path = joinPath(folder, storeFileName());
    if (!files->fileExistsAtPath(path)) return std::nullopt;
    std::string aside = path + brokenSuffix();
    // Tries "-2", "-3" and so on until the name is free, building the time stamp anew each round.
    for (int n = 2; files->fileExistsAtPath(aside); ++n) aside = path + brokenSuffix() + "-" + std::to_string(n);
    if (!files->moveItemAtPath(path, aside)) return std::nullopt;
    return aside;
}

ns::ErrorPtr ModelStorage::prepareWithType(const std::string& type, const std::optional<std::string>& storePath,
                                           const std::string& dataPath, bool readOnly) {
    // Folder, settings and model are set before anything can fail, so the settings are there even
    // when an error is returned below.
    documentsDirectory_ = dataPath;
    settings_ = type == store::NSInMemoryStoreType ? ModelSettingsStorage::memorySettingsStorage()
                                                   : ModelSettingsStorage::standardSettingsStorage();
    model_ = model_storage_models::currentModel();
    // Migration must finish before the coordinator opens the file. A store that does not exist yet
    // has nothing to migrate and goes straight to being added.
    if (storePath && ns::FileManager::defaultManager()->fileExistsAtPath(*storePath)) {
        if (ns::ErrorPtr error = ModelStorageMigration::migrateStoreAtURL(*storePath, dataPath, type, model_)) return error;
    }
    ns::Dictionary options{{store::NSMigratePersistentStoresAutomaticallyOption, ns::Value(true)},
                           {store::NSInferMappingModelAutomaticallyOption, ns::Value(true)}};
    if (readOnly) options[store::NSReadOnlyPersistentStoreOption] = ns::Value(true);
    coordinator_ = std::make_shared<store::PersistentStoreCoordinator>(model_);
    ns::ErrorPtr error;
    // Returning here leaves the context unmade, which is what other code tests to see whether the
    // store is usable.
    if (!coordinator_->addPersistentStore(type, std::nullopt, storePath.value_or(""), options, &error)) return error;
    context_ = store::ManagedObjectContext::make(coordinator_);
    return nullptr;
}

ns::ErrorPtr ModelStorage::save() {
    ns::ErrorPtr error;
    if (context_) context_->save(&error);
    // Runs even if the context failed to save, so the settings are not held back by a store error.
    // The returned error speaks for the context alone, and is null when there is no context.
    if (settings_) settings_->synchronize();
    return error;
}
