/*
 * Carries records from a source model into a destination model as entity mappings direct, and
 * keeps the registry from which policies are made by class name. Creating instances inserts a
 * destination object, fills its attributes and associates it with its source. Creating
 * relationships later uses those associations to find the source again and to translate its
 * related objects into their destination counterparts, so the instances must exist beforehand. A
 * std::invalid_argument thrown in either of these steps is turned into a migration error.
 */
#include "platform/store/entity_migration_policy.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/store/managed_object_context.h"
#include "platform/store/mapping_model.h"
#include "platform/store/migration_manager.h"
#include "platform/store/store_errors.h"

namespace store {

namespace {

std::mutex registryMutex;
// A local static is built on first use, so a policy class can be registered during static
// initialisation, whichever source file comes first.
std::map<std::string, EntityMigrationPolicy::Factory>& policyClasses() {
    static std::map<std::string, EntityMigrationPolicy::Factory> classes;
    return classes;
}

// Runs a step that may refuse a value with std::invalid_argument, as a failure of the migration.
template <class Step>
bool guarded(ns::ErrorPtr* error, Step&& step) {
    // Other exception types pass through to the caller. Nothing is rolled back: an object inserted
    // before the throw stays in the destination context.
    try {
        step();
        return true;
    } catch (const std::invalid_argument& e) {
        return fail(error, storeError(NSEntityMigrationPolicyError, e.what()));
    }
}

}  // namespace

void EntityMigrationPolicy::registerPolicyClass(const std::string& className, Factory factory) {
    std::lock_guard lock(registryMutex);
    // Registering a name again replaces its earlier factory.
    policyClasses()[className] = std::move(factory);
}

std::shared_ptr<EntityMigrationPolicy> EntityMigrationPolicy::makePolicy(const std::string& className) {
    if (className.empty()) return std::make_shared<EntityMigrationPolicy>();
    std::lock_guard lock(registryMutex);
    auto found = policyClasses().find(className);
    // The factory runs while the registry mutex is held. The mutex is not recursive, so a factory
    // must not register a class or make another policy by name.
    return found == policyClasses().end() ? nullptr : found->second();
}

// The base hooks do nothing and report success, so a subclass overrides just the stages it needs.
bool EntityMigrationPolicy::beginEntityMapping(const EntityMapping&, MigrationManager&, ns::ErrorPtr*) { return true; }
bool EntityMigrationPolicy::endInstanceCreationForEntityMapping(const EntityMapping&, MigrationManager&, ns::ErrorPtr*) { return true; }
bool EntityMigrationPolicy::endRelationshipCreationForEntityMapping(const EntityMapping&, MigrationManager&, ns::ErrorPtr*) { return true; }
bool EntityMigrationPolicy::performCustomValidationForEntityMapping(const EntityMapping&, MigrationManager&, ns::ErrorPtr*) { return true; }
bool EntityMigrationPolicy::endEntityMapping(const EntityMapping&, MigrationManager&, ns::ErrorPtr*) { return true; }

void EntityMigrationPolicy::copyAttribute(const ManagedObjectPtr& source, const std::string& sourceKey,
                                          const ManagedObjectPtr& destination, const std::string& key) {
    auto from = source->attributeIndex(sourceKey);
    auto to = destination->attributeIndex(key);
    // An index at or past the end means the object has no such attribute; that case is left to the
    // keyed access at the bottom.
    if (from < source->attributes_.size() && to < destination->attributes_.size()) {
        const auto& slot = source->attributes_[from];
        bool bothTransformable = source->entity()->attributes()[from].type == AttributeType::Transformable &&
                                 destination->entity()->attributes()[to].type == AttributeType::Transformable;
        // An archive nobody has read moves as it is: its classes need not even be known here.
        if (bothTransformable && !slot.decoded && slot.archive) {
            // Clearing decoded and value makes the archive the slot's sole content, with changed
            // set so that the slot counts as modified.
            destination->changeValueForKey(key, [&] {
                auto& target = destination->attributes_[to];
                target.archive = slot.archive;
                target.decoded = false;
                target.value = ns::Variant();
                target.changed = true;
            });
            destination->markChanged();
            return;
        }
    }
    // Reached for other types, and for a transformable that is already decoded or has no archive.
    destination->setValueForKey(key, source->valueForKey(sourceKey));
}

bool EntityMigrationPolicy::createDestinationInstancesForSourceInstance(const ManagedObjectPtr& source,
                                                                        const EntityMapping& mapping,
                                                                        MigrationManager& manager, ns::ErrorPtr* error) {
    // A mapping without a destination entity creates nothing for its source, which counts as
    // success.
    if (mapping.destinationEntityName.empty()) return true;
    return guarded(error, [&] {
        auto destination = manager.destinationContext()->insertNewObjectForEntityForName(mapping.destinationEntityName);
        for (const auto& property : mapping.attributeMappings) {
            switch (property.kind()) {
                case PropertyMapping::Kind::Copy: copyAttribute(source, property.sourceKey(), destination, property.name()); break;
                case PropertyMapping::Kind::Constant: destination->setValueForKey(property.name(), property.constantValue()); break;
                case PropertyMapping::Kind::Expression:
                    destination->setValueForKey(property.name(), property.valueExpression()(source, manager));
                    break;
                // Relationships wait for the later pass, because the objects they point to may not
                // have been created yet.
                case PropertyMapping::Kind::Relationship: break;
            }
        }
        // Comes last, so a source is associated only after its attributes were filled without an
        // exception. The relationship pass depends on this link.
        manager.associateSourceInstance(source, destination, mapping);
    });
}

bool EntityMigrationPolicy::createRelationshipsForDestinationInstance(const ManagedObjectPtr& destination,
                                                                      const EntityMapping& mapping,
                                                                      MigrationManager& manager, ns::ErrorPtr* error) {
    return guarded(error, [&] {
        // Looks the association up backwards. Where several sources belong to this destination,
        // the first one is used below.
        auto sources = manager.sourceInstancesForEntityMappingNamed(mapping.name, {destination});
        for (const auto& property : mapping.relationshipMappings) {
            auto target = destination->entity()->relationshipNamed(property.name());
            // A name missing from the destination entity fails the migration, while a relationship
            // missing from the source is skipped further down and leaves the destination's
            // untouched.
            if (!target) throw std::invalid_argument("no relationship " + property.name() + " in " + mapping.destinationEntityName);
            std::vector<ManagedObjectPtr> values;
            if (property.kind() == PropertyMapping::Kind::Relationship) {
                if (sources.empty()) continue;
                const auto& source = sources.front();
                auto origin = source->entity()->relationshipNamed(property.sourceKey());
                if (!origin) continue;
                std::vector<ManagedObjectPtr> related;
                // To-many and to-one sources both become a list, so the lookup of counterparts and
                // the assignment below need not tell them apart.
                if (origin->toMany) related = source->objectsForKey(property.sourceKey());
                else if (auto object = source->objectForKey(property.sourceKey())) related.push_back(object);
                values = manager.destinationInstancesForEntityMappingNamed(property.entityMappingName(), related);
            } else {
                // Any kind other than Constant is evaluated as an expression. It receives a null
                // source when the destination has none, so expressions must cope with that.
                auto value = property.kind() == PropertyMapping::Kind::Constant
                                 ? property.constantValue()
                                 : property.valueExpression()(sources.empty() ? nullptr : sources.front(), manager);
                // The value may hold one object or a set. Anything else leaves the list empty,
                // which clears the relationship below.
                if (auto object = value.objectAs<ManagedObject>()) values.push_back(object);
                else if (auto set = value.objectAs<ManagedObjectSet>()) values = set->objects();
            }
            // A to-one target takes the first object and drops the rest: three related objects
            // mapped onto it leave one. An empty list sets an empty value.
            if (target->toMany) destination->setObjectsForKey(property.name(), values);
            else destination->setValueForKey(property.name(), values.empty() ? ns::Variant() : ns::Variant(values.front()));
        }
    });
}

}  // namespace store
