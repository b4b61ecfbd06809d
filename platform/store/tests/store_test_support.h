#pragma once
// What the store tests share: a colour value archived as a keyed archive, the test models and the file
// of a test's store.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/paths.h"
#include "platform/store/managed_object_context.h"
#include "platform/store/managed_object_model.h"
#include "platform/store/persistent_store_coordinator.h"

namespace store_test {

// A colour value as the application archives its colours: three float components.
class TestColor : public ns::Object, public ns::Coding {
public:
    static std::shared_ptr<TestColor> make(float r, float g, float b) {
        auto color = std::make_shared<TestColor>();
        color->r = r;
        color->g = g;
        color->b = b;
        return color;
    }
    std::vector<std::string> classHierarchyForArchiver() const override { return {"TestColor", "NSObject"}; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override {
        coder.encodeFloat(r, "0");
        coder.encodeFloat(g, "1");
        coder.encodeFloat(b, "2");
    }
    static void registerForDecoding() {
        ns::KeyedUnarchiver::registerClass("TestColor", [](ns::KeyedUnarchiver& coder) {
            return ns::Variant(make(coder.decodeFloatForKey("0"), coder.decodeFloatForKey("1"), coder.decodeFloatForKey("2")));
        });
    }
    float r = 0, g = 0, b = 0;
};

// "Item" with one attribute of every kind, a to-one "owner" and a to-many "tags"; "Owner"; "Tag".
inline std::shared_ptr<store::ManagedObjectModel> itemModel() {
    using store::AttributeType;
    auto model = std::make_shared<store::ManagedObjectModel>();
    store::EntityDescription item("Item");
    item.addAttribute("name", AttributeType::String)
        .addAttribute("small", AttributeType::Integer16)
        .addAttribute("medium", AttributeType::Integer32)
        .addAttribute("big", AttributeType::Integer64)
        .addAttribute("ratio", AttributeType::Double)
        .addAttribute("flag", AttributeType::Boolean)
        .addAttribute("when", AttributeType::Date)
        .addAttribute("blob", AttributeType::Binary)
        .addAttribute("color", AttributeType::Transformable)
        .addRelationship("owner", "Owner")
        .addRelationship("tags", "Tag", true);
    model->addEntity(std::move(item));
    model->addEntity(std::move(store::EntityDescription("Owner").addAttribute("name", AttributeType::String)));
    model->addEntity(std::move(store::EntityDescription("Tag").addAttribute("label", AttributeType::String)));
    return model;
}

inline std::string storePath(const std::string& name = "Test.sqlite") {
    return ns::paths::documentsDirectory() + "/" + name;
}

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A coordinator with a store added (nullptr context when adding failed; the error says why).
struct OpenStore {
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<store::PersistentStore> store;
    std::shared_ptr<store::ManagedObjectContext> context;
    ns::ErrorPtr error;
};

inline OpenStore openStore(store::ModelPtr model, const std::string& path, ns::Dictionary options = {},
                           const std::string& type = store::NSSQLiteStoreType) {
    OpenStore open;
    open.coordinator = std::make_shared<store::PersistentStoreCoordinator>(std::move(model));
    open.store = open.coordinator->addPersistentStore(type, std::nullopt, path, options, &open.error);
    if (open.store) open.context = store::ManagedObjectContext::make(open.coordinator);
    return open;
}

}  // namespace store_test
