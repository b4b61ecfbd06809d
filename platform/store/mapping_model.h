#pragma once
// How a store of one model becomes a store of another: entity mappings, each filling the objects of a
// destination entity from the objects of a source entity, attribute by attribute (copied by name, from
// an expression or a constant) and relationship by relationship, with an optional custom migration
// policy named by its registered class name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/variant.h"
#include "platform/store/managed_object.h"
#include "platform/store/managed_object_model.h"

namespace store {

class MigrationManager;

class PropertyMapping {
public:
    enum class Kind { Copy, Constant, Expression, Relationship };
    using Expression = std::function<ns::Variant(const ManagedObjectPtr& source, MigrationManager& manager)>;

    // The destination property takes the source's value of `sourceKey` (the same name when empty).
    static PropertyMapping copy(std::string name, std::string sourceKey = {});
    static PropertyMapping constant(std::string name, ns::Variant value);
    static PropertyMapping expression(std::string name, Expression expression);
    // A relationship: the destinations made by the entity mapping `entityMappingName` for the source's
    // destinations of `sourceKey`.
    static PropertyMapping relationship(std::string name, std::string sourceKey, std::string entityMappingName);

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::string& sourceKey() const { return sourceKey_; }
    const ns::Variant& constantValue() const { return constant_; }
    const Expression& valueExpression() const { return expression_; }
    const std::string& entityMappingName() const { return entityMappingName_; }

private:
    Kind kind_ = Kind::Copy;
    std::string name_;
    std::string sourceKey_;
    ns::Variant constant_;
    Expression expression_;
    std::string entityMappingName_;
};

enum class EntityMappingType { Custom, Add, Remove, Copy, Transform };

struct EntityMapping {
    std::string name;
    EntityMappingType mappingType = EntityMappingType::Transform;
    std::string sourceEntityName;       // empty for Add
    std::string destinationEntityName;  // empty for Remove
    std::vector<PropertyMapping> attributeMappings{};
    std::vector<PropertyMapping> relationshipMappings{};
    // A class registered with EntityMigrationPolicy::registerPolicyClass; empty for the base policy.
    std::string entityMigrationPolicyClassName{};
    ns::Dictionary userInfo{};
};

class MappingModel;
using MappingModelPtr = std::shared_ptr<const MappingModel>;

class MappingModel {
public:
    // Throws std::invalid_argument when a mapping names an entity its model lacks.
    MappingModel(ModelPtr sourceModel, ModelPtr destinationModel, std::vector<EntityMapping> entityMappings);

    const std::vector<EntityMapping>& entityMappings() const { return entityMappings_; }
    const EntityMapping* entityMappingNamed(const std::string& name) const;
    // The version identifiers of the models the mapping was made between.
    const std::string& sourceModelVersion() const { return sourceVersion_; }
    const std::string& destinationModelVersion() const { return destinationVersion_; }

    // The mapping among `mappings` made between models of exactly these versions; null when none.
    static MappingModelPtr mappingModelFromMappingModels(const std::vector<MappingModelPtr>& mappings,
                                                         const ManagedObjectModel& source,
                                                         const ManagedObjectModel& destination);

    // The mapping the platform infers: every destination entity that the source has by name is copied,
    // its attributes and relationships that the source has by name copied, the others left to their
    // defaults. Error 134190 when a kept attribute changed its type or a relationship its destination.
    static MappingModelPtr inferredMappingModel(const ModelPtr& source, const ModelPtr& destination, ns::ErrorPtr* error);

private:
    std::vector<EntityMapping> entityMappings_;
    std::string sourceVersion_;
    std::string destinationVersion_;
};

}  // namespace store
