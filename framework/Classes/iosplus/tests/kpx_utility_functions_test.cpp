/*
 * Runs small free helpers for geometry, colours, the device, files, base64 and images against
 * inputs whose results can be worked out by hand. Several tests loop over a table of input and
 * expected output, and most of those loops stream the input into the failure message so that a
 * failing row can be told apart. Two local builders supply rotations in degrees and images whose
 * red channel numbers the pixels. Screen scale and orientation are shared by the whole process, so
 * the device test resets both before it starts and again after its last change.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/Classes/iosplus/kpx_base64_encoding.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "framework/Classes/iosplus/kpx_image_functions.h"
#include "framework/Classes/iosplus/kpx_network.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/strings.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace {

// makeRotation is given radians, so the tables below can use degrees: 90 becomes pi / 2.
cg::AffineTransform rotationDegrees(double degrees) {
    return cg::AffineTransform::makeRotation(degrees * std::numbers::pi / 180);
}

TEST(KPXGeometryFunctions, PinsPointsIntoARect) {
    const cg::Rect rect(0, 0, 100, 100);
    // Each coordinate is clamped by itself: (-5, 50) moves only in x, to (0, 50). The far edges
    // belong to the range, so a result may lie on x = 100 or y = 100, and an inside point comes
    // back unchanged.
    const std::pair<cg::Point, cg::Point> cases[] = {
        {{-5, 50}, {0, 50}}, {{150, 50}, {100, 50}}, {{50, -1}, {50, 0}}, {{50, 101}, {50, 100}}, {{20, 30}, {20, 30}},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(kpx::CGPinPointInRect(in, rect), out);
}

TEST(KPXGeometryFunctions, Arithmetic) {
    EXPECT_EQ(kpx::CGSubtractPoint({5, 7}, {1, 2}), (cg::Point{4, 5}));
    EXPECT_EQ(kpx::CGAddPoint({5, 7}, {1, 2}), (cg::Point{6, 9}));
    EXPECT_EQ(kpx::CGScalePoint({5, 7}, 2, 3), (cg::Point{10, 21}));
    EXPECT_DOUBLE_EQ(kpx::CGVectorLength({3, 4}), 5);
    EXPECT_DOUBLE_EQ(kpx::CGDistanceBetweenPoints({1, 1}, {4, 5}), 5);
    // Origin and size are both scaled, x and width by 2, y and height by 3.
    EXPECT_EQ(kpx::CGScaleRect({1, 2, 3, 4}, 2, 3), cg::Rect(2, 6, 6, 12));
    // One number stands for both axes: scales of 2 and -8 give 4, which fits sqrt(|2 * -8|) and
    // not the average of the two. The minus sign of the flip is lost.
    EXPECT_DOUBLE_EQ(kpx::CGAffineTransformGetScale(cg::AffineTransform::makeScale(2, -8)), 4);
    EXPECT_NEAR(kpx::CGAffineTransformGetRotation(rotationDegrees(30)), std::numbers::pi / 6, 1e-12);
}

TEST(KPXGeometryFunctions, OrientationInQuarterTurns) {
    // The angle goes to the nearest quarter turn, counted 0 to 3: 44 degrees gives 0 and 46 gives
    // 1. Negative angles come round the circle, so -90 and 270 both give 3. The rows stay clear of
    // exactly 45 degrees, where rounding in the matrix could tip the result either way.
    const std::pair<double, int> cases[] = {
        {0, 0}, {44, 0}, {46, 1}, {90, 1}, {100, 1}, {180, 2}, {-90, 3}, {-100, 3}, {-180, 2}, {270, 3}, {-46, 3},
    };
    for (const auto& [degrees, quarters] : cases) {
        EXPECT_EQ(kpx::CGAffineTransformGetOrientation(rotationDegrees(degrees)), quarters) << degrees;
    }
}

// Hue is a fraction of a full turn, not degrees: green sits at 1/3 and blue at 2/3.
struct HSV {
    float h, s, v;
};

TEST(KPXColorFunctions, RGBToHSV) {
    // Grey and black have no hue of their own, and 0 is expected for both hue and saturation.
    // Magenta is expected at 5/6 and not at the equal angle -1/6, so callers get hues that aren't
    // negative.
    const std::pair<std::array<float, 3>, HSV> cases[] = {
        {{1, 0, 0}, {0, 1, 1}},     {{0, 0, 1}, {2.0f / 3, 1, 1}}, {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {{0, 1, 0}, {1.0f / 3, 1, 1}}, {{1, 0, 1}, {5.0f / 6, 1, 1}}, {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& [rgb, hsv] : cases) {
        // No row expects -1, so an output that is never written fails the checks.
        float h = -1, s = -1, v = -1;
        kpx::RGBToHSV(rgb[0], rgb[1], rgb[2], h, s, v);
        EXPECT_NEAR(h, hsv.h, 1e-6);
        EXPECT_NEAR(s, hsv.s, 1e-6);
        EXPECT_NEAR(v, hsv.v, 1e-6);
    }
}

TEST(KPXColorFunctions, HSVToRGBRoundTripsAndWrapsTheHue) {
    // Hue is circular: 0, 1 and 2 are all red, and 1.5 and -0.5 equal 0.5. With saturation 0 the
    // hue has no effect and each channel equals the value. The row with -1e-9 is a rounding trap,
    // because adding 1 to it in float gives exactly 1, which must still be red. NaN counts as hue
    // 0.
    const std::pair<HSV, std::array<float, 3>> cases[] = {
        {{0, 1, 1}, {1, 0, 0}},        {{1, 1, 1}, {1, 0, 0}},       {{0.5f, 1, 1}, {0, 1, 1}},
        {{2.0f / 3, 1, 1}, {0, 0, 1}}, {{0.3f, 0, 0.25f}, {0.25f, 0.25f, 0.25f}},
        // Hues outside [0, 1] wrap around the circle instead of leaving the outputs unwritten.
        {{1.5f, 1, 1}, {0, 1, 1}},     {{-0.5f, 1, 1}, {0, 1, 1}},   {{2, 1, 1}, {1, 0, 0}},
        {{-1e-9f, 1, 1}, {1, 0, 0}},   {{NAN, 1, 1}, {1, 0, 0}},
    };
    for (const auto& [hsv, rgb] : cases) {
        float r = -7, g = -7, b = -7;
        kpx::HSVToRGB(hsv.h, hsv.s, hsv.v, r, g, b);
        EXPECT_NEAR(r, rgb[0], 1e-5) << hsv.h;
        EXPECT_NEAR(g, rgb[1], 1e-5) << hsv.h;
        EXPECT_NEAR(b, rgb[2], 1e-5) << hsv.h;
    }
    // Blue is the largest channel both times, with red once below green and once above it, so the
    // hue falls on either side of pure blue.
    for (float red : {0.1f, 0.7f}) {
        float h, s, v, r, g, b;
        kpx::RGBToHSV(red, 0.4f, 0.9f, h, s, v);
        kpx::HSVToRGB(h, s, v, r, g, b);
        EXPECT_NEAR(r, red, 1e-5);
        EXPECT_NEAR(g, 0.4f, 1e-5);
        EXPECT_NEAR(b, 0.9f, 1e-5);
    }
}

TEST(KPXColorFunctions, HexColours) {
    // Red, green and blue are packed from the high byte down: 0x0178CF splits into 0x01, 0x78 and
    // 0xCF, each divided by 255.
    const auto c = kpx::UIColorWithHex(0x0178CF, 0.5f);
    EXPECT_NEAR(c.components()[0], 1 / 255.0, 1e-6);
    EXPECT_NEAR(c.components()[1], 0x78 / 255.0, 1e-6);
    EXPECT_NEAR(c.components()[2], 0xCF / 255.0, 1e-6);
    EXPECT_NEAR(c.alpha(), 0.5, 1e-6);
    // A single level from 0 to 255 fills the channels: 51 / 255 = 0.2. Alpha isn't passed and
    // comes out as 1.
    const auto grey = kpx::UIColorWithHexGray(51);
    EXPECT_NEAR(grey.components()[0], 0.2, 1e-9);
    EXPECT_NEAR(grey.components()[2], 0.2, 1e-9);
    EXPECT_EQ(grey.alpha(), 1);
}

TEST(KPXDeviceFunctions, TheDesktopIsATabletWithTheUserInterfacesOrientationAndScale) {
    ui::Screen::resetForTesting();
    ui::resetOrientationsForTesting();
    EXPECT_TRUE(kpx::UIDeviceCurrentDeviceIsPad());
    EXPECT_FALSE(kpx::UIDeviceCurrentDeviceIsPhone());
    EXPECT_FALSE(kpx::UIDeviceCurrentDeviceIsShortPhone());
    EXPECT_TRUE(kpx::UIDeviceIsPortraitOrientation());
    EXPECT_EQ(kpx::UIScreenMainScreenScale(), 1.0f);
    EXPECT_FALSE(kpx::UIScreenMainScreenHasRetinaDisplay());
    // Portrait is judged by the status bar's orientation, and upside down counts as portrait too.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_FALSE(kpx::UIDeviceIsPortraitOrientation());
    ui::setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    EXPECT_TRUE(kpx::UIDeviceIsPortraitOrientation());
    // The retina answer follows the scale: false at 1, true at 2.
    ui::Screen::mainScreen()->setScale(2);
    EXPECT_EQ(kpx::UIScreenMainScreenScale(), 2.0f);
    EXPECT_TRUE(kpx::UIScreenMainScreenHasRetinaDisplay());
    ui::Screen::resetForTesting();
    ui::resetOrientationsForTesting();
    EXPECT_TRUE(kpx::CurrentOSVersionIs5_0OrLater());
    EXPECT_TRUE(kpx::CurrentOSVersionIs7_0OrLater());
    (void)KPXNetwork::wiFiAvailable();  // answers from the machine; only that it answers is portable
    (void)KPXNetwork::connectedToNetwork();
}

TEST(KPXFileFunctions, Guids) {
    const std::string guid = kpx::GuidString();
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_TRUE(kpx::isGuidString(guid));
    EXPECT_NE(kpx::GuidString(), guid);
    // The check accepts upper case only and allows no spaces around the text. A GUID without
    // letters would lower-case to itself and pass, but a random one made of digits alone is too
    // rare to matter here.
    EXPECT_FALSE(kpx::isGuidString(ns::lowercased(guid)));
    EXPECT_FALSE(kpx::isGuidString(" " + guid + " "));
    EXPECT_FALSE(kpx::isGuidString(""));
}

TEST(KPXFileFunctions, FoldersAndTemporaryNames) {
    const std::string root = ns::paths::dataRoot();
    EXPECT_EQ(kpx::NSDocumentsDirectory(), root + "/Documents");
    EXPECT_EQ(kpx::NSPrivateDocumentsDirectory(), root + "/Library/Private Documents");
    EXPECT_EQ(kpx::NSGetUserDirectory(kpx::NSCachesDirectory), root + "/Library/Caches");
    EXPECT_EQ(kpx::NSGetUserDirectory(99), "");

    const std::string plain = kpx::NSTemporaryFilePath();
    // The search for a dot starts after this prefix, since the directory's own path may contain
    // dots. That is why the prefix is asserted first.
    const std::string prefix = ns::paths::temporaryDirectory() + "/temp";
    ASSERT_TRUE(ns::hasPrefix(plain, prefix));
    EXPECT_EQ(plain.find('.', prefix.size()), std::string::npos);  // no extension asked for
    // The extension is passed without its dot, and the function adds it.
    EXPECT_TRUE(ns::hasSuffix(kpx::NSTemporaryFilePath(std::string("zip")), ".zip"));
}

TEST(KPXFileFunctions, TemporaryNamesNeverRepeatAcrossThreads) {
    // Two packs on the file-system queue at once must never share a path.
    constexpr int kThreads = 4, kPerThread = 500;
    // The outer vector has its full size before any thread starts and each thread appends only to
    // its own inner one, so no lock is needed.
    std::vector<std::vector<std::string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value, because the loop changes t while the threads are
        // running.
        threads.emplace_back([&names, t] {
            for (int i = 0; i < kPerThread; ++i) names[t].push_back(kpx::NSTemporaryFilePath(std::string("dorvo")));
        });
    }
    // The lists may be read only after the join; reading them earlier would race with push_back.
    for (auto& thread : threads) thread.join();
    // The set drops duplicates, so 4 threads with 500 names each must leave 2000 entries. One
    // repeat would leave 1999.
    std::set<std::string> unique;
    for (const auto& list : names) unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(KPXFileFunctions, FloatRoundedToString) {
    struct Case {
        float value;
        int digits;
        const char* text;
    };
    // Exact halves go away from zero: -1.25 gives -1.3 and 0.5 gives 1, where rounding to even
    // would give -1.2 and 0. Digits are an upper limit with no zeros added, so 0 with 3 digits
    // stays "0". Large values switch to six significant digits with an exponent.
    const Case cases[] = {
        {2.349f, 1, "2.3"}, {0, 3, "0"}, {12.5f, 1, "12.5"}, {0.333f, 2, "0.33"}, {2.35f, 0, "2"},
        {-1.25f, 1, "-1.3"}, {1234567.0f, 0, "1.23457e+06"}, {0.5f, 0, "1"},
    };
    // The text must keep its decimal point even where the locale writes a comma. If the locale
    // isn't installed, setlocale returns null and changes nothing, and the rows run under the
    // current one.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma locale, when present
    for (const auto& c : cases) EXPECT_EQ(kpx::FloatRoundedToString(c.value, c.digits), c.text) << c.value;
    // The pointer holds the result of the switch, not the earlier locale, so the reset to C
    // happens only if the switch worked.
    if (previous) std::setlocale(LC_NUMERIC, "C");
}

TEST(KPXBase64Encoding, Encodes) {
    // Three bytes become four characters, and = fills up a short last group: one byte gives two
    // characters and ==, two bytes give three and =. The bytes ff fe fd reach the end of the
    // alphabet, where / stands for 63.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(KPXBase64Encoding::encode(ns::Data(bytes.begin(), bytes.end()), 64), text);
    }
}

TEST(KPXBase64Encoding, Decodes) {
    // The decoder is lenient: spaces and line breaks are skipped, padding may be missing, and the
    // first = ends the input, so "YWI=anything" gives "ab". Each character carries 6 bits, so a
    // byte needs two of them: the lone "Y" yields nothing, while "YWJjZGU" yields 3 + 2 bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"YWJj", "abc"},       {"YW Jj", "abc"},    {"YWI=", "ab"},      {"YWI=anything", "ab"},
        {"YQ==", "a"},         {"YWI", "ab"},       {"YQ", "a"},         {"YWJjZA", "abcd"},
        {"Y", ""},             {"", ""},            {"YW\r\nJj\n", "abc"}, {"//79", "\xff\xfe\xfd"},
        {"YWJjZGU", "abcde"},  {"=YWJj", ""},
    };
    for (const auto& [text, bytes] : cases) {
        const ns::Data decoded = KPXBase64Encoding::decode(text);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes) << text;
    }
}

// The pixel stored at (x, y) gets red y * w + x. The cast to a byte wraps after 255, so numbers
// are unique only in small images such as 3 × 2 or 4 × 4, and only those tests read pixels back.
cg::ImagePtr imageWithPixels(std::size_t w, std::size_t h, cg::ImageOrientation orientation) {
    std::vector<std::uint8_t> pixels(w * h * 4);
    for (std::size_t i = 0; i < w * h; ++i) {
        pixels[i * 4] = static_cast<std::uint8_t>(i);  // red counts pixels in memory order
        // Full alpha makes premultiplied and plain red the same, so the number survives.
        pixels[i * 4 + 3] = 255;
    }
    return cg::Image::fromPixels(pixels.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied, orientation);
}

TEST(KPXImageFunctions, FitsAndResizes) {
    auto image = imageWithPixels(100, 50, cg::ImageOrientation::Up);
    // The smaller ratio wins and the shape is kept: min(200 / 100, 200 / 50) = 2 gives 200 × 100.
    // Small images are thus enlarged too.
    auto fitted = kpx::UIImageFitImage(image, {200, 200});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->width(), 200u);
    EXPECT_EQ(fitted->height(), 100u);
    // Here the width decides: min(10 / 100, 40 / 50) = 0.1 gives 10 × 5.
    auto shrunk = kpx::UIImageFitImage(image, {10, 40});
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->width(), 10u);
    EXPECT_EQ(shrunk->height(), 5u);
    // A side of zero gives null, so callers must check the result.
    EXPECT_EQ(kpx::UIImageCreateResizedImage(image, {0, 10}), nullptr);
    // Fractions are rounded up to whole pixels: 10.2 gives 11.
    auto odd = kpx::UIImageCreateResizedImage(image, {10.2, 4.5});
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->width(), 11u);
    EXPECT_EQ(odd->height(), 5u);
}

TEST(KPXImageFunctions, ResizingTurnsTheImageUpright) {
    // A 3 × 2 bitmap shown turned a quarter is 2 wide and 3 high.
    auto image = imageWithPixels(3, 2, cg::ImageOrientation::Right);
    EXPECT_EQ(kpx::UIImageSize(*image), (cg::Size{2, 3}));
    // The size is meant as displayed, so this keeps one stored pixel per result pixel and no
    // blending disturbs the red numbers.
    auto upright = kpx::UIImageCreateResizedImage(image, {2, 3});
    ASSERT_TRUE(upright);
    // The turn is now in the pixels themselves; any other orientation would turn the image a
    // second time when shown.
    EXPECT_EQ(upright->orientation(), cg::ImageOrientation::Up);
    ASSERT_EQ(upright->width(), 2u);
    ASSERT_EQ(upright->height(), 3u);
    // "Right": the bitmap's left column becomes the top row, read from the bottom of the bitmap.
    EXPECT_EQ(upright->pixel(0, 0)[0], 3);  // stored (0, 1)
    EXPECT_EQ(upright->pixel(1, 0)[0], 0);  // stored (0, 0)
    EXPECT_EQ(upright->pixel(0, 2)[0], 5);  // stored (2, 1)
}

TEST(KPXImageFunctions, SubImagesArePixelsOfTheBitmap) {
    auto image = imageWithPixels(4, 4, cg::ImageOrientation::Up);
    // The rectangle is clipped to the bitmap: rows 2 to 6 are asked for but only 2 and 3 exist, so
    // the part is 2 × 2. Its first pixel is stored at (1, 2), red 2 * 4 + 1 = 9, and its last at
    // (2, 3), red 3 * 4 + 2 = 14.
    auto part = kpx::UIImageCreateSubImage(image, {1, 2, 2, 5});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->width(), 2u);
    EXPECT_EQ(part->height(), 2u);
    EXPECT_EQ(part->pixel(0, 0)[0], 9);
    EXPECT_EQ(part->pixel(1, 1)[0], 14);
    // Nothing is left after clipping, and the result is null, not an empty image.
    EXPECT_EQ(kpx::UIImageCreateSubImage(image, {10, 10, 2, 2}), nullptr);
}

TEST(KPXImageFunctions, OrientationTransforms) {
    // The translation brings the turned image back to start at the origin: Left sends (x, y) to
    // (20 - y, x), so the corner (30, 20) lands on (0, 30) and the result covers 20 × 30. The last
    // row casts 9, beyond the eight orientations listed, and expects a default transform.
    const std::pair<cg::ImageOrientation, cg::AffineTransform> cases[] = {
        {cg::ImageOrientation::Up, {1, 0, 0, 1, 0, 0}},          {cg::ImageOrientation::Down, {-1, 0, 0, -1, 30, 20}},
        {cg::ImageOrientation::Left, {0, 1, -1, 0, 20, 0}},      {cg::ImageOrientation::Right, {0, -1, 1, 0, 0, 30}},
        {cg::ImageOrientation::UpMirrored, {-1, 0, 0, 1, 30, 0}}, {cg::ImageOrientation::DownMirrored, {1, 0, 0, -1, 0, 20}},
        {cg::ImageOrientation::LeftMirrored, {0, -1, -1, 0, 20, 30}},
        {cg::ImageOrientation::RightMirrored, {0, 1, 1, 0, 0, 0}},
        {static_cast<cg::ImageOrientation>(9), {}},
    };
    for (const auto& [orientation, transform] : cases) {
        EXPECT_EQ(kpx::UIImageOrientationTransform(orientation, 30, 20), transform) << int(orientation);
    }
}

}  // namespace
