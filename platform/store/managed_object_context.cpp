/*
 * Tracks the objects of one store and the unsaved work on them. Rows become objects through
 * objectForRow(), which uses a weak registry keyed by entity name and primary key to hand out the
 * same object again. Inserted, updated and deleted objects sit in three lists that own them until
 * a save. Fetches ask the store first, then merge these lists into the answer when they hold
 * objects of the requested entity. save() validates, describes the changes and passes them to the
 * store, and it updates the objects and empties the lists after the store has succeeded.
 */
#include "platform/store/managed_object_context.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/store/persistent_store_coordinator.h"
#include "platform/store/predicate_sql.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_errors.h"

namespace store {

using detail::SqlValue;

namespace {

// Matches by address, so another object with the same values stays in the list. The order of the
// remaining objects is kept.
void removeObject(std::vector<ManagedObjectPtr>& objects, const ManagedObject* object) {
    objects.erase(std::remove_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == object; }),
                  objects.end());
}

// Both bounds are inclusive: Integer16 gives -32768 to 32767. Other types get the full 64-bit
// range, which no stored integer can exceed.
std::pair<std::int64_t, std::int64_t> integerRange(AttributeType type) {
    switch (type) {
        case AttributeType::Integer16: return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
        case AttributeType::Integer32: return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
        default: return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    }
}

}  // namespace

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::make(std::shared_ptr<PersistentStoreCoordinator> coordinator) {
    // The context has to be owned by a shared_ptr, because inserting an object and building one
    // from a row both call shared_from_this().
    return std::make_shared<ManagedObjectContext>(std::move(coordinator));
}

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : coordinator_(std::move(coordinator)) {}

ManagedObjectContext::~ManagedObjectContext() = default;

std::shared_ptr<PersistentStore> ManagedObjectContext::store(ns::ErrorPtr* error) const {
    // The first store serves all reads and saves of this context, even if the coordinator has
    // more.
    if (coordinator_ && !coordinator_->persistentStores().empty()) return coordinator_->persistentStores().front();
    fail(error, storeError(NSPersistentStoreOperationError, "The context's coordinator has no persistent store."));
    return nullptr;
}

ManagedObjectPtr ManagedObjectContext::insertNewObjectForEntityForName(const std::string& entityName) {
    auto entity = coordinator_ ? coordinator_->managedObjectModel()->entityNamed(entityName) : nullptr;
    if (!entity) throw std::invalid_argument("the model has no entity named " + entityName);
    auto object = entity->makeObject();
    object->attach(entity, shared_from_this());
    for (std::size_t i = 0; i < entity->attributes().size(); ++i) {
        object->attributes_[i].value = detail::canonicalAttributeValue(entity->attributes()[i], entity->attributes()[i].defaultValue);
        // Inserts are written in full whatever this flag says, but validateForSave() skips
        // unchanged slots. The flag is what gets the default values checked against their range.
        object->attributes_[i].changed = true;
    }
    // A new object has no row to load from. Marked as loaded, its relationships are not read from
    // the store after the save gives it a key.
    for (auto& slot : object->relationships_) slot.loaded = true;
    object->state_ = ManagedObject::State::Inserted;
    object->insertionSequence_ = nextInsertionSequence_++;
    inserted_.push_back(object);
    // Runs last, so an override finds the object attached, filled with defaults and listed as
    // inserted. Values it sets are part of the same insert.
    object->awakeFromInsert();
    return object;
}

void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object) {
    // Null, an object of another context and one that is already Gone all end here. An object
    // already marked Deleted falls to the default case, so it is not listed twice.
    if (!object || object->managedObjectContext().get() != this) return;
    switch (object->state_) {
        case ManagedObject::State::Inserted:
            removeObject(inserted_, object.get());
            // The store never had this record, so there is no deletion to write.
            object->state_ = ManagedObject::State::Gone;
            break;
        case ManagedObject::State::Updated:
            // Taken off the update list before it joins the deletions, so the save does not write
            // a row it is about to remove.
            removeObject(updated_, object.get());
            [[fallthrough]];
        case ManagedObject::State::Clean:
            object->state_ = ManagedObject::State::Deleted;
            deleted_.push_back(object);
            break;
        default: break;
    }
}

