#pragma once
// An entity of a managed object model: its attributes and relationships, and the class whose objects
// stand for its records. Names become table and column names of the SQLite store, so they are checked
// against [A-Za-z_][A-Za-z0-9_]* (and may not begin with "sqlite_") when the entity is built.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace store {

class ManagedObject;

enum class AttributeType { String, Integer16, Integer32, Integer64, Double, Boolean, Date, Binary, Transformable };

// "string", "integer16", ... as written into the store's schema.
const char* attributeTypeName(AttributeType type);
std::optional<AttributeType> attributeTypeNamed(const std::string& name);

struct AttributeDescription {
    std::string name;
    AttributeType type = AttributeType::String;
    ns::Value defaultValue;  // given to new objects before awakeFromInsert
};

// Relationships are one-directional: a to-one is a key column of the entity's table, a to-many a table
// of key pairs. Deleting a record nullifies the references to it.
struct RelationshipDescription {
    std::string name;
    std::string destinationEntityName;
    bool toMany = false;
};

// True for names that may name an entity, attribute or relationship.
bool isValidStoreName(const std::string& name);

class EntityDescription {
public:
    using ObjectFactory = std::function<std::shared_ptr<ManagedObject>()>;

    // Throws std::invalid_argument for a name that cannot name a table.
    explicit EntityDescription(std::string name, ObjectFactory factory = {},
                               std::string managedObjectClassName = "NSManagedObject");

    // Both throw std::invalid_argument for an invalid name or one the entity already has (names are
    // compared without case, as SQLite compares column names).
    EntityDescription& addAttribute(std::string name, AttributeType type, ns::Value defaultValue = {});
    EntityDescription& addRelationship(std::string name, std::string destinationEntityName, bool toMany = false);

    const std::string& name() const { return name_; }
    const std::string& managedObjectClassName() const { return className_; }
    const std::vector<AttributeDescription>& attributes() const { return attributes_; }
    const std::vector<RelationshipDescription>& relationships() const { return relationships_; }
    const AttributeDescription* attributeNamed(const std::string& name) const;
    const RelationshipDescription* relationshipNamed(const std::string& name) const;

    // A new, unattached object of the entity's class (a plain ManagedObject without a factory).
    std::shared_ptr<ManagedObject> makeObject() const;
    bool hasObjectFactory() const { return bool(factory_); }

    // Hex digest of the entity's name, attributes (name and type) and relationships (name, destination,
    // to-many): what decides whether a store's records fit this entity.
    std::string versionHash() const;

private:
    void checkNewPropertyName(const std::string& name) const;

    std::string name_;
    ObjectFactory factory_;
    std::string className_;
    std::vector<AttributeDescription> attributes_;
    std::vector<RelationshipDescription> relationships_;
};

using EntityPtr = std::shared_ptr<const EntityDescription>;

}  // namespace store
