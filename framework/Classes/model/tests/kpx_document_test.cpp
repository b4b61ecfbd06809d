// Documents on the real synchronised file system with real packages: open, save with its creation
// date, conflict copies, close, rename, temporary copies and the asynchronous forms.

#include "framework/Classes/model/tests/kpx_document_test_support.h"

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "framework/Classes/model/kpx_document_thumbnail_request.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "platform/foundation/file_dates.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/notification_center.h"

namespace kpx::testing {
namespace {

// Packs nothing: leaves half a package behind and fails, as a full disk would.
class FailingPackager : public KPXBuiltInDocumentPackager {
public:
    ns::ErrorPtr packageContentsFromTo(const std::string&, const std::string& packagePath) override {
        writeText(packagePath, "half a package");
        // The error comes after the write, so the caller is left with a partial file that it has
        // to remove itself.
        return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteOutOfSpaceError);
    }
    // A separate void function is needed because ASSERT_TRUE returns without a value, which would
    // not compile inside a method that returns an ErrorPtr.
    static void writeText(const std::string& path, const std::string& text) {
        ASSERT_TRUE(ns::writeFileAtomically(path, ns::Data(text.begin(), text.end())));
    }
};

// Only packing fails with this type. Unpacking is inherited from the built-in packager, so a
// document can be opened normally before its save goes wrong.
class FailingPackType : public KPXDocumentType {
public:
    std::string extension() const override { return "dorvo"; }
    std::shared_ptr<KPXDocumentPackager> createPackagerInstance() const override {
        auto packager = std::make_shared<FailingPackager>();
        packager->setMimeType("application/vnd.tavex.dorvo");
        packager->setThumbnailFile("thumbnail.png");
        return packager;
    }
};

std::set<std::string> temporaryItems() {
    std::set<std::string> items;
    auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(ns::paths::temporaryDirectory());
    // A folder that cannot be listed gives an empty set; as sets, two listings compare equal
    // whatever order the names came in.
    if (names) items.insert(names->begin(), names->end());
    return items;
}

TEST_F(DocumentTest, OpenUnpacksIntoTheLockedCacheAndCloseUnlocks) {
    placeDocument("/Sketch.dorvo", "strokes");
    auto sketch = document("/Sketch.dorvo");
    EXPECT_EQ(sketch->name(), "Sketch");
    EXPECT_EQ(sketch->path(), "/Sketch.dorvo");
    EXPECT_TRUE(sketch->exists());
    EXPECT_FALSE(sketch->isOpen());
    ASSERT_EQ(sketch->open(), nullptr);
    EXPECT_TRUE(sketch->isOpen());
    EXPECT_EQ(readText(*sketch->localPath() + "/page.xml"), "strokes");
    int posted = 0;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(kKPXDocumentSavedNotification, nullptr,
                                                                      [&](const ns::Notification&) { ++posted; });
    // Closing without saving still posts the saved notification once, so observers cannot take it
    // as proof that the package changed.
    EXPECT_EQ(sketch->closeAndSave(false), nullptr);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(sketch->isOpen());
    EXPECT_EQ(documentText("/Sketch.dorvo"), "strokes");
}

TEST_F(DocumentTest, UnpackFailureIsReturnedAndTheDocumentStaysOpen) {
    ns::FileManager::defaultManager()->createDirectoryAtPath(tree("/"), true);
    // The text goes straight into the tree without a packager, so the file exists but cannot be
    // unpacked.
    writeText(tree("/Broken.dorvo"), "not a zip");
    auto broken = document("/Broken.dorvo");
    EXPECT_NE(broken->open(), nullptr);
    // A failed open still counts as open, so the caller has to close the document even after an
    // error, as the last line here does.
    EXPECT_TRUE(broken->isOpen());
    ns::ErrorPtr error;
    EXPECT_EQ(broken->extractThumbnail(&error), nullptr);
    // A null image with an error means the package could not be read; a readable package without a
    // thumbnail gives a null image and no error.
    EXPECT_NE(error, nullptr);
    broken->closeAndSave(false);
}

TEST_F(DocumentTest, FirstSaveOfANewFileTakesTheCacheFolderCreationDate) {
    auto fresh = document("/New.dorvo");
    // Opening a document whose file does not exist yet succeeds and provides a cache folder to
    // write into.
    ASSERT_EQ(fresh->open(), nullptr);
    writeText(*fresh->localPath() + "/page.xml", "new page");
    const auto cacheDate = ns::Date::fromUnixTime(1300000000);
    ASSERT_EQ(ns::setCreationDateOfItem(*fresh->localPath(), cacheDate), 0);
    EXPECT_EQ(fresh->save(), nullptr);
    EXPECT_EQ(documentText("/New.dorvo"), "new page");
    ASSERT_TRUE(fresh->creationDate().has_value());
    // The date passes through the file system's timestamp and back to floating-point seconds, so
    // it is compared to within a millisecond rather than exactly.
    EXPECT_NEAR(fresh->creationDate()->unixTime(), cacheDate.unixTime(), 1e-3);

    // A later save keeps the file's date rather than the cache's.
    ASSERT_EQ(ns::setCreationDateOfItem(*fresh->localPath(), ns::Date::fromUnixTime(1500000000)), 0);
    writeText(*fresh->localPath() + "/page.xml", "second");
    EXPECT_EQ(fresh->closeAndSave(true), nullptr);
    EXPECT_EQ(documentText("/New.dorvo"), "second");
    // The cache folder now says 1500000000, but the file must still say 1300000000: only the save
    // that creates the file takes the folder's date.
    EXPECT_NEAR(fresh->creationDate()->unixTime(), cacheDate.unixTime(), 1e-3);
}

TEST_F(DocumentTest, SaveWhileDownloadingGoesToAConflictCopy) {
    placeDocument("/Untitled 1.dorvo", "v1");
    auto original = system->syncFileAtPath("/Untitled 1.dorvo");
    // Read before the save, so that the conflict copy can be checked against the date the original
    // had at the start.
    const auto originalDate = original->creationDate();
    auto sketch = document("/Untitled 1.dorvo");
    ASSERT_EQ(sketch->open(), nullptr);
    writeText(*sketch->localPath() + "/page.xml", "v2");
    // From here the original counts as being downloaded, so the save may not replace it.
    system->setFileSynchronizingDown(original, true);

    auto error = sketch->save();
    // An error does not mean the change was lost here. The model domain with code 0 tells the
    // caller that the text was written, but to another file, and that the document has moved
    // there.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), kKPXModelErrorDomain);
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(sketch->path(), "/Untitled 1-conflict.dorvo");
    EXPECT_EQ(sketch->name(), "Untitled 1-conflict");
    EXPECT_TRUE(sketch->isOpen());
    // Moving to the copy releases the lock on the original, which keeps its "v1", while the
    // document stays open at the new path.
    EXPECT_FALSE(original->isLocked());
    EXPECT_EQ(documentText("/Untitled 1-conflict.dorvo"), "v2");
    EXPECT_EQ(documentText("/Untitled 1.dorvo"), "v1");
    ASSERT_TRUE(originalDate && sketch->creationDate());
    EXPECT_NEAR(sketch->creationDate()->unixTime(), originalDate->unixTime(), 1e-3);

    // The document carries on at its new file.
    writeText(*sketch->localPath() + "/page.xml", "v3");
    EXPECT_EQ(sketch->closeAndSave(true), nullptr);
    EXPECT_EQ(documentText("/Untitled 1-conflict.dorvo"), "v3");
    system->setFileSynchronizingDown(original, false);
}

TEST_F(DocumentTest, ConflictTitleTakenAtTheSwapMakesTheNextOne) {
    placeDocument("/Untitled 3.dorvo", "mine");
    placeDocument("/Untitled 3-conflict.dorvo", "older conflict");
    organizerSystem->hiddenAnswers = 0;
    // Worked out while nothing is hidden, so the organizer sees the older conflict file and skips
    // its title. This is the title the save must end up with. It has to come before hiddenAnswers
    // is raised, as the lookups made here would use up the count.
    const std::string next =
        organizer->conflictDocumentTitleInFolderWithOriginalFileName(system->rootFile(), "Untitled 3");
    ASSERT_NE(next, "Untitled 3-conflict");
    auto sketch = document("/Untitled 3.dorvo");
    ASSERT_EQ(sketch->open(), nullptr);
    system->setFileSynchronizingDown(system->syncFileAtPath("/Untitled 3.dorvo"), true);
    // The next lookup through the organizer's file system answers null and brings the count back
    // to 0, so "Untitled 3-conflict" looks free. The swap then meets the existing file, and the
    // second request for a title sees it and gives `next`. The document itself was opened through
    // `system`, so opening it used up no hidden answer.
    organizerSystem->hiddenAnswers = 1;  // the organizer takes the existing conflict title for free

    auto error = sketch->save();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), kKPXModelErrorDomain);
    EXPECT_EQ(sketch->path(), "/" + next + ".dorvo");
    // The file that was hidden must not be overwritten, even though its title had been offered as
    // free.
    EXPECT_EQ(documentText("/Untitled 3-conflict.dorvo"), "older conflict");
    EXPECT_EQ(documentText("/" + next + ".dorvo"), "mine");
    sketch->closeAndSave(false);
    system->setFileSynchronizingDown(system->syncFileAtPath("/Untitled 3.dorvo"), false);
}

