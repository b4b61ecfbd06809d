/*
 * Checks the colour model through its public calls: which representation is the source, which are
 * valid, and what conversions between RGB, HSV, Lab and CMYK yield. Much of it pins the effect of
 * reads, since asking for another representation can make that one the source. Components run from
 * 0 to 1, apart from setHSVValue, which takes degrees and percent.
 */
#include <gtest/gtest.h>

#include "themes/tintra/color.h"

namespace {

using tintra::Color;

// Counts change notices and still passes them to Color, so its own handling goes on as usual.
class CountingColor : public Color {
public:
    using Color::Color;
    void valueChanged(int code) override {
        ++changes;
        Color::valueChanged(code);
    }
    int changes = 0;
};

void expectComponents(const std::array<double, 3>& actual, double a, double b, double c, double tolerance = 1e-9) {
    EXPECT_NEAR(actual[0], a, tolerance);
    EXPECT_NEAR(actual[1], b, tolerance);
    EXPECT_NEAR(actual[2], c, tolerance);
}

TEST(TintraColor, AColourMadeFromZeroHasNoSource) {
    Color color(0);
    EXPECT_EQ(color.validFlags(), 0u);
    EXPECT_EQ(color.sourceSpace(), 0u);
    // The derived RGB becomes valid but not the source, which stays 0.
    expectComponents(color.rgb().components(), 0, 0, 0);
    EXPECT_EQ(color.validFlags(), tintra::kColorSpaceRGB);
    EXPECT_EQ(color.sourceSpace(), 0u);
}

TEST(TintraColor, SetHexMakesRGBTheSource) {
    Color color(0);
    color.set_hex(0x336699);
    expectComponents(color.rgb().components(), 0.2, 0.4, 0.6);
    EXPECT_EQ(color.sourceSpace(), tintra::kColorSpaceRGB);
    EXPECT_EQ(color.validFlags(), tintra::kColorSpaceRGB);
}

TEST(TintraColor, SettingTheSameValueTwiceNotifiesOnce) {
    CountingColor color(0);
    color.setHSVRawValue(0.5, 0.5, 0.5);
    color.setHSVRawValue(0.5, 0.5, 0.5);
    EXPECT_EQ(color.changes, 1);
    color.setLABRawValue(0, 0, 0);  // a new object already holds zeros
    EXPECT_EQ(color.changes, 1);
}

// Hue wraps round, so −0.25 becomes 0.75 and 360 degrees 0, while 1.5 and −2 are clamped to 1 and
// 0.
TEST(TintraColor, SettersClampAndWrapTheHue) {
    Color color(0);
    color.setHSVRawValue(-0.25, 1.5, -2);
    expectComponents(color.hsv().components(), 0.75, 1, 0);
    color.setHSVValue(360, 50, 50);
    expectComponents(color.hsv().components(), 0, 0.5, 0.5);
}

TEST(TintraColor, GreyHasNoHueOrSaturation) {
    Color grey(0);
    grey.setCMYKRawValue(0, 0, 0, 0.5);
    expectComponents(grey.hsv().components(), 0, 0, 0.5);
}

TEST(TintraColor, BlackKeepsTheHueAndSaturationOfBefore) {
    Color color(0);
    color.set_hex(0xFF0000);
    expectComponents(color.hsv().components(), 0, 1, 1);
    EXPECT_EQ(color.sourceSpace(), tintra::kColorSpaceHSV);  // the derived HSV differed from zeros
    // Black has no hue or saturation of its own, so the saturation of 1 is still that of red.
    color.set_hex(0);
    expectComponents(color.hsv().components(), 0, 1, 0);
}

TEST(TintraColor, ReadingHSVMakesItTheSourceSoRGBIsDerivedBack) {
    Color color(0x336699);
    color.hsv();
    EXPECT_EQ(color.sourceSpace(), tintra::kColorSpaceHSV);
    EXPECT_EQ(color.validFlags(), tintra::kColorSpaceHSV);
    // RGB lost its valid flag through the read and is computed back from HSV, so the round trip
    // has to hold to 1e-12.
    expectComponents(color.rgb().components(), 0.2, 0.4, 0.6, 1e-12);
}

TEST(TintraColor, LabOfWhite) {
    Color color(0xFFFFFF);
    expectComponents(color.lab().components(), 1, 128.0 / 255, 128.0 / 255, 1e-6);
    EXPECT_EQ(color.validFlags(), tintra::kColorSpaceLAB);
    EXPECT_EQ(color.sourceSpace(), tintra::kColorSpaceLAB);
    // Back through XYZ with the model's rounded coefficients: close to white, not exactly.
    expectComponents(color.rgb().components(), 1, 1, 1, 2e-3);
}

TEST(TintraColor, CMYKToRGB) {
    Color color(0);
    // Black of 0.2 leaves 0.8 for the inks: (1 − 0.5) × 0.8 = 0.4 for green, and full yellow
    // leaves no blue.
    color.setCMYKRawValue(0, 0.5, 1, 0.2);
    expectComponents(color.rgb().components(), 0.8, 0.4, 0, 1e-12);
}

TEST(TintraColor, HSVToRGB) {
    // The last case falls between two pure hues: 0.75 is halfway from blue to magenta, so red lies
    // midway between 0.5 and 1.
    const std::pair<std::array<double, 3>, std::array<double, 3>> cases[] = {
        {{0.5, 1, 1}, {0, 1, 1}}, {{0, 1, 1}, {1, 0, 0}}, {{1.0 / 3, 1, 0.5}, {0, 0.5, 0}}, {{0.75, 0.5, 1}, {0.75, 0.5, 1}},
    };
    for (const auto& [hsv, rgb] : cases) {
        Color color(0);
        color.setHSVRawValue(hsv[0], hsv[1], hsv[2]);
        expectComponents(color.rgb().components(), rgb[0], rgb[1], rgb[2], 1e-12);
    }
}

TEST(TintraColor, LabToRGBForKnownColours) {
    // Mid grey: L 53.39 has a and b at 0.
    Color grey(0);
    grey.setLABRawValue(0.5339, 128.0 / 255, 128.0 / 255);
    const auto& rgb = grey.rgb();
    EXPECT_NEAR(rgb.r(), 0.5, 5e-3);
    EXPECT_NEAR(rgb.g(), 0.5, 5e-3);
    EXPECT_NEAR(rgb.b(), 0.5, 5e-3);
}

TEST(TintraColor, CopiesOwnTheirRepresentations) {
    CountingColor original(0x336699);
    original.hsv();
    Color copy(original);
    EXPECT_EQ(copy.validFlags(), original.validFlags());
    EXPECT_EQ(copy.sourceSpace(), original.sourceSpace());
    // Changing the original must not reach the copy made before.
    original.set_hex(0xFFFFFF);
    expectComponents(copy.rgb().components(), 0.2, 0.4, 0.6, 1e-12);

    Color assigned(0);
    assigned = original;
    expectComponents(assigned.rgb().components(), 1, 1, 1);
    assigned.set_hex(0);  // tells the assigned colour, not the original
    expectComponents(original.rgb().components(), 1, 1, 1);
}

}  // namespace
