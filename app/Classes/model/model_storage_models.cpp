/*
 * Builds the store's models in code, together with the mappings that lead from each legacy version
 * to the current one. Each model is made on first use, and the same shared object is handed out
 * from then on, also to the mappings. ModelStorageMigration matches a store's metadata against
 * allModels and then looks for a fitting entry in mappingModels. Entity, attribute and policy
 * names are plain strings that the page policies repeat, so they must change together.
 */
#include "app/Classes/model/model_storage_models.h"

#include <memory>

#include "app/Classes/model/color_theme.h"

namespace model_storage_models {
namespace {
using store::AttributeType;
using store::EntityDescription;

// Changing an entity or attribute here makes a new model version: stores already written need the
// old shape kept as a legacy model with its own mapping, or they can no longer be matched.
store::ModelPtr makeCurrentModel() {
    auto model = std::make_shared<store::ManagedObjectModel>();
    // The one entity given a factory, so that its rows are ColorTheme objects.
    EntityDescription theme(kColorThemeEntity, [] { return std::make_shared<ColorTheme>(); }, "ColorTheme");
    theme.addAttribute("guid", AttributeType::String)
        .addAttribute("creationDate", AttributeType::Date)
        .addAttribute("themeID", AttributeType::Integer32, ns::Value(0))
        .addAttribute("isDeletePending", AttributeType::Integer32, ns::Value(0));
    for (int i = 1; i <= 5; ++i) theme.addAttribute("themeColor" + std::to_string(i), AttributeType::Transformable);
    model->addEntity(std::move(theme));

    EntityDescription page(kPageEntity);
    page.addAttribute("guid", AttributeType::String).addAttribute("creationDate", AttributeType::Date);
    model->addEntity(std::move(page));

    EntityDescription appData(kAppDataEntity);
    appData.addAttribute("toolbarPosition", AttributeType::Integer32, ns::Value(0));
    model->addEntity(std::move(appData));
    return model;
}

// False builds 1.0 and true builds 1.1. These shapes must stay as they are, since old stores are
// recognised by them.
store::ModelPtr makeLegacyModel(bool withEditState) {
    auto model = std::make_shared<store::ManagedObjectModel>();
    EntityDescription page(kPageEntity);
    // The title exists only in the legacy versions; no mapping copies it, so it is dropped by the
    // migration.
    page.addAttribute("guid", AttributeType::String)
        .addAttribute("creationDate", AttributeType::Date)
        .addAttribute("title", AttributeType::String)
        .addRelationship("contents", "PageContents")
        .addRelationship("thumbnail", "PageThumbnail")
        .addRelationship("palette", "PagePalette");
    if (withEditState) page.addRelationship("editState", "PageEditState");
    model->addEntity(std::move(page));

    EntityDescription contents("PageContents");
    contents.addAttribute("resourceName", AttributeType::String);
    // The view transform is in exactly one place in each version: here in 1.0, in "PageEditState"
    // in 1.1.
    if (!withEditState) contents.addAttribute("viewTransform", AttributeType::String);
    model->addEntity(std::move(contents));

    EntityDescription thumbnail("PageThumbnail");
    thumbnail.addAttribute("image", AttributeType::Transformable);
    model->addEntity(std::move(thumbnail));

    EntityDescription palette("PagePalette");
    for (int i = 1; i <= 5; ++i) palette.addAttribute("swatchColor" + std::to_string(i), AttributeType::Transformable);
    model->addEntity(std::move(palette));

    if (withEditState) {
        EntityDescription editState("PageEditState");
        editState.addAttribute("currentLayer", AttributeType::Integer32)
            .addAttribute("viewTransform", AttributeType::String);
        model->addEntity(std::move(editState));
    }
    // Neither legacy version has a ColorTheme entity, so a migrated store starts without themes.
    EntityDescription appData(kAppDataEntity);
    appData.addAttribute("toolbarPosition", AttributeType::Integer32, ns::Value(0));
    model->addEntity(std::move(appData));
    return model;
}

// The destination is the current model whatever the source, so a 1.0 store gets there in one step
// without passing through 1.1. policyClass must be a name that MigratePage::registerPolicies
// registers.
store::MappingModelPtr makeMapping(const store::ModelPtr& source, const char* policyClass) {
    store::EntityMapping page;
    page.name = kPageMappingName;
    page.mappingType = store::EntityMappingType::Transform;
    page.sourceEntityName = kPageEntity;
    page.destinationEntityName = kPageEntity;
    // The guid has to be copied: MigratePage::nameForPage reads it from the new row to name the
    // page's folder.
    page.attributeMappings = {store::PropertyMapping::copy("guid"), store::PropertyMapping::copy("creationDate")};
    page.entityMigrationPolicyClassName = policyClass;

    store::EntityMapping appData;
    appData.name = "AppDataToAppData";
    // AppData has the same attribute in each version, so it is copied without a policy.
    appData.mappingType = store::EntityMappingType::Copy;
    appData.sourceEntityName = kAppDataEntity;
    appData.destinationEntityName = kAppDataEntity;
    appData.attributeMappings = {store::PropertyMapping::copy("toolbarPosition")};
    return std::make_shared<store::MappingModel>(source, currentModel(),
                                                 std::vector<store::EntityMapping>{page, appData});
}
}  // namespace

// A function-local static is initialised once even when threads race for it. Callers share the one
// model and must not alter it.
store::ModelPtr currentModel() {
    static const store::ModelPtr model = makeCurrentModel();
    return model;
}

store::ModelPtr legacyModel1_0() {
    static const store::ModelPtr model = makeLegacyModel(false);
    return model;
}

store::ModelPtr legacyModel1_1() {
    static const store::ModelPtr model = makeLegacyModel(true);
    return model;
}

std::vector<store::ModelPtr> allModels() { return {legacyModel1_0(), legacyModel1_1(), currentModel()}; }

std::vector<store::MappingModelPtr> mappingModels() {
    static const std::vector<store::MappingModelPtr> mappings = {makeMapping(legacyModel1_0(), "MigratePage1_0"),
                                                                 makeMapping(legacyModel1_1(), "MigratePage1_1")};
    return mappings;
}

}  // namespace model_storage_models
