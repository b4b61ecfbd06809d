/*
 * Describes how the objects of one model turn into those of another, and ties that description to
 * the version identifiers of both models. The property factories fill the fields their kind uses
 * and leave the rest at their defaults. A finished mapping model can be picked from a list by its
 * two versions, or inferred by matching entities and properties by name. Inferred relationships
 * refer to other entity mappings by a name of the form "PageToPage", so that naming pattern must
 * be the same wherever it is built.
 */
#include "platform/store/mapping_model.h"

#include <stdexcept>

#include "platform/store/store_errors.h"

namespace store {

PropertyMapping PropertyMapping::copy(std::string name, std::string sourceKey) {
    PropertyMapping mapping;
    mapping.kind_ = Kind::Copy;
    // The source key must be settled before name is moved from on the next line; with the order
    // swapped, an empty key could pick up a moved-from string.
    mapping.sourceKey_ = sourceKey.empty() ? name : std::move(sourceKey);
    mapping.name_ = std::move(name);
    return mapping;
}

PropertyMapping PropertyMapping::constant(std::string name, ns::Variant value) {
    PropertyMapping mapping;
    mapping.kind_ = Kind::Constant;
    mapping.name_ = std::move(name);
    mapping.constant_ = std::move(value);
    return mapping;
}

PropertyMapping PropertyMapping::expression(std::string name, Expression expression) {
    PropertyMapping mapping;
    mapping.kind_ = Kind::Expression;
    mapping.name_ = std::move(name);
    mapping.expression_ = std::move(expression);
    return mapping;
}

// The entity mapping name has to equal the name of an EntityMapping, because the migration manager
// files its source and destination pairs under that name.
PropertyMapping PropertyMapping::relationship(std::string name, std::string sourceKey, std::string entityMappingName) {
    PropertyMapping mapping;
    mapping.kind_ = Kind::Relationship;
    mapping.name_ = std::move(name);
    mapping.sourceKey_ = std::move(sourceKey);
    mapping.entityMappingName_ = std::move(entityMappingName);
    return mapping;
}

// Both models must be non-null, as they are dereferenced at once. An empty entity name is skipped,
// which is what lets an Add mapping have no source and a Remove mapping no destination.
MappingModel::MappingModel(ModelPtr sourceModel, ModelPtr destinationModel, std::vector<EntityMapping> entityMappings)
    : entityMappings_(std::move(entityMappings)),
      sourceVersion_(sourceModel->versionIdentifier()),
      destinationVersion_(destinationModel->versionIdentifier()) {
    for (const auto& mapping : entityMappings_) {
        if (!mapping.sourceEntityName.empty() && !sourceModel->entityNamed(mapping.sourceEntityName))
            throw std::invalid_argument("the source model has no entity " + mapping.sourceEntityName);
        if (!mapping.destinationEntityName.empty() && !destinationModel->entityNamed(mapping.destinationEntityName))
            throw std::invalid_argument("the destination model has no entity " + mapping.destinationEntityName);
    }
}

// The pointer refers into this model's own vector, so it is valid no longer than the mapping model
// itself.
const EntityMapping* MappingModel::entityMappingNamed(const std::string& name) const {
    for (const auto& mapping : entityMappings_)
        if (mapping.name == name) return &mapping;
    return nullptr;
}

MappingModelPtr MappingModel::mappingModelFromMappingModels(const std::vector<MappingModelPtr>& mappings,
                                                            const ManagedObjectModel& source,
                                                            const ManagedObjectModel& destination) {
    auto sourceVersion = source.versionIdentifier();
    auto destinationVersion = destination.versionIdentifier();
    // The first match in list order wins, and null entries are passed over.
    for (const auto& mapping : mappings)
        if (mapping && mapping->sourceVersion_ == sourceVersion && mapping->destinationVersion_ == destinationVersion)
            return mapping;
    return nullptr;
}

// Walks the destination model, so source entities and properties that no longer exist there are
// dropped without an error. A renamed entity looks like one removed and one added, and gets no
// mapping.
MappingModelPtr MappingModel::inferredMappingModel(const ModelPtr& source, const ModelPtr& destination,
                                                   ns::ErrorPtr* error) {
    auto cannotInfer = [&](const std::string& reason) -> MappingModelPtr {
        fail(error, storeError(NSInferredMappingModelError, "Cannot infer a mapping model: " + reason));
        return nullptr;
    };
    std::vector<EntityMapping> mappings;
    for (const auto& target : destination->entities()) {
        auto origin = source->entityNamed(target->name());
        if (!origin) continue;
        EntityMapping mapping;
        mapping.name = origin->name() + "To" + target->name();
        mapping.mappingType = EntityMappingType::Copy;
        mapping.sourceEntityName = origin->name();
        mapping.destinationEntityName = target->name();
        for (const auto& attribute : target->attributes()) {
            auto old = origin->attributeNamed(attribute.name);
            // A property new in the destination gets no mapping. For example, if Page gains
            // "color" beside "title", "title" alone is copied.
            if (!old) continue;
            if (old->type != attribute.type)
                return cannotInfer("the attribute " + target->name() + "." + attribute.name + " changed its type");
            mapping.attributeMappings.push_back(PropertyMapping::copy(attribute.name));
        }
        for (const auto& relationship : target->relationships()) {
            auto old = origin->relationshipNamed(relationship.name);
            if (!old) continue;
            if (old->destinationEntityName != relationship.destinationEntityName || old->toMany != relationship.toMany)
                return cannotInfer("the relationship " + target->name() + "." + relationship.name + " changed");
            if (!source->entityNamed(relationship.destinationEntityName)) continue;
            // The name is built the same way as mapping.name above. A relationship to Page refers
            // to "PageToPage", which may belong to a mapping not yet added to the list.
            mapping.relationshipMappings.push_back(PropertyMapping::relationship(
                relationship.name, relationship.name,
                relationship.destinationEntityName + "To" + relationship.destinationEntityName));
        }
        mappings.push_back(std::move(mapping));
    }
    return std::make_shared<const MappingModel>(source, destination, std::move(mappings));
}

}  // namespace store
