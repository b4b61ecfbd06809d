// Document operations of the synchronised file on real packages: open into the cache, save, move,
// duplicate, import, delete and cache swaps, and the locks of two-file operations.

#include "framework/Classes/model/tests/kpx_sync_fixture.h"

#include <thread>

#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_file_moved_notification.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/key_value_observing.h"

namespace kpx::testing {
namespace {

using SyncFileTest = SyncFileSystemTest;

TEST_F(SyncFileTest, OpenUnpacksOnceIntoTheCache) {
    placeDocument("/Sketch.dorvo", "strokes");
    auto sketch = file("/Sketch.dorvo");
    sketch->lockCache();
    EXPECT_EQ(sketch->acquireContents(unpacker()), nullptr);
    // The second call finds the cache valid and returns success without running the block, so the
    // counter stays at 1.
    EXPECT_EQ(sketch->acquireContents(unpacker()), nullptr);
    EXPECT_EQ(unpacks, 1);
    EXPECT_EQ(readText(*sketch->cachePath() + "/page.xml"), "strokes");
}

TEST_F(SyncFileTest, FailedUnpackLeavesNoValidCacheAndNoTemporaryCopy) {
    placeDocument("/Sketch.dorvo", "strokes");
    auto sketch = file("/Sketch.dorvo");
    std::string packedSeen;
    // The block gets the path of a packed copy, kept here so that its removal can be checked once
    // the failure has come back to the caller.
    auto error = sketch->acquireContents([&](const std::string& packed, const std::string&) {
        packedSeen = packed;
        return ns::Error::make("Test", 7);
    });
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 7);
    // The flag must stay false after a failed unpack, or the next open would take whatever is in
    // the cache folder for the document.
    EXPECT_FALSE(sketch->entry()->doesCacheExist);
    EXPECT_FALSE(exists(packedSeen));
}

TEST_F(SyncFileTest, StaleCacheOfADeletedItemGoesWhenUnlockedOnly) {
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        placeDocument("/Sketch.dorvo", "strokes");
        auto sketch = file("/Sketch.dorvo");
        if (locked) sketch->lockCache();
        ASSERT_EQ(sketch->acquireContents(unpacker()), nullptr);
        // Removed directly on disk, so the file system hears nothing of it and has to notice the
        // missing document in the next acquireContents.
        ns::FileManager::defaultManager()->removeItemAtPath(tree("/Sketch.dorvo"));
        EXPECT_EQ(sketch->acquireContents(unpacker()), nullptr);
        // A missing document is no error for acquireContents, but the cache is treated by lock: a
        // locked one belongs to an open document and stays on disk, an unlocked one is removed.
        EXPECT_EQ(exists(*sketch->cachePath()), locked);
        sketch->unlockCache();
    }
}

TEST_F(SyncFileTest, SaveCreatesANewDocumentAndRaisesTheFolderCount) {
    // The root object is held so that there is a live folder object for the count to be raised on.
    auto root = system->rootFile();
    auto fresh = file("/New.dorvo");
    // No document exists yet. The page is written straight into the cache folder, and updateData
    // packs that folder into a new document in the tree.
    writeText(*fresh->cachePath() + "/page.xml", "new page");
    EXPECT_EQ(fresh->updateData(packer()), nullptr);
    drain();
    EXPECT_EQ(documentText("/New.dorvo"), "new page");
    EXPECT_EQ(root->didChangeCount(), 1);
    EXPECT_EQ(fresh->didChangeCount(), 1);
    EXPECT_FALSE(fresh->isSynchronized());
}

