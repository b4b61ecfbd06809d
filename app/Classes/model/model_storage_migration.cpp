/*
 * Brings a store written with an older model up to the destination model and writes each legacy
 * page out to the data folder on the way. migrateStoreAtURL finds the source model and mapping
 * from the store's metadata, lets the migration manager fill a new file and then puts that file in
 * the store's place. While rows are created, the policy named by the mapping reads the old page
 * through its virtual read methods and hands the results to PageInstance::migratePageData. The
 * policies must be registered before the manager runs, and the data folder reaches them through
 * the manager's userInfo.
 */
#include "app/Classes/model/model_storage_migration.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "app/Classes/model/archived_color_names.h"
#include "app/Classes/model/model_storage_models.h"
#include "app/Classes/model/page_instance.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/model/kpx_errors.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/store/managed_object.h"
#include "platform/store/mapping_model.h"
#include "platform/store/migration_manager.h"
#include "platform/store/persistent_store_coordinator.h"

namespace {
// Policies are handed only the manager, so migrateStoreAtURL and
// createDestinationInstancesForSourceInstance share the data folder under this userInfo key.
constexpr const char* kDataPathKey = "dataPath";

// "/d/ModelStorage.sqlite" becomes "/d/ModelStorage.sqlite.migrating-<guid>.sqlite". The fresh
// guid keeps a file left by an interrupted run from being in the way.
std::string migratingPathBeside(const std::string& storePath) {
    // Beside the store, so the final rename stays on one file system; the store's extension is kept.
    std::string::size_type slash = storePath.rfind('/');
    std::string::size_type dot = storePath.rfind('.');
    // A dot counts only after the last slash: in "/a.b/store" the dot is at 2 and the slash at 4,
    // so the extension is empty.
    std::string extension = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                                ? storePath.substr(dot)
                                : std::string();
    return storePath + ".migrating-" + kpx::GuidString() + extension;
}

// Reads an archived attribute with the legacy image class name decoded by ModelStorageUIImage, putting
// back whatever mapping was in place.
ns::Variant readLegacyImage(const store::ManagedObjectPtr& thumbnail) {
    ModelStorageUIImage::registerClass();
    // The class-wide mapping is shared by other unarchiving, so the earlier entry is kept and
    // restored on both the normal and the throwing way out.
    auto before = ns::KeyedUnarchiver::classWideClassName("UIImage");
    ns::KeyedUnarchiver::setClassWideClassName(std::string(ModelStorageUIImage::kClassName), "UIImage");
    ns::Variant image;
    try {
        image = thumbnail->valueForKey("image");
    } catch (...) {
        ns::KeyedUnarchiver::setClassWideClassName(before, "UIImage");
        throw;
    }
    ns::KeyedUnarchiver::setClassWideClassName(before, "UIImage");
    return image;
}
}  // namespace

