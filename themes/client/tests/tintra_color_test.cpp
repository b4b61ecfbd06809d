/*
 * Checks the colour values of the theme client: conversion to RGB and between RGB and HSB,
 * clamping, and the round trips through a dictionary and a keyed archive. Components are
 * fractions, normally 0 to 1, and a colour carries its space with it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/keyed_archive.h"
#include "themes/client/tintra_color.h"

namespace {

// The space is checked as well as the numbers, since an HSB colour could hold the same three
// components. ASSERT_TRUE leaves this helper on a null colour before it is dereferenced.
void expectRGB(const TintraColorPtr& c, float r, float g, float b, float tolerance = 1e-5f) {
    ASSERT_TRUE(c);
    EXPECT_EQ(c->colorSpace(), TintraColorSpace::defaultRGB());
    EXPECT_NEAR(c->component(0), r, tolerance);
    EXPECT_NEAR(c->component(1), g, tolerance);
    EXPECT_NEAR(c->component(2), b, tolerance);
}

TEST(TintraServiceColor, CMYKAndLabConvertToRGB) {
    expectRGB(TintraColor::convertToRGBWithCMYK(0, 0, 0, 0), 1, 1, 1);
    expectRGB(TintraColor::convertToRGBWithCMYK(1, 0, 0, 0), 0, 1, 1);
    // Full black gives 0 in each channel whatever the other three inks are.
    expectRGB(TintraColor::convertToRGBWithCMYK(0.3f, 0.6f, 0.9f, 1), 0, 0, 0);
    // Lab's a and b are passed as fractions too: 128/255 is the neutral point, so these colours
    // come out grey.
    const float grey = 128.0f / 255;
    const auto white = TintraColor::convertToRGBWithLAB(1, grey, grey);
    for (int i = 0; i < 3; ++i) EXPECT_GT(white->component(i), 0.9999f);
    EXPECT_EQ(white->component(1), 1) << "green is clamped";
    // Lightness 0.5 is L* 50: Y = (66/116)^3, about 0.184, which the sRGB curve turns into 0.466.
    expectRGB(TintraColor::convertToRGBWithLAB(0.5f, grey, grey), 0.4663f, 0.4663f, 0.4663f, 2e-4f);
    expectRGB(TintraColor::convertToRGBWithLAB(0, grey, grey), 0.00005f, 0.00005f, 0.00005f, 2e-5f);
}

TEST(TintraServiceColor, ConversionsBetweenTheSpacesAlwaysMakeANewClampedValue) {
    expectRGB(TintraColorSpace::defaultRGB()->convert(*TintraColor::colorWithHueSaturationBrightness(1, 1, 1)), 1, 0, 0);
    const auto pink = TintraColorSpace::defaultHSB()->convert(*TintraColor::colorWithRedGreenBlue(1, 0, 0.5f));
    EXPECT_EQ(pink->colorSpace(), TintraColorSpace::defaultHSB());
    // Red is the largest channel, so the hue is (0 - 0.5) / 6 = -0.0833, which wraps to 0.9167.
    EXPECT_NEAR(pink->component(0), 0.9167f, 1e-4);
    EXPECT_EQ(pink->component(1), 1);
    EXPECT_EQ(pink->component(2), 1);
    const float two[3] = {2, 0.5f, -1};
    const auto loud = TintraColor::make(TintraColorSpace::defaultRGB(), two);
    const auto clamped = TintraColorSpace::defaultRGB()->convert(*loud);
    // This compares the pointers: even a conversion to the colour's own space returns another
    // object.
    EXPECT_NE(clamped, loud);
    expectRGB(clamped, 1, 0.5f, 0);
    // Hues outside 0..1 wrap around; black has hue and saturation 0.
    expectRGB(TintraColorSpace::defaultRGB()->convert(*TintraColor::make(TintraColorSpace::defaultHSB(),
                                                                         std::array<float, 3>{1.5f, 1, 1}.data())),
              0, 1, 1);
    const auto black = TintraColorSpace::defaultHSB()->convert(*TintraColor::colorWithRedGreenBlue(0, 0, 0));
    EXPECT_EQ(black->component(0), 0);
    EXPECT_EQ(black->component(1), 0);
    // colorWithRedGreenBlue clamps while building: not-a-number becomes 0, 3 becomes 1 and -2
    // becomes 0.
    const auto nan = TintraColor::colorWithRedGreenBlue(std::nanf(""), 3, -2);
    expectRGB(nan, 0, 1, 0);
}

TEST(TintraServiceColor, DictionaryArchiveAndDescription) {
    const auto c = TintraColor::colorWithRedGreenBlue(0.5f, 0.25f, 1);
    EXPECT_EQ(c->description(), "RGB: 0.5 0.25 1");
    EXPECT_EQ(TintraColor::colorWithHueSaturationBrightness(0.5f, 0.25f, 1)->description(), "HSB: 0.5 0.25 1");
    const auto back = TintraColor::fromDictionary(ns::Value(c->toDictionary()));
    expectRGB(back, 0.5f, 0.25f, 1);
    // A dictionary lacking its space or a component gives null, not a colour with a default filled
    // in.
    ns::Dictionary noSpace = c->toDictionary();
    noSpace.erase("cSpace");
    EXPECT_EQ(TintraColor::fromDictionary(ns::Value(noSpace)), nullptr);
    ns::Dictionary noComponent = c->toDictionary();
    noComponent.erase("component2");
    EXPECT_EQ(TintraColor::fromDictionary(ns::Value(noComponent)), nullptr);
    EXPECT_EQ(TintraColor::fromDictionary(ns::Value()), nullptr);
    // CMYK can be converted from, but it is no space a stored colour may have.
    EXPECT_EQ(TintraColorSpace::fromDictionary(ns::Value(ns::Dictionary{{"colorSpace", ns::Value("CMYK")}})), nullptr);
    EXPECT_EQ(TintraColorSpace::defaultHSB()->toDictionary().at("colorSpace").stringValue(), "HSB");

    // make() keeps components outside 0 to 1, and the archive must return them unclamped.
    const float odd[3] = {1.5f, -0.25f, 0.75f};
    const auto data = ns::KeyedArchiver::archivedDataWithRootObject(
        ns::Variant(TintraColor::make(TintraColorSpace::defaultHSB(), odd)));
    ASSERT_TRUE(data);
    const auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data).objectAs<TintraColor>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->colorSpace(), TintraColorSpace::defaultHSB());
    EXPECT_EQ(decoded->component(0), 1.5f);
    EXPECT_EQ(decoded->component(1), -0.25f);
}

}  // namespace
