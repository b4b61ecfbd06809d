/*
 * Stores the objects of a model in an SQLite database, on disk or in memory. Each entity has a
 * table with an integer key, attribute columns and a column for each to-one relationship, while a
 * to-many relationship has a join table of its own. One metadata row holds the version hashes that
 * are compared with the model when a file is opened. Reads build their SQL from the entity
 * description and depend on columns keeping that order. A save runs in one transaction that writes
 * new rows, then relationships and updates, then deletions, so a failure rolls the whole set back.
 */
#include "platform/store/persistent_store.h"

#include <sqlite3.h>

#include <filesystem>

#include "platform/foundation/property_list.h"
#include "platform/foundation/uuid.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_errors.h"

namespace store {

using detail::quoted;
using detail::SqlValue;
using detail::SqliteDatabase;
using detail::SqliteStatement;

namespace {

constexpr const char* kMetadataTable = "z.metadata";
constexpr const char* kPrimaryKey = "\"z.pk\"";

// The to-many relationship pages of the entity Book uses the table name Book.pages, quoted as one
// identifier so that SQLite does not take the dot for a schema separator.
std::string joinTable(const EntityDescription& entity, const RelationshipDescription& relationship) {
    return quoted(entity.name() + "." + relationship.name);
}

// Calls for a new UUID, so it belongs to the making of a store; an opened store keeps the metadata
// read from its file.
ns::Dictionary metadataForModel(const std::string& type, const ManagedObjectModel& model) {
    return ns::Dictionary{
        {NSStoreTypeKey, type},
        {NSStoreUUIDKey, ns::uuidString()},
        {NSStoreModelVersionHashesKey, model.entityVersionHashesByName()},
        {NSStoreModelVersionIdentifierKey, model.versionIdentifier()},
        {kStoreModelSchemaKey, model.schemaPropertyList()},
    };
}

bool createSchema(SqliteDatabase& db, const ManagedObjectModel& model, const ns::Dictionary& metadata,
                  ns::ErrorPtr* error) {
    // Serialized before the transaction starts, so a failure here needs no rollback.
    auto plist = ns::dataFromPropertyList(metadata, ns::PropertyListFormat::Binary, error);
    if (!plist) return false;
    if (!db.execute("BEGIN IMMEDIATE", error)) return false;
    // The lambda gives the many early returns a single place to roll back. Its prepared statements
    // are also gone by the time COMMIT or ROLLBACK runs.
    auto body = [&] {
        auto create = SqliteStatement::prepare(
            db, "CREATE TABLE " + quoted(kMetadataTable) + " (\"plist\" BLOB NOT NULL)", error);
        if (!create || !create->run(error)) return false;
        auto insert = SqliteStatement::prepare(db, "INSERT INTO " + quoted(kMetadataTable) + " VALUES (?)", error);
        if (!insert || !insert->bindAll({SqlValue{*plist}}, error) || !insert->run(error)) return false;
        for (const auto& entity : model.entities()) {
            // For an entity Page with the attribute title and the to-one relationship book, the
            // columns are "z.pk", "title" and "book". AUTOINCREMENT keeps SQLite from reusing the
            // key of a deleted row.
            std::string sql = "CREATE TABLE " + quoted(entity->name()) + " (" + kPrimaryKey +
                              " INTEGER PRIMARY KEY AUTOINCREMENT";
            for (const auto& attribute : entity->attributes())
                sql += ", " + quoted(attribute.name) + " " + detail::columnType(attribute.type);
            for (const auto& relationship : entity->relationships())
                if (!relationship.toMany) sql += ", " + quoted(relationship.name) + " INTEGER";
            sql += ")";
            auto table = SqliteStatement::prepare(db, sql, error);
            if (!table || !table->run(error)) return false;
            for (const auto& relationship : entity->relationships()) {
                if (!relationship.toMany) continue;
                auto join = SqliteStatement::prepare(
                    db, "CREATE TABLE " + joinTable(*entity, relationship) +
                            " (\"source\" INTEGER NOT NULL, \"destination\" INTEGER NOT NULL)", error);
                if (!join || !join->run(error)) return false;
                // Reading or rewriting a to-many relationship looks its rows up by source, which
                // this index serves.
                auto index = SqliteStatement::prepare(
                    db, "CREATE INDEX " + quoted(entity->name() + "." + relationship.name + ".source") + " ON " +
                            joinTable(*entity, relationship) + " (\"source\")", error);
                if (!index || !index->run(error)) return false;
            }
        }
        return true;
    };
    if (!body()) {
        // Passes no error slot, so the error that caused the rollback stays the one reported.
        db.execute("ROLLBACK", nullptr);
        return false;
    }
    // A failed COMMIT can leave the transaction open, so it is rolled back; the comma expression
    // then yields false.
    return db.execute("COMMIT", error) || (db.execute("ROLLBACK", nullptr), false);
}

// Reads the first metadata row and decodes its blob. A missing table, no row, a value that is not
// a blob and a property list that is not a dictionary all end in the same error, with the
// underlying failure attached where there is one.
std::optional<ns::Dictionary> metadataOf(SqliteDatabase& db, ns::ErrorPtr* error) {
    auto notAStore = [&](ns::ErrorPtr underlying) -> std::optional<ns::Dictionary> {
        fail(error, storeError(NSFileReadCorruptFileError, "The file is not a store or is damaged.", db.path(),
                               std::move(underlying)));
        return std::nullopt;
    };
    ns::ErrorPtr failure;
    auto select = SqliteStatement::prepare(db, "SELECT \"plist\" FROM " + quoted(kMetadataTable), &failure);
    if (!select) {
        // A damaged file says so itself; a database without the table is someone else's file.
        if (failure && failure->code() == NSFileReadCorruptFileError) {
            fail(error, failure);
            return std::nullopt;
        }
        return notAStore(failure);
    }
    if (select->step(&failure) != SqliteStatement::Step::Row) return notAStore(failure);
    auto bytes = select->column(0);
    // Points into bytes, which therefore has to stay alive until the data is decoded.
    auto data = std::get_if<ns::Data>(&bytes);
    if (!data) return notAStore(nullptr);
    auto plist = ns::propertyListFromData(*data, &failure);
    if (!plist || !plist->isDictionary()) return notAStore(failure);
    return plist->dictionaryValue();
}

}  // namespace

PersistentStore::~PersistentStore() = default;

// Creates the tables in a new or empty database. If the file already holds a store, creating the
// metadata table fails, the transaction is rolled back and the file is left in place.
std::shared_ptr<PersistentStore> PersistentStore::create(const std::string& type, const std::string& path,
                                                         ModelPtr model, ns::ErrorPtr* error) {
    bool memory = type == NSInMemoryStoreType;
    std::error_code ignored;
    // Recorded before opening, because Create mode may make the file and the answer would then be
    // lost to the cleanup below.
    bool existed = !memory && std::filesystem::exists(path, ignored);
    auto db = SqliteDatabase::open(path, memory ? SqliteDatabase::Mode::Memory : SqliteDatabase::Mode::Create, error);
    std::shared_ptr<PersistentStore> store(new PersistentStore);
    store->type_ = type;
    store->path_ = memory ? std::string() : path;
    store->model_ = std::move(model);
    // Uses store->model_, since the parameter was moved from on the line above.
    store->metadata_ = metadataForModel(type, *store->model_);
    if (db && createSchema(*db, *store->model_, store->metadata_, error)) {
        store->db_ = std::move(db);
        return store;
    }
    // The connection is closed before the file is removed. On some platforms an open file cannot
    // be deleted.
    db.reset();
    // Leave nothing half made behind; a file that was there before (empty) is not ours to remove.
    if (!memory && !existed) {
        std::filesystem::remove(path, ignored);
        std::filesystem::remove(path + "-journal", ignored);
    }
    return nullptr;
}

// The model must match the hashes in the file exactly; nothing is migrated here. The checks come
// before the store object is built, so the caller receives either a usable store or null with an
// error.
std::shared_ptr<PersistentStore> PersistentStore::open(const std::string& path, ModelPtr model, bool readOnly,
                                                       ns::ErrorPtr* error) {
    auto db = SqliteDatabase::open(path, readOnly ? SqliteDatabase::Mode::ReadOnly : SqliteDatabase::Mode::ReadWrite, error);
    if (!db) return nullptr;
    auto metadata = metadataOf(*db, error);
    if (!metadata) return nullptr;
    if (!model->isConfigurationCompatibleWithStoreMetadata(std::nullopt, *metadata)) {
        fail(error, storeError(NSPersistentStoreIncompatibleVersionHashError,
                               "The model used to open the store is incompatible with the one used to create the store.",
                               path));
        return nullptr;
    }
    std::shared_ptr<PersistentStore> store(new PersistentStore);
    store->type_ = NSSQLiteStoreType;
    store->path_ = path;
    store->readOnly_ = readOnly;
    store->metadata_ = std::move(*metadata);
    store->model_ = std::move(model);
    store->db_ = std::move(db);
    return store;
}

std::optional<ns::Dictionary> PersistentStore::readMetadata(const std::string& path, ns::ErrorPtr* error) {
    // Write access is tried first because SQLite needs it to roll back a journal left by an
    // interrupted write. That attempt's error is dropped, and the read-only attempt reports its
    // own.
    auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite, nullptr);
    if (!db) db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadOnly, error);
    if (!db) return std::nullopt;
    return metadataOf(*db, error);
}

