/*
 * Checks when a model counts as the one that wrote a store, and that models survive being merged,
 * searched and read back from a property list. The two builders return a new model on each call,
 * so a match can only come from the content of the models and not from a shared pointer. The tests
 * compare these models with the metadata of a store, read either through its path after it was
 * closed or from the store while it is open.
 */
#include <gtest/gtest.h>

#include "platform/foundation/uuid.h"
#include "platform/store/store_errors.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using store::AttributeType;
using store::ManagedObjectModel;

// Each argument departs from the default Page model in one respect: an extra attribute, another
// order, or another type for guid. A test can thus tie a result to a single difference.
std::shared_ptr<ManagedObjectModel> pageModel(bool withTitle = false, bool swapped = false,
                                              AttributeType guidType = AttributeType::String) {
    store::EntityDescription page("Page");
    if (swapped) page.addAttribute("creationDate", AttributeType::Date).addAttribute("guid", guidType);
    else page.addAttribute("guid", guidType).addAttribute("creationDate", AttributeType::Date);
    if (withTitle) page.addAttribute("title", AttributeType::String);
    auto model = std::make_shared<ManagedObjectModel>();
    model->addEntity(std::move(page));
    return model;
}

std::shared_ptr<ManagedObjectModel> themeOnlyModel() {
    auto model = std::make_shared<ManagedObjectModel>();
    model->addEntity(std::move(store::EntityDescription("ColorTheme").addAttribute("guid", AttributeType::String)));
    return model;
}

TEST(CompatibilityTest, AModelIsCompatibleOnlyWithTheStoreOfItsOwnEntities) {
    auto open = openStore(pageModel(), storePath());
    ASSERT_TRUE(open.store);
    // Lets go of the store first, so that the metadata is read through the path alone.
    open = {};
    ns::ErrorPtr error;
    auto metadata = store::PersistentStoreCoordinator::metadataForPersistentStoreOfType(store::NSSQLiteStoreType,
                                                                                        storePath(), &error);
    ASSERT_TRUE(metadata) << error->localizedDescription();
    EXPECT_EQ((*metadata)[store::NSStoreTypeKey].stringValue(), store::NSSQLiteStoreType);
    EXPECT_EQ((*metadata)[store::NSStoreModelVersionIdentifierKey].stringValue(), pageModel()->versionIdentifier());
    EXPECT_TRUE(ns::isUuidString((*metadata)[store::NSStoreUUIDKey].stringValue()));

    struct Case {
        const char* name;
        store::ModelPtr model;
        bool compatible;
    };
    auto merged = ManagedObjectModel::modelByMergingModels({pageModel(), themeOnlyModel()});
    const Case cases[] = {
        {"the same model, built again", pageModel(), true},
        {"the same attributes in another order", pageModel(false, true), true},
        {"an added attribute", pageModel(true), false},
        {"an attribute of another type", pageModel(false, false, AttributeType::Binary), false},
        {"another model", themeOnlyModel(), false},
        {"a model with one more entity", merged, false},
    };
    // Both answers must agree in each case. Swapping guid and creationDate leaves the identifier
    // equal and the model compatible, while a Binary guid changes both answers.
    for (const auto& c : cases) {
        EXPECT_EQ(c.model->isConfigurationCompatibleWithStoreMetadata(std::nullopt, *metadata), c.compatible) << c.name;
        EXPECT_EQ(c.model->versionIdentifier() == pageModel()->versionIdentifier(), c.compatible) << c.name;
    }
}

TEST(CompatibilityTest, MetadataOfWhatIsNoStoreIsAnError) {
    ns::ErrorPtr error;
    EXPECT_FALSE(store::PersistentStoreCoordinator::metadataForPersistentStoreOfType(store::NSSQLiteStoreType,
                                                                                     storePath("None.sqlite"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), store::NSFileReadNoSuchFileError);
    EXPECT_FALSE(std::filesystem::exists(storePath("None.sqlite")));
    // Clears the first error, so the next assertion cannot pass on a stale one.
    error.reset();
    EXPECT_FALSE(store::PersistentStoreCoordinator::metadataForPersistentStoreOfType(store::NSInMemoryStoreType,
                                                                                     storePath(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), store::NSPersistentStoreInvalidTypeError);
}

TEST(CompatibilityTest, TheModelsThatWroteAStoreAreFoundAmongSeveralVersions) {
    auto v1 = pageModel();
    auto v2 = pageModel(true);
    auto themes = themeOnlyModel();
    auto open = openStore(ManagedObjectModel::modelByMergingModels({v2, themes}), storePath());
    ASSERT_TRUE(open.store);
    const auto& metadata = open.store->metadata();
    // v1 and v2 both describe Page, so the search has to pick by content: title in the result
    // shows that v2 was taken. The two calls after it find nothing, because v1's Page lacks title
    // and because v2 alone leaves ColorTheme without a model.
    auto found = ManagedObjectModel::mergedModelFromModels({v1, v2, themes}, metadata);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->entityNamed("ColorTheme"));
    EXPECT_TRUE(found->entityNamed("Page")->attributeNamed("title"));
    EXPECT_FALSE(ManagedObjectModel::mergedModelFromModels({v1, themes}, metadata));
    EXPECT_FALSE(ManagedObjectModel::mergedModelFromModels({v2}, metadata));
}

TEST(CompatibilityTest, MergedModelsKeepEveryEntityAndRefuseTwoOfOneName) {
    auto merged = ManagedObjectModel::modelByMergingModels({pageModel(), themeOnlyModel()});
    EXPECT_EQ(merged->entities().size(), 2u);
    // Two Page entities collide by name even though their attributes differ.
    EXPECT_THROW(ManagedObjectModel::modelByMergingModels({pageModel(), pageModel(true)}), std::invalid_argument);
    // The schema a store keeps reads back as the same model.
    ns::ErrorPtr error;
    auto again = ManagedObjectModel::modelFromSchemaPropertyList(merged->schemaPropertyList(), &error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->versionIdentifier(), merged->versionIdentifier());
    // A name with a quote in it makes EntityDescription throw; read from a property list it must
    // come back as an empty result and an error instead.
    EXPECT_FALSE(ManagedObjectModel::modelFromSchemaPropertyList(
        ns::Array{ns::Dictionary{{"name", "x\"; DROP TABLE y"}}}, &error));
    EXPECT_EQ(error->code(), store::NSFileReadCorruptFileError);
}

}  // namespace