void ManagedObjectContext::objectDidChange(ManagedObject& object) {
    // Just a Clean object moves to the update list, which keeps it from being listed twice. An
    // Inserted object is written whole anyway, and a Deleted one must stay deleted.
    if (object.state_ != ManagedObject::State::Clean) return;
    object.state_ = ManagedObject::State::Updated;
    // The list holds a strong pointer, so a changed object survives until the save even if the
    // caller lets go of it. The cast is needed because shared_from_this() comes from the base
    // class.
    updated_.push_back(std::static_pointer_cast<ManagedObject>(object.shared_from_this()));
}

bool ManagedObjectContext::hasChanges() const {
    return !inserted_.empty() || !updated_.empty() || !deleted_.empty();
}

ManagedObjectPtr ManagedObjectContext::objectForRow(const EntityPtr& entity, const PersistentStore::Row& row) {
    auto key = std::make_pair(entity->name(), row.pk);
    auto found = registered_.find(key);
    if (found != registered_.end()) {
        // A live object wins over the row just read, and its values are not refreshed. Overwriting
        // them would lose unsaved changes.
        if (auto object = found->second.lock()) return object;
    }
    auto object = entity->makeObject();
    object->attach(entity, shared_from_this());
    object->primaryKey_ = row.pk;
    // The slots below are filled directly instead of through setValueForKey(), so loading neither
    // notifies observers nor marks the object as updated.
    object->state_ = ManagedObject::State::Clean;
    for (std::size_t i = 0; i < entity->attributes().size(); ++i) {
        auto& slot = object->attributes_[i];
        auto type = entity->attributes()[i].type;
        auto value = detail::attributeValue(type, row.attributes[i]);
        // Keeps the stored bytes and leaves decoding to the first read in attributeValue().
        if (type == AttributeType::Transformable && value.isData()) {
            slot.archive = value.dataValue();
            slot.decoded = false;
        } else {
            slot.value = std::move(value);
        }
    }
    for (std::size_t i = 0; i < entity->relationships().size(); ++i) {
        // To-many slots stay unloaded, and destinations() queries their keys on first access.
        // To-one keys come with the row, so a missing key means a loaded, empty relationship.
        if (entity->relationships()[i].toMany) continue;
        auto& slot = object->relationships_[i];
        slot.loaded = true;
        if (row.toOneKeys[i]) slot.references.push_back({*row.toOneKeys[i], {}});
    }
    // Also replaces an expired entry left by an earlier object of the same record.
    registered_[key] = object;
    if (registered_.size() >= pruneAt_) pruneRegistry();
    return object;
}

void ManagedObjectContext::pruneRegistry() {
    std::erase_if(registered_, [](const auto& entry) { return entry.second.expired(); });
    // Waiting until the registry has doubled keeps the cost of the full scan small per added
    // object. With 300 live entries the next scan comes at 600; with 50 it comes at 256.
    pruneAt_ = std::max<std::size_t>(256, registered_.size() * 2);
}

ManagedObjectPtr ManagedObjectContext::objectWithPrimaryKey(const EntityPtr& entity, std::int64_t primaryKey,
                                                            ns::ErrorPtr* error) {
    auto found = registered_.find({entity->name(), primaryKey});
    if (found != registered_.end()) {
        // An object marked for deletion is still returned here, because its registry entry remains
        // until the save.
        if (auto object = found->second.lock()) return object;
    }
    auto store = this->store(error);
    if (!store) return nullptr;
    auto rows = store->selectRows(*entity, "\"z.pk\" = ?", {SqlValue{primaryKey}}, {}, 0, error);
    // A missing record gives null without an error being set here, unlike a failed query, which
    // has been given the error pointer.
    if (!rows || rows->empty()) return nullptr;
    return objectForRow(entity, rows->front());
}

