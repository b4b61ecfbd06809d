/*
 * Runs the migrations of older data from start to end: 1.x page records and their folders become
 * packed documents, and 2.0.0 documents are repacked under their own paths. startMigration()
 * chooses one from the page records and the stored version and returns its progress object;
 * performMigrationResponderAsync() runs the task for it and reports to the responder. The tests
 * then read packages, records and version back from storage. The sweeps at the end of each kind
 * interrupt the work at one file call after another and check that the page survives in its old or
 * its new form.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "app/Classes/control/commands/migration_command.h"
#include "app/Classes/control/commands/migration_from_1_x_task.h"
#include "app/Classes/control/commands/migration_from_2_0_0_task.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "app/Classes/model/model_storage_models.h"
#include "app/Classes/model/tests/package_files.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "platform/foundation/file_manager.h"
#include "platform/store/fetch_request.h"
#include "testing/crash_sweep.h"

namespace page_command_testing {
namespace {

// Stored as artwork.xml, the older form. Where a migration converts it, the package is expected to
// hold artwork.fxg in its place.
const char* kLegacyDrawing =
    "<group><group><fill><color r=\"1\" a=\"1\"/><pts>0 0 5 0 5 5</pts></fill></group></group>";

class MigrationTest : public PageCommandTest {
protected:
    // A legacy page record; with a folder holding a legacy drawing unless `withFolder` is false.
    void addPage(const std::string& guid, double unixCreated, bool withFolder = true) {
        auto record = storage->context()->insertNewObjectForEntityForName(model_storage_models::kPageEntity);
        record->setValueForKey("guid", ns::Variant(guid));
        // Pages are migrated by this date, oldest first, so distinct dates make the numbering of
        // untitled documents predictable.
        record->setValueForKey("creationDate", ns::Variant(ns::Value(ns::Date::fromUnixTime(unixCreated))));
        ASSERT_TRUE(storage->context()->save(nullptr));
        if (withFolder) package_testing::writeText(legacyFolder(guid) + "/artwork.xml", kLegacyDrawing);
    }
    std::string legacyFolder(const std::string& guid) const {
        return storage->documentsDirectory() + "/" + guid + ".sketch";
    }
    std::int64_t pageRecords() {
        return storage->context()->countForFetchRequest(store::FetchRequest(model_storage_models::kPageEntity), nullptr);
    }
    // The files of the package at the path.
    std::set<std::string> packedFiles(const std::string& path) {
        // A unique folder for each call keeps the files of an earlier unpacking out of the
        // listing.
        const std::string folder = ns::paths::makeUniqueDirectory("packed") + "/page";
        // A failed unpacking yields a name that no package contains, so a comparison fails visibly
        // and is not mistaken for an empty package.
        if (KPXUCFZipContainer(tree(path)).unpackageFilesAtomic(folder, false)) return {"<unreadable>"};
        return package_testing::listFiles(folder);
    }
    std::vector<std::string> documentPaths() {
        // The marker stands for a failed listing, which would otherwise look like an organizer
        // without documents.
        return framework->documentPathsAtPath(std::nullopt, nullptr).value_or(std::vector<std::string>{"<unlisted>"});
    }
    std::int32_t storageVersion() const { return model->appData()->documentStorageVersion(); }
};

// Page records outrank the version: with a record left, even version 2 leads to the 1.x migration.
// Without records the version decides, 0 giving the 2.0.0 migration and 1 or 2 giving none.
TEST_F(MigrationTest, StartMigrationTable) {
    struct Case {
        bool pageRecord;
        std::int32_t version;
        const char* kind;
    } cases[] = {{true, 0, "1.x"}, {true, 2, "1.x"}, {false, 0, "2.0.0"}, {false, 1, "none"}, {false, 2, "none"}};
    for (const auto& c : cases) {
        // The second row reuses the record of the first. No folder is needed, because the
        // migration is only chosen here and not run.
        if (c.pageRecord && pageRecords() == 0) addPage("A", 100, false);
        if (!c.pageRecord) {
            const auto records = storage->context()->executeFetchRequest(
                store::FetchRequest(model_storage_models::kPageEntity), nullptr);
            // The deletion has to be saved before startMigration() is asked, so that the rows
            // without a record start from a store without pages.
            for (const auto& record : *records) storage->context()->deleteObject(record);
            ASSERT_TRUE(storage->context()->save(nullptr));
        }
        model->appData()->setDocumentStorageVersion(c.version);
        auto progress = MigrationCommand::startMigration();
        const char* kind = !progress                                                               ? "none"
                           : std::dynamic_pointer_cast<MigrationFrom_1_x_Progress>(progress)   ? "1.x"
                           : std::dynamic_pointer_cast<MigrationFrom_2_0_0_Progress>(progress) ? "2.0.0"
                                                                                                : "other";
        EXPECT_STREQ(kind, c.kind) << c.pageRecord << " " << c.version;
        if (progress) {
            // The total stays at -1 until a task has counted its work, which tells "not counted
            // yet" from "nothing to do".
            EXPECT_EQ(progress->total(), -1);
            EXPECT_EQ(progress->completed(), 0);
        }
    }
    // Without a model there is nothing to migrate, and the call has to return null instead of
    // failing. The model is put back for the fixture's clean-up.
    Model::setInstance(nullptr);
    EXPECT_EQ(MigrationCommand::startMigration(), nullptr);
    Model::setInstance(model);
}

TEST_F(MigrationTest, From1xTurnsRecordsIntoDocumentsByName) {
    // Occupies the path before the page named "Taken" is migrated, so that page has to give way to
    // the existing document.
    placeDocument("/Taken.dorvo", "someone else's");
    const std::string guid = kpx::GuidString();
    // A record without a folder has no drawing to pack. It still counts as completed and its
    // record goes, but it makes no document.
    addPage("Missing", 100, false);
    addPage(guid, 200);
    addPage("Garden", 300);
    addPage("Taken", 400);
    addPage("Bad:name", 500);
    addPage("..hidden", 600);

    auto progress = MigrationCommand::startMigration();
    ASSERT_NE(progress, nullptr);
    // With false the whole migration has run when the call returns, so the results can be checked
    // without runQueue().
    MigrationCommand::performMigrationResponderAsync(progress, responder, false);

    EXPECT_EQ(responder->results, 1) << (responder->faults.empty() ? "" : describe(responder->faults[0]));
    EXPECT_EQ(progress->total(), 6);
    EXPECT_EQ(progress->completed(), 6);
    EXPECT_EQ(pageRecords(), 0);
    // Oldest first: the GUID page, then the taken and the invalid names, take the untitled titles.
    const std::vector<std::pair<const char*, double>> made = {
        {"/Untitled 1.dorvo", 200}, {"/Garden.dorvo", 300}, {"/Untitled 2.dorvo", 400},
        {"/Untitled 3.dorvo", 500}, {"/Untitled 4.dorvo", 600}};
    for (const auto& [path, created] : made) {
        EXPECT_EQ(packedFiles(path), (std::set<std::string>{"artwork.fxg", "mimetype"})) << path;
        auto document = framework->documentForPath(path);
        ASSERT_TRUE(document->creationDate()) << path;
        // The date comes from the page record, not from the moment of migration. The tolerance
        // allows for rounding when the date is stored.
        EXPECT_NEAR(document->creationDate()->unixTime(), created, 1e-3) << path;
        EXPECT_FALSE(document->isOpen()) << path;
    }
    // Five documents were made and "Taken" was there before, so six paths are expected; a seventh
    // would mean that "Missing" had left an empty document.
    EXPECT_EQ(documentPaths().size(), made.size() + 1);
    EXPECT_EQ(documentText("/Taken.dorvo"), "someone else's");
    for (const char* name : {"Garden", "Taken", "Bad:name", "..hidden"})
        EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(legacyFolder(name))) << name;
}

// A 1.x page whose migration fails at any file call, on a full disk or with an I/O error: the page is
// either in its packed document with its record gone, or still in its folder with its record, never
// lost between the two.
TEST_F(MigrationTest, From1xFailingAtAnyCallKeepsThePageInItsFolderOrItsDocument) {
    for (int error : {ENOSPC, EIO}) {
        // Removes what an earlier round may have left: the document, the records, the page folder
        // and its ".document" sibling. The responder is reset too, since migrate() judges a round
        // by its faults.
        auto prepare = [&] {
            if (auto made = framework->documentForPath("/Garden.dorvo"); made->exists()) made->file()->deleteFile();
            const auto records =
                storage->context()->executeFetchRequest(store::FetchRequest(model_storage_models::kPageEntity), nullptr);
            for (const auto& record : *records) storage->context()->deleteObject(record);
            ASSERT_TRUE(storage->context()->save(nullptr));
            ns::FileManager::defaultManager()->removeItemAtPath(legacyFolder("Garden"));
            ns::FileManager::defaultManager()->removeItemAtPath(legacyFolder("Garden") + ".document");
            addPage("Garden", 300);
            responder->faults.clear();
            responder->results = 0;
        };
        auto migrate = [&] {
            auto progress = MigrationCommand::startMigration();
            // A round in which no migration was due counts as failed, so success always means that
            // a migration ran without a fault.
            if (!progress) return false;
            MigrationCommand::performMigrationResponderAsync(progress, responder, false);
            return responder->faults.empty();
        };
        dorvo::testing::failureSweep(error, true, prepare, migrate, [&](std::size_t n, bool succeeded) {
            SCOPED_TRACE("errno " + std::to_string(error) + " at call " + std::to_string(n));
            // The record and the document together tell how far the round came. A record without a
            // document means that the folder still owns the page; both together mean that only the
            // clearing up is left; a document alone means that the page has moved.
            const bool packed = framework->documentForPath("/Garden.dorvo")->exists();
            if (pageRecords() == 1 && !packed) {
                const auto files = package_testing::listFiles(legacyFolder("Garden"));
                // Either name will do, because the drawing may already have been converted inside
                // the folder when the call failed.
                EXPECT_TRUE(files.count("artwork.xml") == 1 || files.count("artwork.fxg") == 1)
                    << "the page folder lost its drawing";
            } else if (pageRecords() == 1) {
                // Packed, with its record and folder still to go: the next run only finishes that.
                EXPECT_EQ(packedFiles("/Garden.dorvo"), (std::set<std::string>{"artwork.fxg", "mimetype"}));
            } else {
                // Deleting the record before the document is in place would lose the page, so a
                // missing record requires a finished package.
                ASSERT_TRUE(packed) << "the record went without its document";
                EXPECT_EQ(packedFiles("/Garden.dorvo"), (std::set<std::string>{"artwork.fxg", "mimetype"}));
            }
            if (succeeded) {
                EXPECT_EQ(pageRecords(), 0);
                EXPECT_TRUE(packed);
            } else {
                // The alert says what went wrong in words, not by an error's domain and number.
                ASSERT_FALSE(responder->faults.empty());
                const std::string text = describe(responder->faults[0]);
                EXPECT_EQ(text.find("Domain error"), std::string::npos) << text;
                // A full disk is described by a fixed phrase, the I/O error by the system's own
                // text for its errno value.
                EXPECT_NE(text.find(error == ENOSPC ? "not enough space on the disk" : std::strerror(error)),
                          std::string::npos)
                    << text;
            }
            drain();
        });
    }
}

TEST_F(MigrationTest, From1xCancelledHalfwayContinuesWithTheSameProgress) {
    addPage("One", 100);
    addPage("Two", 200);
    addPage("Three", 300);
    auto progress = MigrationCommand::startMigration();
    auto task = progress->createTask(responder);
    // Cancels from inside the running task, as soon as the first page is counted. Of three pages
    // one is then migrated, and two records and their folders stay for the next run.
    auto cancelAfterFirst = ns::observeKeyPath(progress, "completed", ns::NSKeyValueObservingOptionNew,
                                               [&](const ns::KeyValueChange&) {
                                                   if (progress->completed() == 1) task->cancel();
                                               });
    KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    runQueue();
    // The observer refers to local variables and to the first task, so it is removed before the
    // same progress object is used again.
    cancelAfterFirst.remove();

    // A cancelled migration ends with a result and not with a fault; the progress tells how much
    // was done.
    EXPECT_EQ(responder->results, 1);
    EXPECT_TRUE(responder->faults.empty());
    EXPECT_EQ(progress->total(), 3);
    EXPECT_EQ(progress->completed(), 1);
    EXPECT_EQ(pageRecords(), 2);
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(legacyFolder("Two")));

    // The second run takes the progress on from 1 to 3, although only two records are left to
    // count. With true the task is only queued, hence the runQueue() after it.
    MigrationCommand::performMigrationResponderAsync(progress, responder, true);
    runQueue();
    EXPECT_EQ(responder->results, 2);
    EXPECT_EQ(progress->completed(), 3);
    EXPECT_EQ(pageRecords(), 0);
    // The listing is in order of name, so "Three" comes before "Two" although its page is newer.
    EXPECT_EQ(documentPaths(), (std::vector<std::string>{"/One.dorvo", "/Three.dorvo", "/Two.dorvo"}));
}

TEST_F(MigrationTest, From200PacksOnlyConvertedDocumentsAndSkipsACorruptOne) {
    makeDocumentWith("/Legacy.dorvo", [](const std::string& folder) {
        package_testing::writeText(folder + "/artwork.xml", kLegacyDrawing);
    });
    makeDocument("/Current.dorvo", 2);
    package_testing::writeText(tree("/Corrupt.dorvo"), "not a zip");
    // The raw bytes are kept because a list of files could not show that an up-to-date package had
    // been needlessly rewritten.
    const std::string current = packageBytes("/Current.dorvo");

    auto progress = MigrationCommand::startMigration();
    ASSERT_NE(std::dynamic_pointer_cast<MigrationFrom_2_0_0_Progress>(progress), nullptr);
    MigrationCommand::performMigrationResponderAsync(progress, responder, false);

    EXPECT_EQ(responder->results, 1) << (responder->faults.empty() ? "" : describe(responder->faults[0]));
    EXPECT_EQ(progress->total(), 3);
    // The corrupt document is passed over and still counted, so one unreadable file neither stops
    // the others nor reaches the responder as a fault.
    EXPECT_EQ(progress->completed(), 3);
    EXPECT_EQ(packedFiles("/Legacy.dorvo"), (std::set<std::string>{"artwork.fxg", "mimetype"}));
    EXPECT_EQ(packageBytes("/Current.dorvo"), current);
    EXPECT_EQ(packageBytes("/Corrupt.dorvo"), "not a zip");
    for (const char* path : {"/Legacy.dorvo", "/Current.dorvo", "/Corrupt.dorvo"})
        EXPECT_FALSE(framework->documentForPath(path)->isOpen()) << path;
    EXPECT_EQ(storageVersion(), 1);
    // With version 1 stored and no page records, no further migration is due, and the corrupt
    // document is not tried again at the next start.
    EXPECT_EQ(MigrationCommand::startMigration(), nullptr);
}

// Lists nothing: every listing fails.
class UnlistableFileSystem : public kpx::testing::HidingFileSystem {
public:
    using HidingFileSystem::HidingFileSystem;
    // Fails by returning nullopt; the error is filled in only for callers that pass a place for
    // it.
    std::optional<std::vector<std::string>> filePathsAtPath(const std::optional<std::string>&,
                                                            ns::ErrorPtr* error) override {
        if (error) *error = ns::Error::make(ns::NSCocoaErrorDomain, 256);
        return std::nullopt;
    }
};

TEST_F(MigrationTest, From200SetsTheVersionAfterAFaultButNotAfterACancel) {
    // Kept so that the working organizer can be put back for the second half of the test.
    const auto organizer = framework->organizerData();
    framework->setOrganizerData(KPXOrganizerModel::createWithFileSystemDocumentType(
        std::make_shared<UnlistableFileSystem>(system), type));
    // The progress is created directly, so the choice made by startMigration() plays no part in
    // this test.
    MigrationCommand::performMigrationResponderAsync(MigrationFrom_2_0_0_Progress::create(), responder, false);
    ASSERT_EQ(responder->faults.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the first
    // line of the message and leaves the detail after it open.
    EXPECT_EQ(describe(responder->faults[0]).rfind("There was an error migrating data.\n", 0), 0u);
    // The version is stored despite the fault, so a listing that keeps failing does not bring the
    // migration back at each start.
    EXPECT_EQ(storageVersion(), 1);

    framework->setOrganizerData(organizer);
    model->appData()->setDocumentStorageVersion(0);
    makeDocument("/Sketch.dorvo", 1);
    auto progress = MigrationFrom_2_0_0_Progress::create();
    auto task = progress->createTask(responder);
    // Cancelled before it has run at all: a result is still reported, nothing is counted and the
    // version stays 0, so the migration remains due.
    task->cancel();
    task->runToCompletion();
    EXPECT_EQ(responder->results, 1);
    EXPECT_EQ(progress->completed(), 0);
    EXPECT_EQ(storageVersion(), 0);
}

// Both migrations ended by a crash at every file call in turn, with the store on disk as the
// application keeps it: the next start (its clean-up, then the migration again) always ends with the
// page packed in its document and the migration recorded as done.
class MigrationCrashTest : public MigrationTest {
protected:
    const std::string storeFolder = ns::paths::dataRoot() + "/store";

    // What a start finds: the store read back from its file, a fresh file system that cleans up its
    // cache, and the organizer on it.
    void start() {
        // The model in memory is dropped before the store is read back, so that the checks see
        // what had reached the disk when the crash came.
        Model::setInstance(nullptr);
        model.reset();
        ns::FileManager::defaultManager()->createDirectoryAtPath(storeFolder, true);
        ns::ErrorPtr error;
        storage = ModelStorage::createStorageAtPath(storeFolder, &error);
        ASSERT_NE(storage->context(), nullptr) << describe(error);
        model = Model::createWithStorage(storage);
        Model::setInstance(model);
        restartAt(modelRoot);
        organizerSystem = std::make_shared<kpx::testing::HidingFileSystem>(system);
        organizer = KPXOrganizerModel::createWithFileSystemDocumentType(organizerSystem, type);
        // The lambda holds its own shared pointer, so the source keeps returning this organizer
        // until a later start installs another.
        KPXDocument::setOrganizerModelSource([made = organizer] { return made; });
        framework->setOrganizerData(KPXOrganizerModel::createWithFileSystemDocumentType(system, type));
        system->cleanUpCache();
        drain();
    }
    // Releases the model and the storage and waits for running file operations before it deletes
    // the folders; an operation still under way could otherwise write into them again. The start
    // at the end then finds an empty store.
    void wipe() {
        Model::setInstance(nullptr);
        model.reset();
        storage.reset();
        KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
        drain();
        ns::FileManager::defaultManager()->removeItemAtPath(storeFolder);
        ns::FileManager::defaultManager()->removeItemAtPath(modelRoot);
        start();
    }
    static void migrate(const std::shared_ptr<RecordingResponder>& responder) {
        if (auto progress = MigrationCommand::startMigration())
            MigrationCommand::performMigrationResponderAsync(progress, responder, false);
    }
    // As starts do: one migration each (a 1.x store goes through the 2.0.0 one after it) until none is due.
    static void migrateUntilDone(const std::shared_ptr<RecordingResponder>& responder) {
        // A 1.x store needs two rounds: the first removes the page records, and the second raises
        // the version from 0 to 1. The limit of three ends the loop even if a migration never
        // records that it is done.
        for (int start = 0; start < 3 && MigrationCommand::startMigration(); ++start) migrate(responder);
    }
    // The next start after call `n`: the migration runs again and must finish what the crash cut short,
    // with the page in exactly one document and nothing of the legacy page left beside the store.
    void finishAfter(std::size_t n, const std::string& path) {
        SCOPED_TRACE("crash at call " + std::to_string(n));
        start();
        // Faults from the interrupted run are dropped, so that only those of the repeated
        // migration count.
        responder->faults.clear();
        migrateUntilDone(responder);
        // The message after the check is evaluated only when the check fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(responder->faults.empty()) << describe(responder->faults.front());
        EXPECT_EQ(pageRecords(), 0);
        // Comparing the whole list also catches a second copy, such as an "Untitled 2" made by a
        // rerun that did not recognise the document of the first run.
        EXPECT_EQ(documentPaths(), std::vector<std::string>{path});
        EXPECT_EQ(packedFiles(path), (std::set<std::string>{"artwork.fxg", "mimetype"}));
        EXPECT_EQ(MigrationCommand::startMigration(), nullptr) << "the migration is recorded as done";
        // (A file being written when the crash came stays behind under its hidden temporary name.)
        for (const auto& name : package_testing::listFiles(storage->documentsDirectory())) {
            if (name.front() != '.') {
                EXPECT_EQ(name.find(".sketch"), std::string::npos) << name;
            }
        }
    }
};

TEST_F(MigrationCrashTest, From1x) {
    // A named page keeps its name; a page named by a GUID takes the first untitled title, which a rerun
    // must not take a second time.
    const std::string guid = kpx::GuidString();
    const struct {
        std::string page;
        const char* document;
    } cases[] = {{"Garden", "/Garden.dorvo"}, {guid, "/Untitled 1.dorvo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Each round starts from wiped folders and a single page. The bool passed to the last step
        // is ignored, because the same end state is required wherever the crash came.
        dorvo::testing::crashSweep(
            [&] {
                wipe();
                addPage(c.page, 300);
            },
            [&] { migrate(responder); }, [&](std::size_t n, bool) { finishAfter(n, c.document); });
    }
}

TEST_F(MigrationCrashTest, From200) {
    dorvo::testing::crashSweep(
        [&] {
            wipe();
            makeDocumentWith("/Legacy.dorvo", [](const std::string& folder) {
                package_testing::writeText(folder + "/artwork.xml", kLegacyDrawing);
            });
            // No page records exist here, so the version alone decides, and 0 makes the 2.0.0
            // migration due.
            model->appData()->setDocumentStorageVersion(0);
        },
        [&] { migrate(responder); }, [&](std::size_t n, bool) { finishAfter(n, "/Legacy.dorvo"); });
}

}  // namespace
}  // namespace page_command_testing