TEST_F(SyncFileTest, SaveReplacesTheDocumentAndKeepsItsCreationDate) {
    placeDocument("/Sketch.dorvo", "v1");
    // One billion seconds after 1970 is in September 2001, far enough from the time of the test
    // run that a date taken from the new package could not pass for it.
    const auto born = ns::Date::fromUnixTime(1'000'000'000);
    ASSERT_TRUE(ns::FileManager::defaultManager()->setAttributes({{ns::NSFileCreationDate, born}}, tree("/Sketch.dorvo")));
    auto root = system->rootFile();
    auto sketch = file("/Sketch.dorvo");
    sketch->lockCache();
    ASSERT_EQ(sketch->acquireContents(unpacker()), nullptr);
    writeText(*sketch->cachePath() + "/page.xml", "v2");
    ASSERT_EQ(sketch->updateData(packer()), nullptr);
    drain();
    EXPECT_EQ(documentText("/Sketch.dorvo"), "v2");
    auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(tree("/Sketch.dorvo"));
    ASSERT_TRUE(attributes);
    // The new package replaces the old file, so the date has to be carried over. The tolerance of
    // one second allows for file systems that store times coarsely.
    EXPECT_NEAR((*attributes)[ns::NSFileCreationDate].dateValue().unixTime(), born.unixTime(), 1.0);
    EXPECT_EQ(root->didChangeCount(), 0);  // a save leaves the listing alone
    EXPECT_TRUE(exists(*sketch->cachePath() + "/page.xml"));
}

TEST_F(SyncFileTest, SaveIsRefusedWhileDownloadingOrPendingWithoutCallingThePacker) {
    placeDocument("/Sketch.dorvo", "v1");
    auto sketch = file("/Sketch.dorvo");
    sketch->lockCache();
    ASSERT_EQ(sketch->acquireContents(unpacker()), nullptr);
    int packs = 0;
    // Wraps the real packer, so that a save that wrongly got through would both raise the counter
    // and change the document.
    auto counting = [&](const std::string& cache, ns::ErrorPtr* error) {
        ++packs;
        return packer()(cache, error);
    };

    system->setFileSynchronizingDown(sketch, true);
    auto error = sketch->updateData(counting);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), kKPXFileSystemErrorDomain);
    EXPECT_EQ(error->code(), 0);
    // Cleared before the second case, so that the refusal below can come only from the change made
    // outside and not from the download.
    system->setFileSynchronizingDown(sketch, false);

    // The cache is locked, so it cannot be dropped at once; the change stays pending. Saving now
    // would overwrite the newer document with pages based on the older one.
    system->didChangeFile("/Sketch.dorvo", true);  // changed from outside while open
    error = sketch->updateData(counting);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(packs, 0);
    EXPECT_EQ(documentText("/Sketch.dorvo"), "v1");
}

TEST_F(SyncFileTest, PackThatReportsAnErrorNeverReplacesTheDocument) {
    placeDocument("/Sketch.dorvo", "v1");
    auto sketch = file("/Sketch.dorvo");
    sketch->lockCache();
    ASSERT_EQ(sketch->acquireContents(unpacker()), nullptr);
    writeText(*sketch->cachePath() + "/page.xml", "half written");
    std::string returned;
    // The block returns a path and sets an error as well. The error must win: a returned path
    // alone does not mean that the package may replace the document.
    auto error = sketch->updateData([&](const std::string& cache, ns::ErrorPtr* out) -> std::optional<std::string> {
        packer()(cache, out);  // a whole package...
        returned = kpx::NSTemporaryFilePath(std::string("dorvo"));
        KPXUCFZipContainer(returned).packageFilesMimetypeAtomic(cache, "application/x-dorvo", false);
        *out = ns::Error::make("Test", 9);  // ...but the packer says it failed
        return returned;
    });
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 9);
    EXPECT_EQ(documentText("/Sketch.dorvo"), "v1");
    // updateData also removes the returned package when the save fails, so no temporary file is
    // left behind.
    EXPECT_FALSE(exists(returned));
}

TEST_F(SyncFileTest, PackReturningTheCacheItselfKeepsTheCache) {
    auto plain = file("/Plain.dorvo");
    writeText(*plain->cachePath(), "flat package");  // the cache is the packed file itself
    // Here the returned path is the cache and not a temporary file. Moving it into the tree, or
    // deleting it afterwards as in the failure case above, would destroy the open contents, so it
    // has to be copied and left in place.
    ASSERT_EQ(plain->updateData([&](const std::string& cache, ns::ErrorPtr*) { return std::optional<std::string>(cache); }),
              nullptr);
    EXPECT_EQ(readText(tree("/Plain.dorvo")), "flat package");
    EXPECT_EQ(readText(*plain->cachePath()), "flat package");
}

