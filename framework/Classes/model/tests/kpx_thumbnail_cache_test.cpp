// The thumbnail cache over real packages of the synchronised file system: one read per entry, the
// priorities of wanted and unwanted reads, reloads on content changes, renames, failures, the
// synchronous mode and the entry limit.

#include "framework/Classes/model/tests/kpx_document_test_support.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "framework/Classes/model/kpx_thumbnail_cache.h"
#include "framework/Classes/model/kpx_thumbnail_entry_async_loader.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "platform/foundation/variant.h"

namespace kpx::testing {
namespace {

// An opaque image `width` pixels wide and one high.
cg::ImagePtr bar(int width) {
    // Each pixel takes 4 bytes, all 0xff. A width of 7 gives a 28-byte buffer that is also the row
    // length, and the width then serves as the mark by which the tests tell images apart.
    const auto columns = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> pixels(4 * columns, 0xff);
    return cg::Image::fromPixels(pixels.data(), columns, 1, 4 * columns, cg::PixelFormat::RGBAPremultiplied);
}

// A tile: counts the calls and remembers the widths of the images it was shown.
class Tile : public ns::Object {
public:
    // The tile is called through the selector name that the tests pass to acquireEntry, so the two
    // strings must match. A request without an image is recorded as width 0, which keeps a failed
    // read visible in the list.
    Tile() {
        registerSelector("thumbnailLoaded:", [this](const ns::Variant& argument) {
            auto request = argument.objectAs<KPXThumbnailRequest>();
            ++told;
            widths.push_back(request && request->image() ? static_cast<int>(request->image()->width()) : 0);
        });
    }
    int told = 0;
    std::vector<int> widths;
};

class ThumbnailCacheTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The thumbnail "image" is a text holding its width; every read is counted.
        thumbType = KPXDocumentType::createWithExtensionMimeTypeThumbnailFileThumbnailFilterThumbnailReader(
            "dorvo", "application/vnd.tavex.dorvo", "thumbnail.png", nullptr, [this](const std::string& path) -> cg::ImagePtr {
                // Counted before the text is parsed, so a read that yields no image counts too.
                // The counter is atomic because asynchronous reads run on the queue's workers.
                ++reads;
                const std::string text = readText(path);
                const int width = std::atoi(text.c_str());
                // atoi gives 0 for text that is not a number, so such a thumbnail counts as
                // unreadable.
                if (width <= 0) return nullptr;
                return bar(width);
            });
        cache = KPXThumbnailCache::createWithDocumentType(thumbType);
    }

    void TearDown() override {
        // The cache goes first, while everything the base fixture set up still exists.
        cache.reset();
        DocumentTest::TearDown();
    }

    // The package is assembled in a temporary folder and then packed to its place in the tree.
    // Calling this again with the same path replaces the package, which is how the tests change a
    // thumbnail's content.
    void placeThumbnailDocument(const std::string& syncPath, int width) {
        const auto folder = ns::paths::makeUniqueDirectory("thumb");
        writeText(folder + "/page.xml", "page");
        writeText(folder + "/thumbnail.png", std::to_string(width));
        ns::FileManager::defaultManager()->createDirectoryAtPath(tree(kpx::syncParentPath(syncPath)), true);
        ASSERT_EQ(KPXUCFZipContainer(tree(syncPath)).packageFilesMimetypeAtomic(folder, "application/vnd.tavex.dorvo", false),
                  nullptr);
        ns::FileManager::defaultManager()->removeItemAtPath(folder);
    }