// The where and orderBy texts go into the SQL as they are, so callers must quote names in them and
// pass values through parameters. An empty where selects the whole table, and a limit of 0 means
// no limit.
std::optional<std::vector<PersistentStore::Row>> PersistentStore::selectRows(
    const EntityDescription& entity, const std::string& where, const std::vector<SqlValue>& parameters,
    const std::string& orderBy, std::size_t limit, ns::ErrorPtr* error) {
    std::string sql = std::string("SELECT ") + kPrimaryKey;
    for (const auto& attribute : entity.attributes()) sql += ", " + quoted(attribute.name);
    // The literal NULL holds the place of a to-many relationship, so there is one column per
    // relationship. With attributes a and b, to-one owner and to-many tags, columns 0 to 4 are the
    // key, a, b, owner and NULL.
    for (const auto& relationship : entity.relationships())
        sql += relationship.toMany ? std::string(", NULL") : ", " + quoted(relationship.name);
    sql += " FROM " + quoted(entity.name());
    if (!where.empty()) sql += " WHERE " + where;
    // The key comes last as a tie-breaker, so rows that compare equal under orderBy still come
    // back in a fixed order, which matters when a limit cuts the list.
    sql += " ORDER BY " + (orderBy.empty() ? std::string() : orderBy + ", ") + kPrimaryKey;
    auto bound = parameters;
    if (limit > 0) {
        sql += " LIMIT ?";
        // Bound last because LIMIT is the final clause, so its placeholder follows those of the
        // caller's parameters.
        bound.push_back(static_cast<std::int64_t>(limit));
    }
    auto select = SqliteStatement::prepare(*db_, sql, error);
    if (!select || !select->bindAll(bound, error)) return std::nullopt;
    std::vector<Row> rows;
    while (true) {
        auto step = select->step(error);
        if (step == SqliteStatement::Step::Failed) return std::nullopt;
        if (step == SqliteStatement::Step::Done) break;
        Row row;
        row.pk = std::get<std::int64_t>(select->column(0));
        int column = 1;
        for (std::size_t i = 0; i < entity.attributes().size(); ++i) row.attributes.push_back(select->column(column++));
        for (std::size_t i = 0; i < entity.relationships().size(); ++i) {
            auto key = select->column(column++);
            // toOneKeys has one entry per relationship, in the entity's order. A null reference
            // and the placeholder of a to-many relationship both become an empty entry; toManyKeys
            // supplies the latter's contents.
            if (auto pk = std::get_if<std::int64_t>(&key)) row.toOneKeys.emplace_back(*pk);
            else row.toOneKeys.emplace_back(std::nullopt);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::int64_t> PersistentStore::countRows(const EntityDescription& entity, const std::string& where,
                                                       const std::vector<SqlValue>& parameters, ns::ErrorPtr* error) {
    std::string sql = "SELECT COUNT(*) FROM " + quoted(entity.name());
    if (!where.empty()) sql += " WHERE " + where;
    auto select = SqliteStatement::prepare(*db_, sql, error);
    if (!select || !select->bindAll(parameters, error)) return std::nullopt;
    // COUNT(*) gives a row even for an empty table, so any other step result is a failure.
    if (select->step(error) != SqliteStatement::Step::Row) return std::nullopt;
    return std::get<std::int64_t>(select->column(0));
}

// Sorting by rowid returns the keys in the order writeRelationships inserted them. No destinations
// gives an empty vector, while nullopt means an error.
std::optional<std::vector<std::int64_t>> PersistentStore::toManyKeys(const EntityDescription& entity,
                                                                     const RelationshipDescription& relationship,
                                                                     std::int64_t pk, ns::ErrorPtr* error) {
    auto select = SqliteStatement::prepare(
        *db_, "SELECT \"destination\" FROM " + joinTable(entity, relationship) + " WHERE \"source\" = ? ORDER BY rowid",
        error);
    if (!select || !select->bindAll({SqlValue{pk}}, error)) return std::nullopt;
    std::vector<std::int64_t> keys;
    while (true) {
        auto step = select->step(error);
        if (step == SqliteStatement::Step::Failed) return std::nullopt;
        if (step == SqliteStatement::Step::Done) return keys;
        auto value = select->column(0);
        if (auto key = std::get_if<std::int64_t>(&value)) keys.push_back(*key);
    }
}

// A reference is either to a saved row, whose key it carries, or to a new object, identified by
// its address and looked up among the keys given out in this save.
std::optional<std::int64_t> PersistentStore::resolve(const RowReference& reference,
                                                     const std::map<const void*, std::int64_t>& insertedKeys) const {
    if (!reference.inserted) return reference.pk;
    auto found = insertedKeys.find(reference.inserted);
    // An object deleted before it was ever saved: the reference is dropped.
    if (found == insertedKeys.end()) return std::nullopt;
    return found->second;
}

// On success insertedKeys maps each inserted object to its new key. On failure it is empty, since
// keys from a rolled-back transaction refer to no row.
bool PersistentStore::save(const Changes& changes, std::map<const void*, std::int64_t>& insertedKeys,
                           ns::ErrorPtr* error) {
    insertedKeys.clear();
    if (readOnly_)
        return fail(error, storeError(NSPersistentStoreSaveError, "The store is read-only.", path_));
    // IMMEDIATE takes SQLite's write lock now, so a competing writer shows up here and not halfway
    // through the changes.
    if (!db_->execute("BEGIN IMMEDIATE", error)) return false;
    if (!writeChanges(changes, insertedKeys, error)) {
        db_->execute("ROLLBACK", nullptr);
        insertedKeys.clear();
        return false;
    }
    if (!db_->execute("COMMIT", error)) {
        db_->execute("ROLLBACK", nullptr);
        insertedKeys.clear();
        return false;
    }
    return true;
}

bool PersistentStore::writeChanges(const Changes& changes, std::map<const void*, std::int64_t>& insertedKeys,
                                   ns::ErrorPtr* error) {
    // Rows first, so that references between new objects have keys to point at.
    for (const auto& change : changes.inserts) {
        std::string columns, marks;
        std::vector<SqlValue> values;
        for (const auto& [attribute, value] : change.attributes) {
            columns += (columns.empty() ? "" : ", ") + quoted(attribute->name);
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(value);
        }
        std::string sql = "INSERT INTO " + quoted(change.entity->name()) +
                          (columns.empty() ? std::string(" DEFAULT VALUES") : " (" + columns + ") VALUES (" + marks + ")");
        auto insert = SqliteStatement::prepare(*db_, sql, error);
        if (!insert || !insert->bindAll(values, error) || !insert->run(error)) return false;
        // Read straight after the insert, because a later insert on this connection would replace
        // it. The key column is an INTEGER PRIMARY KEY and so is the rowid itself.
        insertedKeys[change.object] = sqlite3_last_insert_rowid(db_->handle());
    }
    // A second loop, because two new objects may refer to each other and both need keys first. The
    // at() call finds its key, as the loop above stored one for each insert.
    for (const auto& change : changes.inserts)
        if (!writeRelationships(change, insertedKeys.at(change.object), insertedKeys, error)) return false;
    for (const auto& change : changes.updates) {
        // A change to relationships alone has no attributes, and an UPDATE with nothing after SET
        // would be a syntax error.
        if (!change.attributes.empty()) {
            std::string assignments;
            std::vector<SqlValue> values;
            for (const auto& [attribute, value] : change.attributes) {
                assignments += (assignments.empty() ? "" : ", ") + quoted(attribute->name) + " = ?";
                values.push_back(value);
            }
            // The row key goes last to match the placeholder in the WHERE clause.
            values.push_back(change.pk);
            auto update = SqliteStatement::prepare(
                *db_, "UPDATE " + quoted(change.entity->name()) + " SET " + assignments + " WHERE " + kPrimaryKey + " = ?",
                error);
            if (!update || !update->bindAll(values, error) || !update->run(error)) return false;
        }
        if (!writeRelationships(change, change.pk, insertedKeys, error)) return false;
    }
    // Deletions come last so that deleteRow also clears references to the deleted rows that were
    // written earlier in this save.
    for (const auto& [entity, pk] : changes.deletes)
        if (!deleteRow(*entity, pk, error)) return false;
    return true;
}

bool PersistentStore::writeRelationships(const RowChange& change, std::int64_t pk,
                                         const std::map<const void*, std::int64_t>& insertedKeys, ns::ErrorPtr* error) {
    for (const auto& [relationship, references] : change.relationships) {
        if (!relationship->toMany) {
            SqlValue key;
            // A to-one relationship uses the first reference. With an empty list, or a reference
            // that no longer resolves, the key keeps its default value and is still written,
            // replacing the old one.
            if (!references.empty())
                if (auto resolved = resolve(references.front(), insertedKeys)) key = *resolved;
            auto update = SqliteStatement::prepare(*db_, "UPDATE " + quoted(change.entity->name()) + " SET " +
                                                             quoted(relationship->name) + " = ? WHERE " + kPrimaryKey + " = ?",
                                                   error);
            if (!update || !update->bindAll({key, SqlValue{pk}}, error) || !update->run(error)) return false;
            continue;
        }
        auto table = joinTable(*change.entity, *relationship);
        // The list is replaced as a whole: old rows are removed and the references inserted in
        // order. Changing [3, 5] to [5, 8] deletes both rows and writes 5 and then 8, which is the
        // order toManyKeys returns.
        auto clear = SqliteStatement::prepare(*db_, "DELETE FROM " + table + " WHERE \"source\" = ?", error);
        if (!clear || !clear->bindAll({SqlValue{pk}}, error) || !clear->run(error)) return false;
        for (const auto& reference : references) {
            auto destination = resolve(reference, insertedKeys);
            if (!destination) continue;
            auto insert = SqliteStatement::prepare(*db_, "INSERT INTO " + table + " VALUES (?, ?)", error);
            if (!insert || !insert->bindAll({SqlValue{pk}, SqlValue{*destination}}, error) || !insert->run(error))
                return false;
        }
    }
    return true;
}

// Removes the row, then its own join rows, then what points to it from other rows. It runs inside
// the transaction opened by save, which undoes the earlier steps if a later one fails.
bool PersistentStore::deleteRow(const EntityDescription& entity, std::int64_t pk, ns::ErrorPtr* error) {
    auto runWithKey = [&](const std::string& sql) {
        auto statement = SqliteStatement::prepare(*db_, sql, error);
        return statement && statement->bindAll({SqlValue{pk}}, error) && statement->run(error);
    };
    if (!runWithKey("DELETE FROM " + quoted(entity.name()) + " WHERE " + kPrimaryKey + " = ?")) return false;
    for (const auto& relationship : entity.relationships())
        if (relationship.toMany && !runWithKey("DELETE FROM " + joinTable(entity, relationship) + " WHERE \"source\" = ?"))
            return false;
    // Nullify every reference to the deleted record.
    for (const auto& other : model_->entities()) {
        for (const auto& relationship : other->relationships()) {
            if (relationship.destinationEntityName != entity.name()) continue;
            // Deleting Page 7 removes the rows with destination 7 from the join table of a to-many
            // Book.pages, and sets a to-one Book.cover to NULL where it held 7. The deleted row's
            // own entity is part of the loop too, so references between rows of one table are
            // covered.
            bool ok = relationship.toMany
                          ? runWithKey("DELETE FROM " + joinTable(*other, relationship) + " WHERE \"destination\" = ?")
                          : runWithKey("UPDATE " + quoted(other->name()) + " SET " + quoted(relationship.name) +
                                       " = NULL WHERE " + quoted(relationship.name) + " = ?");
            if (!ok) return false;
        }
    }
    return true;
}

}  // namespace store