TEST_F(DocumentTest, ConflictWithoutAnOrganizerModelFailsAndKeepsTheDocument) {
    // Without a source there is nobody to name a conflict copy. SetUp installs the source again
    // for each test, so it need not be restored here.
    KPXDocument::setOrganizerModelSource(nullptr);
    placeDocument("/Sketch.dorvo", "v1");
    auto sketch = document("/Sketch.dorvo");
    ASSERT_EQ(sketch->open(), nullptr);
    system->setFileSynchronizingDown(system->syncFileAtPath("/Sketch.dorvo"), true);
    auto error = sketch->save();
    ASSERT_NE(error, nullptr);
    // The model domain is kept for a change that did reach a conflict copy, so a save that wrote
    // nothing has to report a different domain.
    EXPECT_NE(error->domain(), kKPXModelErrorDomain);
    // The swap's error is both returned and kept on the document, as the same object.
    EXPECT_EQ(sketch->swapCacheError(), error);
    EXPECT_EQ(sketch->path(), "/Sketch.dorvo");
    EXPECT_TRUE(sketch->isOpen());
    sketch->closeAndSave(false);
    system->setFileSynchronizingDown(system->syncFileAtPath("/Sketch.dorvo"), false);
}

TEST_F(DocumentTest, FailingPackLeavesThePackageByteIdenticalAndNoTemporaryFile) {
    placeDocument("/Sketch.dorvo", "v1");
    const auto before = ns::readFile(tree("/Sketch.dorvo"));
    // Built directly rather than through document(), which would use the fixture's working type.
    auto sketch = KPXDocument::documentForFile(system->fileAtPath("/Sketch.dorvo"), std::make_shared<FailingPackType>());
    ASSERT_EQ(sketch->open(), nullptr);
    writeText(*sketch->localPath() + "/page.xml", "v2");
    // Taken after the open, so that whatever opening leaves in the temporary folder is not blamed
    // on the failed save.
    const auto temporaryBefore = temporaryItems();

    auto error = sketch->closeAndSave(true);
    ASSERT_NE(error, nullptr);
    // The packager's own error reaches the caller with its code intact.
    EXPECT_EQ(error->code(), ns::NSFileWriteOutOfSpaceError);
    EXPECT_EQ(ns::readFile(tree("/Sketch.dorvo")), before);
    // Still open: the cache holds the only copy of the change, so no clean-up may take it.
    EXPECT_TRUE(sketch->isOpen());
    EXPECT_EQ(temporaryItems(), temporaryBefore);

    ns::ErrorPtr packError;
    // The step that packs the cache into a temporary file, called by itself: it returns no path
    // and reports the reason through the pointer.
    EXPECT_FALSE(sketch->tmpFileForCacheCreationDate(*sketch->localPath(), std::nullopt, &packError).has_value());
    EXPECT_NE(packError, nullptr);
    // Closing without saving gives up the unsaved change. It succeeds with this type, so it does
    // not depend on packing.
    EXPECT_EQ(sketch->closeAndSave(false), nullptr);
    EXPECT_FALSE(sketch->isOpen());
}

