#pragma once
// The explicit migration of a store written with an older model version, and the page policies that
// write each legacy page out as a page folder while the store migrates.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/error.h"
#include "platform/graphics/affine_transform.h"
#include "platform/graphics/image.h"
#include "platform/store/entity_migration_policy.h"
#include "platform/store/managed_object_model.h"

class ModelStorageMigration {
public:
    // Nothing to do (nil) when the model already fits the store. Otherwise the store is migrated into a
    // new file beside it, which is then renamed over it: the old file stays until that rename succeeded.
    static ns::ErrorPtr migrateStoreAtURL(const std::string& storePath, const std::string& dataPath,
                                          const std::string& storeType, const store::ModelPtr& destinationModel);
};

// Writes every legacy page it migrates out as "<guid>.sketch" in the data folder. A page that cannot be
// written out never stops the migration.
class MigratePage : public store::EntityMigrationPolicy {
public:
    bool beginEntityMapping(const store::EntityMapping& mapping, store::MigrationManager& manager,
                            ns::ErrorPtr* error) override;
    bool createDestinationInstancesForSourceInstance(const store::ManagedObjectPtr& source,
                                                     const store::EntityMapping& mapping,
                                                     store::MigrationManager& manager, ns::ErrorPtr* error) override;
    bool endInstanceCreationForEntityMapping(const store::EntityMapping& mapping, store::MigrationManager& manager,
                                             ns::ErrorPtr* error) override;
    bool createRelationshipsForDestinationInstance(const store::ManagedObjectPtr& destination,
                                                   const store::EntityMapping& mapping,
                                                   store::MigrationManager& manager, ns::ErrorPtr* error) override;
    bool endRelationshipCreationForEntityMapping(const store::EntityMapping& mapping, store::MigrationManager& manager,
                                                 ns::ErrorPtr* error) override;
    bool performCustomValidationForEntityMapping(const store::EntityMapping& mapping, store::MigrationManager& manager,
                                                 ns::ErrorPtr* error) override;
    bool endEntityMapping(const store::EntityMapping& mapping, store::MigrationManager& manager,
                          ns::ErrorPtr* error) override;

    // Makes the three policy classes known to mapping models by name; safe to repeat.
    static void registerPolicies();

    // The guid, when it can name a folder: one path component, not "." or "..".
    static std::optional<std::string> nameForPage(const store::ManagedObjectPtr& destination);

    virtual std::optional<std::string> readArtworkFileName(const store::ManagedObjectPtr& source);
    virtual cg::ImagePtr readPageThumbnail(const store::ManagedObjectPtr& source);
    virtual std::optional<std::vector<KPXColorValuePtr>> readPagePalette(const store::ManagedObjectPtr& source);
    virtual std::int32_t readCurrentLayer(const store::ManagedObjectPtr& source);
    virtual cg::AffineTransform readViewTransform(const store::ManagedObjectPtr& source);

protected:
    // The platform's text form of a transform ("[a, b, c, d, tx, ty]"); identity when it is not one.
    static cg::AffineTransform transformFromString(const ns::Variant& text);
};

class MigratePage1_0 : public MigratePage {
public:
    cg::AffineTransform readViewTransform(const store::ManagedObjectPtr& source) override;
};

class MigratePage1_1 : public MigratePage {
public:
    std::int32_t readCurrentLayer(const store::ManagedObjectPtr& source) override;
    cg::AffineTransform readViewTransform(const store::ManagedObjectPtr& source) override;
};

// Decodes legacy thumbnail archives, which keep the image's encoded data under "UIImage".
class ModelStorageUIImage : public ns::Object, public ns::Coding {
public:
    static constexpr const char* kClassName = "ModelStorageUIImage";
    explicit ModelStorageUIImage(cg::ImagePtr image) : image_(std::move(image)) {}
    const cg::ImagePtr& image() const { return image_; }
    // Registers the decoding under kClassName; safe to repeat.
    static void registerClass();
    // Archived as the legacy image class did, so tests can make legacy stores.
    std::vector<std::string> classHierarchyForArchiver() const override { return {"UIImage", "NSObject"}; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;

private:
    cg::ImagePtr image_;
};
