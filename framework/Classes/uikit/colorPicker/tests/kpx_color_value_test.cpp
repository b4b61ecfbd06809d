/*
 * Checks how colour values are made, converted between RGB and HSB, and carried through XML,
 * dictionaries and keyed archives. The tests for the stored forms write a value or build the
 * stored form by hand, read it back and compare three components and the colour space. The two
 * default spaces are shared objects, so comparing spaces means comparing pointers. The readers
 * treat an unknown space name differently: XML and dictionary input gives null, while an archive
 * falls back to RGB.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "framework/Classes/model/kpx_xml_document_generator.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"
#include "platform/foundation/property_list.h"

namespace {

// A null value ends this helper but not the calling test, so a caller that goes on to use the
// pointer needs a check of its own. With the default tolerance of 0 the components must match
// exactly.
void expectComponents(const KPXColorValuePtr& value, float a, float b, float c, float tolerance = 0) {
    ASSERT_TRUE(value);
    EXPECT_NEAR(value->component(0), a, tolerance);
    EXPECT_NEAR(value->component(1), b, tolerance);
    EXPECT_NEAR(value->component(2), c, tolerance);
}

// Builds the element by hand so that tests can give the reader texts that differ from what toXML
// writes, such as odd separators or another space name.
KPXXMLElementPtr colorElement(const std::string& space, const std::string& components) {
    auto element = KPXXMLElement::xmlElementWithName("colorValue");
    element->addChild(KPXXMLElement::xmlElementWithNameContents("colorSpace", space));
    element->addChild(KPXXMLElement::xmlElementWithNameContents("components", components));
    return element;
}

TEST(KPXColorValue, ConstructorsClampIntoTheUnitRange) {
    // Each component is clamped by itself: 1.5 drops to 1, -0.2 rises to 0, and NaN, which
    // compares false with both limits, must still end as 0.
    auto rgb = KPXColorValue::colorWithRedGreenBlue(1.5f, -0.2f, NAN);
    expectComponents(rgb, 1, 0, 0);
    EXPECT_EQ(rgb->colorSpace(), KPXColorSpace::defaultRGB());
    auto hsb = KPXColorValue::colorWithHueSaturationBrightness(0.5f, 2, -1);
    expectComponents(hsb, 0.5f, 1, 0);
    EXPECT_EQ(hsb->colorSpace(), KPXColorSpace::defaultHSB());
    // make stores components as given, so 2 and -1 survive here. The conversion test relies on
    // this to hand convert a value outside the unit range.
    const float raw[3] = {2, -1, 0.5f};
    expectComponents(KPXColorValue::make(KPXColorSpace::defaultRGB(), raw), 2, -1, 0.5f);
    EXPECT_NE(KPXColorSpace::defaultRGB(), KPXColorSpace::defaultHSB());
}

TEST(KPXColorValue, ConvertAlwaysMakesANewClampedValue) {
    auto red = KPXColorValue::colorWithRedGreenBlue(1, 0, 0);
    // Converting to the space a value already has still yields another object. Code that compares
    // pointers therefore can't tell from them whether the colour changed.
    auto same = KPXColorSpace::defaultRGB()->convert(*red);
    EXPECT_NE(same, red);
    expectComponents(same, 1, 0, 0);
    const float raw[3] = {2, 0.5f, 0.5f};
    expectComponents(KPXColorSpace::defaultRGB()->convert(*KPXColorValue::make(KPXColorSpace::defaultRGB(), raw)), 1, 0.5f, 0.5f);

    // Hue is a fraction of the full circle: blue lies at 240 of 360 degrees, hence 2/3. The
    // fraction has no exact float, so a small tolerance is allowed.
    auto blueHSB = KPXColorSpace::defaultHSB()->convert(*KPXColorValue::colorWithRedGreenBlue(0, 0, 1));
    EXPECT_EQ(blueHSB->colorSpace(), KPXColorSpace::defaultHSB());
    expectComponents(blueHSB, 2.0f / 3, 1, 1, 1e-6f);
    auto cyan = KPXColorSpace::defaultRGB()->convert(*KPXColorValue::colorWithHueSaturationBrightness(0.5f, 1, 1));
    expectComponents(cyan, 0, 1, 1, 1e-6f);

    // A value in a space of its own counts as HSB when made RGB.
    const float hsb[3] = {0.5f, 1, 1};
    auto odd = KPXColorValue::make(std::make_shared<KPXColorSpace>(), hsb);
    expectComponents(KPXColorSpace::defaultRGB()->convert(*odd), 0, 1, 1, 1e-6f);
}

TEST(KPXColorValue, XmlForm) {
    auto value = KPXColorValue::colorWithRedGreenBlue(0.5f, 0.25f, 1);
    ns::Data data;
    // The whole output is compared, so the six decimals, the line break after the declaration and
    // the absence of space between elements are all fixed here.
    KPXXMLDocumentGenerator::generateOutput(data, *value->toXML());
    EXPECT_EQ(std::string(data.begin(), data.end()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<colorValue><colorSpace>RGB</colorSpace><components>0.500000,0.250000,1.000000</components></colorValue>");
    auto back = KPXColorValue::fromXML(KPXXMLDocumentParser::parseInput(data));
    expectComponents(back, 0.5f, 0.25f, 1);
    EXPECT_EQ(back->colorSpace(), KPXColorSpace::defaultRGB());
}

TEST(KPXColorValue, XmlComponentsMustBeExactlyThreeNumbers) {
    // Commas and whitespace both separate numbers, and one trailing comma is accepted. The text
    // must be used up completely, which is why "0.3x" and a fourth number fail. The largest float
    // is about 3.4028e38, so 3.4e38 still fits and 1e39 does not.
    const std::pair<std::string, bool> cases[] = {
        {"0.1,0.2,0.3", true},  {"0.1, 0.2 ,0.3", true}, {"\n 0.1\n0.2\t0.3 \n", true}, {"1e-1,-2,+3.", true},
        {"0.1,0.2,0.3,", true}, {"0.1,0.2", false},       {"0.1,0.2,0.3,0.4", false},   {"0.1,0.2,0.3x", false},
        {"", false},            {"a,b,c", false},         {"0.1;0.2;0.3", false},
        // Beyond a float's range, which would write as "inf".
        {"1e39,0,0", false},    {"0,-1e400,0", false},    {"3.4e38,0,0", true},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(KPXColorValue::fromXML(colorElement("HSB", text)) != nullptr, valid) << text;
    }
    // Whitespace around the space name is ignored, and the third component comes back as 3 because
    // reading does not clamp.
    expectComponents(KPXColorValue::fromXML(colorElement(" HSB\n", "0.1, 0.2 ,3")), 0.1f, 0.2f, 3);
    EXPECT_EQ(KPXColorValue::fromXML(colorElement("CMYK", "0.1,0.2,0.3")), nullptr);
    EXPECT_EQ(KPXColorValue::fromXML(KPXXMLElement::xmlElementWithName("colorValue")), nullptr);
    EXPECT_EQ(KPXColorValue::fromXML(nullptr), nullptr);
}

TEST(KPXColorValue, XmlIsTheSameInAnyLocale) {
    // German number formatting uses a decimal comma, which would write 0.5 as "0,500000" and mix
    // it up with the comma between components. setlocale returns null when the locale is not
    // installed, and the checks then run in the locale already set.
    const char* previous = std::setlocale(LC_ALL, "de_DE.UTF-8");
    auto value = KPXColorValue::colorWithRedGreenBlue(0.5f, 0.25f, 1);
    EXPECT_EQ(value->toXML()->elementWithName("components")->contents(), "0.500000,0.250000,1.000000");
    expectComponents(KPXColorValue::fromXML(colorElement("RGB", "0.5,0.25,1")), 0.5f, 0.25f, 1);
    if (previous) std::setlocale(LC_ALL, "C");
}

TEST(KPXColorValue, UnknownSpacesDoNotReadBack) {
    const float c[3] = {0.1f, 0.2f, 0.3f};
    // A space made directly is neither of the two shared ones, so it is written as "Unknown", a
    // name that both readers turn down.
    auto odd = KPXColorValue::make(std::make_shared<KPXColorSpace>(), c);
    EXPECT_EQ(odd->toXML()->elementWithName("colorSpace")->contents(), "Unknown");
    EXPECT_EQ(odd->toDictionary().at("cSpace")["colorSpace"].stringValue(), "Unknown");
    EXPECT_EQ(KPXColorValue::fromXML(odd->toXML()), nullptr);
    EXPECT_EQ(KPXColorValue::fromDictionary(ns::Value(odd->toDictionary())), nullptr);
}

TEST(KPXColorValue, DictionaryForm) {
    auto value = KPXColorValue::colorWithHueSaturationBrightness(0.1f, 0.2f, 0.3f);
    const ns::Dictionary d = value->toDictionary();
    // The dictionary keys count from 1 while component() counts from 0, so "component1" holds
    // component(0).
    EXPECT_EQ(d.at("component1"), ns::Value(0.1f));
    EXPECT_EQ(d.at("cSpace"), ns::Value(ns::Dictionary{{"colorSpace", "HSB"}}));
    auto back = KPXColorValue::fromDictionary(ns::Value(d));
    expectComponents(back, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(back->colorSpace(), KPXColorSpace::defaultHSB());

    // Each pass erases one key from a fresh copy, so the null result depends on that key alone.
    for (const char* missing : {"component1", "component2", "component3", "cSpace"}) {
        ns::Dictionary partial = d;
        partial.erase(missing);
        EXPECT_EQ(KPXColorValue::fromDictionary(ns::Value(partial)), nullptr) << missing;
    }
    EXPECT_EQ(KPXColorValue::fromDictionary(ns::Value()), nullptr);
    ns::Dictionary texts = d;
    // A number stored as text is converted, so "0.75" reads as 0.75 instead of making the
    // dictionary invalid.
    texts["component2"] = ns::Value("0.75");
    expectComponents(KPXColorValue::fromDictionary(ns::Value(texts)), 0.1f, 0.75f, 0.3f);
}

TEST(KPXColorValue, CMYKAndLabGoThroughTheHarmonyModel) {
    // Each channel is (1 - ink) * (1 - black): red 1 * 0.8 = 0.8, green 0.5 * 0.8 = 0.4, blue 0 *
    // 0.8 = 0.
    expectComponents(KPXColorValue::convertToRGBWithCMYK(0, 0.5f, 1, 0.2f), 0.8f, 0.4f, 0, 1e-6f);
    // All three Lab inputs are scaled to the unit range. 128/255 is the neutral point of the a and
    // b axes, so full lightness gives white, within a wider tolerance.
    auto white = KPXColorValue::convertToRGBWithLAB(1, 128.0f / 255, 128.0f / 255);
    expectComponents(white, 1, 1, 1, 2e-3f);
    EXPECT_EQ(white->colorSpace(), KPXColorSpace::defaultRGB());
}

TEST(KPXColorValue, DescriptionAndPlatformColour) {
    EXPECT_EQ(KPXColorValue::colorWithHueSaturationBrightness(0, 1, 1)->description(), "HSB: 0 1 1");
    EXPECT_EQ(KPXColorValue::colorWithRedGreenBlue(0.5f, 0.25f, 1)->description(), "RGB: 0.5 0.25 1");
    const auto colour = KPXColorValue::colorWithHueSaturationBrightness(0, 1, 1)->asUIColorWithOpacity(0.5f);
    EXPECT_NEAR(colour.components()[0], 1, 1e-6);
    EXPECT_NEAR(colour.components()[1], 0, 1e-6);
    EXPECT_NEAR(colour.alpha(), 0.5, 1e-6);
}

TEST(KPXColorValue, KeyedArchiveRoundTripKeepsTheSharedSpaces) {
    for (auto value : {KPXColorValue::colorWithRedGreenBlue(0.1f, 0.2f, 0.3f),
                       KPXColorValue::colorWithHueSaturationBrightness(0.4f, 0.5f, 0.6f)}) {
        auto data = ns::KeyedArchiver::archivedDataWithRootObject(value);
        ASSERT_TRUE(data);
        auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data).objectAs<KPXColorValue>();
        ASSERT_TRUE(back);
        // This compares pointers, so unarchiving has to map the stored space back to the shared
        // object; an equal copy would fail.
        EXPECT_EQ(back->colorSpace(), value->colorSpace());
        expectComponents(back, value->component(0), value->component(1), value->component(2));
    }
}

// Builds an archive by hand so that the space entry can be varied. References are positions in
// $objects: 1 is the colour value, 2 its class, 3 the space entry, 4 the space class, 5 "HSB" and
// 6 "CMYK". Moving an element means renumbering every uid that points at it, including those in
// the calling test.
ns::Data archiveWithSpaceName(const std::string& spaceClass, const std::string& valueClass, const ns::Value& spaceEntry) {
    auto uid = [](long long n) { return ns::Value(ns::Dictionary{{"CF$UID", n}}); };
    const ns::Value archive(ns::Dictionary{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", ns::Dictionary{{"root", uid(1)}}},
        {"$objects", ns::Array{
            "$null",
            ns::Dictionary{{"$class", uid(2)}, {"colorSpace", uid(3)}, {"0", 0.25}, {"1", 0.5}, {"2", 0.75}},
            ns::Dictionary{{"$classname", valueClass}, {"$classes", ns::Array{valueClass, "NSObject"}}},
            spaceEntry,
            ns::Dictionary{{"$classname", spaceClass}, {"$classes", ns::Array{spaceClass, "NSObject"}}},
            "HSB",
            "CMYK",
        }},
    });
    return *ns::dataFromPropertyList(archive, ns::PropertyListFormat::Binary);
}

TEST(KPXColorValue, ArchivedSpaceNamesFallBackToRGB) {
    auto uid = [](long long n) { return ns::Value(ns::Dictionary{{"CF$UID", n}}); };
    // The entries name position 5 ("HSB"), position 6 ("CMYK") and no name at all. The last two
    // fall back to RGB, and the components are kept unconverted.
    const std::pair<ns::Value, KPXColorSpacePtr> cases[] = {
        {ns::Dictionary{{"$class", uid(4)}, {"name", uid(5)}}, KPXColorSpace::defaultHSB()},
        {ns::Dictionary{{"$class", uid(4)}, {"name", uid(6)}}, KPXColorSpace::defaultRGB()},
        {ns::Dictionary{{"$class", uid(4)}}, KPXColorSpace::defaultRGB()},
    };
    for (const auto& [entry, space] : cases) {
        auto value = ns::KeyedUnarchiver::unarchiveObjectWithData(archiveWithSpaceName("KPXColorSpace", "KPXColorValue", entry))
                         .objectAs<KPXColorValue>();
        ASSERT_TRUE(value);
        EXPECT_EQ(value->colorSpace(), space);
        expectComponents(value, 0.25f, 0.5f, 0.75f);
    }
}

TEST(KPXDragDataTypes, ColourTypes) {
    EXPECT_EQ(KPXDragDataTypes::dragDataTypeColorChip(), "ColorChip");
    EXPECT_EQ(KPXDragDataTypesPrivate::dragDataTypeColorTheme(), "ColorTheme");
    // Equal addresses show that the accessor returns a reference to one lasting string, not a new
    // one for each call.
    EXPECT_EQ(&KPXDragDataTypesPrivate::dragDataTypeColorTheme(), &KPXDragDataTypesPrivate::dragDataTypeColorTheme());
}

}  // namespace
