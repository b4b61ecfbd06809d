/*
 * Drives a store into failure and checks that the caller gets an error and that the file is not
 * left half changed. saveItems writes a small store and closes it, while writeFile and runSql
 * create or alter files without going through the store code. Several tests take the bytes of a
 * file before an operation and compare them afterwards. The write-fault test installs a hook that
 * belongs to no single store, so it has to take the hook away again after each save.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "platform/store/fetch_request.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_errors.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using store::FetchRequest;

// Replaces the whole content. Binary mode keeps the bytes as given, and the stream closes on
// return, so the file is complete before the caller goes on.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Uses a connection of its own, so the change reaches the file behind the back of an open store.
// SQLite creates the file if there is none, which gives a database that the store code did not
// write. The ASSERT leaves only this helper, not the test that called it.
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Item i gets big = i, so three items hold 0, 1 and 2 and can be told apart after a save. name
// stays unset, which the crash test relies on.
void saveItems(const std::string& path, int count) {
    auto open = openStore(itemModel(), path);
    ASSERT_TRUE(open.context);
    for (int i = 0; i < count; ++i) open.context->insertNewObjectForEntityForName("Item")->setValueForKey("big", i);
    ASSERT_TRUE(open.context->save(nullptr));
}

TEST(StoreFailureTest, ACountOnAStoreThatCannotBeReadIsNotFoundWithAnError) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
    };
    const Case cases[] = {
        {"overwritten", [](const std::string& path) { writeFile(path, std::string(4096, 'x')); }},
        {"table gone", [](const std::string& path) { runSql(path, "DROP TABLE \"Item\""); }},
    };
    for (const auto& c : cases) {
        auto path = storePath(std::string(c.name) + ".sqlite");
        saveItems(path, 2);
        auto open = openStore(itemModel(), path);
        ASSERT_TRUE(open.context);
        ASSERT_EQ(open.context->countForFetchRequest(FetchRequest("Item"), nullptr), 2);
        // The damage comes after a count that worked, so the failure hits a store that is already
        // open.
        c.damage(path);
        ns::ErrorPtr error;
        // The count must give NSNotFound and not 0, which would read as a store without items.
        EXPECT_EQ(open.context->countForFetchRequest(FetchRequest("Item"), &error), store::NSNotFound) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        error.reset();
        EXPECT_FALSE(open.context->executeFetchRequest(FetchRequest("Item"), &error)) << c.name;
        EXPECT_TRUE(error) << c.name;
    }
}

TEST(StoreFailureTest, ASaveIntoAReadOnlyStoreLeavesTheFileAndTheChanges) {
    saveItems(storePath(), 1);
    // Taken before the read-only opening, so the comparison at the end covers the opening as well
    // as the save.
    auto before = fileBytes(storePath());
    auto open = openStore(itemModel(), storePath(), {{store::NSReadOnlyPersistentStoreOption, true}});
    ASSERT_TRUE(open.context);
    EXPECT_TRUE(open.store->isReadOnly());
    auto items = open.context->executeFetchRequest(FetchRequest("Item"), nullptr);
    ASSERT_TRUE(items && items->size() == 1);
    items->front()->setValueForKey("name", "changed");
    open.context->insertNewObjectForEntityForName("Item");
    ns::ErrorPtr error;
    EXPECT_FALSE(open.context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), store::NSPersistentStoreSaveError);
    EXPECT_TRUE(open.context->hasChanges());
    EXPECT_EQ(fileBytes(storePath()), before);
}

// Fails the same save again and again, one write later each time, until it goes through. If a save
// makes n writes, rounds 0 to n - 1 each lose one write; in round n the hook meets no write with
// that index, so the save succeeds and the loop ends with failAt equal to n. This works only
// because a failed save keeps its changes for the next round.
TEST(StoreFailureTest, AWriteFailingAtAnyPointOfASaveLeavesTheFileByteIdentical) {
    saveItems(storePath(), 3);
    auto open = openStore(itemModel(), storePath());
    auto items = *open.context->executeFetchRequest(FetchRequest("Item"), nullptr);
    items[0]->setValueForKey("name", "renamed");
    open.context->deleteObject(items[1]);
    auto owner = open.context->insertNewObjectForEntityForName("Owner");
    auto tag = open.context->insertNewObjectForEntityForName("Tag");
    auto item = open.context->insertNewObjectForEntityForName("Item");
    item->setValueForKey("owner", ns::Variant(owner));
    item->setObjectsForKey("tags", {tag});
    auto before = fileBytes(storePath());

    std::size_t failAt = 0;
    for (;; ++failAt) {
        bool injected = false;
        // The lambda stores the comparison in injected and returns it, so injected holds the
        // answer of the latest call. The check below therefore also requires that the hook is not
        // asked again after the fault.
        store::detail::setWriteFaultHookForTesting([&](std::size_t index) { return injected = index == failAt; });
        ns::ErrorPtr error;
        bool saved = open.context->save(&error);
        // The hook refers to injected, so it is removed before a failed assertion can leave the
        // scope.
        store::detail::setWriteFaultHookForTesting({});
        if (saved) {
            EXPECT_FALSE(injected);
            break;
        }
        ASSERT_TRUE(injected) << "failed without the injected fault: " << error->localizedDescription();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), store::NSSQLiteError);
        EXPECT_TRUE(open.context->hasChanges());
        // The new item must not keep a permanent ID from a save that was undone.
        EXPECT_TRUE(item->objectID().isTemporaryID());
        ASSERT_EQ(fileBytes(storePath()), before) << "write " << failAt;
        ASSERT_LT(failAt, 100u);
    }
    EXPECT_GT(failAt, 5u);  // the save had several writes, each of which was made to fail once

    auto reopened = openStore(itemModel(), storePath());
    FetchRequest request("Item");
    // Ascending big puts nil first: the new item, which has no big, then 0, the renamed one, then
    // 2. Item 1 was deleted, so three rows are left.
    request.setSortDescriptors({{"big", true}});
    auto after = *reopened.context->executeFetchRequest(request, nullptr);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(after[0]->valueForKey("big").isNil());
    EXPECT_TRUE(after[0]->objectForKey("owner"));
    EXPECT_EQ(after[0]->objectsForKey("tags").size(), 1u);
    EXPECT_EQ(after[1]->valueForKey("name").stringValue(), "renamed");
    EXPECT_EQ(after[2]->valueForKey("big").integerValue(), 2);
}

TEST(StoreFailureTest, ASaveCutShortByACrashIsRolledBackWhenTheStoreIsOpenedAgain) {
    saveItems(storePath(), 2);
    auto crashed = storePath("Crashed.sqlite");
    {
        // A writer stopped in the middle of a save: its file, with pages already spilled, and its journal.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
        // A cache of two pages cannot hold 300 rows of 2000 bytes, about 600,000 bytes, so SQLite
        // writes pages to the file before the commit and keeps the old ones in the journal. The
        // transaction is left open for the copies.
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA cache_size = 2; BEGIN; "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                               "INSERT INTO \"Item\" (\"blob\") SELECT randomblob(2000) FROM n; "
                               "UPDATE \"Item\" SET \"name\" = 'half';",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        // Both files are copied while the transaction is open. ROLLBACK would restore the first
        // and remove the journal, leaving nothing to recover.
        std::filesystem::copy_file(storePath(), crashed);
        std::filesystem::copy_file(storePath() + "-journal", crashed + "-journal");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_NE(fileBytes(crashed), fileBytes(storePath()));  // the copy holds half a save

    // Asking whether the store needs migrating must not find it unreadable (and have it thrown away).
    ns::ErrorPtr error;
    EXPECT_TRUE(store::PersistentStoreCoordinator::metadataForPersistentStoreOfType(store::NSSQLiteStoreType, crashed, &error));
    // The metadata call has to play the journal back into the file, so the read-only opening below
    // starts from a recovered store.
    EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));

    auto open = openStore(itemModel(), crashed, {{store::NSReadOnlyPersistentStoreOption, true}});
    ASSERT_TRUE(open.context) << open.error->localizedDescription();
    auto items = open.context->executeFetchRequest(FetchRequest("Item"), nullptr);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    // Neither the 300 inserted rows nor the name set by the UPDATE may survive.
    for (const auto& item : *items) EXPECT_TRUE(item->valueForKey("name").isNil());
    EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));
}

TEST(StoreFailureTest, StoresThatCannotBeAddedSayWhy) {
    saveItems(storePath("Items.sqlite"), 1);
    writeFile(storePath("Garbage.sqlite"), std::string(2048, 'g'));
    runSql(storePath("Foreign.sqlite"), "CREATE TABLE t (x)");
    auto otherModel = std::make_shared<store::ManagedObjectModel>();
    otherModel->addEntity(store::EntityDescription("Other"));
    auto dangling = std::make_shared<store::ManagedObjectModel>();
    // addEntity takes a relationship to an entity that is not in the model; the refusal comes only
    // when the model is used to open a store.
    dangling->addEntity(std::move(store::EntityDescription("A").addRelationship("b", "Missing")));
    struct Case {
        const char* name;
        store::ModelPtr model;
        std::string path;
        ns::Dictionary options;
        std::string type;
        long code;
    };
    // One read-only case asks for migration and must still be refused. The cases that share
    // Items.sqlite depend on each refusal leaving that file as it was.
    const Case cases[] = {
        {"missing, read-only", itemModel(), storePath("None.sqlite"), {{store::NSReadOnlyPersistentStoreOption, true}},
         store::NSSQLiteStoreType, store::NSFileReadNoSuchFileError},
        {"not a database", itemModel(), storePath("Garbage.sqlite"), {}, store::NSSQLiteStoreType,
         store::NSFileReadCorruptFileError},
        {"another program's database", itemModel(), storePath("Foreign.sqlite"), {}, store::NSSQLiteStoreType,
         store::NSFileReadCorruptFileError},
        {"incompatible, not migrated", otherModel, storePath("Items.sqlite"), {}, store::NSSQLiteStoreType,
         store::NSPersistentStoreIncompatibleVersionHashError},
        {"incompatible, read-only", otherModel, storePath("Items.sqlite"),
         {{store::NSReadOnlyPersistentStoreOption, true},
          {store::NSMigratePersistentStoresAutomaticallyOption, true},
          {store::NSInferMappingModelAutomaticallyOption, true}},
         store::NSSQLiteStoreType, store::NSPersistentStoreIncompatibleVersionHashError},
        {"a folder that does not exist", itemModel(), storePath("NoFolder/Items.sqlite"), {}, store::NSSQLiteStoreType,
         store::NSFileWriteUnknownError},
        {"unknown type", itemModel(), storePath("Items.sqlite"), {}, "Binary", store::NSPersistentStoreInvalidTypeError},
        {"dangling relationship", dangling, storePath("Dangling.sqlite"), {}, store::NSSQLiteStoreType,
         store::NSPersistentStoreIncompatibleSchemaError},
    };
    for (const auto& c : cases) {
        auto before = fileBytes(c.path);
        auto open = openStore(c.model, c.path, c.options, c.type);
        EXPECT_FALSE(open.store) << c.name;
        ASSERT_TRUE(open.error) << c.name;
        EXPECT_EQ(open.error->domain(), ns::NSCocoaErrorDomain) << c.name;
        EXPECT_EQ(open.error->code(), c.code) << c.name << ": " << open.error->localizedDescription();
        EXPECT_EQ(fileBytes(c.path), before) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(storePath("None.sqlite")));
    EXPECT_FALSE(std::filesystem::exists(storePath("Dangling.sqlite")));

    auto open = openStore(itemModel(), storePath("Items.sqlite"));
    ASSERT_TRUE(open.store);
    ns::ErrorPtr error;
    EXPECT_FALSE(open.coordinator->addPersistentStore(store::NSSQLiteStoreType, std::nullopt, storePath("Second.sqlite"),
                                                      {}, &error));
    EXPECT_TRUE(error);
}

TEST(StoreFailureTest, ModelNamesThatCouldChangeSqlAreRefused) {
    for (const char* name : {"", "1abc", "a b", "a\"b", "a;b", "sqlite_master", "SQLITE_x", "caf\xc3\xa9", "a.b"}) {
        // The braces matter: with parentheses the statement inside the macro would declare a new
        // variable called name instead of passing name to the constructor.
        EXPECT_THROW(store::EntityDescription{name}, std::invalid_argument) << name;
        store::EntityDescription entity("Fine");
        EXPECT_THROW(entity.addAttribute(name, store::AttributeType::String), std::invalid_argument) << name;
    }
    store::EntityDescription entity("Fine");
    entity.addAttribute("_ok9", store::AttributeType::String);
    // Names are compared without regard to case, and attributes and relationships share one set of
    // names, so _OK9 and a relationship _ok9 both collide with the attribute.
    EXPECT_THROW(entity.addAttribute("_OK9", store::AttributeType::Integer32), std::invalid_argument);
    EXPECT_THROW(entity.addRelationship("_ok9", "Fine"), std::invalid_argument);
    store::ManagedObjectModel model;
    model.addEntity(entity);
    EXPECT_THROW(model.addEntity(store::EntityDescription("FINE")), std::invalid_argument);
}

}  // namespace