    // Keeps the shared queue's workers busy until released, so that reads stay queued.
    void holdQueue() {
        // This must come before the blocks are added, or they would see the old value and end at
        // once. There is one block for each operation the queue may run at a time, so a read added
        // later has to wait.
        held = false;
        for (int i = 0; i < KPXFileSystem::kMaxConcurrentOperations; ++i) {
            KPXFileSystem::operationQueue()->addOperationWithBlock([this] {
                while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        }
    }
    // True lets the blocks end and false makes them wait. A test that holds the queue must call
    // this before it waits for the operations to finish, or that wait would not return.
    void releaseQueue() { held = true; }

    static int width(const std::shared_ptr<KPXThumbnailRequest>& request) {
        return request->image() ? static_cast<int>(request->image()->width()) : 0;
    }

    std::shared_ptr<KPXDocumentType> thumbType;
    std::shared_ptr<KPXThumbnailCache> cache;
    std::atomic<int> reads{0};
    std::atomic<bool> held{true};
};

// Both requests are made before the main loop runs, so the second joins the entry while its read
// has not yet been reported.
TEST_F(ThumbnailCacheTest, TwoAcquiresShareOneReadAndBothAreTold) {
    placeThumbnailDocument("/Sketch.dorvo", 7);
    auto first = std::make_shared<Tile>();
    auto second = std::make_shared<Tile>();
    auto a = cache->acquireEntry(system->fileAtPath("/Sketch.dorvo"), first, "thumbnailLoaded:");
    auto b = cache->acquireEntry(system->fileAtPath("/Sketch.dorvo"), second, "thumbnailLoaded:");
    EXPECT_EQ(a->entry(), b->entry());
    EXPECT_EQ(a->image(), nullptr);  // no empty thumb set
    runMainLoopUntil([&] { return first->told == 1 && second->told == 1; });
    // Once both tiles were told, the queue and the main loop are emptied, so that a second read or
    // a repeated call would show in the counts below.
    KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
    drain();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(first->widths, std::vector<int>{7});
    EXPECT_EQ(second->widths, std::vector<int>{7});
    EXPECT_EQ(a->entry()->requestCount(), 2u);
    // Dropping the last holder of a request is what gives it up; the entry itself lives on for the
    // other one.
    b.reset();
    EXPECT_EQ(a->entry()->requestCount(), 1u);
}

TEST_F(ThumbnailCacheTest, UnwantedReadsDropToLowPriorityAndWantedOnesComeBack) {
    placeThumbnailDocument("/Sketch.dorvo", 3);
    // Width 2 differs from the document's 3, so the width alone tells whether the placeholder or
    // the real thumbnail is shown.
    cache->setEmptyThumb(bar(2));
    holdQueue();
    auto tile = std::make_shared<Tile>();
    auto request = cache->acquireEntry(system->fileAtPath("/Sketch.dorvo"), tile, "thumbnailLoaded:");
    EXPECT_EQ(width(request), 2);  // the empty thumb until the read
    // Holding the entry and its pending operation lets the test watch the priority after the
    // request is gone.
    auto entry = request->entry();
    ASSERT_NE(entry->loader(), nullptr);
    auto pending = entry->loader()->request()->op();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->queuePriority(), ns::NSOperationQueuePriorityNormal);
    request.reset();
    EXPECT_EQ(pending->queuePriority(), ns::NSOperationQueuePriorityLow);
    // Asking again raises the very operation that was lowered, so the wanted read keeps its place
    // as the same object.
    request = cache->acquireEntry(system->fileAtPath("/Sketch.dorvo"), tile, "thumbnailLoaded:");
    EXPECT_EQ(pending->queuePriority(), ns::NSOperationQueuePriorityNormal);
    releaseQueue();
    runMainLoopUntil([&] { return tile->told == 1; });
    EXPECT_EQ(width(request), 3);
    // The loader lives only as long as the read; a finished entry has none.
    EXPECT_EQ(entry->loader(), nullptr);
}

TEST_F(ThumbnailCacheTest, AContentChangeTellsTheTileAgainWithTheNewImage) {
    placeThumbnailDocument("/Sketch.dorvo", 4);
    auto tile = std::make_shared<Tile>();
    auto request = cache->acquireEntry(system->fileAtPath("/Sketch.dorvo"), tile, "thumbnailLoaded:");
    runMainLoopUntil([&] { return tile->told == 1; });
    placeThumbnailDocument("/Sketch.dorvo", 9);
    // Reports the rewritten package. The request is still held, so its tile is told a second time,
    // now with width 9.
    system->didChangeFile("/Sketch.dorvo", true);
    runMainLoopUntil([&] { return tile->told == 2; });
    EXPECT_EQ(tile->widths, (std::vector<int>{4, 9}));
    EXPECT_EQ(reads, 2);
}

TEST_F(ThumbnailCacheTest, SynchronousFetchingReadsAtOnceAndOnChanges) {
    cache->setAsyncFetching(false);
    placeThumbnailDocument("/Sketch.dorvo", 5);
    auto tile = std::make_shared<Tile>();
    auto request = cache->acquireEntry(system->fileAtPath("/Sketch.dorvo"), tile, "thumbnailLoaded:");
    // No main loop has run since the acquire, so the image must have been read inside that call.
    EXPECT_EQ(width(request), 5);
    EXPECT_EQ(tile->told, 0);  // a synchronous first read tells nobody
    placeThumbnailDocument("/Sketch.dorvo", 6);
    system->didChangeFile("/Sketch.dorvo", true);
    // The reload and the call to the tile both happen inside didChangeFile, again without a turn
    // of the main loop.
    EXPECT_EQ(tile->told, 1);
    EXPECT_EQ(width(request), 6);
}

TEST_F(ThumbnailCacheTest, RenameCarriesTheImageWithoutARead) {
    placeThumbnailDocument("/Old.dorvo", 8);
    auto tile = std::make_shared<Tile>();
    auto request = cache->acquireEntry(system->fileAtPath("/Old.dorvo"), tile, "thumbnailLoaded:");
    runMainLoopUntil([&] { return tile->told == 1; });
    // No file is written at /New.dorvo, so the width of 8 found there can only have come from the
    // old entry, and the read count stays at 1.
    cache->renamingFile(system->fileAtPath("/Old.dorvo"), system->fileAtPath("/New.dorvo"));
    auto renamed = cache->acquireEntry(system->fileAtPath("/New.dorvo"), tile, "thumbnailLoaded:");
    EXPECT_EQ(width(renamed), 8);
    EXPECT_EQ(renamed->entry()->loader(), nullptr);
    EXPECT_NE(cache->entryForPath("/Old.dorvo"), nullptr);  // the old entry stays
    EXPECT_EQ(reads, 1);

    // An entry already at the new path takes the image.
    placeThumbnailDocument("/Third.dorvo", 2);
    auto third = cache->acquireEntry(system->fileAtPath("/Third.dorvo"), tile, "thumbnailLoaded:");
    // The count reaches 2 through the read of /Third.dorvo, because acquiring the renamed entry
    // told nobody. The entry now has width 2 of its own, which the rename below replaces with 8.
    runMainLoopUntil([&] { return tile->told == 2; });
    cache->renamingFile(system->fileAtPath("/Old.dorvo"), system->fileAtPath("/Third.dorvo"));
    EXPECT_EQ(width(third), 8);
}

TEST_F(ThumbnailCacheTest, AnUnreadablePackageGivesNoImageAndOneNotification) {
    // This test writes its file directly and not through placeThumbnailDocument, so it has to
    // create the folder itself.
    ns::FileManager::defaultManager()->createDirectoryAtPath(tree("/"), true);
    writeText(tree("/Broken.dorvo"), "not a zip");
    // Set so that the last check can tell a failed read, which leaves no image, from a read still
    // pending, which shows this one.
    cache->setEmptyThumb(bar(2));
    auto tile = std::make_shared<Tile>();
    auto request = cache->acquireEntry(system->fileAtPath("/Broken.dorvo"), tile, "thumbnailLoaded:");
    runMainLoopUntil([&] { return tile->told == 1; });
    // Gives a second notification the chance to arrive before the count is checked.
    KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
    drain();
    EXPECT_EQ(tile->told, 1);
    EXPECT_EQ(request->image(), nullptr);  // nil, not the empty thumb
}

TEST_F(ThumbnailCacheTest, AReleasedEntryCancelsItsQueuedReadAndNeverCallsBack) {
    placeThumbnailDocument("/Sketch.dorvo", 3);
    // With the workers busy the read cannot start before the entry is released, so the result does
    // not depend on timing.
    holdQueue();
    auto tile = std::make_shared<Tile>();
    auto request = cache->acquireEntry(system->fileAtPath("/Sketch.dorvo"), tile, "thumbnailLoaded:");
    request.reset();
    // The request and the cache both have to let go. Only then may the workers be released, and
    // the read must be gone from the queue by that time.
    cache.reset();  // the entry goes with its last holder
    releaseQueue();
    KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
    drain();
    EXPECT_EQ(tile->told, 0);
    EXPECT_EQ(reads, 0);
}

TEST_F(ThumbnailCacheTest, MoreThanFiftyEntriesEvict) {
    cache->setAsyncFetching(false);
    auto tile = std::make_shared<Tile>();
    for (int i = 0; i < 60; ++i) {
        // The returned request is dropped at the end of the statement, so no entry is held by a
        // request while the cache makes room. The files do not exist, as only the number of
        // entries matters here. After 60 of them the first path has been evicted and the last is
        // still there.
        cache->acquireEntry(system->fileAtPath("/Missing " + std::to_string(i) + ".dorvo"), tile, "thumbnailLoaded:");
    }
    EXPECT_EQ(cache->entryCount(), KPXThumbnailCache::kMaxEntries);
    EXPECT_EQ(cache->entryForPath("/Missing 0.dorvo"), nullptr);
    EXPECT_NE(cache->entryForPath("/Missing 59.dorvo"), nullptr);
}

}  // namespace
}  // namespace kpx::testing
