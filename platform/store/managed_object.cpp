/*
 * Keeps one record in memory as two lists of slots, where slot i belongs to attribute i or
 * relationship i of the entity. attach() sizes the slots and declares the properties, so it has to
 * run before values are read or set. Reads go by position through attributeValue() and
 * destinations(), which decode or load a slot on first use. Writes are checked first, then made
 * inside changeValueForKey(), and end in markChanged(), which tells the context that the object
 * has something to save.
 */
#include "platform/store/managed_object.h"

#include <stdexcept>

#include "platform/foundation/keyed_archive.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/persistent_store_coordinator.h"
#include "platform/store/sql_value.h"

namespace store {

ManagedObject::ManagedObject() = default;
ManagedObject::~ManagedObject() = default;

std::shared_ptr<ManagedObjectContext> ManagedObject::managedObjectContext() const {
    // Gone hides a context that may still be alive. deleteObject() relies on this to ignore such
    // an object, because the null it gets here differs from its own address.
    if (state_ == State::Gone) return nullptr;
    return context_.lock();
}

ManagedObjectID ManagedObject::objectID() const {
    return {entity_ ? entity_->name() : std::string(), primaryKey_};
}

void ManagedObject::attach(EntityPtr entity, const std::shared_ptr<ManagedObjectContext>& context) {
    // The entity comes first, since the slot counts and the declared properties are read from it.
    // New attribute slots start as decoded and unchanged, new relationship slots as not loaded;
    // the context then fills them directly, without announcing a change.
    entity_ = std::move(entity);
    context_ = context;
    attributes_.assign(entity_->attributes().size(), {});
    relationships_.assign(entity_->relationships().size(), {});
    declareProperties();
}

void ManagedObject::declareProperties() {
    // The getters capture the position rather than the name, so they index the slots directly.
    // This depends on the slots keeping the order of the entity's lists.
    for (std::size_t i = 0; i < entity_->attributes().size(); ++i)
        declareProperty(entity_->attributes()[i].name, [this, i] { return attributeValue(i); });
    for (std::size_t i = 0; i < entity_->relationships().size(); ++i) {
        // An empty to-many relationship reads as an empty set, while an empty to-one relationship
        // reads as nil.
        if (entity_->relationships()[i].toMany) {
            declareProperty(entity_->relationships()[i].name,
                            [this, i] { return ns::Variant(std::make_shared<ManagedObjectSet>(destinations(i))); });
        } else {
            declareProperty(entity_->relationships()[i].name, [this, i] {
                auto found = destinations(i);
                return found.empty() ? ns::Variant() : ns::Variant(found.front());
            });
        }
    }
}

// Returns the number of attributes when the key is unknown: with three attributes, a match gives 0
// to 2 and a miss gives 3. Compare the result with the count before using it as an index.
std::size_t ManagedObject::attributeIndex(const std::string& key) const {
    const auto& attributes = entity_->attributes();
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].name == key) return i;
    return attributes.size();
}

std::size_t ManagedObject::relationshipIndex(const std::string& key) const {
    const auto& relationships = entity_->relationships();
    for (std::size_t i = 0; i < relationships.size(); ++i)
        if (relationships[i].name == key) return i;
    return relationships.size();
}

ns::Variant ManagedObject::attributeValue(std::size_t index) {
    auto& slot = attributes_[index];
    if (!slot.decoded) {
        // A value that no longer decodes (a class that is gone) reads as nil; its archive stays stored.
        slot.value = slot.archive ? ns::KeyedUnarchiver::unarchiveObjectWithData(*slot.archive) : ns::Variant();
        // Set even when decoding gave nil, so the archive is tried once and not at each read. The
        // changed flag stays as it was, because reading is not a change to save.
        slot.decoded = true;
    }
    return slot.value;
}

std::vector<ManagedObjectPtr> ManagedObject::destinations(std::size_t index) {
    auto context = managedObjectContext();
    auto& slot = relationships_[index];
    const auto& relationship = entity_->relationships()[index];
    if (!slot.loaded) {
        // Without a context or a saved key there is no row to ask about. This return and the one
        // after a failed key query leave the slot unloaded, so a later read tries again.
        if (!context || primaryKey_ == 0) return {};
        auto store = context->store(nullptr);
        auto keys = store ? store->toManyKeys(*entity_, relationship, primaryKey_, nullptr) : std::nullopt;
        if (!keys) return {};
        slot.references.clear();
        for (auto key : *keys) slot.references.push_back({key, {}});
        slot.loaded = true;
    }
    std::vector<ManagedObjectPtr> result;
    EntityPtr destination;
    // Uses the object in memory if it is still usable, and otherwise fetches it by key and
    // remembers it. A destination that cannot be found is left out while its reference stays: keys
    // 4, 7 and 9 with no record for 7 give the objects of 4 and 9, in that order.
    for (auto& reference : slot.references) {
        auto object = reference.object.lock();
        if (object && object->state_ == State::Gone) object = nullptr;
        if (!object && reference.primaryKey != 0 && context) {
            // Looked up when the first missing object needs it, then reused for the rest of the
            // loop.
            if (!destination)
                destination = context->persistentStoreCoordinator()->managedObjectModel()->entityNamed(
                    relationship.destinationEntityName);
            if (destination) object = context->objectWithPrimaryKey(destination, reference.primaryKey);
            reference.object = object;
        }
        if (object) result.push_back(std::move(object));
    }
    return result;
}

