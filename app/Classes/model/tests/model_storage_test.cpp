/*
 * Checks opening, saving, migrating and setting aside the model storage in the documents folder.
 * Legacy stores are written with the old models, closed, and then opened through
 * createStorageAtPath, which must bring them to the current model and write each page out as a
 * .sketch folder. Other tests cover a new store, a current one that must stay untouched, a file
 * that is no database, and a store in memory. Results are read back from the store, from the
 * folder listing and from the page.xml files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/model/model_storage.h"
#include "app/Classes/model/model_storage_migration.h"
#include "app/Classes/model/model_storage_models.h"
#include "app/Classes/model/page_xml_parser_generator.h"
#include "app/Classes/model/tests/package_files.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/user_defaults.h"
#include "platform/store/fetch_request.h"
#include "platform/store/managed_object.h"
#include "platform/store/persistent_store.h"

namespace fs = std::filesystem;

namespace {

// A legacy store written with one of the old models, filled by the test.
class LegacyStore {
public:
    // The coordinator must have its store before a context is made on it. EXPECT is used because
    // ASSERT returns from the function and so cannot be used in a constructor.
    LegacyStore(store::ModelPtr model, const std::string& path) {
        coordinator = std::make_shared<store::PersistentStoreCoordinator>(std::move(model));
        ns::ErrorPtr error;
        EXPECT_TRUE(coordinator->addPersistentStore(store::NSSQLiteStoreType, std::nullopt, path, {}, &error));
        context = store::ManagedObjectContext::make(coordinator);
    }
    // The object exists only in the context at first; the store file receives it when save is
    // called, so a test must save before it lets the store go.
    store::ManagedObjectPtr insert(const std::string& entity) { return context->insertNewObjectForEntityForName(entity); }
    void save() {
        ns::ErrorPtr error;
        EXPECT_TRUE(context->save(&error));
    }

    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<store::ManagedObjectContext> context;
};

// Two by two pixels with four bytes each give the 16 bytes of the array, eight to a row. That is
// enough for a thumbnail that can be encoded.
cg::ImagePtr smallImage() {
    const std::uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return cg::Image::fromPixels(pixels, 2, 2, 8, cg::PixelFormat::RGBAPremultiplied);
}

class ModelStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::UserDefaults::resetStandardUserDefaults();
        documents = kpx::NSDocumentsDirectory();
        fs::create_directories(documents);
        storePath = documents + "/" + ModelStorage::storeFileName();
    }
    void TearDown() override { ns::UserDefaults::resetStandardUserDefaults(); }

    // A page with contents (artwork file in its future folder), thumbnail and palette.
    store::ManagedObjectPtr addPage(LegacyStore& legacy, const std::string& guid, bool withParts) {
        auto page = legacy.insert("Page");
        page->setValueForKey("guid", ns::Variant(guid));
        page->setValueForKey("creationDate", ns::Variant(ns::Value(ns::Date{1000})));
        if (!withParts) return page;
        auto contents = legacy.insert("PageContents");
        contents->setValueForKey("resourceName", ns::Variant("0001.xml"));
        page->setValueForKey("contents", ns::Variant(contents));
        // The old store holds only the file name, so the artwork itself is put on disk where the
        // migration will look for it, under its old name 0001.xml.
        package_testing::writeText(documents + "/" + guid + ".sketch/0001.xml", "<artwork/>");
        auto thumbnail = legacy.insert("PageThumbnail");
        thumbnail->setValueForKey("image", ns::Variant(std::make_shared<ModelStorageUIImage>(smallImage())));
        page->setValueForKey("thumbnail", ns::Variant(thumbnail));
        auto palette = legacy.insert("PagePalette");
        palette->setValueForKey("swatchColor1", ns::Variant(KPXColorValue::colorWithRedGreenBlue(1, 0, 0)));
        // Swatch 2 is left out on purpose: the gap shows whether the export skips missing colours.
        palette->setValueForKey("swatchColor3", ns::Variant(KPXColorValue::colorWithRedGreenBlue(0, 0, 1)));
        page->setValueForKey("palette", ns::Variant(palette));
        return page;
    }

    // A failed fetch looks like an empty result here, so tests that expect objects check the size
    // before they index into the list.
    std::vector<store::ManagedObjectPtr> fetchAll(const ModelStoragePtr& storage, const std::string& entity) {
        auto objects = storage->context()->executeFetchRequest(store::FetchRequest(entity), nullptr);
        return objects.value_or(std::vector<store::ManagedObjectPtr>{});
    }

    // Listing the whole folder, not just the expected names, also reveals temporary or backup
    // files that a migration leaves behind.
    std::set<std::string> documentsEntries() {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(documents)) names.insert(entry.path().filename().string());
        return names;
    }

    PageXMLParserGenerator readPageXML(const std::string& guid) {
        PageXMLParserGenerator reader;
        reader.parse(KPXXMLDocumentParser::parseFileAtPath(documents + "/" + guid + ".sketch/page.xml"));
        return reader;
    }

    std::string documents;
    std::string storePath;
};

TEST_F(ModelStorageTest, AFolderWithoutAStoreGetsANewEmptyOne) {
    EXPECT_FALSE(ModelStorage::existsAtPath(documents));
    EXPECT_FALSE(ModelStorage::storeAtPathNeedsMigration(documents));
    // The error starts out filled, so the null check after the call proves that success clears it
    // and does not merely leave it alone.
    ns::ErrorPtr error = ns::Error::make("x", 1);
    auto storage = ModelStorage::createStorageAtPath(documents, &error);
    EXPECT_EQ(error, nullptr);
    ASSERT_TRUE(storage->context());
    EXPECT_EQ(storage->documentsDirectory(), documents);
    EXPECT_TRUE(fetchAll(storage, "ColorTheme").empty());
    EXPECT_EQ(storage->save(), nullptr);
    EXPECT_TRUE(ModelStorage::existsAtPath(documents));
    EXPECT_FALSE(ModelStorage::storeAtPathNeedsMigration(documents));
}

TEST_F(ModelStorageTest, ACurrentStoreOpensUnchanged) {
    {
        // The inner block releases the storage at its end, so the store is opened anew below
        // rather than shared with a context that still holds the page.
        auto storage = ModelStorage::createStorageAtPath(documents);
        auto page = storage->context()->insertNewObjectForEntityForName("Page");
        page->setValueForKey("guid", ns::Variant("G"));
        ASSERT_EQ(storage->save(), nullptr);
    }
    // The listing is taken before the second opening and compared after it: a store that is
    // already current must be opened without adding or removing a file.
    auto before = documentsEntries();
    EXPECT_FALSE(ModelStorage::storeAtPathNeedsMigration(documents));
    ns::ErrorPtr error;
    auto storage = ModelStorage::createStorageAtPath(documents, &error);
    EXPECT_EQ(error, nullptr);
    auto pages = fetchAll(storage, "Page");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->valueForKey("guid").stringValue(), "G");
    EXPECT_EQ(documentsEntries(), before);
}

TEST_F(ModelStorageTest, ALegacy1_0StoreIsMigratedInPlaceAndItsPagesWrittenOut) {
    {
        // The legacy store is released at the end of this block, before the migration has to read
        // and replace its file.
        LegacyStore legacy(model_storage_models::legacyModel1_0(), storePath);
        auto page = addPage(legacy, "GUID-A", true);
        // In the 1.0 model the view transform belongs to the page's contents; in the 1.1 model it
        // belongs to the edit state.
        page->objectForKey("contents")->setValueForKey("viewTransform", ns::Variant("[0, 1, -1, 0, 7, 8]"));
        addPage(legacy, "GUID-B", false);
        addPage(legacy, "../escape", false);  // a guid that is no folder name
        legacy.insert("AppData")->setValueForKey("toolbarPosition", ns::Variant(1));
        legacy.save();
    }
    EXPECT_TRUE(ModelStorage::existsAtPath(documents));
    EXPECT_TRUE(ModelStorage::storeAtPathNeedsMigration(documents));

    ns::ErrorPtr error;
    auto storage = ModelStorage::createStorageAtPath(documents, &error);
    ASSERT_EQ(error, nullptr) << error->localizedDescription();
    EXPECT_FALSE(ModelStorage::storeAtPathNeedsMigration(documents));
    // The exact listing proves two things: the migration leaves no working files in the folder,
    // and the page with the unusable guid gets no folder there.
    EXPECT_EQ(documentsEntries(), (std::set<std::string>{"ModelStorage.sqlite", "GUID-A.sketch", "GUID-B.sketch"}));
    // That page is still carried over as a record, so three pages remain although only two folders
    // are written.
    EXPECT_EQ(fetchAll(storage, "Page").size(), 3u);
    ASSERT_EQ(fetchAll(storage, "AppData").size(), 1u);

    // The artwork has moved from 0001.xml to artwork.xml, the thumbnail image has become a PNG and
    // the palette a theme file. The old name must be gone.
    EXPECT_EQ(package_testing::listFiles(documents + "/GUID-A.sketch"),
              (std::set<std::string>{"artwork.xml", "thumbnail.png", "page.xml", "colortheme.tse"}));
    auto a = readPageXML("GUID-A");
    // No layer was set on this 1.0 page, and -1 stands for that.
    EXPECT_EQ(a.activeLayerIndex(), -1);
    EXPECT_EQ(a.viewTransform(), (cg::AffineTransform{0, 1, -1, 0, 7, 8}));
    ASSERT_TRUE(a.colors());
    EXPECT_EQ(a.colors()->size(), 2u);  // only the swatches present, in order

    // A page without contents, thumbnail or palette still gets its page.xml, but no empty files
    // for the parts it lacks.
    EXPECT_EQ(package_testing::listFiles(documents + "/GUID-B.sketch"), (std::set<std::string>{"page.xml"}));
    auto b = readPageXML("GUID-B");
    EXPECT_EQ(b.viewTransform(), cg::AffineTransform::identity());
    // Both no colour list and an empty one are accepted, as either means that the page has no
    // palette.
    EXPECT_FALSE(b.colors() && !b.colors()->empty());
    // Joined to the documents path, this guid would lead one level up, so the parent folder is
    // checked as well.
    EXPECT_FALSE(fs::exists(fs::path(documents).parent_path() / "escape.sketch"));
}

TEST_F(ModelStorageTest, ALegacy1_1StoreCarriesLayerAndTransformFromTheEditState) {
    {
        LegacyStore legacy(model_storage_models::legacyModel1_1(), storePath);
        auto page = addPage(legacy, "GUID-C", true);
        // In the 1.1 model the layer and the transform are kept in a separate object linked to the
        // page, so the migration has to follow that link to fill page.xml.
        auto editState = legacy.insert("PageEditState");
        editState->setValueForKey("currentLayer", ns::Variant(3));
        editState->setValueForKey("viewTransform", ns::Variant("[2, 0, 0, 2, -5.5, 4]"));
        page->setValueForKey("editState", ns::Variant(editState));
        addPage(legacy, "GUID-D", false);
        legacy.save();
    }
    ns::ErrorPtr error;
    auto storage = ModelStorage::createStorageAtPath(documents, &error);
    ASSERT_EQ(error, nullptr);
    auto c = readPageXML("GUID-C");
    EXPECT_EQ(c.activeLayerIndex(), 3);
    EXPECT_EQ(c.viewTransform(), (cg::AffineTransform{2, 0, 0, 2, -5.5, 4}));
    // This page has no edit state at all, so both values must come out as their defaults: layer -1
    // and the identity.
    auto d = readPageXML("GUID-D");
    EXPECT_EQ(d.activeLayerIndex(), -1);
    EXPECT_EQ(d.viewTransform(), cg::AffineTransform::identity());
    auto pages = fetchAll(storage, "Page");
    ASSERT_EQ(pages.size(), 2u);
    // The fetch names no order, but addPage gives both pages the same date, so it does not matter
    // which one comes first.
    EXPECT_EQ(pages[0]->valueForKey("creationDate").value().dateValue(), ns::Date{1000});
    EXPECT_EQ(documentsEntries(), (std::set<std::string>{"ModelStorage.sqlite", "GUID-C.sketch", "GUID-D.sketch"}));
}

TEST_F(ModelStorageTest, MissingModelsOrMappingsFailWithTheirTexts) {
    // A store of a model the application never had.
    auto unknown = std::make_shared<store::ManagedObjectModel>();
    // One entity with one attribute is enough to make a model that matches neither the legacy
    // models nor the current one.
    store::EntityDescription odd("Odd");
    odd.addAttribute("x", store::AttributeType::String);
    unknown->addEntity(std::move(odd));
    { LegacyStore legacy(unknown, storePath); legacy.save(); }
    // The migration is called directly, past createStorageAtPath, so that its own error comes back
    // as the result and its text can be checked.
    auto error = ModelStorageMigration::migrateStoreAtURL(storePath, documents, store::NSSQLiteStoreType,
                                                          model_storage_models::currentModel());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "Exception");
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(), "migrateURL: could not find source model.");

    // A known legacy store, but a destination no mapping leads to.
    fs::remove(storePath);
    { LegacyStore legacy(model_storage_models::legacyModel1_0(), storePath); legacy.save(); }
    // The source is recognised this time, so the search gets one step further. The odd model now
    // serves as the destination, and no mapping leads from 1.0 to it.
    error = ModelStorageMigration::migrateStoreAtURL(storePath, documents, store::NSSQLiteStoreType, unknown);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->localizedDescription(), "migrateURL: could not find mapping model.");
    // A migration that fails before it starts converting must leave the original store where it
    // was.
    EXPECT_TRUE(fs::exists(storePath));
}

TEST_F(ModelStorageTest, AStoreThatCannotBeOpenedIsMovedAsideAndReplaced) {
    package_testing::writeText(storePath, "this is no database");
    ns::ErrorPtr error;
    // Even on failure an object is returned, not null; the missing context and the error are what
    // tell the caller that the store did not open.
    auto broken = ModelStorage::createStorageAtPath(documents, &error);
    EXPECT_TRUE(error);
    EXPECT_FALSE(broken->context());

    // The broken file is renamed, not deleted, and the new path is returned. Its text is compared
    // to prove that the contents survive, and the old name is then free for a new store.
    auto aside = ModelStorage::removeStorageAtPath(documents);
    ASSERT_TRUE(aside);
    EXPECT_EQ(package_testing::readText(*aside), "this is no database");
    EXPECT_NE(aside->find("ModelStorage.sqlite.broken-"), std::string::npos);
    EXPECT_FALSE(ModelStorage::existsAtPath(documents));

    // The same error variable is passed again; it still holds the earlier failure, so a successful
    // call has to reset it.
    auto fresh = ModelStorage::createStorageAtPath(documents, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(fresh->context());
    // Where there is no store to move, the result is empty.
    EXPECT_FALSE(ModelStorage::removeStorageAtPath(documents + "/none"));
}

TEST_F(ModelStorageTest, SavingAnUnchangedContextSynchronisesTheSettings) {
    auto storage = ModelStorage::createStorageAtPath(documents);
    // Only a setting changes here and no managed object does, so save must write the settings out
    // even when the context has nothing to save.
    storage->settings()->setIntegerForKey(5, "k");
    EXPECT_EQ(storage->save(), nullptr);
    ns::UserDefaults::resetStandardUserDefaults();  // forget the in-process values: read the file again
    EXPECT_EQ(ModelSettingsStorage::standardSettingsStorage()->integerForKeyDefaultValue("k", 0), 5);
}

TEST_F(ModelStorageTest, AnInMemoryStoreUsesTheMemorySettings) {
    ns::ErrorPtr error;
    auto storage = ModelStorage::createStorageInMemory(&error);
    EXPECT_EQ(error, nullptr);
    ASSERT_TRUE(storage->context());
    storage->settings()->setIntegerForKey(3, "k");
    // The standard storage must still answer with the fallback 0, which proves that the 3 went to
    // the memory settings and not to the user defaults.
    EXPECT_EQ(ModelSettingsStorage::standardSettingsStorage()->integerForKeyDefaultValue("k", 0), 0);
    // The documents folder exists from the setup, so a store file written by mistake would be
    // found here.
    EXPECT_FALSE(ModelStorage::existsAtPath(documents));
}

}  // namespace
