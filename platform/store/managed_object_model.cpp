/*
 * Keeps the entities of a model and turns them into the forms a store needs: version hashes to
 * compare, a digest that identifies the model, and a property list from which the model can be
 * rebuilt. Comparison with a store goes through the hash dictionary, so a model fits when names
 * and hashes agree exactly. Merging builds on the same check: models that fit the metadata are
 * joined, and the result is compared once more as a whole. Entities are held through shared
 * pointers to const, so merged models share descriptions with the models they came from.
 */
#include "platform/store/managed_object_model.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/store/store_errors.h"
#include "platform/store/version_hash.h"

namespace store {

namespace {

// The cast to unsigned char matters because std::tolower has undefined behaviour for negative
// values other than EOF, which a plain char can hold for bytes above 127.
std::string lowered(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Names are compared without case because entity names become SQLite table names, and SQLite
// treats "Page" and "page" as the same table. The check runs before the move, so a rejected entity
// leaves the model unchanged.
void ManagedObjectModel::addEntity(EntityDescription entity) {
    for (const auto& existing : entities_)
        if (lowered(existing->name()) == lowered(entity.name()))
            throw std::invalid_argument("duplicate entity name: " + entity.name());
    entities_.push_back(std::make_shared<const EntityDescription>(std::move(entity)));
}

// Matches case exactly, unlike the duplicate check in addEntity, and returns null for an unknown
// name.
EntityPtr ManagedObjectModel::entityNamed(const std::string& name) const {
    for (const auto& entity : entities_)
        if (entity->name() == name) return entity;
    return nullptr;
}

ns::Dictionary ManagedObjectModel::entityVersionHashesByName() const {
    ns::Dictionary hashes;
    for (const auto& entity : entities_) hashes[entity->name()] = entity->versionHash();
    return hashes;
}

// The control characters mark where a name and its hash begin. Without them the name "AB" with
// hash "C" would give the same text as "A" with "BC", and two different models could share a
// digest.
std::string ManagedObjectModel::versionIdentifier() const {
    std::string text = "model";
    for (const auto& [name, hash] : entityVersionHashesByName()) text += "\x1e" + name + "\x1f" + hash.stringValue();
    return detail::sha256Hex(text);
}

// Equality works in both directions: an entity missing from the model, an extra one in the model
// or a differing hash all make the result false. Absent or non-dictionary hashes also count as
// incompatible.
bool ManagedObjectModel::isConfigurationCompatibleWithStoreMetadata(const std::optional<std::string>&,
                                                                     const ns::Dictionary& metadata) const {
    auto found = metadata.find(NSStoreModelVersionHashesKey);
    if (found == metadata.end() || !found->second.isDictionary()) return false;
    return found->second.dictionaryValue() == entityVersionHashesByName();
}

bool ManagedObjectModel::validate(ns::ErrorPtr* error) const {
    for (const auto& entity : entities_)
        for (const auto& relationship : entity->relationships())
            if (!entityNamed(relationship.destinationEntityName))
                return fail(error, storeError(NSPersistentStoreIncompatibleSchemaError,
                                              "The relationship " + entity->name() + "." + relationship.name +
                                                  " names the unknown entity " + relationship.destinationEntityName +
                                                  "."));
    return true;
}

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::modelByMergingModels(const std::vector<ModelPtr>& models) {
    auto merged = std::make_shared<ManagedObjectModel>();
    for (const auto& model : models) {
        // Null models are skipped, so callers need not filter their list.
        if (!model) continue;
        for (const auto& entity : model->entities()) {
            if (merged->entityNamed(entity->name()))
                throw std::invalid_argument("two models define the entity " + entity->name());
            merged->entities_.push_back(entity);
        }
    }
    return merged;
}

ModelPtr ManagedObjectModel::mergedModelFromModels(const std::vector<ModelPtr>& models, const ns::Dictionary& metadata) {
    auto found = metadata.find(NSStoreModelVersionHashesKey);
    if (found == metadata.end()) return nullptr;
    const auto& storeHashes = found->second;
    std::vector<ModelPtr> fitting;
    for (const auto& model : models) {
        if (!model || model->entities().empty()) continue;
        // Being a subset is enough at this stage. For a store with entities A and B, the models
        // {A} and {B} both fit and merge into {A, B}; with {A} alone the final comparison below
        // fails for want of B.
        bool fits = std::all_of(model->entities().begin(), model->entities().end(), [&](const EntityPtr& entity) {
            return storeHashes[entity->name()].stringValue() == entity->versionHash();
        });
        if (fits) fitting.push_back(model);
    }
    std::shared_ptr<ManagedObjectModel> merged;
    try {
        merged = modelByMergingModels(fitting);
    } catch (const std::invalid_argument&) {
        // Two fitting models that define the same entity, such as one model offered twice, make
        // the merge throw, and the caller gets null instead of an exception.
        return nullptr;
    }
    if (!merged->isConfigurationCompatibleWithStoreMetadata(std::nullopt, metadata)) return nullptr;
    return merged;
}

ns::Value ManagedObjectModel::schemaPropertyList() const {
    ns::Array entities;
    for (const auto& entity : entities_) {
        ns::Array attributes, relationships;
        for (const auto& attribute : entity->attributes()) {
            // The reference points into the array's last element and may dangle after the next
            // emplace_back, so it is taken anew for each attribute.
            auto& item = attributes.emplace_back().mutableDictionary();
            item["name"] = attribute.name;
            item["type"] = attributeTypeName(attribute.type);
        }
        for (const auto& relationship : entity->relationships()) {
            auto& item = relationships.emplace_back().mutableDictionary();
            item["name"] = relationship.name;
            item["destination"] = relationship.destinationEntityName;
            item["toMany"] = relationship.toMany;
        }
        entities.push_back(ns::Dictionary{{"name", entity->name()},
                                          {"attributes", std::move(attributes)},
                                          {"relationships", std::move(relationships)}});
    }
    return entities;
}

// Reads the keys written by schemaPropertyList, so the two must change together. Structural
// failures and invalid_argument exceptions are reported as one corrupt-file error, and a
// half-built model is not returned.
std::shared_ptr<ManagedObjectModel> ManagedObjectModel::modelFromSchemaPropertyList(const ns::Value& schema,
                                                                                    ns::ErrorPtr* error) {
    auto model = std::make_shared<ManagedObjectModel>();
    auto broken = [&] {
        fail(error, storeError(NSFileReadCorruptFileError, "The store's model schema cannot be read."));
        return nullptr;
    };
    if (!schema.isArray()) return broken();
    try {
        for (const auto& item : schema.arrayValue()) {
            EntityDescription entity(item["name"].stringValue());
            for (const auto& attribute : item["attributes"].arrayValue()) {
                auto type = attributeTypeNamed(attribute["type"].stringValue());
                if (!type) return broken();
                entity.addAttribute(attribute["name"].stringValue(), *type);
            }
            for (const auto& relationship : item["relationships"].arrayValue())
                entity.addRelationship(relationship["name"].stringValue(), relationship["destination"].stringValue(),
                                       relationship["toMany"].boolValue());
            model->addEntity(std::move(entity));
        }
    } catch (const std::invalid_argument&) {
        return broken();
    }
    // Relationships are checked after the loop because one may name an entity that comes later in
    // the list. No error slot is passed, since broken() supplies the message.
    if (!model->validate(nullptr)) return broken();
    return model;
}

}  // namespace store
