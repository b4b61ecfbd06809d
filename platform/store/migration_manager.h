#pragma once
// Migrates a store of the source model into a new store of the destination model with a mapping model.
// The source is opened read-only and is never changed; the destination is a new file, written in one
// save at the end and removed again when anything fails.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/store/entity_migration_policy.h"
#include "platform/store/managed_object.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/managed_object_model.h"
#include "platform/store/mapping_model.h"

namespace store {

class MigrationManager {
public:
    MigrationManager(ModelPtr sourceModel, ModelPtr destinationModel);
    ~MigrationManager();

    const ModelPtr& sourceModel() const { return sourceModel_; }
    const ModelPtr& destinationModel() const { return destinationModel_; }

    // Free for the caller and the policies ("dataPath": the folder legacy pages are written to, say).
    const ns::Dictionary& userInfo() const { return userInfo_; }
    void setUserInfo(ns::Dictionary userInfo) { userInfo_ = std::move(userInfo); }

    // Errors: 134160 when the destination exists or cannot be made, 134150 when the source cannot be
    // opened with the source model, 134170 for an unknown policy class, else the policy's or the save's.
    bool migrateStore(const std::string& sourcePath, const std::string& sourceType, const ns::Dictionary& sourceOptions,
                      const MappingModel& mapping, const std::string& destinationPath,
                      const std::string& destinationType, const ns::Dictionary& destinationOptions,
                      ns::ErrorPtr* error);

    // While a migration runs:
    const MappingModel* mappingModel() const { return mapping_; }
    const EntityMapping* currentEntityMapping() const { return current_; }
    const std::shared_ptr<ManagedObjectContext>& sourceContext() const { return sourceContext_; }
    const std::shared_ptr<ManagedObjectContext>& destinationContext() const { return destinationContext_; }

    // The destination objects made for these source objects under the named entity mapping, in order.
    std::vector<ManagedObjectPtr> destinationInstancesForEntityMappingNamed(const std::string& mappingName,
                                                                            const std::vector<ManagedObjectPtr>& sources) const;
    std::vector<ManagedObjectPtr> sourceInstancesForEntityMappingNamed(const std::string& mappingName,
                                                                       const std::vector<ManagedObjectPtr>& destinations) const;
    void associateSourceInstance(const ManagedObjectPtr& source, const ManagedObjectPtr& destination,
                                 const EntityMapping& mapping);

private:
    bool runMappings(ns::ErrorPtr* error);

    ModelPtr sourceModel_;
    ModelPtr destinationModel_;
    ns::Dictionary userInfo_;
    const MappingModel* mapping_ = nullptr;
    const EntityMapping* current_ = nullptr;
    std::shared_ptr<ManagedObjectContext> sourceContext_;
    std::shared_ptr<ManagedObjectContext> destinationContext_;
    std::map<std::string, std::vector<std::pair<ManagedObjectPtr, ManagedObjectPtr>>> associations_;
};

}  // namespace store
