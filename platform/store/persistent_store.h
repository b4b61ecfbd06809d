#pragma once
// One persistent store: an SQLite file or an in-memory SQLite database. Each entity is a table (its
// name quoted) with the primary key "z.pk", a column per attribute and one per to-one relationship (the
// destination's key); each to-many relationship is a table "<Entity>.<relationship>" of key pairs. The
// table "z.metadata" holds the metadata property list: the model's entity hashes, version identifier
// and schema. Stores are made and opened by PersistentStoreCoordinator; the row operations serve
// ManagedObjectContext.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/store/managed_object_model.h"
#include "platform/store/sql_value.h"

namespace store {

namespace detail {
class SqliteDatabase;
}

inline constexpr const char* NSSQLiteStoreType = "SQLite";
inline constexpr const char* NSInMemoryStoreType = "InMemory";

class PersistentStore {
public:
    ~PersistentStore();

    const std::string& type() const { return type_; }
    // The file; empty for an in-memory store.
    const std::string& path() const { return path_; }
    bool isReadOnly() const { return readOnly_; }
    const ns::Dictionary& metadata() const { return metadata_; }
    const ModelPtr& model() const { return model_; }

    // --- Made by the coordinator -------------------------------------------------------------
    // A new store for the model: in memory, or in a file that does not exist yet or is empty.
    static std::shared_ptr<PersistentStore> create(const std::string& type, const std::string& path,
                                                   ModelPtr model, ns::ErrorPtr* error);
    // An existing file whose metadata the model is compatible with.
    static std::shared_ptr<PersistentStore> open(const std::string& path, ModelPtr model, bool readOnly,
                                                 ns::ErrorPtr* error);
    // The metadata of a store file, read without opening it as a store. A file that may be written is
    // first brought back to its last save when a crash cut a save short (a read-only reader could not,
    // and would call the store unreadable); a file that may not be written is read as it is.
    static std::optional<ns::Dictionary> readMetadata(const std::string& path, ns::ErrorPtr* error);

    // --- Rows, for contexts ------------------------------------------------------------------
    struct Row {
        std::int64_t pk = 0;
        std::vector<detail::SqlValue> attributes;            // in the entity's attribute order
        std::vector<std::optional<std::int64_t>> toOneKeys;  // per relationship; none for to-many ones
    };
    // SELECT of the entity's rows; `where` and `orderBy` are SQL built from checked names with
    // placeholders for `parameters`. A limit of 0 means none.
    std::optional<std::vector<Row>> selectRows(const EntityDescription& entity, const std::string& where,
                                               const std::vector<detail::SqlValue>& parameters,
                                               const std::string& orderBy, std::size_t limit, ns::ErrorPtr* error);
    std::optional<std::int64_t> countRows(const EntityDescription& entity, const std::string& where,
                                          const std::vector<detail::SqlValue>& parameters, ns::ErrorPtr* error);
    // The destination keys of a to-many relationship, in the order they were added.
    std::optional<std::vector<std::int64_t>> toManyKeys(const EntityDescription& entity,
                                                        const RelationshipDescription& relationship,
                                                        std::int64_t pk, ns::ErrorPtr* error);

    // A reference to a record: a saved one by key, or an object inserted in this save.
    struct RowReference {
        std::int64_t pk = 0;
        const void* inserted = nullptr;
    };
    struct RowChange {
        EntityPtr entity;
        const void* object = nullptr;  // names an inserted object in RowReference and the result
        std::int64_t pk = 0;           // 0 for an insert
        std::vector<std::pair<const AttributeDescription*, detail::SqlValue>> attributes;
        std::vector<std::pair<const RelationshipDescription*, std::vector<RowReference>>> relationships;
    };
    struct Changes {
        std::vector<RowChange> inserts;
        std::vector<RowChange> updates;
        std::vector<std::pair<EntityPtr, std::int64_t>> deletes;
    };
    // Writes the changes in one transaction; on success `insertedKeys` maps each inserted object to its
    // new key. On failure nothing of the changes reaches the file.
    bool save(const Changes& changes, std::map<const void*, std::int64_t>& insertedKeys, ns::ErrorPtr* error);

private:
    PersistentStore() = default;
    std::optional<std::int64_t> resolve(const RowReference& reference,
                                        const std::map<const void*, std::int64_t>& insertedKeys) const;
    bool writeChanges(const Changes& changes, std::map<const void*, std::int64_t>& insertedKeys, ns::ErrorPtr* error);
    bool writeRelationships(const RowChange& change, std::int64_t pk,
                            const std::map<const void*, std::int64_t>& insertedKeys, ns::ErrorPtr* error);
    bool deleteRow(const EntityDescription& entity, std::int64_t pk, ns::ErrorPtr* error);

    std::string type_;
    std::string path_;
    bool readOnly_ = false;
    ns::Dictionary metadata_;
    ModelPtr model_;
    std::unique_ptr<detail::SqliteDatabase> db_;
};

}  // namespace store