// Looks at one entity by exact name, so unsaved work on other entities does not force the slower
// merging path.
bool ManagedObjectContext::hasPendingChanges(const std::string& entityName) const {
    auto ofEntity = [&](const ManagedObjectPtr& object) { return object->entity()->name() == entityName; };
    return std::any_of(inserted_.begin(), inserted_.end(), ofEntity) ||
           std::any_of(updated_.begin(), updated_.end(), ofEntity) ||
           std::any_of(deleted_.begin(), deleted_.end(), ofEntity);
}

// Gives the value in the form a column would hold, so predicates and sorting in memory work on the
// same kind of value as the store. A value that cannot be converted counts as an empty SqlValue.
SqlValue ManagedObjectContext::sqlValueOf(ManagedObject& object, const AttributeDescription& attribute) const {
    auto index = object.attributeIndex(attribute.name);
    auto value = detail::columnValue(attribute, object.attributeValue(index), nullptr);
    return value ? *value : SqlValue{};
}

std::optional<ManagedObjectContext::Query> ManagedObjectContext::prepareQuery(const FetchRequest& request,
                                                                              ns::ErrorPtr* error) const {
    Query query;
    query.entity = coordinator_ ? coordinator_->managedObjectModel()->entityNamed(request.entityName()) : nullptr;
    if (!query.entity) {
        fail(error, storeError(NSPersistentStoreOperationError,
                               "The model has no entity named " + request.entityName() + "."));
        return std::nullopt;
    }
    if (request.predicate()) {
        // Fills query.parameters along with the text. The two belong together and must reach the
        // store as a pair.
        auto where = detail::predicateSql(*request.predicate(), *query.entity, query.parameters, error);
        if (!where) return std::nullopt;
        query.where = *where;
    }
    for (const auto& sort : request.sortDescriptors()) {
        auto attribute = detail::comparableAttribute(*query.entity, sort.key, error);
        if (!attribute) return std::nullopt;
        // Sort keys keep the request's order: name ascending, then age descending, gives the
        // quoted name with ASC, a comma, and the quoted age with DESC.
        if (!query.orderBy.empty()) query.orderBy += ", ";
        query.orderBy += detail::quoted(attribute->name) + (sort.ascending ? " ASC" : " DESC");
    }
    query.pendingChanges = hasPendingChanges(query.entity->name());
    return query;
}

std::optional<std::vector<ManagedObjectPtr>> ManagedObjectContext::executeFetchRequest(const FetchRequest& request,
                                                                                       ns::ErrorPtr* error) {
    auto query = prepareQuery(request, error);
    if (!query) return std::nullopt;
    auto store = this->store(error);
    if (!store) return std::nullopt;
    // With unsaved changes of the entity the store's answer is only a start: the limit applies after
    // the changes are merged in.
    auto rows = store->selectRows(*query->entity, query->where, query->parameters, query->orderBy,
                                  query->pendingChanges ? 0 : request.fetchLimit(), error);
    if (!rows) return std::nullopt;
    std::vector<ManagedObjectPtr> objects;
    for (const auto& row : *rows) objects.push_back(objectForRow(query->entity, row));
    // With nothing pending for the entity, the order and limit applied by the store are final.
    if (!query->pendingChanges) return objects;

    const auto& entity = *query->entity;
    auto matches = [&](const ManagedObjectPtr& object) {
        if (!request.predicate()) return true;
        return detail::evaluatePredicate(*request.predicate(), entity, [&](const AttributeDescription& attribute) {
            return sqlValueOf(*object, attribute);
        });
    };
    // The store judged the old values, so deleted objects and updated ones that no longer match
    // must go. Clean objects need no second test.
    std::erase_if(objects, [&](const ManagedObjectPtr& object) {
        return object->isDeleted() || (object->isUpdated() && !matches(object));
    });
    // Adds updated objects whose stored row did not match but whose new values do. The search
    // avoids a duplicate when the row was already in the answer.
    for (const auto& object : updated_)
        if (object->entity()->name() == entity.name() && matches(object) &&
            std::find(objects.begin(), objects.end(), object) == objects.end())
            objects.push_back(object);
    // New objects have no row yet, so they cannot be in the list already.
    for (const auto& object : inserted_)
        if (object->entity()->name() == entity.name() && matches(object)) objects.push_back(object);

    // The store's order: the sort keys, then saved records by key, then new objects as inserted.
    auto tieRank = [](const ManagedObjectPtr& object) {
        return object->primaryKey_ ? std::pair<int, std::uint64_t>(0, static_cast<std::uint64_t>(object->primaryKey_))
                                   : std::pair<int, std::uint64_t>(1, object->insertionSequence_);
    };
    std::vector<const AttributeDescription*> sortAttributes;
    // prepareQuery() has already ended the fetch if a sort key gave no usable attribute, so the
    // comparison below can use these pointers without a test.
    for (const auto& sort : request.sortDescriptors()) sortAttributes.push_back(entity.attributeNamed(sort.key));
    std::stable_sort(objects.begin(), objects.end(), [&](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
        for (std::size_t i = 0; i < sortAttributes.size(); ++i) {
            int order = detail::compareSqlValues(sqlValueOf(*a, *sortAttributes[i]), sqlValueOf(*b, *sortAttributes[i]));
            // The first key that differs decides; equal values pass on to the next key and at last
            // to tieRank().
            if (order != 0) return request.sortDescriptors()[i].ascending ? order < 0 : order > 0;
        }
        return tieRank(a) < tieRank(b);
    });
    // With limit 2, rows 1, 2 and 3, and row 1 awaiting deletion, the merge leaves 2 and 3. Had
    // the store applied the limit, just row 2 would remain.
    if (request.fetchLimit() > 0 && objects.size() > request.fetchLimit()) objects.resize(request.fetchLimit());
    return objects;
}

