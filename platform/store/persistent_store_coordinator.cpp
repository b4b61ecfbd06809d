/*
 * Adds at most one store to a coordinator, choosing between creating, opening and migrating from
 * the state of the file and the options. The metadata is read before the store is opened, because
 * the model must match it or a migration must run first. A migration rebuilds the old model from
 * the schema kept in that metadata, writes a second file beside the first, renames it over the
 * original and opens the result. Failures go to the error argument and come back as null, nullopt
 * or false.
 */
#include "platform/store/persistent_store_coordinator.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/foundation/uuid.h"
#include "platform/store/mapping_model.h"
#include "platform/store/migration_manager.h"
#include "platform/store/store_errors.h"

namespace store {

namespace {

// False for a missing file or a folder too. When the size cannot be read, file_size returns the
// largest value, not 0, so such a file doesn't count as empty.
bool isEmptyFile(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) == 0;
}

// Makes a rename in the folder durable, as far as the system allows: a folder that cannot be
// opened is skipped without an error. A bare file name has an empty parent path, which stands for
// the current folder.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PersistentStoreCoordinator::PersistentStoreCoordinator(ModelPtr model) : model_(std::move(model)) {}
PersistentStoreCoordinator::~PersistentStoreCoordinator() = default;

std::shared_ptr<PersistentStore> PersistentStoreCoordinator::addPersistentStore(
    const std::string& type, const std::optional<std::string>&, const std::string& path, const ns::Dictionary& options,
    ns::ErrorPtr* error) {
    // An absent key counts as false, so read-only and both migration options are off unless asked
    // for.
    auto option = [&](const char* key) {
        auto found = options.find(key);
        return found != options.end() && found->second.boolValue();
    };
    if (type != NSSQLiteStoreType && type != NSInMemoryStoreType) {
        fail(error, storeError(NSPersistentStoreInvalidTypeError, "Unknown store type " + type + ".", path));
        return nullptr;
    }
    if (!stores_.empty()) {
        fail(error, storeError(NSPersistentStoreInvalidTypeError, "The coordinator has a store already.", path));
        return nullptr;
    }
    // Checked before the disk is touched, so a bad model leaves no new file behind.
    if (!model_ || !model_->validate(error)) return nullptr;

    std::shared_ptr<PersistentStore> store;
    std::error_code ignored;
    bool readOnly = option(NSReadOnlyPersistentStoreOption);
    if (type == NSInMemoryStoreType) {
        store = PersistentStore::create(type, {}, model_, error);
    } else if (!std::filesystem::exists(path, ignored) || (isEmptyFile(path) && !readOnly)) {
        // With the read-only option only a missing file gets here; an empty one goes on to the
        // metadata read below, since it may not be filled in.
        if (readOnly) {
            fail(error, storeError(NSFileReadNoSuchFileError, "The store file does not exist.", path));
            return nullptr;
        }
        store = PersistentStore::create(type, path, model_, error);
    } else {
        auto metadata = PersistentStore::readMetadata(path, error);
        if (!metadata) return nullptr;
        if (model_->isConfigurationCompatibleWithStoreMetadata(std::nullopt, *metadata)) {
            store = PersistentStore::open(path, model_, readOnly, error);
        } else if (!readOnly && option(NSMigratePersistentStoresAutomaticallyOption) &&
                   option(NSInferMappingModelAutomaticallyOption)) {
            store = migrateAndOpen(path, *metadata, error);
        } else {
            fail(error, storeError(NSPersistentStoreIncompatibleVersionHashError,
                                   "The model used to open the store is incompatible with the one used to create the store.",
                                   path));
            return nullptr;
        }
    }
    // A failed create, open or migration leaves the list empty, so the caller can try again on the
    // same coordinator.
    if (store) stores_.push_back(store);
    return store;
}

std::shared_ptr<PersistentStore> PersistentStoreCoordinator::migrateAndOpen(const std::string& path,
                                                                            const ns::Dictionary& metadata,
                                                                            ns::ErrorPtr* error) {
    // The store carries the schema it was written with, so its own model is always at hand.
    auto schema = metadata.find(kStoreModelSchemaKey);
    std::shared_ptr<ManagedObjectModel> source;
    if (schema != metadata.end()) source = ManagedObjectModel::modelFromSchemaPropertyList(schema->second, error);
    else fail(error, storeError(NSFileReadCorruptFileError, "The store holds no model schema.", path));
    if (!source) return nullptr;
    // The rebuilt model has to agree with the hashes stored beside it, because the mapping and the
    // reading of the old rows both rest on it.
    if (!source->isConfigurationCompatibleWithStoreMetadata(std::nullopt, metadata)) {
        fail(error, storeError(NSFileReadCorruptFileError, "The store's model schema does not match its hashes.", path));
        return nullptr;
    }
    auto mapping = MappingModel::inferredMappingModel(source, model_, error);
    if (!mapping) return nullptr;
    // Placing the new file in the same folder keeps the later rename within one file system, where
    // it can replace the old file in one step. The UUID keeps the name apart from other attempts.
    auto temporary = path + ".migrating-" + ns::uuidString();
    MigrationManager manager(source, model_);
    if (!manager.migrateStore(path, NSSQLiteStoreType, {}, *mapping, temporary, NSSQLiteStoreType, {}, error))
        return nullptr;
    // When the rename fails the original is still at its path, so only the migrated copy is
    // removed.
    if (!replacePersistentStore(path, temporary, error)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return nullptr;
    }
    // Opened for writing, as the caller migrates only when the read-only option is off.
    return PersistentStore::open(path, model_, false, error);
}

std::optional<ns::Dictionary> PersistentStoreCoordinator::metadataForPersistentStoreOfType(const std::string& type,
                                                                                           const std::string& path,
                                                                                           ns::ErrorPtr* error) {
    if (type != NSSQLiteStoreType) {
        fail(error, storeError(NSPersistentStoreInvalidTypeError, "Only SQLite stores have metadata on disk.", path));
        return std::nullopt;
    }
    return PersistentStore::readMetadata(path, error);
}

bool PersistentStoreCoordinator::replacePersistentStore(const std::string& destinationPath, const std::string& sourcePath,
                                                        ns::ErrorPtr* error) {
    if (std::rename(sourcePath.c_str(), destinationPath.c_str()) != 0)
        return fail(error, storeError(NSFileWriteUnknownError, "The store file cannot be replaced.", destinationPath,
                                      ns::Error::posix(errno, sourcePath)));
    // A journal left by the replaced file must not be played back into the new one.
    std::error_code ignored;
    std::filesystem::remove(destinationPath + "-journal", ignored);
    // Comes last so that the sync covers both the rename and the removal of the journal.
    syncFolder(std::filesystem::path(destinationPath).parent_path());
    return true;
}

}  // namespace store