ns::ErrorPtr ModelStorageMigration::migrateStoreAtURL(const std::string& storePath, const std::string& dataPath,
                                                      const std::string& storeType,
                                                      const store::ModelPtr& destinationModel) {
    ns::ErrorPtr error;
    auto metadata = store::PersistentStoreCoordinator::metadataForPersistentStoreOfType(storeType, storePath, &error);
    if (!metadata) return error;
    // This check has to come first: mappingModels holds no mapping that starts from the current
    // model, so an up-to-date store would otherwise end in the missing mapping error below.
    if (destinationModel->isConfigurationCompatibleWithStoreMetadata(std::nullopt, *metadata)) return nullptr;

    // Null when no version in allModels matches the metadata, for example a store from a model
    // this build does not know.
    store::ModelPtr source = store::ManagedObjectModel::mergedModelFromModels(model_storage_models::allModels(), *metadata);
    if (!source) return kpx::NSLogicError("migrateURL: could not find source model.");
    // The source model decides the mapping and with it the policy class: a 1.0 store gets
    // MigratePage1_0, a 1.1 store MigratePage1_1.
    store::MappingModelPtr mapping =
        store::MappingModel::mappingModelFromMappingModels(model_storage_models::mappingModels(), *source, *destinationModel);
    if (!mapping) return kpx::NSLogicError("migrateURL: could not find mapping model.");

    // The mapping names its policy class as a string, so the classes must be registered before
    // migrateStore looks them up; the archived colour names likewise come before any palette is
    // read.
    MigratePage::registerPolicies();
    registerArchivedColorNames();
    // Kept in a variable because each call makes a new guid, and the migration, the clean-up and
    // the replacement must all mean the same file.
    const std::string destinationPath = migratingPathBeside(storePath);
    store::MigrationManager manager(source, destinationModel);
    manager.setUserInfo({{kDataPathKey, ns::Value(dataPath)}});
    const auto& files = ns::FileManager::defaultManager();
    if (!manager.migrateStore(storePath, storeType, {}, *mapping, destinationPath, storeType, {}, &error)) {
        // A failed run may have stopped before or after creating the new file, hence the check.
        // Page folders the policies have already written are not undone.
        if (files->fileExistsAtPath(destinationPath)) files->removeItemAtPath(destinationPath);
        return error;
    }
    // If the swap fails the migrated copy is dropped, so the next attempt starts again from the
    // old store.
    if (!store::PersistentStoreCoordinator::replacePersistentStore(storePath, destinationPath, &error)) {
        files->removeItemAtPath(destinationPath);
        return error;
    }
    return nullptr;
}

// --- MigratePage ------------------------------------------------------------------------------

void MigratePage::registerPolicies() {
    // Each migration calls this, but the registrations run once per process. The names must match
    // the strings given to makeMapping exactly.
    static std::once_flag once;
    std::call_once(once, [] {
        registerPolicyClass("MigratePage", [] { return std::make_shared<MigratePage>(); });
        registerPolicyClass("MigratePage1_0", [] { return std::make_shared<MigratePage1_0>(); });
        registerPolicyClass("MigratePage1_1", [] { return std::make_shared<MigratePage1_1>(); });
    });
}

// The base's result is dropped here and in the other overrides: they return true even when the
// base has reported a failure, so the policy itself does not end the migration.
bool MigratePage::beginEntityMapping(const store::EntityMapping& mapping, store::MigrationManager& manager,
                                     ns::ErrorPtr* error) {
    EntityMigrationPolicy::beginEntityMapping(mapping, manager, error);
    return true;
}

// The base runs first because it makes the destination row, from which the page's name is taken.
// Everything else is read from the source, since the current "Page" keeps only guid and
// creationDate.
bool MigratePage::createDestinationInstancesForSourceInstance(const store::ManagedObjectPtr& source,
                                                              const store::EntityMapping& mapping,
                                                              store::MigrationManager& manager, ns::ErrorPtr* error) {
    EntityMigrationPolicy::createDestinationInstancesForSourceInstance(source, mapping, manager, error);
    // Looks up the row the base has just made for this one source; with no row there is no page to
    // write out.
    auto destinations = manager.destinationInstancesForEntityMappingNamed(mapping.name, {source});
    if (destinations.empty()) return true;
    std::optional<std::string> pageName = nameForPage(destinations.front());
    auto dataPath = manager.userInfo().find(kDataPathKey);
    // A missing or non-string entry gives an empty folder, which the next check treats as nowhere
    // to write.
    std::string folder = dataPath != manager.userInfo().end() && dataPath->second.isString()
                             ? dataPath->second.stringValue()
                             : std::string();
    // Without a usable name or folder the row still migrates; only the page folder is left out.
    if (!pageName || folder.empty()) return true;
    // A page that cannot be written out whole must not stop the store's migration: its drawing is in its
    // folder already, every file written is whole, and what is missing (thumbnail, view, swatches) is made
    // again by the page's first save.
    try {
        (void)PageInstance::migratePageData(*pageName, folder, readArtworkFileName(source), readPageThumbnail(source),
                                            readPagePalette(source), readCurrentLayer(source), readViewTransform(source));
    } catch (const std::exception&) {
    }
    return true;
}