std::int64_t ManagedObjectContext::countForFetchRequest(const FetchRequest& request, ns::ErrorPtr* error) {
    auto query = prepareQuery(request, error);
    if (!query) return NSNotFound;
    // The store cannot count unsaved changes, so the merged fetch is run and its result counted,
    // with the limit already applied.
    if (query->pendingChanges) {
        auto objects = executeFetchRequest(request, error);
        return objects ? static_cast<std::int64_t>(objects->size()) : NSNotFound;
    }
    auto store = this->store(error);
    if (!store) return NSNotFound;
    auto count = store->countRows(*query->entity, query->where, query->parameters, error);
    if (!count) return NSNotFound;
    // countRows() is given no limit, so it is applied here: 120 matches with a limit of 50 count
    // as 50.
    if (request.fetchLimit() > 0) return std::min<std::int64_t>(*count, static_cast<std::int64_t>(request.fetchLimit()));
    return *count;
}

// Checks changed 16-bit and 32-bit integers of inserted and updated objects and stops at the first
// one out of range. For example, 40000 in an Integer16 attribute is above 32767 and reported as
// too large. Deleted objects are not checked, since their values are not written.
bool ManagedObjectContext::validateForSave(ns::ErrorPtr* error) const {
    auto check = [&](const ManagedObjectPtr& object) {
        const auto& attributes = object->entity()->attributes();
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            const auto& slot = object->attributes_[i];
            auto type = attributes[i].type;
            if (!slot.changed || !slot.value.isValue() || !slot.value.value().isInteger()) continue;
            if (type != AttributeType::Integer16 && type != AttributeType::Integer32) continue;
            auto [low, high] = integerRange(type);
            auto value = slot.value.value().integerValue();
            if (value > high)
                return fail(error, storeError(NSValidationNumberTooLargeError,
                                              "The value of " + attributes[i].name + " is too large."));
            if (value < low)
                return fail(error, storeError(NSValidationNumberTooSmallError,
                                              "The value of " + attributes[i].name + " is too small."));
        }
        return true;
    };
    return std::all_of(inserted_.begin(), inserted_.end(), check) && std::all_of(updated_.begin(), updated_.end(), check);
}

