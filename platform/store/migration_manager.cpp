/*
 * Runs a migration from one store to another through two temporary coordinators and contexts, with
 * a policy object doing the work for each entity mapping. Objects are created first for the whole
 * mapping model, then relationships are filled in, then the results are validated, and one save
 * follows. The link between the phases is the table of source and destination pairs, which
 * policies fill and query through the manager. The contexts, the pairs and the current mapping
 * belong to a single run and are cleared before migrateStore returns from it.
 */
#include "platform/store/migration_manager.h"

#include <filesystem>

#include "platform/store/persistent_store_coordinator.h"
#include "platform/store/store_errors.h"

namespace store {

MigrationManager::MigrationManager(ModelPtr sourceModel, ModelPtr destinationModel)
    : sourceModel_(std::move(sourceModel)), destinationModel_(std::move(destinationModel)) {}

MigrationManager::~MigrationManager() = default;

bool MigrationManager::migrateStore(const std::string& sourcePath, const std::string& sourceType,
                                    const ns::Dictionary& sourceOptions, const MappingModel& mapping,
                                    const std::string& destinationPath, const std::string& destinationType,
                                    const ns::Dictionary& destinationOptions, ns::ErrorPtr* error) {
    bool fileDestination = destinationType == NSSQLiteStoreType;
    std::error_code ignored;
    // Refusing an existing file up front is also what makes the cleanup at the end correct: the
    // file removed after a failure is one that was absent when the migration began. A lookup error
    // counts as absent.
    if (fileDestination && std::filesystem::exists(destinationPath, ignored))
        return fail(error, storeError(NSMigrationManagerDestinationStoreError,
                                      "The migration's destination exists already.", destinationPath));

    ns::ErrorPtr failure;
    auto sourceCoordinator = std::make_shared<PersistentStoreCoordinator>(sourceModel_);
    auto readOnly = sourceOptions;
    // Set on a copy and after the caller's options, so it overrides whatever they say about
    // read-only access.
    readOnly[NSReadOnlyPersistentStoreOption] = true;
    if (!sourceCoordinator->addPersistentStore(sourceType, std::nullopt, sourcePath, readOnly, &failure))
        return fail(error, storeError(NSMigrationManagerSourceStoreError, "The source store cannot be opened.",
                                      sourcePath, failure));
    auto destinationCoordinator = std::make_shared<PersistentStoreCoordinator>(destinationModel_);
    if (!destinationCoordinator->addPersistentStore(destinationType, std::nullopt, destinationPath, destinationOptions,
                                                    &failure))
        return fail(error, storeError(NSMigrationManagerDestinationStoreError,
                                      "The destination store cannot be made.", destinationPath, failure));

    sourceContext_ = ManagedObjectContext::make(sourceCoordinator);
    destinationContext_ = ManagedObjectContext::make(destinationCoordinator);
    // Borrowed, not owned: the mapping model must outlive this call. The pointer is cleared again
    // below.
    mapping_ = &mapping;
    // Nothing is saved unless the mappings succeed, and a failed save counts as a failed
    // migration.
    bool ok = runMappings(error) && destinationContext_->save(error);

    // The pairs hold managed objects and the contexts were made on the coordinators, so they are
    // let go first. Both coordinators are released before the file is removed, so that this
    // function no longer holds the store open.
    associations_.clear();
    current_ = nullptr;
    mapping_ = nullptr;
    sourceContext_.reset();
    destinationContext_.reset();
    sourceCoordinator.reset();
    destinationCoordinator.reset();
    if (!ok && fileDestination) {
        std::filesystem::remove(destinationPath, ignored);
        std::filesystem::remove(destinationPath + "-journal", ignored);
    }
    return ok;
}

bool MigrationManager::runMappings(ns::ErrorPtr* error) {
    // Policies are created before the first callback, so an unknown class name fails before any
    // policy has run. policies[i] belongs to mappings[i] and is reused in all three passes, which
    // lets a policy keep state between its callbacks.
    std::vector<std::shared_ptr<EntityMigrationPolicy>> policies;
    for (const auto& mapping : mapping_->entityMappings()) {
        auto policy = EntityMigrationPolicy::makePolicy(mapping.entityMigrationPolicyClassName);
        if (!policy)
            return fail(error, storeError(NSEntityMigrationPolicyError,
                                          "Unknown migration policy " + mapping.entityMigrationPolicyClassName + "."));
        policies.push_back(policy);
    }
    const auto& mappings = mapping_->entityMappings();
    // The failure is taken by reference on purpose of order: the policy call and this argument sit
    // in one call expression, and a copy might be made before the policy has written its error. A
    // policy that returns false without an error gets a general one naming the current mapping.
    auto step = [&](bool ok, const ns::ErrorPtr& failure) {
        if (ok) return true;
        return fail(error, failure ? failure
                                   : storeError(NSEntityMigrationPolicyError,
                                                "The migration policy of " + current_->name + " failed."));
    };

    for (std::size_t i = 0; i < mappings.size(); ++i) {
        current_ = &mappings[i];
        auto& policy = *policies[i];
        ns::ErrorPtr failure;
        if (!step(policy.beginEntityMapping(*current_, *this, &failure), failure)) return false;
        // Added and removed entities have no source instances to map.
        bool mapsInstances = current_->mappingType != EntityMappingType::Add &&
                             current_->mappingType != EntityMappingType::Remove;
        if (!current_->sourceEntityName.empty() && mapsInstances) {
            auto sources = sourceContext_->executeFetchRequest(FetchRequest(current_->sourceEntityName), error);
            if (!sources) return false;
            for (const auto& source : *sources)
                if (!step(policy.createDestinationInstancesForSourceInstance(source, *current_, *this, &failure), failure))
                    return false;
        }
        if (!step(policy.endInstanceCreationForEntityMapping(*current_, *this, &failure), failure)) return false;
    }
    // A separate pass, because a relationship may point to objects made by a later mapping. If
    // Book is mapped before Page, Book's pages exist once the first loop is finished.
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        current_ = &mappings[i];
        auto& policy = *policies[i];
        ns::ErrorPtr failure;
        // A copy, so a policy may add associations during the loop without invalidating the
        // iteration. A mapping without pairs gets an empty list here.
        auto pairs = associations_[current_->name];
        std::vector<ManagedObjectPtr> done;
        for (const auto& [source, destination] : pairs) {
            // Several sources may share one destination. The pairs (s1, d1), (s2, d1), (s3, d2)
            // lead to two calls, one for d1 and one for d2.
            if (std::find(done.begin(), done.end(), destination) != done.end()) continue;
            done.push_back(destination);
            if (!step(policy.createRelationshipsForDestinationInstance(destination, *current_, *this, &failure), failure))
                return false;
        }
        if (!step(policy.endRelationshipCreationForEntityMapping(*current_, *this, &failure), failure)) return false;
    }
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        current_ = &mappings[i];
        auto& policy = *policies[i];
        ns::ErrorPtr failure;
        if (!step(policy.performCustomValidationForEntityMapping(*current_, *this, &failure), failure)) return false;
        if (!step(policy.endEntityMapping(*current_, *this, &failure), failure)) return false;
    }
    current_ = nullptr;
    return true;
}