void ManagedObject::setValueForKey(const std::string& key, const ns::Variant& value) {
    if (!entity_) throw std::invalid_argument("the object belongs to no entity");
    auto a = attributeIndex(key);
    if (a < attributes_.size()) {
        // Converted before changeValueForKey(), so a value that is refused by an exception changes
        // nothing and reaches no observer.
        auto canonical = detail::canonicalAttributeValue(entity_->attributes()[a], value);
        changeValueForKey(key, [&] {
            auto& slot = attributes_[a];
            slot.value = std::move(canonical);
            slot.archive.reset();
            // Marks the new value as the one to use. Left false, the next attributeValue() call
            // would replace it with a decoded archive or nil.
            slot.decoded = true;
            slot.changed = true;
        });
        markChanged();
        return;
    }
    auto r = relationshipIndex(key);
    // The not-found test must stand first, because it keeps the index that follows within range.
    if (r == relationships_.size() || entity_->relationships()[r].toMany)
        throw std::invalid_argument("no attribute or to-one relationship " + key + " in " + entity_->name());
    auto object = value.objectAs<ManagedObject>();
    if (!value.isNil() && !object) throw std::invalid_argument("the value of " + key + " must be a managed object");
    std::vector<ManagedObjectPtr> objects;
    // A nil value leaves the list empty, which clears the relationship.
    if (object) objects.push_back(object);
    setReferences(r, objects);
}

ManagedObjectPtr ManagedObject::objectForKey(const std::string& key) {
    // The 0 is just a filler for an object without an entity; the next line tests entity_ before
    // the index is used.
    auto r = entity_ ? relationshipIndex(key) : 0;
    if (!entity_ || r == relationships_.size() || entity_->relationships()[r].toMany) return nullptr;
    auto found = destinations(r);
    return found.empty() ? nullptr : found.front();
}

std::vector<ManagedObjectPtr> ManagedObject::objectsForKey(const std::string& key) {
    auto r = entity_ ? relationshipIndex(key) : 0;
    if (!entity_ || r == relationships_.size() || !entity_->relationships()[r].toMany) return {};
    return destinations(r);
}

void ManagedObject::setObjectsForKey(const std::string& key, const std::vector<ManagedObjectPtr>& objects) {
    auto r = entity_ ? relationshipIndex(key) : 0;
    if (!entity_ || r == relationships_.size() || !entity_->relationships()[r].toMany)
        throw std::invalid_argument("no to-many relationship " + key);
    setReferences(r, objects);
}

// Turns objects into references, throwing at the first null, wrong entity or foreign context. A
// reference holds the object weakly, so two records that point at each other do not keep each
// other alive. The key is 0 for a destination not yet saved, and the context's save() fills it in
// later.
std::vector<ManagedObject::Reference> ManagedObject::checkedReferences(std::size_t index,
                                                                    const std::vector<ManagedObjectPtr>& objects) const {
    const auto& relationship = entity_->relationships()[index];
    auto context = managedObjectContext();
    std::vector<Reference> references;
    for (const auto& object : objects) {
        if (!object || !object->entity_ || object->entity_->name() != relationship.destinationEntityName)
            throw std::invalid_argument("the destination of " + relationship.name + " must be a " +
                                        relationship.destinationEntityName);
        if (object->managedObjectContext() != context)
            throw std::invalid_argument("the destination of " + relationship.name + " belongs to another context");
        references.push_back({object->primaryKey_, object});
    }
    return references;
}

void ManagedObject::setReferences(std::size_t index, const std::vector<ManagedObjectPtr>& objects) {
    // Checked before observers hear of a change, so a refused value announces nothing.
    auto references = checkedReferences(index, objects);
    changeValueForKey(entity_->relationships()[index].name, [&] {
        auto& slot = relationships_[index];
        slot.references = std::move(references);
        slot.loaded = true;
        slot.changed = true;
    });
    markChanged();
}

// Called after the slot has been written. Without a context the new value stays in the object and
// no list records it.
void ManagedObject::markChanged() {
    if (auto context = managedObjectContext()) context->objectDidChange(*this);
}

}  // namespace store
