#pragma once
// The object that stands for one record of an entity. Subclasses (one per entity, made by the entity's
// factory) add typed accessors over valueForKey / setValueForKey and may override awakeFromInsert.
// Attributes and relationships are the object's key-value properties: observers registered on them hear
// every set. A context keeps one object per record: fetching the same record again gives the same
// object while anyone holds it.
//
// Relationships are read from the store on first access; transformable attributes are decoded from
// their keyed archives on first read, so a class-wide unarchiver mapping in place at that moment
// applies.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/store/entity_description.h"

namespace store {

class ManagedObjectContext;
class EntityMigrationPolicy;
class ManagedObject;
using ManagedObjectPtr = std::shared_ptr<ManagedObject>;

// The record an object stands for: its entity and key, or a temporary identity before its first save.
struct ManagedObjectID {
    std::string entityName;
    std::int64_t primaryKey = 0;  // 0 while temporary
    bool isTemporaryID() const { return primaryKey == 0; }
    friend bool operator==(const ManagedObjectID&, const ManagedObjectID&) = default;
};

// The value of a to-many relationship read through valueForKey.
class ManagedObjectSet : public ns::Object {
public:
    explicit ManagedObjectSet(std::vector<ManagedObjectPtr> objects) : objects_(std::move(objects)) {}
    const std::vector<ManagedObjectPtr>& objects() const { return objects_; }
    std::size_t count() const { return objects_.size(); }

private:
    std::vector<ManagedObjectPtr> objects_;
};

class ManagedObject : public ns::Object {
public:
    ManagedObject();
    ~ManagedObject() override;

    const EntityPtr& entity() const { return entity_; }
    // Null once the context is gone, or after the object's deletion was saved.
    std::shared_ptr<ManagedObjectContext> managedObjectContext() const;
    ManagedObjectID objectID() const;

    bool isInserted() const { return state_ == State::Inserted; }
    bool isUpdated() const { return state_ == State::Updated; }
    bool isDeleted() const { return state_ == State::Deleted; }
    bool hasChanges() const { return isInserted() || isUpdated() || isDeleted(); }

    // valueForKey (inherited) reads an attribute (a transformable one as the decoded object), a to-one
    // relationship (the object, or nil) or a to-many one (a ManagedObjectSet).
    //
    // Sets an attribute or a to-one relationship (an object of the destination entity in the same
    // context, or nil). Throws std::invalid_argument for an unknown key, a to-many key, a value of the
    // wrong kind or an object of another entity or context.
    void setValueForKey(const std::string& key, const ns::Variant& value);
    // The destination of a to-one relationship; null when none (or the key names no to-one).
    ManagedObjectPtr objectForKey(const std::string& key);
    // The destinations of a to-many relationship, in the order they were set.
    std::vector<ManagedObjectPtr> objectsForKey(const std::string& key);
    void setObjectsForKey(const std::string& key, const std::vector<ManagedObjectPtr>& objects);

    // Called once when the object is inserted into a context, after the attributes' default values are
    // set; subclasses give new records their first values here.
    virtual void awakeFromInsert() {}

private:
    friend class ManagedObjectContext;
    friend class EntityMigrationPolicy;

    enum class State { Detached, Inserted, Clean, Updated, Deleted, Gone };

    struct AttributeSlot {
        ns::Variant value;
        std::optional<ns::Data> archive;  // a transformable value as stored
        bool decoded = true;
        bool changed = false;
    };
    struct Reference {
        std::int64_t primaryKey = 0;
        std::weak_ptr<ManagedObject> object;
    };
    struct RelationshipSlot {
        bool loaded = false;
        std::vector<Reference> references;  // at most one for a to-one relationship
        bool changed = false;
    };

    void attach(EntityPtr entity, const std::shared_ptr<ManagedObjectContext>& context);
    void declareProperties();
    std::size_t attributeIndex(const std::string& key) const;
    std::size_t relationshipIndex(const std::string& key) const;
    ns::Variant attributeValue(std::size_t index);
    std::vector<ManagedObjectPtr> destinations(std::size_t index);
    std::vector<Reference> checkedReferences(std::size_t index, const std::vector<ManagedObjectPtr>& objects) const;
    void setReferences(std::size_t index, const std::vector<ManagedObjectPtr>& objects);
    void markChanged();

    EntityPtr entity_;
    std::weak_ptr<ManagedObjectContext> context_;
    State state_ = State::Detached;
    std::int64_t primaryKey_ = 0;
    std::uint64_t insertionSequence_ = 0;
    std::vector<AttributeSlot> attributes_;
    std::vector<RelationshipSlot> relationships_;
};

}  // namespace store