// The order follows the given sources, then the order of association. With pairs (a, x), (a, y),
// (b, z), the sources [b, a] give [z, x, y]. Sources without a pair are left out, so positions in
// the two lists need not correspond.
std::vector<ManagedObjectPtr> MigrationManager::destinationInstancesForEntityMappingNamed(
    const std::string& mappingName, const std::vector<ManagedObjectPtr>& sources) const {
    std::vector<ManagedObjectPtr> result;
    auto found = associations_.find(mappingName);
    if (found == associations_.end()) return result;
    for (const auto& source : sources)
        for (const auto& [from, to] : found->second)
            if (from == source) result.push_back(to);
    return result;
}

// The reverse lookup, with no removal of duplicates: with pairs (a, x) and (b, x), the
// destinations [x] give [a, b].
std::vector<ManagedObjectPtr> MigrationManager::sourceInstancesForEntityMappingNamed(
    const std::string& mappingName, const std::vector<ManagedObjectPtr>& destinations) const {
    std::vector<ManagedObjectPtr> result;
    auto found = associations_.find(mappingName);
    if (found == associations_.end()) return result;
    for (const auto& destination : destinations)
        for (const auto& [from, to] : found->second)
            if (to == destination) result.push_back(from);
    return result;
}

// A destination that is not associated here is not visited in the relationship pass. Pairs are
// filed by mapping name, so mappings in one model need distinct names to keep their pairs apart.
void MigrationManager::associateSourceInstance(const ManagedObjectPtr& source, const ManagedObjectPtr& destination,
                                               const EntityMapping& mapping) {
    associations_[mapping.name].emplace_back(source, destination);
}

}  // namespace store
