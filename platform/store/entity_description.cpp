/*
 * Assembles the description of one entity and answers lookups, object creation and a digest from
 * it. The constructor and the chained addAttribute and addRelationship calls check names before a
 * property is stored, so a finished description holds names that fit SQLite tables and columns.
 * Properties keep the order in which they were added; lookups scan them in that order, while
 * versionHash sorts them first.
 */
#include "platform/store/entity_description.h"

#include <algorithm>
#include <stdexcept>

#include <cctype>
#include "platform/store/managed_object.h"
#include "platform/store/version_hash.h"

namespace store {

namespace {

// Read in both directions, and the names also enter versionHash, so changing a string changes the
// digest of entities using that type. A new type needs a row here, or attributeTypeName reports it
// as "string".
constexpr std::pair<AttributeType, const char*> kTypeNames[] = {
    {AttributeType::String, "string"},   {AttributeType::Integer16, "integer16"},
    {AttributeType::Integer32, "integer32"}, {AttributeType::Integer64, "integer64"},
    {AttributeType::Double, "double"},   {AttributeType::Boolean, "boolean"},
    {AttributeType::Date, "date"},       {AttributeType::Binary, "binary"},
    {AttributeType::Transformable, "transformable"},
};

// The size check comes first because this form of std::equal would otherwise read past a shorter
// b. The casts matter since tolower is undefined for negative char values.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const char* attributeTypeName(AttributeType type) {
    for (const auto& [t, name] : kTypeNames)
        if (t == type) return name;
    return "string";
}

// The match is exact: "integer16" is found, "Integer16" gives nullopt.
std::optional<AttributeType> attributeTypeNamed(const std::string& name) {
    for (const auto& [t, n] : kTypeNames)
        if (name == n) return t;
    return std::nullopt;
}

bool isValidStoreName(const std::string& name) {
    if (name.empty()) return false;
    auto first = static_cast<unsigned char>(name[0]);
    // isalpha and isalnum follow the current locale and may accept bytes above 127, so the extra
    // bound keeps names to ASCII.
    if (!(std::isalpha(first) || first == '_') || first > 127) return false;
    for (unsigned char c : name)
        if (c > 127 || !(std::isalnum(c) || c == '_')) return false;
    // SQLite keeps these table names for itself.
    return !(name.size() >= 7 && sameNameIgnoringCase(name.substr(0, 7), "sqlite_"));
}

EntityDescription::EntityDescription(std::string name, ObjectFactory factory, std::string managedObjectClassName)
    : name_(std::move(name)), factory_(std::move(factory)), className_(std::move(managedObjectClassName)) {
    if (!isValidStoreName(name_)) throw std::invalid_argument("invalid entity name: " + name_);
}

void EntityDescription::checkNewPropertyName(const std::string& name) const {
    if (!isValidStoreName(name)) throw std::invalid_argument("invalid property name in " + name_ + ": " + name);
    // Attributes and relationships share one set of names, so a relationship "Title" is refused
    // beside an attribute "title".
    auto clash = [&](const auto& property) { return sameNameIgnoringCase(property.name, name); };
    if (std::any_of(attributes_.begin(), attributes_.end(), clash) ||
        std::any_of(relationships_.begin(), relationships_.end(), clash))
        throw std::invalid_argument("duplicate property name in " + name_ + ": " + name);
}

EntityDescription& EntityDescription::addAttribute(std::string name, AttributeType type, ns::Value defaultValue) {
    checkNewPropertyName(name);
    attributes_.push_back({std::move(name), type, std::move(defaultValue)});
    return *this;
}

EntityDescription& EntityDescription::addRelationship(std::string name, std::string destinationEntityName, bool toMany) {
    checkNewPropertyName(name);
    // Only the spelling is checked here, so the destination may be an entity described later, or
    // this one.
    if (!isValidStoreName(destinationEntityName))
        throw std::invalid_argument("invalid destination entity name: " + destinationEntityName);
    relationships_.push_back({std::move(name), std::move(destinationEntityName), toMany});
    return *this;
}

// Unlike the duplicate check, this compares case. The pointer refers into the vector, so a later
// addAttribute may invalidate it.
const AttributeDescription* EntityDescription::attributeNamed(const std::string& name) const {
    for (const auto& attribute : attributes_)
        if (attribute.name == name) return &attribute;
    return nullptr;
}

const RelationshipDescription* EntityDescription::relationshipNamed(const std::string& name) const {
    for (const auto& relationship : relationships_)
        if (relationship.name == name) return &relationship;
    return nullptr;
}

std::shared_ptr<ManagedObject> EntityDescription::makeObject() const {
    if (factory_) {
        // A factory that returns null falls back to a plain ManagedObject.
        if (auto object = factory_()) return object;
    }
    return std::make_shared<ManagedObject>();
}

std::string EntityDescription::versionHash() const {
    // Sorted, so that the order in which a model was written down does not matter.
    std::vector<std::string> parts;
    for (const auto& attribute : attributes_)
        parts.push_back("a\x1f" + attribute.name + "\x1f" + attributeTypeName(attribute.type));
    for (const auto& relationship : relationships_)
        parts.push_back("r\x1f" + relationship.name + "\x1f" + relationship.destinationEntityName + "\x1f" +
                        (relationship.toMany ? "many" : "one"));
    std::sort(parts.begin(), parts.end());
    // Valid names cannot contain the separators 0x1f and 0x1e, so two different entities cannot
    // yield the same text. Default values and the class name are left out; changing them keeps the
    // hash.
    std::string text = "entity\x1f" + name_;
    for (const auto& part : parts) text += "\x1e" + part;
    return detail::sha256Hex(text);
}

}  // namespace store
