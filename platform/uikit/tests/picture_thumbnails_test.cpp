/*
 * Runs real picture files through the thumbnail maker and checks what comes back through the run
 * loop. A request returns a token, the callback later brings that token with an image, and the
 * finished copy can then be looked up by path. Copies are shared between makers, so the first test
 * clears them at its start and end.
 */
#include "platform/uikit/picture_thumbnails.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/photo_library.h"
#include "testing/services/sample_images.h"

namespace {

namespace fs = std::filesystem;

std::string writeJPEG(const std::string& name, int w, int h) {
    const fs::path path = fs::path(ui::picturesDirectory()) / name;
    fs::create_directories(path.parent_path());
    const std::string jpeg = test_services::sampleJPEG(w, h, 5);
    // EXPECT, since ASSERT returns without a value and cannot be used in a function that returns a
    // string.
    EXPECT_TRUE(ns::writeFileAtomically(path.string(), ns::Data(jpeg.begin(), jpeg.end())));
    return path.string();
}

TEST(PictureThumbnailsTest, CopiesArriveOnTheMainLoopAreCachedAndACancelledOneNeverArrives) {
    host::HeadlessHost host;
    ui::PictureThumbnails::forgetCached();
    const std::string big = writeJPEG("big.jpg", 1000, 500), other = writeJPEG("other.jpg", 300, 300);
    const std::string broken = (fs::path(ui::picturesDirectory()) / "broken.jpg").string();
    ASSERT_TRUE(ns::writeFileAtomically(broken, ns::Data{'n', 'o', 't'}));
    ui::PictureThumbnails thumbnails(100);
    EXPECT_FALSE(thumbnails.cached(big));

    std::map<std::uint32_t, ui::ImagePtr> arrived;
    auto record = [&](std::uint32_t token, const ui::ImagePtr& image) {
        EXPECT_TRUE(ns::RunLoop::isMainThread());
        arrived[token] = image;
    };
    const auto bigToken = thumbnails.request(big, 0, record);
    const auto cancelled = thumbnails.request(other, 0, record);
    const auto brokenToken = thumbnails.request(broken, 4, record);
    EXPECT_EQ(thumbnails.pendingCount(), 3u);
    thumbnails.cancel(cancelled);
    ns::RunLoop::main().runUntil([&] { return thumbnails.pendingCount() == 0; });
    // Draining the loop gives a late callback for the cancelled token its chance to show up before
    // the count is checked.
    ns::RunLoop::main().runUntilIdle();

    EXPECT_EQ(arrived.count(cancelled), 0u);
    // A failed picture still reports, with a null image, so arrival is tested by count and not by
    // the image.
    ASSERT_TRUE(arrived.count(brokenToken));
    EXPECT_FALSE(arrived[brokenToken]);
    ASSERT_TRUE(arrived[bigToken]);
    // The longer side is brought to 100 and the shape is kept: 1000 x 500 becomes 100 x 50.
    EXPECT_EQ(arrived[bigToken]->cgImage()->width(), 100u);
    EXPECT_EQ(arrived[bigToken]->cgImage()->height(), 50u);
    EXPECT_EQ(thumbnails.cached(big), arrived[bigToken]);
    EXPECT_FALSE(thumbnails.cached(other));

    // Another maker of the same size shares the copies; a changed file is made again.
    ui::PictureThumbnails again(100);
    EXPECT_EQ(again.cached(big), arrived[bigToken]);
    // The path stays the same; the newer modification time alone makes the old copy stale.
    fs::last_write_time(big, fs::last_write_time(big) + std::chrono::seconds(5));
    EXPECT_FALSE(again.cached(big));
    again.request(big, 0, nullptr);
    ns::RunLoop::main().runUntil([&] { return again.pendingCount() == 0; });
    EXPECT_TRUE(again.cached(big));
    ui::PictureThumbnails::forgetCached();
    EXPECT_FALSE(again.cached(big));
}

TEST(PictureThumbnailsTest, NothingArrivesOnceTheMakerIsGone) {
    host::HeadlessHost host;
    const std::string big = writeJPEG("big.jpg", 800, 600);
    int arrived = 0;
    {
        // The maker is destroyed with its request still outstanding, before the loop runs.
        ui::PictureThumbnails thumbnails(100);
        thumbnails.request(big, 0, [&](std::uint32_t, const ui::ImagePtr&) { ++arrived; });
    }
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(arrived, 0);
}

}  // namespace
