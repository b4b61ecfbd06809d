#pragma once
// A managed object model built in code: a set of entities. Models merge; each has a version
// identifier computed from its entities, which a store records in its metadata together with the
// model's schema, so a store can always be read back with the model that wrote it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/store/entity_description.h"

namespace store {

// Metadata keys of a store.
inline constexpr const char* NSStoreTypeKey = "NSStoreType";
inline constexpr const char* NSStoreUUIDKey = "NSStoreUUID";
inline constexpr const char* NSStoreModelVersionHashesKey = "NSStoreModelVersionHashes";
inline constexpr const char* NSStoreModelVersionIdentifierKey = "NSStoreModelVersionIdentifier";
inline constexpr const char* kStoreModelSchemaKey = "DorvoStoreModelSchema";

class ManagedObjectModel;
using ModelPtr = std::shared_ptr<const ManagedObjectModel>;

class ManagedObjectModel {
public:
    // Throws std::invalid_argument when the model already has an entity of that name (without case).
    void addEntity(EntityDescription entity);

    const std::vector<EntityPtr>& entities() const { return entities_; }
    EntityPtr entityNamed(const std::string& name) const;

    // Entity name -> EntityDescription::versionHash().
    ns::Dictionary entityVersionHashesByName() const;
    // Digest of every entity's version hash: equal identifiers, equal schemas.
    std::string versionIdentifier() const;

    // Whether a store with this metadata holds exactly this model's entities (the configuration is
    // accepted for the platform's signature; models here have only the default one).
    bool isConfigurationCompatibleWithStoreMetadata(const std::optional<std::string>& configuration,
                                                    const ns::Dictionary& metadata) const;

    // Every relationship names an entity of the model; the error says which does not.
    bool validate(ns::ErrorPtr* error) const;

    // The entities of all the models in one; throws std::invalid_argument when two define one name.
    static std::shared_ptr<ManagedObjectModel> modelByMergingModels(const std::vector<ModelPtr>& models);
    // The merge of those models whose every entity appears in the metadata with the same version hash,
    // when that merge is compatible with the metadata; null otherwise (several versions of one model
    // may be offered together: only the one that wrote the store fits).
    static ModelPtr mergedModelFromModels(const std::vector<ModelPtr>& models, const ns::Dictionary& metadata);

    // The schema as a property list, and back (a plain ManagedObject class for every entity). Reading
    // checks every name, so a damaged store cannot smuggle text into SQL.
    ns::Value schemaPropertyList() const;
    static std::shared_ptr<ManagedObjectModel> modelFromSchemaPropertyList(const ns::Value& schema, ns::ErrorPtr* error);

private:
    std::vector<EntityPtr> entities_;
};

}  // namespace store