TEST_F(SyncFileTest, MoveOfAnOpenDocumentTakesItsCacheAlong) {
    placeDocument("/Old.dorvo", "mine");
    auto oldFile = file("/Old.dorvo");
    auto newFile = file("/New.dorvo");
    oldFile->lockCache();
    ASSERT_EQ(oldFile->acquireContents(unpacker()), nullptr);
    // This text differs from the "mine" in the package, so finding it at the new path proves that
    // the cache itself was moved and not unpacked again.
    writeText(*oldFile->cachePath() + "/page.xml", "unsaved");
    // The destination is locked before the move, so the cache arrives at a file that already
    // counts as open.
    newFile->lockCache();
    ASSERT_EQ(oldFile->moveTo(newFile), nullptr);
    drain();
    EXPECT_FALSE(exists(tree("/Old.dorvo")));
    EXPECT_EQ(readText(*newFile->cachePath() + "/page.xml"), "unsaved");
    EXPECT_TRUE(newFile->entry()->doesCacheExist);
    // The move changes the document at the new path, but the cache came with it and is current.
    // Marking it pending would block the next save and lose the unsaved text.
    EXPECT_FALSE(newFile->entry()->pendingInvalidate);
    EXPECT_EQ(newFile->acquireContents(unpacker()), nullptr);
    EXPECT_EQ(unpacks, 1);
}

TEST_F(SyncFileTest, MoveWithoutLocksDropsBothCaches) {
    placeDocument("/Old.dorvo", "a");
    placeDocument("/New.dorvo", "b");
    auto oldFile = file("/Old.dorvo");
    auto newFile = file("/New.dorvo");
    ASSERT_EQ(oldFile->acquireContents(unpacker()), nullptr);
    ASSERT_EQ(newFile->acquireContents(unpacker()), nullptr);
    // A move onto an existing document replaces it. Without locks neither cache is kept: the old
    // path has no document any more, and the cache at the new path still holds "b" while the
    // document is now "a".
    ASSERT_EQ(oldFile->moveTo(newFile), nullptr);
    drain();
    EXPECT_FALSE(oldFile->entry()->doesCacheExist);
    EXPECT_FALSE(newFile->entry()->doesCacheExist);
    EXPECT_EQ(documentText("/New.dorvo"), "a");
}

TEST_F(SyncFileTest, MoveFromAMissingSourceFailsAndKeepsTheDestination) {
    placeDocument("/Target.dorvo", "keep me");
    auto missing = file("/Missing.dorvo");
    // The source has to be checked before the destination is touched; otherwise a failed move
    // would cost the user the existing document.
    auto error = missing->moveTo(file("/Target.dorvo"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), ns::NSFileNoSuchFileError);
    EXPECT_EQ(documentText("/Target.dorvo"), "keep me");
    // A move onto itself succeeds without doing anything, even though this file does not exist, so
    // the check for the same file comes before the check for the source.
    EXPECT_EQ(missing->moveTo(missing), nullptr);
}

TEST_F(SyncFileTest, DuplicateImportAndDelete) {
    placeDocument("/A.dorvo", "a");
    // One root object is held throughout, so its count adds up: 1 after the duplicate, 2 after the
    // import and 3 after the delete, one for each change to the listing.
    auto root = system->rootFile();
    ASSERT_EQ(file("/A.dorvo")->duplicateTo(file("/B.dorvo")), nullptr);
    drain();
    EXPECT_EQ(documentText("/B.dorvo"), "a");
    EXPECT_EQ(root->didChangeCount(), 1);

    const auto outside = kpx::NSTemporaryFilePath(std::string("dorvo"));
    ASSERT_TRUE(ns::FileManager::defaultManager()->copyItemAtPath(tree("/A.dorvo"), outside));
    // The import takes the outside file over: on success it is in the tree and gone from its old
    // place.
    ASSERT_EQ(file("/Imported.dorvo")->moveFrom(outside), nullptr);
    drain();
    EXPECT_FALSE(exists(outside));
    EXPECT_EQ(documentText("/Imported.dorvo"), "a");
    EXPECT_EQ(root->didChangeCount(), 2);

    ASSERT_EQ(file("/A.dorvo")->deleteFile(), nullptr);
    drain();
    EXPECT_FALSE(exists(tree("/A.dorvo")));
    EXPECT_EQ(root->didChangeCount(), 3);
    // Deleting a document that is already gone is an error, unlike opening one.
    EXPECT_NE(file("/A.dorvo")->deleteFile(), nullptr);
}

TEST_F(SyncFileTest, DuplicateToTheTemporaryFolderKeepsTheExtension) {
    placeDocument("/Sketch.dorvo", "s");
    auto copy = file("/Sketch.dorvo")->duplicateToTemporaryDirectory();
    ASSERT_TRUE(copy);
    // ".dorvo" has six characters, hence the last six of the path.
    EXPECT_EQ(copy->substr(copy->size() - 6), ".dorvo");
    EXPECT_TRUE(exists(*copy));
    EXPECT_FALSE(file("/Nothing.dorvo")->duplicateToTemporaryDirectory());
}

