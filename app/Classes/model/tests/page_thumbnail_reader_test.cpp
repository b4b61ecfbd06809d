/*
 * Checks how a page's thumbnail is read from its package folder. For a 100-pixel thumbnail.png the
 * reader makes an image from the larger files in thumbs, sized for the device idiom, and keeps it
 * in .cache for later reads. The tests write squares with known border and centre colours, then
 * tell from the width and a few pixels which file was used and whether it was cropped. The idiom
 * outlives a test, so the fixture sets it back to the tablet.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/tests/package_files.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/foundation/atomic_file.h"

using package_testing::freshFolder;
using Rgba = std::array<std::uint8_t, 4>;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

// A square PNG of `size` pixels: `inner` in the centre square of side `innerSide`, `outer` around it.
void writeSquare(const std::string& path, int size, Rgba outer, Rgba inner = {}, int innerSide = 0) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size * 4));
    // For 768 and 320 this is 224, so rows and columns 224 to 543 take the inner colour. The
    // default side of 0 makes the range empty and the whole image outer.
    const int from = (size - innerSide) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool in = x >= from && x < from + innerSide && y >= from && y < from + innerSide;
            const Rgba& c = in ? inner : outer;
            std::copy(c.begin(), c.end(), pixels.begin() + (y * size + x) * 4);
        }
    }
    auto image = cg::Image::fromPixels(pixels.data(), size, size, static_cast<std::size_t>(size * 4),
                                       cg::PixelFormat::RGBAPremultiplied);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(ns::writeFileAtomically(path, *image->pngData()));
}

// Allows a difference of 8 in each channel, alpha included, since scaling can shift a colour
// slightly. The test colours differ by 255 in two channels, so they can't be confused.
bool near(Rgba a, Rgba b) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > 8) return false;
    }
    return true;
}

class ThumbnailReaderTest : public testing::Test {
protected:
    void SetUp() override { folder_ = freshFolder("page"); }
    // Tests that set no idiom expect the tablet one.
    void TearDown() override { kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad); }
    std::string thumbnail() const { return folder_ + "/thumbnail.png"; }
    // A package with the 100-pixel thumbnail and a 768 one whose centre 320 is red, the rest blue.
    void writePackage() {
        writeSquare(thumbnail(), 100, kGreen);
        writeSquare(folder_ + "/thumbs/768.png", 768, kBlue, kRed, 320);
    }
    std::string folder_;
};

TEST_F(ThumbnailReaderTest, PhoneShowsTheCentreOfTheLargeThumbnail) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    writePackage();
    auto image = PageInstance::readThumbnail(thumbnail());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 172u);
    EXPECT_EQ(image->height(), 172u);
    // Red right up to the corners means the blue border was cut off before the centre was scaled
    // to 172.
    for (auto [x, y] : {std::pair{2, 2}, {169, 169}, {86, 86}, {2, 169}}) {
        EXPECT_TRUE(near(image->pixel(x, y), kRed)) << x << "," << y;
    }
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/.cache/thumbnail.png"));
}

TEST_F(ThumbnailReaderTest, TabletShowsTheWholeLargeThumbnailAndCachesIt) {
    writePackage();
    auto image = PageInstance::readThumbnail(thumbnail());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 290u);
    EXPECT_TRUE(near(image->pixel(2, 2), kBlue));
    EXPECT_TRUE(near(image->pixel(145, 145), kRed));
    // The second call takes the cached file, whatever became of the sized thumbnails.
    writeSquare(folder_ + "/thumbs/768.png", 768, kGreen);
    auto cached = PageInstance::readThumbnail(thumbnail());
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->width(), 290u);
    EXPECT_TRUE(near(cached->pixel(2, 2), kBlue));
    // Only the cache and what the test wrote: no temporary file was left in the package.
    EXPECT_EQ(package_testing::listFiles(folder_),
              (std::set<std::string>{".cache/thumbnail.png", "thumbnail.png", "thumbs/768.png"}));
}

TEST_F(ThumbnailReaderTest, SizeChoiceTable) {
    // The corner colour tells which file was read. With both sizes present the 320 file has a
    // green border and the 768 one a blue border; a crop would show red instead.
    struct Case {
        int idiom;
        bool with320;
        bool with768;
        std::size_t width;
        Rgba corner;
    } cases[] = {
        // Both sizes: each device takes its own.
        {kpx::kUserInterfaceIdiomPad, true, true, 290, kBlue},
        {kpx::kUserInterfaceIdiomPhone, true, true, 172, kGreen},
        // Only 320 on a tablet: the largest there is, not cropped.
        {kpx::kUserInterfaceIdiomPad, true, false, 290, kBlue},
        {kpx::kUserInterfaceIdiomPhone, true, false, 172, kBlue},
    };
    for (const auto& c : cases) {
        // Each case needs a new folder, or the image cached by the case before could be returned.
        folder_ = freshFolder("page");
        kpx::UIDeviceSetUserInterfaceIdiom(c.idiom);
        writeSquare(thumbnail(), 100, kGreen);
        if (c.with320) writeSquare(folder_ + "/thumbs/320.png", 320, c.with768 ? kGreen : kBlue, kRed, 100);
        if (c.with768) writeSquare(folder_ + "/thumbs/768.png", 768, kBlue, kRed, 320);
        auto image = PageInstance::readThumbnail(thumbnail());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_TRUE(near(image->pixel(1, 1), c.corner)) << c.width;
    }
}

// A 150-pixel thumbnail is returned as it is although a 768 file is at hand, and nothing is
// cached. A missing thumbnail gives null, and a 100-pixel one with no larger file keeps its own
// size.
TEST_F(ThumbnailReaderTest, OtherThumbnailsComeBackUnchanged) {
    writeSquare(thumbnail(), 150, kGreen);
    writeSquare(folder_ + "/thumbs/768.png", 768, kBlue);
    auto image = PageInstance::readThumbnail(thumbnail());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 150u);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/.cache"));

    folder_ = freshFolder("page");
    EXPECT_EQ(PageInstance::readThumbnail(thumbnail()), nullptr);
    writeSquare(thumbnail(), 100, kGreen);
    auto small = PageInstance::readThumbnail(thumbnail());
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 100u);
}

}  // namespace
