#pragma once
// The policy of an entity mapping: the migration manager calls it in the platform's order (for every
// mapping: begin, destination instances for each source instance, end of instance creation; then for
// every mapping: relationships for each destination instance, end of relationship creation; then for
// every mapping: custom validation, end). The base class does the mapping's work; subclasses registered
// by class name add their own and usually call the base class first.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/error.h"
#include "platform/store/managed_object.h"

namespace store {

struct EntityMapping;
class MigrationManager;

class EntityMigrationPolicy {
public:
    virtual ~EntityMigrationPolicy() = default;

    virtual bool beginEntityMapping(const EntityMapping& mapping, MigrationManager& manager, ns::ErrorPtr* error);
    // Base: inserts one destination object, fills its attributes from the attribute mappings and
    // associates it with the source.
    virtual bool createDestinationInstancesForSourceInstance(const ManagedObjectPtr& source, const EntityMapping& mapping,
                                                             MigrationManager& manager, ns::ErrorPtr* error);
    virtual bool endInstanceCreationForEntityMapping(const EntityMapping& mapping, MigrationManager& manager,
                                                     ns::ErrorPtr* error);
    // Base: fills the destination's relationships from the relationship mappings.
    virtual bool createRelationshipsForDestinationInstance(const ManagedObjectPtr& destination,
                                                           const EntityMapping& mapping, MigrationManager& manager,
                                                           ns::ErrorPtr* error);
    virtual bool endRelationshipCreationForEntityMapping(const EntityMapping& mapping, MigrationManager& manager,
                                                         ns::ErrorPtr* error);
    virtual bool performCustomValidationForEntityMapping(const EntityMapping& mapping, MigrationManager& manager,
                                                         ns::ErrorPtr* error);
    virtual bool endEntityMapping(const EntityMapping& mapping, MigrationManager& manager, ns::ErrorPtr* error);

    using Factory = std::function<std::shared_ptr<EntityMigrationPolicy>()>;
    // Makes a policy class known by the name mapping models give it ("MigratePage").
    static void registerPolicyClass(const std::string& className, Factory factory);
    // A new policy of the class; the base policy for an empty name; null for an unknown one.
    static std::shared_ptr<EntityMigrationPolicy> makePolicy(const std::string& className);

private:
    static void copyAttribute(const ManagedObjectPtr& source, const std::string& sourceKey,
                              const ManagedObjectPtr& destination, const std::string& key);
};

}  // namespace store