TEST_F(SyncFileTest, SwapCacheCodes) {
    placeDocument("/Open.dorvo", "o");
    placeDocument("/Taken.dorvo", "t");
    auto open = file("/Open.dorvo");
    auto conflict = file("/Open-conflict.dorvo");
    // Nothing has been locked or unpacked yet, so there is no open cache to hand over and the swap
    // is refused with 255.
    auto error = open->swapCache(conflict);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 255);

    open->lockCache();
    ASSERT_EQ(open->acquireContents(unpacker()), nullptr);
    // With the cache open the swap gets further, but a document already stands at the target path
    // and must not be taken over.
    error = open->swapCache(file("/Taken.dorvo"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), ns::NSFileWriteFileExistsError);

    // Copied by value, because open has a different cache path after the swap.
    const auto cache = *open->cachePath();
    ASSERT_EQ(open->swapCache(conflict), nullptr);
    EXPECT_EQ(*conflict->cachePath(), cache);
    // The conflict file was not locked by the test; the swap gives it the lock together with the
    // cache. The original stays locked too but is left without a valid cache.
    EXPECT_TRUE(conflict->isLocked());
    EXPECT_TRUE(conflict->entry()->doesCacheExist);
    EXPECT_NE(*open->cachePath(), cache);
    EXPECT_FALSE(open->entry()->doesCacheExist);
    EXPECT_TRUE(open->isLocked());
    // Saving through the conflict file packs the cache it took over, so the text "o" of the
    // original ends up under the conflict name.
    ASSERT_EQ(conflict->updateData(packer()), nullptr);
    EXPECT_EQ(documentText("/Open-conflict.dorvo"), "o");
}

TEST_F(SyncFileTest, StatusOfANewObjectFollowsTheEngineFile) {
    placeDocument("/Sketch.dorvo", "s");
    {
        // The inner scope lets go of this object, so the one fetched afterwards has to take its
        // state from the engine's file. With status 2 and activity 2 it reports not synchronised
        // and synchronising down.
        auto sketch = file("/Sketch.dorvo");
        sketch->syncFile()->setStatus(2);
        sketch->syncFile()->setActivity(2);
    }
    auto again = file("/Sketch.dorvo");
    EXPECT_FALSE(again->isSynchronized());
    EXPECT_TRUE(again->isSynchronizingDown());
    EXPECT_FALSE(again->isSynchronizingUp());
    EXPECT_EQ(again->percentSynchronized(), 0.0);
}

TEST_F(SyncFileTest, OppositeMovesFromTwoThreadsFinish) {
    placeDocument("/A.dorvo", "a");
    auto a = file("/A.dorvo");
    auto b = file("/B.dorvo");
    std::atomic<int> done{0};
    auto mover = [&](const std::shared_ptr<KPXSyncFile>& from, const std::shared_ptr<KPXSyncFile>& to) {
        for (int i = 0; i < 200; ++i) {
            from->moveTo(to);  // one of the two finds nothing to move each time
        }
        ++done;
    };
    // The two threads name the same pair of files in opposite order. If each move locked its
    // source first, each thread could hold one file and wait for the other, and the test would
    // hang here.
    std::thread one(mover, a, b);
    std::thread two(mover, b, a);
    while (done < 2) drain();
    one.join();
    two.join();
    drain();
    // Exactly one of the two paths holds the document after the 400 attempts: it was neither lost
    // nor doubled. Which one it is depends on how the threads ran.
    EXPECT_NE(exists(tree("/A.dorvo")), exists(tree("/B.dorvo")));
}

TEST_F(SyncFileTest, WorkerNoticesReachTheMainThread) {
    auto root = system->rootFile();
    auto fresh = file("/Worker.dorvo");
    writeText(*fresh->cachePath() + "/page.xml", "from a worker");
    std::atomic<bool> onMain{false};
    auto token = ns::observeKeyPath(root, "didChangeCount", 0,
                                    [&](const ns::KeyValueChange&) { onMain = ns::RunLoop::isMainThread(); });
    std::thread worker([&] { EXPECT_EQ(fresh->updateData(packer()), nullptr); });
    worker.join();
    // The worker has finished, yet the count is still 0: the save only posts its notice, and the
    // count rises when the main run loop is drained. Observers can therefore touch the interface
    // without switching threads.
    EXPECT_EQ(root->didChangeCount(), 0);
    drain();
    EXPECT_EQ(root->didChangeCount(), 1);
    EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace kpx::testing
