/*
 * Pins what the base file, folder index and file system classes answer when nothing is overridden,
 * then checks that overridden getters are reached through key-value coding and observing. The base
 * objects are called directly: their operations report no error and their getters keep returning
 * empty or zero values. The last test works on the shared operation queue, where two gates hold
 * both places so that the order in which waiting jobs start can be recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_folder_index.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"
#include "testing/thread_gate.h"

namespace {

TEST(AbstractFileSystemTest, FileDefaults) {
    auto file = std::make_shared<KPXFile>();
    EXPECT_EQ(file->fileSystem(), nullptr);
    EXPECT_EQ(file->path(), "/");
    EXPECT_EQ(file->name(), "");
    EXPECT_EQ(file->creationDate(), std::nullopt);
    EXPECT_FALSE(file->exists());
    EXPECT_FALSE(file->isFolder());
    EXPECT_EQ(file->folderIndex(), nullptr);
    EXPECT_EQ(file->cachePath(), std::nullopt);
    EXPECT_FALSE(file->isSynchronized());
    EXPECT_EQ(file->percentSynchronized(), std::nullopt);
    EXPECT_FALSE(file->isSynchronizingUp());
    EXPECT_FALSE(file->isSynchronizingDown());
    EXPECT_EQ(file->didChangeCount(), 0);
    EXPECT_EQ(file->parent(), nullptr);
    // Locking has no effect on the base: `isLocked()` stays false even between the lock and the
    // unlock.
    file->lockCache();
    EXPECT_FALSE(file->isLocked());
    file->unlockCache();

    // The callables are never called by the base, and no operation reports an error.
    bool called = false;
    EXPECT_EQ(file->acquireContents([&](const std::string&, const std::string&) -> ns::ErrorPtr {
        called = true;
        return nullptr;
    }), nullptr);
    EXPECT_EQ(file->updateData([&](const std::string&, ns::ErrorPtr*) -> std::optional<std::string> {
        called = true;
        return std::nullopt;
    }), nullptr);
    EXPECT_FALSE(called);
    auto other = std::make_shared<KPXFile>();
    EXPECT_EQ(file->moveTo(other), nullptr);
    EXPECT_EQ(file->duplicateTo(other), nullptr);
    // The operations around this one answer with an error, where null means none. This one answers
    // with a path, so the base has no value to give.
    EXPECT_EQ(file->duplicateToTemporaryDirectory(), std::nullopt);
    EXPECT_EQ(file->moveFrom("/tmp/x"), nullptr);
    EXPECT_EQ(file->deleteFile(), nullptr);
    EXPECT_EQ(file->swapCache(other), nullptr);

    // Observable properties read the same through their keys.
    EXPECT_FALSE(file->valueForKey("isSynchronized").boolValue(true));
    EXPECT_TRUE(file->valueForKey("percentSynchronized").isNil());
    // The fallback -1 differs from the expected 0, so a key without a number could not pass for a
    // real zero.
    EXPECT_EQ(file->valueForKey("didChangeCount").integerValue(-1), 0);
}

TEST(AbstractFileSystemTest, FolderIndexAndFileSystemDefaults) {
    auto index = std::make_shared<KPXFolderIndex>();
    EXPECT_EQ(index->folder(), nullptr);
    EXPECT_EQ(index->count(), 0);
    EXPECT_EQ(index->didChangeCount(), 0);
    EXPECT_EQ(index->pathForItemAtIndex(0), std::nullopt);
    // A null object pointer reads as nil through its key.
    EXPECT_TRUE(index->valueForKey("folder").isNil());

    auto fileSystem = std::make_shared<KPXFileSystem>();
    fileSystem->initiate();
    fileSystem->saveState();
    fileSystem->resumeState();
    fileSystem->checkConnectivity();
    fileSystem->setCredentialsAccessTokenServerEndpoint("user", nullptr, "https://example.invalid");
    // Setters do nothing: every getter still answers the default.
    fileSystem->setSynchronizingOn(true);
    fileSystem->setIsWifiOnly(true);
    // 7 and 9 differ from each other and from the default 0, so a setter that stored its value
    // would show up below.
    fileSystem->setDownloadBandwidthLimit(7);
    fileSystem->setUploadBandwidthLimit(9);
    fileSystem->setQuotaExceeded(true);
    fileSystem->setFileSystemFull(true);
    EXPECT_FALSE(fileSystem->isSynchronizingOn());
    EXPECT_FALSE(fileSystem->isWifiOnly());
    EXPECT_EQ(fileSystem->downloadBandwidthLimit(), 0u);
    EXPECT_EQ(fileSystem->uploadBandwidthLimit(), 0u);
    EXPECT_FALSE(fileSystem->isSynchronizing());
    EXPECT_FALSE(fileSystem->isSynchronized());
    EXPECT_EQ(fileSystem->percentSynchronized(), std::nullopt);
    EXPECT_EQ(fileSystem->synchronizationErrorCode(), 0);
    EXPECT_FALSE(fileSystem->isQuotaExceeded());
    EXPECT_FALSE(fileSystem->isFileSystemFull());
    EXPECT_EQ(fileSystem->rootFile(), nullptr);
    EXPECT_EQ(fileSystem->fileAtPath("/Untitled 1.dorvo"), nullptr);
    EXPECT_FALSE(fileSystem->fileExistsAtPathCaseInsensitive("/Untitled 1.dorvo"));
    ns::ErrorPtr error;
    EXPECT_EQ(fileSystem->filePathsAtPath("/", &error), std::nullopt);
    // The second call passes neither a path nor a place for the error; both may be left out.
    EXPECT_EQ(fileSystem->filePathsAtPath(std::nullopt, nullptr), std::nullopt);
    fileSystem->terminate();
}

// A concrete file system's values are what observers of the base's keys read, and its announcements
// reach them.
class SyncedFile : public KPXFile {
public:
    bool isSynchronized() const override { return synchronized_; }
    std::optional<double> percentSynchronized() const override { return 42.5; }
    std::int32_t didChangeCount() const override { return count_; }
    void didChangeContents() {
        // The increment happens inside the callable, between the two halves of the announcement,
        // so observers are given the value after the change.
        changeValueForKey("didChangeCount", [&] { ++count_; });
    }

private:
    bool synchronized_ = true;
    // Starts at 3, unlike the base's 0, so the observed values must come from this override: two
    // changes give 4 and 5.
    std::int32_t count_ = 3;
};

class SwitchedFileSystem : public KPXFileSystem {
public:
    bool isSynchronizingOn() const override { return on_; }
    void setSynchronizingOn(bool on) override {
        // One property is announced under two keys, with the pairs nested so that the key opened
        // first is closed last. `on_` has to change between the will and did calls for observers
        // of either key to read the new value.
        willChangeValueForKey("synchronizingOn");
        willChangeValueForKey("isSynchronizingOn");
        on_ = on;
        didChangeValueForKey("isSynchronizingOn");
        didChangeValueForKey("synchronizingOn");
    }
    // Fits an unsigned 32-bit integer but exceeds the signed maximum of 2147483647. Narrowed to a
    // signed 32-bit value on its way through the key, it would read as -294967296.
    std::uint32_t downloadBandwidthLimit() const override { return 4000000000u; }
    std::int32_t synchronizationErrorCode() const override { return -7; }

private:
    bool on_ = false;
};

TEST(AbstractFileSystemTest, KeysReadTheConcreteValues) {
    auto file = std::make_shared<SyncedFile>();
    EXPECT_TRUE(file->valueForKey("isSynchronized").boolValue());
    EXPECT_DOUBLE_EQ(file->valueForKey("percentSynchronized").realValue(), 42.5);
    std::vector<std::int64_t> counts;
    // The callback refers to `counts`, which is declared before the token and so is destroyed
    // after it.
    auto token = ns::observeKeyPath(file, "didChangeCount", ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange& change) {
                                        counts.push_back(change.newValue.integerValue(-1));
                                    });
    file->didChangeContents();
    file->didChangeContents();
    EXPECT_EQ(counts, (std::vector<std::int64_t>{4, 5}));

    auto fileSystem = std::make_shared<SwitchedFileSystem>();
    EXPECT_EQ(fileSystem->valueForKey("downloadBandwidthLimit").integerValue(), 4000000000LL);
    EXPECT_EQ(fileSystem->valueForKey("synchronizationErrorCode").integerValue(), -7);
    std::vector<bool> byName, byGetter;
    auto nameToken = ns::observeKeyPath(fileSystem, "synchronizingOn", ns::NSKeyValueObservingOptionNew,
                                        [&](const ns::KeyValueChange& c) { byName.push_back(c.newValue.boolValue()); });
    auto getterToken = ns::observeKeyPath(fileSystem, "isSynchronizingOn", ns::NSKeyValueObservingOptionNew,
                                          [&](const ns::KeyValueChange& c) { byGetter.push_back(c.newValue.boolValue()); });
    fileSystem->setSynchronizingOn(true);
    // One call of the setter must reach each observer exactly once, so each vector holds a single
    // true.
    EXPECT_EQ(byName, std::vector<bool>{true});
    EXPECT_EQ(byGetter, std::vector<bool>{true});
}


TEST(AbstractFileSystemTest, SharedQueueRunsTwoAtOnceAndWantedWorkFirst) {
    auto queue = KPXFileSystem::operationQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue, KPXFileSystem::operationQueue());
    // The rest of the test relies on this limit: with two blockers running, no further operation
    // can start.
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 2);

    // One long operation keeps one place taken throughout, a second one holds the other place while
    // the work is queued; when it ends, the waiting work starts one by one in the other place by
    // priority: an open first, then a close and a wanted thumbnail, a thumbnail nobody shows last.
    ThreadGate longGate;
    ThreadGate shortGate;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> blockersStarted{0};
    // Counts the calling operation as running and raises `mostAtOnce` to the new count if that is
    // higher.
    auto track = [&] {
        const int now = ++running;
        int seen = mostAtOnce.load();
        // A failed exchange reloads `seen`, so the loop ends once this thread has stored its count
        // or another has stored one at least as large. With `now` 2 and `seen` 1, it stores 2.
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {}
    };
    auto blocker = [&](ThreadGate& gate) {
        // The returned callable outlives this call, so it carries its own pointer to the gate.
        // What it captures by reference are locals of the test, which is why the queue must be
        // drained before the test returns.
        return [&, held = &gate] {
            track();
            // Counted after `track()`, so once this reaches 2 both blockers are in `running` and
            // both places are taken.
            ++blockersStarted;
            held->wait();
            --running;
        };
    };
    // Both blockers must be running before any job is queued. Otherwise an early job could start
    // before one of higher priority had been added.
    queue->addOperationWithBlock(blocker(longGate));
    queue->addOperationWithBlock(blocker(shortGate));
    while (blockersStarted < 2) std::this_thread::yield();

    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<std::shared_ptr<ns::Operation>> jobs;
    auto job = [&](std::string name, int priority) {
        // `name` is copied because the parameter is gone by the time the operation runs.
        auto operation = ns::BlockOperation::make([&, name] {
            track();
            {
                std::lock_guard lock(mutex);
                order.push_back(name);
            }
            --running;
        });
        // Set before the operation is queued, so the queue does not see it at another priority
        // first.
        operation->setQueuePriority(priority);
        queue->addOperation(operation);
        jobs.push_back(operation);
        return operation;
    };
    job("stale thumbnail", ns::NSOperationQueuePriorityLow);
    job("close", ns::NSOperationQueuePriorityNormal);
    auto thumbnail = job("thumbnail", ns::NSOperationQueuePriorityLow);
    job("open", ns::NSOperationQueuePriorityHigh);
    // The change from low to normal puts it level with "close", which was queued earlier and still
    // goes first. "stale thumbnail" was queued before all the others but stays low and ends last.
    thumbnail->setQueuePriority(ns::NSOperationQueuePriorityNormal);  // shown again while it waits
    // Frees one place while the long gate keeps the other, so the jobs run one after another and
    // `order` shows the sequence in which the queue picked them.
    shortGate.open();
    // The jobs must end before the long gate opens. With two places free they could overlap, and
    // the recorded order would no longer be certain.
    for (auto& operation : jobs) operation->waitUntilFinished();
    longGate.open();
    queue->waitUntilAllOperationsAreFinished();
    // The two blockers ran together, and later the long one ran beside one job at a time, so the
    // count reaches 2 and must not pass it.
    EXPECT_EQ(mostAtOnce.load(), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"open", "close", "thumbnail", "stale thumbnail"}));
}

}  // namespace