bool MigratePage::endInstanceCreationForEntityMapping(const store::EntityMapping& mapping,
                                                      store::MigrationManager& manager, ns::ErrorPtr* error) {
    EntityMigrationPolicy::endInstanceCreationForEntityMapping(mapping, manager, error);
    return true;
}

// The current "Page" has no relationships: what the old contents, thumbnail and palette held was
// read from the source while the rows were being created.
bool MigratePage::createRelationshipsForDestinationInstance(const store::ManagedObjectPtr& destination,
                                                            const store::EntityMapping& mapping,
                                                            store::MigrationManager& manager, ns::ErrorPtr* error) {
    EntityMigrationPolicy::createRelationshipsForDestinationInstance(destination, mapping, manager, error);
    return true;
}

bool MigratePage::endRelationshipCreationForEntityMapping(const store::EntityMapping& mapping,
                                                          store::MigrationManager& manager, ns::ErrorPtr* error) {
    EntityMigrationPolicy::endRelationshipCreationForEntityMapping(mapping, manager, error);
    return true;
}

bool MigratePage::performCustomValidationForEntityMapping(const store::EntityMapping& mapping,
                                                          store::MigrationManager& manager, ns::ErrorPtr* error) {
    EntityMigrationPolicy::performCustomValidationForEntityMapping(mapping, manager, error);
    return true;
}

bool MigratePage::endEntityMapping(const store::EntityMapping& mapping, store::MigrationManager& manager,
                                   ns::ErrorPtr* error) {
    EntityMigrationPolicy::endEntityMapping(mapping, manager, error);
    return true;
}

std::optional<std::string> MigratePage::nameForPage(const store::ManagedObjectPtr& destination) {
    ns::Variant guid = destination->valueForKey("guid");
    // An unset guid is not a string and gives no name.
    if (!guid.value().isString()) return std::nullopt;
    std::string name = guid.stringValue();
    // The guid becomes a folder name: anything that would leave the data folder or name no folder is
    // a page that cannot be written out.
    if (!kpx::isSinglePathComponent(name)) return std::nullopt;
    return name;
}


// None when the page has no contents, the name is unset or it is not a single path component.
std::optional<std::string> MigratePage::readArtworkFileName(const store::ManagedObjectPtr& source) {
    auto contents = source->objectForKey("contents");
    if (!contents) return std::nullopt;
    ns::Variant name = contents->valueForKey("resourceName");
    if (!name.value().isString()) return std::nullopt;
    // A name read from a file names a file of the package, never a path out of it.
    if (!kpx::isSinglePathComponent(name.stringValue())) return std::nullopt;
    return name.stringValue();
}

// Null when there is no thumbnail, or when the archive does not decode to a ModelStorageUIImage,
// as with image data that cannot be read.
cg::ImagePtr MigratePage::readPageThumbnail(const store::ManagedObjectPtr& source) {
    auto thumbnail = source->objectForKey("thumbnail");
    if (!thumbnail) return nullptr;
    auto image = readLegacyImage(thumbnail).objectAs<ModelStorageUIImage>();
    return image ? image->image() : nullptr;
}

// Unset or undecodable swatches are skipped and the rest close up: with only swatchColor1 and
// swatchColor3 set, the result is two colours in that order. An empty list is never returned; it
// becomes none.
std::optional<std::vector<KPXColorValuePtr>> MigratePage::readPagePalette(const store::ManagedObjectPtr& source) {
    auto palette = source->objectForKey("palette");
    if (!palette) return std::nullopt;
    std::vector<KPXColorValuePtr> colors;
    for (int i = 1; i <= 5; ++i)
        if (auto color = palette->valueForKey("swatchColor" + std::to_string(i)).objectAs<KPXColorValue>())
            colors.push_back(std::move(color));
    if (colors.empty()) return std::nullopt;
    return colors;
}

