#pragma once
// The context: the objects of one coordinator's store as the main thread sees them, with the changes
// made since the last save. Fetches and counts see those changes (new objects, changed values,
// deletions). A save writes every change in one transaction: when it fails, the file stays as it was,
// the changes stay in the context and the error is reported. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/store/fetch_request.h"
#include "platform/store/managed_object.h"
#include "platform/store/persistent_store.h"

namespace store {

class PersistentStoreCoordinator;

class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
public:
    static std::shared_ptr<ManagedObjectContext> make(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    ~ManagedObjectContext();

    const std::shared_ptr<PersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }

    // A new object of the entity's class, with the attributes' default values, after its awakeFromInsert.
    // Throws std::invalid_argument when the model has no such entity.
    ManagedObjectPtr insertNewObjectForEntityForName(const std::string& entityName);
    // Marks an object for deletion at the next save (a new object is simply forgotten).
    void deleteObject(const ManagedObjectPtr& object);

    bool hasChanges() const;
    std::vector<ManagedObjectPtr> insertedObjects() const { return inserted_; }
    std::vector<ManagedObjectPtr> updatedObjects() const { return updated_; }
    std::vector<ManagedObjectPtr> deletedObjects() const { return deleted_; }

    // Writes the changes; true with nothing to write.
    bool save(ns::ErrorPtr* error);

    // The matching objects in order; nothing, with the error, when the request or the store fails.
    std::optional<std::vector<ManagedObjectPtr>> executeFetchRequest(const FetchRequest& request, ns::ErrorPtr* error);
    // How many objects the fetch would give; NSNotFound, with the error, on failure.
    std::int64_t countForFetchRequest(const FetchRequest& request, ns::ErrorPtr* error);

    // The object of a saved record, fetched when no one holds it; null when the record is gone.
    ManagedObjectPtr objectWithPrimaryKey(const EntityPtr& entity, std::int64_t primaryKey, ns::ErrorPtr* error = nullptr);

private:
    friend class ManagedObject;

    struct Query {
        EntityPtr entity;
        std::string where;
        std::vector<detail::SqlValue> parameters;
        std::string orderBy;
        bool pendingChanges = false;
    };
    std::optional<Query> prepareQuery(const FetchRequest& request, ns::ErrorPtr* error) const;
    std::shared_ptr<PersistentStore> store(ns::ErrorPtr* error) const;
    ManagedObjectPtr objectForRow(const EntityPtr& entity, const PersistentStore::Row& row);
    bool hasPendingChanges(const std::string& entityName) const;
    detail::SqlValue sqlValueOf(ManagedObject& object, const AttributeDescription& attribute) const;
    bool validateForSave(ns::ErrorPtr* error) const;
    std::optional<PersistentStore::Changes> collectChanges(ns::ErrorPtr* error);
    void objectDidChange(ManagedObject& object);
    void pruneRegistry();

    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    std::map<std::pair<std::string, std::int64_t>, std::weak_ptr<ManagedObject>> registered_;
    std::size_t pruneAt_ = 256;
    std::vector<ManagedObjectPtr> inserted_;
    std::vector<ManagedObjectPtr> updated_;
    std::vector<ManagedObjectPtr> deleted_;
    std::uint64_t nextInsertionSequence_ = 1;
};

}  // namespace store
