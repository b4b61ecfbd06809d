#pragma once
// The coordinator over a model with its one persistent store. Adding an SQLite store creates a missing
// file, opens a compatible one, and migrates an incompatible one when the options ask for it (entities
// and attributes added or removed, the mapping inferred): the migrated store is written beside the old
// file and renamed over it, so the old file is never lost before the new one is complete.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/store/managed_object_model.h"
#include "platform/store/persistent_store.h"

namespace store {

// Option keys (boolean values) of addPersistentStore.
inline constexpr const char* NSMigratePersistentStoresAutomaticallyOption = "NSMigratePersistentStoresAutomaticallyOption";
inline constexpr const char* NSInferMappingModelAutomaticallyOption = "NSInferMappingModelAutomaticallyOption";
inline constexpr const char* NSReadOnlyPersistentStoreOption = "NSReadOnlyPersistentStoreOption";

class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(ModelPtr model);
    ~PersistentStoreCoordinator();

    const ModelPtr& managedObjectModel() const { return model_; }
    const std::vector<std::shared_ptr<PersistentStore>>& persistentStores() const { return stores_; }

    // Adds the store: NSSQLiteStoreType with a file path, or NSInMemoryStoreType (the path is ignored).
    // Errors (NSCocoaErrorDomain): 134000 for another type or a second store, 260 for a missing file opened
    // read-only, 259 for a file that is no store, 134100 for an incompatible store that is not migrated,
    // 134190 when no mapping can be inferred, 134020 for a model whose relationships name unknown entities.
    std::shared_ptr<PersistentStore> addPersistentStore(const std::string& type,
                                                        const std::optional<std::string>& configuration,
                                                        const std::string& path, const ns::Dictionary& options,
                                                        ns::ErrorPtr* error);

    // The metadata of a store file, without opening it as a store.
    static std::optional<ns::Dictionary> metadataForPersistentStoreOfType(const std::string& type,
                                                                          const std::string& path, ns::ErrorPtr* error);

    // Puts the store file at `sourcePath` in place of the one at `destinationPath` with one rename (and
    // a sync of the folder), so that either the old or the new store is there, whole, at any moment.
    static bool replacePersistentStore(const std::string& destinationPath, const std::string& sourcePath,
                                       ns::ErrorPtr* error);

private:
    std::shared_ptr<PersistentStore> migrateAndOpen(const std::string& path, const ns::Dictionary& metadata,
                                                    ns::ErrorPtr* error);

    ModelPtr model_;
    std::vector<std::shared_ptr<PersistentStore>> stores_;
};

}  // namespace store
