/*
 * Draws small pictures in bitmap contexts, takes them out as images and checks what encoding,
 * decoding, scaling, cropping and turning do to the pixels. testPicture supplies the subject for
 * much of this: its colour blocks and white row make a flip or a shift visible at a few probe
 * points. File tests go out through writeFile to a path from homePath and come back through
 * Image::fromFile, which reports failures in an ErrorPtr. Drawing uses y-up user space while
 * Image::pixel counts rows from the top, so coordinates must be converted when a probe is moved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/graphics/context.h"
#include "platform/graphics/graphics_errors.h"
#include "platform/graphics/image.h"
#include "platform/graphics/tests/home_path.h"
#include "platform/graphics/tests/probe.h"

namespace cg {
namespace {

using namespace cg::testing;

// The stream's destructor flushes and closes the file, so a caller can read it back as soon as
// this returns.
void writeFile(const std::string& path, const ns::Data& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A 6 × 4 picture: red on the left third, green in the middle, blue on the right; the top row white.
ImagePtr testPicture(PixelFormat format = PixelFormat::RGBAPremultiplied) {
    auto c = BitmapContext::create(6, 4, format);
    const Color colors[] = {Color::rgb(1, 0, 0), Color::rgb(0, 1, 0), Color::rgb(0, 0, 1)};
    for (int i = 0; i < 3; ++i) {
        c->setFillColor(colors[i]);
        // Blocks start at x = 0, 2 and 4, so for example pixel column 3 is green.
        c->fillRect(Rect(i * 2, 0, 2, 4));
    }
    c->setGrayFillColor(1, 1);
    // User y = 3 is the top row of a bitmap 4 high, which Image::pixel calls row 0. It is filled
    // last because it has to cover the blocks' upper ends.
    c->fillRect(Rect(0, 3, 6, 1));
    return c->makeImage();
}

// The same JPEG with an EXIF block that holds only the orientation tag.
ns::Data withExifOrientation(const ns::Data& jpeg, std::uint16_t orientation) {
    // The directory offset 8 counts from the first 'I', not from the six identifier bytes before
    // it. Only the low byte of the orientation is stored, enough for the values 1 to 8.
    ns::Data exif = {'E', 'x', 'i', 'f', 0, 0,
                     'I', 'I', 42, 0, 8, 0, 0, 0,   // little-endian TIFF header, first directory at 8
                     1, 0,                          // one entry
                     0x12, 0x01, 3, 0, 1, 0, 0, 0,  // tag 0x0112, SHORT, count 1
                     static_cast<std::uint8_t>(orientation), 0, 0, 0,
                     0, 0, 0, 0};  // no next directory
    // A JPEG segment length counts its own two bytes but not the FF E1 marker: 32 bytes of EXIF
    // give 34, written high byte first as 00 22, although the TIFF part inside is little-endian.
    const std::size_t length = exif.size() + 2;
    const std::uint8_t marker[] = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length & 0xFF)};
    // Right after the start-of-image marker.
    ns::Data out(jpeg.size() + sizeof marker + exif.size());
    // The start-of-image marker is two bytes long, so jpeg must hold at least those. Each copy
    // returns where the next piece begins.
    auto at = std::copy(jpeg.begin(), jpeg.begin() + 2, out.begin());
    at = std::copy(std::begin(marker), std::end(marker), at);
    at = std::copy(exif.begin(), exif.end(), at);
    std::copy(jpeg.begin() + 2, jpeg.end(), at);
    return out;
}

// PNG is lossless, so the comparison after loading is exact and needs no tolerance.
TEST(ImageTest, PngRoundTripKeepsPixelsAndSize) {
    ImagePtr original = testPicture();
    EXPECT_EQ(original->pixel(0, 0), kWhite);  // row 0 is the top
    EXPECT_EQ(original->pixel(0, 3), kRed);
    auto png = original->pngData();
    ASSERT_TRUE(png);
    std::string path = homePath("picture.png");
    writeFile(path, *png);
    ns::ErrorPtr error;
    ImagePtr loaded = Image::fromFile(path, &error);
    // A null image must end the test here, since the lines below dereference it.
    ASSERT_TRUE(loaded) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(loaded->width(), 6u);
    EXPECT_EQ(loaded->height(), 4u);
    // A file saved from an upright picture has to come back as Up.
    EXPECT_EQ(loaded->orientation(), ImageOrientation::Up);
    for (std::size_t y = 0; y < 4; ++y)
        for (std::size_t x = 0; x < 6; ++x) EXPECT_EQ(loaded->pixel(x, y), original->pixel(x, y));
}

TEST(ImageTest, JpegQualityChangesTheEncoding) {
    auto c = BitmapContext::create(64, 64, PixelFormat::XRGB);
    c->setRGBFillColor(0.2, 0.6, 0.9, 1);
    c->fillRect(Rect(0, 0, 64, 64));
    for (int i = 0; i < 64; ++i) {
        // 37 shares no factor with 64, so the 64 ellipses have 64 different reds: i = 1 gives
        // 37/64, i = 2 gives 10/64.
        c->setRGBFillColor((i * 37 % 64) / 64.0, (i * 11 % 64) / 64.0, (i % 7) / 7.0, 1);
        // Ellipses start at user y = 20 or higher, which leaves the background below that
        // untouched for the probe at the end. Those reaching past the right or top edge are
        // clipped.
        c->fillEllipseInRect(Rect(i % 13 * 5, i % 11 * 6 + 20, 9, 7));
    }
    ImagePtr image = c->makeImage();
    auto low = image->jpegData(0.1);
    auto high = image->jpegData(1.0);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
    ImagePtr decoded = Image::fromData(*high);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isOpaque());
    EXPECT_EQ(decoded->width(), 64u);
    // Row 60 from the top is user y = 64 - 1 - 60 = 3, under the lowest ellipse. Even at quality
    // 1.0 JPEG is lossy, hence the tolerance.
    EXPECT_TRUE(near(decoded->pixel(30, 60), image->pixel(30, 60), 8));  // in the flat part
}

TEST(ImageTest, ExifOrientationIsReportedAndNotApplied) {
    auto jpeg = testPicture(PixelFormat::XRGB)->jpegData(0.9);
    ASSERT_TRUE(jpeg);
    // Pairs the number stored in the EXIF tag with the orientation the loader must report for it.
    struct Case {
        std::uint16_t exif;
        ImageOrientation orientation;
    } cases[] = {
        {1, ImageOrientation::Up},           {2, ImageOrientation::UpMirrored},
        {3, ImageOrientation::Down},         {4, ImageOrientation::DownMirrored},
        {5, ImageOrientation::LeftMirrored}, {6, ImageOrientation::Right},
        {7, ImageOrientation::RightMirrored}, {8, ImageOrientation::Left},
    };
    for (const Case& c : cases) {
        // Each case has its own file name, so none can pass by reading the file of another.
        std::string path = homePath("oriented-" + std::to_string(c.exif) + ".jpg");
        writeFile(path, withExifOrientation(*jpeg, c.exif));
        ImagePtr image = Image::fromFile(path);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->orientation(), c.orientation) << c.exif;
        // The stored pixels stay as they are: 6 wide, white on top, red on the left.
        EXPECT_EQ(image->width(), 6u);
        EXPECT_EQ(image->height(), 4u);
        // The tolerance is wide because the picture is smaller than one 8 x 8 JPEG block, and
        // compression smears its hard colour edges. Red and white still stay far enough apart to
        // reveal a turned or flipped picture.
        EXPECT_TRUE(near(image->pixel(0, 3), kRed, 60)) << image->pixel(0, 3);
        EXPECT_TRUE(near(image->pixel(3, 0), kWhite, 60)) << image->pixel(3, 0);
    }
}

TEST(ImageTest, FilesThatAreNotImagesAreAnErrorOfTheirOwn) {
    // The name ends in .png but the bytes are text, so the content has to decide and not the
    // extension.
    std::string text = homePath("notes.png");
    writeFile(text, ns::Data{'h', 'e', 'l', 'l', 'o'});
    // The folder case needs DORVO_HOME to be set, since a std::string cannot be built from a null
    // pointer.
    struct Case {
        std::string path;
        long code;
    } cases[] = {
        {text, kFileReadCorruptFileError},
        {homePath("missing.png"), kFileReadNoSuchFileError},
        {std::string(std::getenv("DORVO_HOME")), kFileReadUnknownError},  // a folder
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that an error left by one case cannot satisfy the check of
        // the next.
        ns::ErrorPtr error;
        EXPECT_FALSE(Image::fromFile(c.path, &error));
        ASSERT_TRUE(error) << c.path;
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), c.code) << c.path;
        EXPECT_NE(error->code(), 12);
    }
    ns::ErrorPtr error;
    // Bytes in memory that cannot be decoded give the same code as a corrupt file.
    EXPECT_FALSE(Image::fromData(ns::Data{1, 2, 3}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kFileReadCorruptFileError);
}

TEST(ImageTest, ScalingGivesTheExactSize) {
    ImagePtr picture = testPicture();
    ImagePtr scaled = picture->scaled(60, 40);
    EXPECT_EQ(scaled->width(), 60u);
    EXPECT_EQ(scaled->height(), 40u);
    // Each source pixel becomes a 10 x 10 block, so (5, 35) comes from source pixel (0, 3), (55,
    // 35) from (5, 3) and (30, 2) from (3, 0). The probes keep clear of the colour borders, where
    // interpolation mixes neighbours.
    EXPECT_TRUE(near(scaled->pixel(5, 35), kRed, 8));
    EXPECT_TRUE(near(scaled->pixel(55, 35), kBlue, 8));
    EXPECT_TRUE(near(scaled->pixel(30, 2), kWhite, 8));
    EXPECT_EQ(picture->width(), 6u);  // the original is unchanged
}

TEST(ImageTest, SnapshotsAreIndependentOfLaterDrawing) {
    auto c = BitmapContext::create(4, 4, PixelFormat::RGBAPremultiplied);
    // Taken before any drawing, so it must stay fully transparent even though the context is
    // filled afterwards.
    ImagePtr before = c->makeImage();
    c->setRGBFillColor(1, 0, 0, 1);
    c->fillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(before->pixel(1, 1), kClear);
    EXPECT_EQ(c->makeImage()->pixel(1, 1), kRed);
    EXPECT_EQ(at(*c, 1, 1), kRed);
}

}  // namespace
}  // namespace cg

namespace cg {
namespace {

TEST(ImageTest, AnotherOrientationSharesThePixelsAndACropKeepsTheOrientation) {
    const ImagePtr picture = testPicture();
    const ImagePtr left = picture->withOrientation(ImageOrientation::Left);
    EXPECT_EQ(left->orientation(), ImageOrientation::Left);
    // Equal addresses show that only the orientation differs and that no pixels were copied.
    EXPECT_EQ(left->bytes(), picture->bytes());
    EXPECT_EQ(picture->orientation(), ImageOrientation::Up);

    // Crop rectangles count from the top-left in stored pixels. A wantW of 0 stands for a null
    // result. In the clipped case 6 - 4 = 2 columns and 4 - 2 = 2 rows remain.
    const struct {
        std::size_t x, y, w, h;
        std::size_t wantW, wantH;
    } cases[] = {
        {2, 1, 2, 3, 2, 3},    // the green middle, below the white row
        {4, 2, 10, 10, 2, 2},  // clipped to the bitmap
        {6, 0, 1, 1, 0, 0},    // outside: nothing
        {0, 4, 1, 1, 0, 0},
        {1, 1, 0, 2, 0, 0},    // no area
    };
    for (const auto& c : cases) {
        // Cropping the turned copy shows that the rectangle is not turned along with the
        // orientation: 2 x 3 stays 2 x 3.
        const ImagePtr part = left->cropped(c.x, c.y, c.w, c.h);
        if (c.wantW == 0) {
            EXPECT_EQ(part, nullptr) << c.x << "," << c.y;
            continue;
        }
        ASSERT_TRUE(part);
        EXPECT_EQ(part->width(), c.wantW);
        EXPECT_EQ(part->height(), c.wantH);
        EXPECT_EQ(part->orientation(), ImageOrientation::Left);
        for (std::size_t y = 0; y < c.wantH; ++y)
            for (std::size_t x = 0; x < c.wantW; ++x) EXPECT_EQ(part->pixel(x, y), picture->pixel(c.x + x, c.y + y));
        // The part is read where the whole keeps it, not copied.
        EXPECT_EQ(part->bytes(), picture->bytes() + c.y * picture->bytesPerRow() + c.x * 4);
        // A crop keeps the row stride of the whole, so its rows are not packed: code that walks
        // the bytes must step by bytesPerRow, not by width * 4.
        EXPECT_EQ(part->bytesPerRow(), picture->bytesPerRow());
    }
}

TEST(ImageTest, ACropOfACropAndItsTurnedCopyOutliveTheWholeAndReadTheSamePixels) {
    ImagePtr picture = testPicture();
    // The expected pixels are copied out first, because picture is released before the crop is
    // read.
    std::vector<std::array<std::uint8_t, 4>> expected;
    for (std::size_t y = 2; y < 4; ++y)
        for (std::size_t x = 2; x < 4; ++x) expected.push_back(picture->pixel(x, y));
    // Offsets add up: (1, 1) inside (1, 1) is (2, 2) of the whole, so the result covers columns 2
    // to 3 and rows 2 to 3.
    ImagePtr inner = picture->cropped(1, 1, 4, 3)->cropped(1, 1, 2, 2)->withOrientation(ImageOrientation::Down);
    // The intermediate images were temporaries and are gone too, so inner alone has to keep the
    // shared pixels alive.
    picture.reset();
    ASSERT_TRUE(inner);
    std::vector<std::array<std::uint8_t, 4>> got;
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 2; ++x) got.push_back(inner->pixel(x, y));
    // Down does not reorder what pixel() returns; the orientation is only a label on the stored
    // pixels.
    EXPECT_EQ(got, expected);
    // Encoding has to cope with rows that lie further apart than the crop is wide.
    EXPECT_TRUE(inner->pngData());
}

}  // namespace
}  // namespace cg
