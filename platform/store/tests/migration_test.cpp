/*
 * Checks that a store file written under one model can be carried over to another, by a
 * hand-written mapping with custom policies and by the mapping the store infers itself. The
 * fixture writes a two-page legacy file and remembers its bytes, and migrate() then runs a fresh
 * manager from that file to a destination path. Policies are found by registered class name, so
 * the tests hold no instance and read the callbacks from the shared list calls, which SetUp must
 * clear. The inferred case skips the manager: opening the old file with a newer model and the
 * right options does the work in place.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/store/entity_migration_policy.h"
#include "platform/store/fetch_request.h"
#include "platform/store/mapping_model.h"
#include "platform/store/migration_manager.h"
#include "platform/store/store_errors.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using store::AttributeType;
using store::EntityMapping;
using store::FetchRequest;
using store::MigrationManager;
using store::PropertyMapping;

// Version 1: pages with their artwork's name and a to-one thumbnail.
std::shared_ptr<store::ManagedObjectModel> legacyModel() {
    auto model = std::make_shared<store::ManagedObjectModel>();
    // "created" is a plain Double here, while the newer model has a Date called "creationDate".
    // Name and type both differ, so a plain copy can't carry the value over and legacyMapping()
    // uses an expression for it.
    model->addEntity(std::move(store::EntityDescription("Page")
                                   .addAttribute("guid", AttributeType::String)
                                   .addAttribute("resourceName", AttributeType::String)
                                   .addAttribute("created", AttributeType::Double)
                                   .addRelationship("thumbnail", "Thumbnail")));
    model->addEntity(std::move(store::EntityDescription("Thumbnail").addAttribute("image", AttributeType::Binary)));
    return model;
}

// Version 2: pages with a guid, a creation date and a title; no thumbnails.
std::shared_ptr<store::ManagedObjectModel> currentModel() {
    auto model = std::make_shared<store::ManagedObjectModel>();
    model->addEntity(std::move(store::EntityDescription("Page")
                                   .addAttribute("guid", AttributeType::String)
                                   .addAttribute("creationDate", AttributeType::Date)
                                   .addAttribute("title", AttributeType::String)));
    return model;
}

// Writes two pages, P1 and P2, each with a thumbnail of its own. It returns void because a failing
// ASSERT_TRUE leaves the function with a bare return. The store and context are local, so they are
// released before the caller reads the file's bytes.
void writeLegacyStore(const std::string& path) {
    auto open = openStore(legacyModel(), path);
    ASSERT_TRUE(open.context);
    for (const char* guid : {"P1", "P2"}) {
        auto page = open.context->insertNewObjectForEntityForName("Page");
        page->setValueForKey("guid", guid);
        // P1 gets "P1.xml" here and the image bytes "png" below. The recording policy joins the
        // two, which is where the expected side file text "P1.xml png" comes from.
        page->setValueForKey("resourceName", std::string(guid) + ".xml");
        page->setValueForKey("created", 100.5);
        auto thumbnail = open.context->insertNewObjectForEntityForName("Thumbnail");
        thumbnail->setValueForKey("image", ns::Data{'p', 'n', 'g'});
        page->setValueForKey("thumbnail", ns::Variant(thumbnail));
    }
    ASSERT_TRUE(open.context->save(nullptr));
}

// Lives outside the policy because the instances are made by a registered factory and the test has
// no handle on them. It outlasts a single test, hence the clear in SetUp.
std::vector<std::string> calls;

// Records every callback and, like the application's page policy, writes each page's data to a file in
// the folder the manager's user info names.
class RecordingPolicy : public store::EntityMigrationPolicy {
public:
    // Like the other overrides, it notes the callback with the mapping's name and then runs the
    // base behaviour. The name is what tells the two mappings apart, since both use this class and
    // share one list.
    bool beginEntityMapping(const EntityMapping& m, MigrationManager& manager, ns::ErrorPtr* error) override {
        calls.push_back("begin " + m.name);
        return EntityMigrationPolicy::beginEntityMapping(m, manager, error);
    }
    bool createDestinationInstancesForSourceInstance(const store::ManagedObjectPtr& source, const EntityMapping& m,
                                                     MigrationManager& manager, ns::ErrorPtr* error) override {
        calls.push_back("create " + m.name);
        // The base call has to come first: it makes the destination object and fills its
        // attributes, and the lookup and the guid used below depend on both.
        EntityMigrationPolicy::createDestinationInstancesForSourceInstance(source, m, manager, error);
        auto made = manager.destinationInstancesForEntityMappingNamed(m.name, {source});
        auto folder = manager.userInfo().count("dataPath") ? manager.userInfo().at("dataPath").stringValue() : "";
        // With no destination object there is no guid to name a file by, and without "dataPath"
        // there is no folder to put it in. Either way the callback has still been recorded.
        if (made.empty() || folder.empty()) return true;
        // The file name uses the guid of the new page, so P1.sketch appears only if the attribute
        // mappings have already been applied at this point.
        std::ofstream side(folder + "/" + made.front()->valueForKey("guid").stringValue() + ".sketch");
        // The thumbnail and "resourceName" are absent from the new model, so both must be read
        // from the source object. The key path follows the old to-one relationship to the image
        // bytes.
        auto image = source->valueForKeyPath("thumbnail.image").value().dataValue();
        side << source->valueForKey("resourceName").stringValue() << " " << std::string(image.begin(), image.end());
        return true;
    }
    // Comes once per mapping, after its create calls. The thumbnail mapping gets it too, although
    // no instance is created for it.
    bool endInstanceCreationForEntityMapping(const EntityMapping& m, MigrationManager& manager, ns::ErrorPtr* error) override {
        calls.push_back("endInstances " + m.name);
        return EntityMigrationPolicy::endInstanceCreationForEntityMapping(m, manager, error);
    }
    bool createRelationshipsForDestinationInstance(const store::ManagedObjectPtr& destination, const EntityMapping& m,
                                                   MigrationManager& manager, ns::ErrorPtr* error) override {
        // Adds the guid because this callback comes once per destination object, and the expected
        // list checks the order of the objects as well as that of the mappings.
        calls.push_back("relationships " + m.name + " " + destination->valueForKey("guid").stringValue());
        return EntityMigrationPolicy::createRelationshipsForDestinationInstance(destination, m, manager, error);
    }
    bool endRelationshipCreationForEntityMapping(const EntityMapping& m, MigrationManager& manager, ns::ErrorPtr* error) override {
        calls.push_back("endRelationships " + m.name);
        return EntityMigrationPolicy::endRelationshipCreationForEntityMapping(m, manager, error);
    }
    bool performCustomValidationForEntityMapping(const EntityMapping& m, MigrationManager& manager, ns::ErrorPtr* error) override {
        calls.push_back("validate " + m.name);
        return EntityMigrationPolicy::performCustomValidationForEntityMapping(m, manager, error);
    }
    bool endEntityMapping(const EntityMapping& m, MigrationManager& manager, ns::ErrorPtr* error) override {
        calls.push_back("end " + m.name);
        return EntityMigrationPolicy::endEntityMapping(m, manager, error);
    }
};

// Lets the begin and create callbacks run with their base behaviour and refuses at the end of
// instance creation. The migration thus fails with work already under way, which is the harder
// case for leaving no destination behind. The failure test looks for this same domain and code.
class RefusingPolicy : public store::EntityMigrationPolicy {
public:
    bool endInstanceCreationForEntityMapping(const EntityMapping&, MigrationManager&, ns::ErrorPtr* error) override {
        return store::fail(error, ns::Error::make("Test", 7));
    }
};

// Describes the step from the legacy to the current model, with the given policy name on both
// entity mappings. The models are built anew on each call, so whatever compares them with other
// models can't go by address.
store::MappingModel legacyMapping(const std::string& policy) {
    EntityMapping pages;
    pages.name = "PageToPage";
    pages.sourceEntityName = "Page";
    pages.destinationEntityName = "Page";
    pages.entityMigrationPolicyClassName = policy;
    // The three ways to fill an attribute: "guid" is copied, "creationDate" is computed from the
    // source and "title" is a constant, as old pages have none. "resourceName" has no entry
    // because the new model has no place for it.
    pages.attributeMappings = {
        PropertyMapping::copy("guid"),
        PropertyMapping::expression("creationDate",
                                    [](const store::ManagedObjectPtr& source, MigrationManager&) {
                                        // Wraps the old number unchanged, so a page with created
                                        // 100.5 ends up with ns::Date{100.5}.
                                        return ns::Variant(ns::Date{source->valueForKey("created").realValue()});
                                    }),
        PropertyMapping::constant("title", "Untitled"),
    };
    // No destination entity and no attribute mappings are set: the new model has no Thumbnail, and
    // the Remove type says that its records are dropped.
    EntityMapping thumbnails;
    thumbnails.name = "ThumbnailToNothing";
    thumbnails.mappingType = store::EntityMappingType::Remove;
    thumbnails.sourceEntityName = "Thumbnail";
    thumbnails.entityMigrationPolicyClassName = policy;
    // Pages come before thumbnails, and the expected list of callbacks relies on this order within
    // its stages.
    return store::MappingModel(legacyModel(), currentModel(), {pages, thumbnails});
}

class MigrationTest : public ::testing::Test {
protected:
    // The policies must be registered before a migration starts, since the mapping refers to them
    // by name. The bytes are taken after writeLegacyStore() has returned and let go of the store.
    void SetUp() override {
        calls.clear();
        store::EntityMigrationPolicy::registerPolicyClass("RecordingPolicy", [] { return std::make_shared<RecordingPolicy>(); });
        store::EntityMigrationPolicy::registerPolicyClass("RefusingPolicy", [] { return std::make_shared<RefusingPolicy>(); });
        writeLegacyStore(storePath());
        legacyBytes_ = fileBytes(storePath());
    }

    bool migrate(const std::string& policy, const std::string& destination, ns::ErrorPtr* error) {
        MigrationManager manager(legacyModel(), currentModel());
        // The recording policy looks up "dataPath" during the callbacks, so the user info has to
        // be set before migrateStore() is called.
        manager.setUserInfo({{"dataPath", ns::paths::documentsDirectory()}});
        return manager.migrateStore(storePath(), store::NSSQLiteStoreType, {}, legacyMapping(policy), destination,
                                    store::NSSQLiteStoreType, {}, error);
    }

    std::string legacyBytes_;
};

TEST_F(MigrationTest, ACustomPolicyIsCalledInThePlatformsOrderAndWritesEachPageOut) {
    ns::ErrorPtr error;
    auto destination = storePath("Migrated.sqlite");
    ASSERT_TRUE(migrate("RecordingPolicy", destination, &error)) << error->localizedDescription();
    // The work runs in stages over both mappings. Instances come first, with one create for each
    // of the two pages; then relationships, with one call per new page; last, validate and end
    // follow each other for one mapping before the next. The thumbnail mapping has no create or
    // relationships entry but still gets its begin and end callbacks.
    const std::vector<std::string> expected = {
        "begin PageToPage", "create PageToPage", "create PageToPage", "endInstances PageToPage",
        "begin ThumbnailToNothing", "endInstances ThumbnailToNothing",
        "relationships PageToPage P1", "relationships PageToPage P2", "endRelationships PageToPage",
        "endRelationships ThumbnailToNothing",
        "validate PageToPage", "end PageToPage", "validate ThumbnailToNothing", "end ThumbnailToNothing",
    };
    EXPECT_EQ(calls, expected);
    // The migration reads the source and writes elsewhere, so the old file must still match the
    // bytes taken in SetUp.
    EXPECT_EQ(fileBytes(storePath()), legacyBytes_);
    EXPECT_EQ(fileBytes(ns::paths::documentsDirectory() + "/P1.sketch"), "P1.xml png");
    EXPECT_EQ(fileBytes(ns::paths::documentsDirectory() + "/P2.sketch"), "P2.xml png");

    // The migrated file takes the old one's place with one rename.
    ASSERT_TRUE(store::PersistentStoreCoordinator::replacePersistentStore(storePath(), destination, &error));
    EXPECT_FALSE(std::filesystem::exists(destination));
    auto open = openStore(currentModel(), storePath());
    ASSERT_TRUE(open.context) << open.error->localizedDescription();
    FetchRequest request("Page");
    // Sorted by guid so that pages[0] is P1 and pages[1] is P2 whatever order the records have in
    // the file.
    request.setSortDescriptors({{"guid", true}});
    auto pages = *open.context->executeFetchRequest(request, nullptr);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]->valueForKey("guid").stringValue(), "P1");
    EXPECT_EQ(pages[1]->valueForKey("guid").stringValue(), "P2");
    EXPECT_EQ(pages[0]->valueForKey("creationDate").value().dateValue(), ns::Date{100.5});
    EXPECT_EQ(pages[1]->valueForKey("title").stringValue(), "Untitled");
}

// The cases share the one legacy file from SetUp. That works because a failed migration must leave
// it untouched, which is checked after each case.
TEST_F(MigrationTest, AFailedMigrationLeavesTheSourceAndNoDestination) {
    struct Case {
        const char* name;
        std::string policy;
        bool destinationExists;
        std::string domain;
        long code;
    };
    // The first case fails inside a callback, the second because no policy is registered under
    // that name, the third because a file already sits at the destination path.
    const Case cases[] = {
        {"the policy refuses", "RefusingPolicy", false, "Test", 7},
        {"an unknown policy", "NoSuchPolicy", false, ns::NSCocoaErrorDomain, store::NSEntityMigrationPolicyError},
        {"the destination exists", "", true, ns::NSCocoaErrorDomain, store::NSMigrationManagerDestinationStoreError},
    };
    for (const auto& c : cases) {
        auto destination = storePath("Migrated.sqlite");
        // Clears what the case before may have left; removing a missing file is no error. The
        // temporary stream on the next line closes at the end of its statement, so "keep" is on
        // disk before the migration starts.
        std::filesystem::remove(destination);
        if (c.destinationExists) std::ofstream(destination) << "keep";
        ns::ErrorPtr error;
        EXPECT_FALSE(migrate(c.policy, destination, &error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), c.domain) << c.name;
        EXPECT_EQ(error->code(), c.code) << c.name;
        EXPECT_EQ(fileBytes(storePath()), legacyBytes_) << c.name;
        // One check for two rules: the first two cases must leave no partial destination, and the
        // third must not delete a file that was there before.
        EXPECT_EQ(std::filesystem::exists(destination), c.destinationExists) << c.name;
        if (c.destinationExists) { EXPECT_EQ(fileBytes(destination), "keep"); }
    }
}

TEST_F(MigrationTest, MappingsAreFoundByTheVersionsOfTheirModels) {
    auto mapping = std::make_shared<const store::MappingModel>(legacyMapping(""));
    // The models passed here are new objects, distinct from those inside the mapping, so the match
    // has to rest on their versions. Comparing pointers then shows that the very mapping from the
    // list is returned.
    auto found = store::MappingModel::mappingModelFromMappingModels({mapping}, *legacyModel(), *currentModel());
    EXPECT_EQ(found, mapping);
    EXPECT_FALSE(store::MappingModel::mappingModelFromMappingModels({mapping}, *currentModel(), *currentModel()));
    // "Nothing" is an entity of neither model. The constructor refuses such a mapping at once,
    // before a migration could start with it.
    EXPECT_THROW(store::MappingModel(legacyModel(), currentModel(),
                                     {EntityMapping{"X", store::EntityMappingType::Copy, "Nothing", "Page"}}),
                 std::invalid_argument);
}

// Version 2 of the item model: "Tag" and "ratio" are gone, "note" is new.
std::shared_ptr<store::ManagedObjectModel> itemModelWithNote(AttributeType noteType = AttributeType::String,
                                                             AttributeType nameType = AttributeType::String) {
    // The parameters let a test change an attribute's type, which inference doesn't cover when
    // "name" turns from String to Integer32. Item also lacks "small", "medium", "flag", "when",
    // "blob" and "tags" here. The "none" given to "note" is the default that migrated items should
    // show.
    auto model = std::make_shared<store::ManagedObjectModel>();
    model->addEntity(std::move(store::EntityDescription("Item")
                                   .addAttribute("name", nameType)
                                   .addAttribute("big", AttributeType::Integer64)
                                   .addAttribute("color", AttributeType::Transformable)
                                   .addAttribute("note", noteType, "none")
                                   .addRelationship("owner", "Owner")));
    model->addEntity(std::move(store::EntityDescription("Owner").addAttribute("name", AttributeType::String)));
    return model;
}

TEST(InferredMigrationTest, AddingAndRemovingAttributesAndEntitiesMigratesInPlace) {
    TestColor::registerForDecoding();
    {
        auto open = openStore(itemModel(), storePath());
        auto item = open.context->insertNewObjectForEntityForName("Item");
        item->setValueForKey("name", "kept");
        // 2 to the power of 40 is 1099511627776, which doesn't fit in 32 bits, so a value narrowed
        // on the way would show up below.
        item->setValueForKey("big", 1ll << 40);
        item->setValueForKey("ratio", 2.5);
        item->setValueForKey("color", ns::Variant(TestColor::make(1, 0, 0)));
        auto owner = open.context->insertNewObjectForEntityForName("Owner");
        owner->setValueForKey("name", "Ann");
        item->setValueForKey("owner", ns::Variant(owner));
        // Gives the entity and the relationship that are about to disappear a record and a link,
        // so the migration has real data to drop.
        item->setObjectsForKey("tags", {open.context->insertNewObjectForEntityForName("Tag")});
        ASSERT_TRUE(open.context->save(nullptr));
    }
    auto original = fileBytes(storePath());
    const ns::Dictionary migrate{{store::NSMigratePersistentStoresAutomaticallyOption, true},
                                 {store::NSInferMappingModelAutomaticallyOption, true}};

    // Without inference, or with a change no inference covers, the store stays as it was.
    auto refused = openStore(itemModelWithNote(), storePath(), {{store::NSMigratePersistentStoresAutomaticallyOption, true}});
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), store::NSPersistentStoreIncompatibleVersionHashError);
    auto changedType = openStore(itemModelWithNote(AttributeType::String, AttributeType::Integer32), storePath(), migrate);
    ASSERT_TRUE(changedType.error);
    EXPECT_EQ(changedType.error->code(), store::NSInferredMappingModelError);
    // Compares once after both refused openings, so neither of them may have changed a byte of the
    // file.
    EXPECT_EQ(fileBytes(storePath()), original);

    // Opening is what migrates: same path, newer model, both options. The context that comes back
    // already works on the new version.
    auto open = openStore(itemModelWithNote(), storePath(), migrate);
    ASSERT_TRUE(open.context) << open.error->localizedDescription();
    auto items = *open.context->executeFetchRequest(FetchRequest("Item"), nullptr);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->valueForKey("name").stringValue(), "kept");
    EXPECT_EQ(items[0]->valueForKey("big").integerValue(), 1ll << 40);
    EXPECT_EQ(items[0]->valueForKey("note").stringValue(), "none");
    EXPECT_FALSE(items[0]->hasProperty("ratio"));
    auto color = items[0]->valueForKey("color").objectAs<TestColor>();
    ASSERT_TRUE(color);
    EXPECT_EQ(color->r, 1.0f);
    EXPECT_EQ(items[0]->valueForKeyPath("owner.name").stringValue(), "Ann");
    // The file must now carry the new model's version, so that a later opening with that model
    // finds it matching.
    EXPECT_TRUE(open.store->metadata().at(store::NSStoreModelVersionIdentifierKey).stringValue() ==
                itemModelWithNote()->versionIdentifier());
    // Nothing is left beside the store.
    std::vector<std::string> files;
    // Lists the folder while the migrated store is still open, so a temporary or set-aside file
    // would be seen. The check needs a documents directory that held nothing else before the test.
    for (const auto& entry : std::filesystem::directory_iterator(ns::paths::documentsDirectory()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Test.sqlite"});
}

}  // namespace
