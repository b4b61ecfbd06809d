/*
 * Checks how a picture is looked up by name in the main bundle, which file is chosen for the
 * screen's scale, and how long a loaded picture is shared. The fixture points the process-wide
 * main bundle at a folder of its own, and the tests write small PNG files there before asking for
 * them. Size and red value differ between the files, so the result shows which one was read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/graphics/image.h"
#include "platform/uikit/image.h"
#include "platform/uikit/screen.h"

namespace {

namespace fs = std::filesystem;

// A bundle of its own with pictures at 1x and 2x, and the main screen's scale put back afterwards.
class ImageNamedTest : public ::testing::Test {
protected:
    // The former bundle and scale are read in the initialiser list, before the body replaces the
    // main bundle; read later, the bundle would be this fixture's own.
    ImageNamedTest() : formerBundle_(ns::Bundle::main()), formerScale_(ui::Screen::mainScreen()->scale()) {
        folder_ = fs::path(std::getenv("DORVO_HOME")) / "image-named-bundle";
        fs::create_directories(folder_);
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder_.string()));
    }
    // Bundle and scale are shared by the whole process, so later tests would otherwise look in
    // this folder at this test's scale.
    ~ImageNamedTest() override {
        ns::Bundle::setMain(formerBundle_);
        ui::Screen::mainScreen()->setScale(formerScale_);
    }

    // A picture `side` pixels square, opaque, of red `red`.
    void writePicture(const std::string& file, std::size_t side, std::uint8_t red) {
        // Starting from 255 makes alpha, green and blue full; the loop then overwrites the first
        // byte of each pixel. With full alpha, premultiplying leaves red as given, so it can be
        // compared exactly after loading.
        std::vector<std::uint8_t> pixels(side * side * 4, 255);
        for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = red;
        auto image = cg::Image::fromPixels(pixels.data(), side, side, side * 4, cg::PixelFormat::RGBAPremultiplied);
        auto png = image->pngData();
        ASSERT_TRUE(png);
        std::ofstream out(folder_ / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }

    fs::path folder_;
    std::shared_ptr<ns::Bundle> formerBundle_;
    double formerScale_;
};

TEST_F(ImageNamedTest, TheScreensScaleChoosesTheVariantAndTheOtherStandsIn) {
    writePicture("glyph.png", 3, 10);
    writePicture("glyph@2x.png", 6, 20);
    writePicture("wide@2x.png", 8, 30);
    writePicture("narrow.png", 5, 40);
    // The scale 3 row has no file of its own and expects the 2x one; it also leaves out the
    // extension. "wide" exists at 2x alone and "narrow" at 1x alone, so both screen scales must
    // give that one file, with the scale of the file and not of the screen.
    struct Case {
        double screenScale;
        const char* name;
        std::size_t pixelWidth;
        double scale;
        std::uint8_t red;
    } cases[] = {
        {1, "glyph.png", 3, 1, 10},  {2, "glyph.png", 6, 2, 20},  {3, "glyph", 6, 2, 20},
        {1, "wide.png", 8, 2, 30},   {2, "wide.png", 8, 2, 30},   {1, "narrow.png", 5, 1, 40},
        {2, "narrow.png", 5, 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.screenScale) + "x");
        ui::Screen::mainScreen()->setScale(c.screenScale);
        auto image = ui::Image::imageNamed(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->cgImage()->width(), c.pixelWidth);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size().width, c.pixelWidth / c.scale);
        EXPECT_EQ(image->cgImage()->pixel(0, 0)[0], c.red);
    }
    EXPECT_FALSE(ui::Image::imageNamed("missing.png"));
}

TEST_F(ImageNamedTest, APictureShownIsDecodedOnceAndFreedWhenNothingShowsIt) {
    writePicture("once.png", 4, 50);
    ui::Screen::mainScreen()->setScale(1);
    auto first = ui::Image::imageNamed("once.png");
    ASSERT_TRUE(first);
    // Comparing shared pointers compares identity, so an equal but separately decoded picture
    // would fail here.
    EXPECT_EQ(ui::Image::imageNamed("once.png"), first);
    // A weak pointer watches the picture without keeping it alive. After the reset it expires only
    // if nothing else, such as a cache, still owns the picture.
    std::weak_ptr<const ui::Image> held = first;
    first.reset();
    EXPECT_TRUE(held.expired());
    // A file changed while nothing showed it is read again.
    writePicture("once.png", 7, 60);
    auto again = ui::Image::imageNamed("once.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cgImage()->width(), 7u);
}

}  // namespace