// -1 stands for no recorded layer. 1.0 stores have no such attribute, so MigratePage1_0 keeps this
// default.
std::int32_t MigratePage::readCurrentLayer(const store::ManagedObjectPtr&) { return -1; }

cg::AffineTransform MigratePage::readViewTransform(const store::ManagedObjectPtr&) {
    return cg::AffineTransform::identity();
}

// "[1, 0, 0, 1, 20, -5]" gives a=1, b=0, c=0, d=1, tx=20, ty=-5. Brackets, commas and spaces are
// skipped without being checked, and text after the sixth number is ignored.
cg::AffineTransform MigratePage::transformFromString(const ns::Variant& value) {
    if (!value.value().isString()) return cg::AffineTransform::identity();
    const std::string text = value.stringValue();
    // Left uninitialised, as it is read only after the loop has filled all six; every early exit
    // returns identity.
    double numbers[6];
    const char* p = text.c_str();
    for (double& number : numbers) {
        while (*p && !(*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9'))) ++p;
        // The text ran out before six numbers were found.
        if (!*p) return cg::AffineTransform::identity();
        char* end = nullptr;
        number = std::strtod(p, &end);
        // strtod also takes "-inf", "+nan" and numbers beyond range: no view transform can be those.
        if (end == p || !std::isfinite(number)) return cg::AffineTransform::identity();
        // Goes on from where strtod stopped, usually the comma, which the skip loop then passes
        // over.
        p = end;
    }
    using F = decltype(cg::AffineTransform{}.a);
    // The braces refuse an implicit narrowing from double, so each number is cast to the member's
    // own type.
    return {F(numbers[0]), F(numbers[1]), F(numbers[2]), F(numbers[3]), F(numbers[4]), F(numbers[5])};
}

// 1.0 keeps the view transform in the page's contents; 1.1 moved it to editState, hence the two
// overrides.
cg::AffineTransform MigratePage1_0::readViewTransform(const store::ManagedObjectPtr& source) {
    auto contents = source->objectForKey("contents");
    return contents ? transformFromString(contents->valueForKey("viewTransform")) : cg::AffineTransform::identity();
}

std::int32_t MigratePage1_1::readCurrentLayer(const store::ManagedObjectPtr& source) {
    auto editState = source->objectForKey("editState");
    if (!editState) return -1;
    ns::Variant layer = editState->valueForKey("currentLayer");
    // currentLayer has no default in the 1.1 model, so an unset value arrives here as no number
    // and falls back to -1.
    return layer.value().isNumber() ? static_cast<std::int32_t>(layer.integerValue()) : -1;
}

cg::AffineTransform MigratePage1_1::readViewTransform(const store::ManagedObjectPtr& source) {
    auto editState = source->objectForKey("editState");
    return editState ? transformFromString(editState->valueForKey("viewTransform")) : cg::AffineTransform::identity();
}

// --- ModelStorageUIImage ----------------------------------------------------------------------

void ModelStorageUIImage::registerClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A missing key, a value that is not data and data that is no image each give an empty
        // value rather than an error, which readPageThumbnail turns into null.
        ns::KeyedUnarchiver::registerClass(kClassName, [](ns::KeyedUnarchiver& coder) -> ns::Variant {
            if (!coder.containsValueForKey("UIImage")) return ns::Variant();
            ns::Variant data = coder.decodeObjectForKey("UIImage");
            if (!data.value().isData()) return ns::Variant();
            cg::ImagePtr image = cg::Image::fromData(data.value().dataValue());
            if (!image) return ns::Variant();
            return ns::Variant(std::make_shared<ModelStorageUIImage>(std::move(image)));
        });
    });
}

// Writes PNG data under the key the decoder above reads. Without an image or PNG data the key is
// left out, and decoding then gives an empty value.
void ModelStorageUIImage::encodeWithCoder(ns::KeyedArchiver& coder) const {
    if (!image_) return;
    if (auto png = image_->pngData()) coder.encodeObject(ns::Value(std::move(*png)), "UIImage");
}