// Describes the pending work for the store without altering any object, so a value that cannot be
// converted ends the save with the context as it was.
std::optional<PersistentStore::Changes> ManagedObjectContext::collectChanges(ns::ErrorPtr* error) {
    PersistentStore::Changes changes;
    auto describe = [&](const ManagedObjectPtr& object, bool all) -> std::optional<PersistentStore::RowChange> {
        PersistentStore::RowChange change;
        change.entity = object->entity();
        // The object's address identifies a new row before it has a key; save() looks up the
        // assigned key by the same address.
        change.object = object.get();
        change.pk = object->primaryKey_;
        const auto& attributes = change.entity->attributes();
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            auto& slot = object->attributes_[i];
            if (!all && !slot.changed) continue;
            // An undecoded archive is written back as it was read.
            std::optional<SqlValue> value;
            if (!slot.decoded && slot.archive) value = SqlValue{*slot.archive};
            else value = detail::columnValue(attributes[i], slot.value, error);
            if (!value) return std::nullopt;
            change.attributes.emplace_back(&attributes[i], std::move(*value));
        }
        const auto& relationships = change.entity->relationships();
        for (std::size_t i = 0; i < relationships.size(); ++i) {
            auto& slot = object->relationships_[i];
            if (!slot.changed) continue;
            std::vector<PersistentStore::RowReference> references;
            for (const auto& reference : slot.references) {
                // A new destination has no key yet, so it is passed as key 0 with its address. A
                // saved one is passed by key, also when its object is no longer in memory. A new
                // object that was deleted before saving has neither state nor key to offer and is
                // dropped.
                auto target = reference.object.lock();
                if (target && target->isInserted()) references.push_back({0, target.get()});
                else if (target && target->primaryKey_) references.push_back({target->primaryKey_, nullptr});
                else if (!target && reference.primaryKey) references.push_back({reference.primaryKey, nullptr});
            }
            change.relationships.emplace_back(&relationships[i], std::move(references));
        }
        return change;
    };
    for (const auto& object : inserted_) {
        // True writes every attribute of a new row; updates below pass false and carry changed
        // attributes alone.
        auto change = describe(object, true);
        if (!change) return std::nullopt;
        changes.inserts.push_back(std::move(*change));
    }
    for (const auto& object : updated_) {
        auto change = describe(object, false);
        if (!change) return std::nullopt;
        changes.updates.push_back(std::move(*change));
    }
    for (const auto& object : deleted_) changes.deletes.emplace_back(object->entity(), object->primaryKey_);
    return changes;
}

bool ManagedObjectContext::save(ns::ErrorPtr* error) {
    if (!hasChanges()) return true;
    auto store = this->store(error);
    if (!store) return false;
    // Tested before validation, so a read-only store is reported as such even when a value is also
    // out of range.
    if (store->isReadOnly())
        return fail(error, storeError(NSPersistentStoreSaveError, "The store is read-only.", store->path()));
    if (!validateForSave(error)) return false;
    auto changes = collectChanges(error);
    if (!changes) return false;
    std::map<const void*, std::int64_t> insertedKeys;
    // Up to this point no object or list has changed, so returning false leaves the pending work
    // in place for another attempt.
    if (!store->save(*changes, insertedKeys, error)) return false;

    // All new keys are assigned before the next loop copies keys into references. Two new objects
    // that refer to each other would otherwise leave one reference with key 0.
    for (const auto& object : inserted_) {
        object->primaryKey_ = insertedKeys.at(object.get());
        registered_[{object->entity()->name(), object->primaryKey_}] = object;
    }
    for (auto* list : {&inserted_, &updated_}) {
        for (const auto& object : *list) {
            object->state_ = ManagedObject::State::Clean;
            for (auto& slot : object->attributes_) slot.changed = false;
            for (auto& slot : object->relationships_) {
                slot.changed = false;
                // Stores the destination's key beside the weak pointer, so destinations() can
                // fetch the record again once its object has been released.
                for (auto& reference : slot.references)
                    if (auto target = reference.object.lock()) reference.primaryKey = target->primaryKey_;
            }
        }
    }
    for (const auto& object : deleted_) {
        // Gone cuts the object off from the context for callers who still hold it, and dropping
        // the registry entry stops lookups from returning it.
        object->state_ = ManagedObject::State::Gone;
        registered_.erase({object->entity()->name(), object->primaryKey_});
    }
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    // Comes after the lists are cleared, because they may have held the last strong pointers;
    // entries that expire by that are removed now.
    pruneRegistry();
    return true;
}

}  // namespace store