TEST_F(DocumentTest, RenameTable) {
    placeDocument("/Sketch.dorvo", "mine");
    placeDocument("/Other.dorvo", "theirs");
    auto sketch = document("/Sketch.dorvo");
    ASSERT_EQ(sketch->open(), nullptr);
    struct Case {
        const char* title;
        long code;  // 0: success
        const char* path;
    };
    // The rows share one document and build on each other: a refused title leaves it at
    // "/Sketch.dorvo" for the next row, "SKETCH" then moves it, and "Renamed" starts from there.
    // 516 answers a title that is taken, in whatever letter case, and 514 one that is empty or
    // contains a full stop. "SKETCH" differs from the document's own file only in case, so that
    // file must not count as a collision.
    const Case cases[] = {
        {"Sketch", 0, "/Sketch.dorvo"},        // the same name: nothing happens
        {"other", 516, "/Sketch.dorvo"},       // another document in another case
        {"OTHER", 516, "/Sketch.dorvo"},
        {"Other", 516, "/Sketch.dorvo"},
        {"Sk.etch", 514, "/Sketch.dorvo"},     // a full stop
        {"", 514, "/Sketch.dorvo"},
        {"SKETCH", 0, "/SKETCH.dorvo"},        // letter case only
        {"Renamed", 0, "/Renamed.dorvo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto before = sketch->file();
        auto error = sketch->rename(c.title);
        if (c.code == 0) {
            EXPECT_EQ(error, nullptr);
        } else {
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
            EXPECT_EQ(error->code(), c.code);
        }
        EXPECT_EQ(sketch->path(), c.path);
        EXPECT_TRUE(sketch->isOpen());
        // Renaming to the current title must keep the very same file object, not just an equal
        // path.
        if (std::string(c.title) == "Sketch") { EXPECT_EQ(sketch->file(), before); }
    }
    EXPECT_EQ(documentText("/Renamed.dorvo"), "mine");
    EXPECT_EQ(documentText("/Other.dorvo"), "theirs");
    EXPECT_FALSE(exists(tree("/Sketch.dorvo")));
    EXPECT_FALSE(exists(tree("/SKETCH.dorvo")));
    // Renaming moves only the package; the unpacked cache of the open document keeps its contents.
    EXPECT_EQ(readText(*sketch->localPath() + "/page.xml"), "mine");
    sketch->closeAndSave(false);
}

TEST_F(DocumentTest, CopyToTemporaryDirectoryIsAFreshPackage) {
    placeDocument("/Sketch.dorvo", "strokes");
    auto copy = document("/Sketch.dorvo")->copyToTemporaryDirectory();
    ASSERT_TRUE(copy.has_value());
    // rfind with start position 0 can only match at the beginning, so a result of 0 means the path
    // starts with the temporary folder.
    EXPECT_EQ(copy->rfind(ns::paths::temporaryDirectory(), 0), 0u);
    EXPECT_EQ(ns::readFile(*copy), ns::readFile(tree("/Sketch.dorvo")));
    EXPECT_FALSE(document("/Missing.dorvo")->copyToTemporaryDirectory().has_value());
}

TEST_F(DocumentTest, AsynchronousFormsRunOnTheSharedQueueAndAnswerOnTheMainThread) {
    placeDocument("/Sketch.dorvo", "v1");
    auto sketch = document("/Sketch.dorvo");
    std::vector<std::string> events;
    // Builds a handler that logs its step. The name is captured by value because the handler runs
    // after this call has returned, while the log is shared by reference.
    auto record = [&](const std::string& what) {
        return [&events, what](const ns::ErrorPtr& error) {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            events.push_back(what + (error ? " failed" : ""));
        };
    };
    sketch->openWithCompletionHandler(record("open"));
    // The handlers run on the main thread, so the test has to run its loop to receive them. The
    // cache may be written only once the open has been reported.
    runMainLoopUntil([&] { return events.size() == 1; });
    writeText(*sketch->localPath() + "/page.xml", "v2");
    sketch->saveWithCompletionHandler(record("save"));
    // The shared queue runs two operations at once, so a close queued now could finish first.
    runMainLoopUntil([&] { return events.size() == 2; });
    sketch->closeAndSaveWithCompletionHandler(false, record("close"));
    runMainLoopUntil([&] { return events.size() == 3; });
    EXPECT_EQ(events, (std::vector<std::string>{"open", "save", "close"}));
    EXPECT_EQ(documentText("/Sketch.dorvo"), "v2");
    EXPECT_FALSE(sketch->isOpen());

    // With no handler the open still happens.
    sketch->openWithCompletionHandler(nullptr);
    // There is no handler to wait for, so the test waits for the queue itself.
    KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(sketch->isOpen());
    sketch->closeAndSave(false);
}

TEST_F(DocumentTest, TwoDocumentsSavedAtOnceEachKeepTheirOwnPackage) {
    placeDocument("/A.dorvo", "a0");
    placeDocument("/B.dorvo", "b0");
    auto a = document("/A.dorvo");
    auto b = document("/B.dorvo");
    ASSERT_EQ(a->open(), nullptr);
    ASSERT_EQ(b->open(), nullptr);
    int finished = 0;
    // Both saves are queued before either is awaited, so they can overlap. Each round writes new
    // text, such as "a3" and "b3" in round 3, and waits until the count reaches 6. A temporary
    // package shared by the two documents would show up as the wrong letter or an old number.
    for (int round = 1; round <= 15; ++round) {
        writeText(*a->localPath() + "/page.xml", "a" + std::to_string(round));
        writeText(*b->localPath() + "/page.xml", "b" + std::to_string(round));
        a->saveWithCompletionHandler([&](const ns::ErrorPtr& error) { EXPECT_EQ(error, nullptr); ++finished; });
        b->saveWithCompletionHandler([&](const ns::ErrorPtr& error) { EXPECT_EQ(error, nullptr); ++finished; });
        runMainLoopUntil([&] { return finished == 2 * round; });
        ASSERT_EQ(documentText("/A.dorvo"), "a" + std::to_string(round));
        ASSERT_EQ(documentText("/B.dorvo"), "b" + std::to_string(round));
    }
    a->closeAndSave(false);
    b->closeAndSave(false);
}

TEST_F(DocumentTest, CloseFromABackgroundThreadPostsOnTheMainThreadBeforeReturning) {
    placeDocument("/Sketch.dorvo", "v1");
    auto sketch = document("/Sketch.dorvo");
    ASSERT_EQ(sketch->open(), nullptr);
    writeText(*sketch->localPath() + "/page.xml", "v2");
    // Written on the main thread and read on the worker, hence atomic. It stays false if the
    // notification arrives on another thread or not at all.
    std::atomic<bool> postedOnMain{false};
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        kKPXDocumentSavedNotification, nullptr,
        [&](const ns::Notification&) { postedOnMain = ns::RunLoop::isMainThread(); });
    std::atomic<bool> done{false};
    bool postedBeforeReturn = false;
    // Starts as an error, so the null expected below can only come from closeAndSave.
    ns::ErrorPtr result = ns::Error::make("Test", 1);
    std::thread worker([&] {
        result = sketch->closeAndSave(true);
        // Read as soon as the close returns, which shows that the notification had been delivered
        // by then and not merely queued.
        postedBeforeReturn = postedOnMain;
        done = true;
    });
    // The loop has to run before the join: the worker's close needs the main thread for its
    // notification, and a main thread blocked in join could not deliver it.
    runMainLoopUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(postedBeforeReturn);
    EXPECT_EQ(documentText("/Sketch.dorvo"), "v2");
}

TEST_F(DocumentTest, CloseFromAModelTaskOperationCompletesWhileTheMainThreadWaitsForIt) {
    // A task run to completion waits on the main thread for its background step's operation.
    placeDocument("/Sketch.dorvo", "v1");
    auto sketch = document("/Sketch.dorvo");
    ASSERT_EQ(sketch->open(), nullptr);
    writeText(*sketch->localPath() + "/page.xml", "v2");
    int posted = 0;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(kKPXDocumentSavedNotification, nullptr,
                                                                      [&](const ns::Notification&) { ++posted; });
    ns::ErrorPtr result = ns::Error::make("Test", 1);
    auto step = ns::BlockOperation::make([&] { result = sketch->closeAndSave(true); });
    KPXModelTask::operations()->addOperation(step);
    // The test does not run the main loop here, it only waits for the operation. If the close
    // needed something the waiting main thread could not give, this would hang rather than fail an
    // expectation.
    step->waitUntilFinished();
    EXPECT_EQ(result, nullptr);
    // No loop is run between the wait and this check, so the notification must have been delivered
    // by the time the wait ends.
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(sketch->isOpen());
    EXPECT_EQ(documentText("/Sketch.dorvo"), "v2");
}

TEST_F(DocumentTest, ThumbnailRequestsTellTheirListenerOnceUnlessCancelledBeforeStarting) {
    placeDocument("/Sketch.dorvo", "strokes");
    auto sketch = document("/Sketch.dorvo");
    int told = 0;
    // Starts non-null, so the later null check shows that the listener was told "no error" for a
    // package without a thumbnail.
    ns::ErrorPtr toldError = ns::Error::make("Test", 1);
    auto request = sketch->extractThumbnailWithCompletionHandler([&](const cg::ImagePtr& image, const ns::ErrorPtr& error) {
        EXPECT_EQ(image, nullptr);  // the package holds no thumbnail
        toldError = error;
        ++told;
    });
    runMainLoopUntil([&] { return told == 1; });
    EXPECT_EQ(toldError, nullptr);
    // A finished request lets go of its operation, so the calls that follow must cope with having
    // none.
    EXPECT_EQ(request->op(), nullptr);
    request->lowerPriority();  // finished: nothing to change
    request->cancelRequest();

    // Hold the queue's two workers so that the next request waits, then cancel it.
    std::atomic<bool> release{false};
    // One blocking operation for each worker leaves no free worker, so the request made next stays
    // queued and can still have its priority changed or be cancelled.
    for (int i = 0; i < KPXFileSystem::kMaxConcurrentOperations; ++i) {
        KPXFileSystem::operationQueue()->addOperationWithBlock([&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    int cancelledTold = 0;
    auto cancelled = sketch->extractThumbnailWithCompletionHandler([&](const cg::ImagePtr&, const ns::ErrorPtr&) { ++cancelledTold; });
    ASSERT_NE(cancelled->op(), nullptr);
    cancelled->lowerPriority();
    EXPECT_EQ(cancelled->op()->queuePriority(), ns::NSOperationQueuePriorityLow);
    cancelled->defaultPriority();
    EXPECT_EQ(cancelled->op()->queuePriority(), ns::NSOperationQueuePriorityNormal);
    // Cancelled while the workers are still held; after the release the request could already have
    // started.
    cancelled->cancelRequest();
    release = true;
    // The blocking operations read `release` by reference, so they have to finish before this
    // test's locals go away. The wait in TearDown would come too late for that.
    KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
    drain();
    EXPECT_EQ(cancelledTold, 0);
}

}  // namespace
}  // namespace kpx::testing
