/*
 * Builds colour values and carries them to and from XML, dictionaries and keyed archives. Two
 * routes lead to a value: the RGB and HSB factories clamp each component, while make(), which the
 * readers and the unarchiver use, keeps the numbers as they come. Out-of-range components can
 * therefore exist in a stored value, and are brought into range only when the colour space
 * converts it. The space is held as a pointer to a shared object, so each reader resolves it by
 * name instead of creating one.
 */
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"

#include <cmath>
#include <exception>
#include <optional>

#include "framework/Classes/iosplus/kpx_float_scanner.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"
#include "themes/tintra/color.h"

namespace {

// The order of the test matters: NaN fails c > 0 and so gives 0, where a plain min and max could
// let it through. For example 1.2 gives 1 and -0.1 gives 0.
float clampComponent(float c) { return c > 0 ? std::min(c, 1.0f) : 0.0f; }

// A dictionary member as the platform's floatValue reads it: numbers, and texts that start with one.
std::optional<float> floatMember(const ns::Value& dictionary, const char* key) {
    const ns::Value* member = dictionary.find(key);
    // A missing or null member gives no value, which makes fromDictionary() reject the whole
    // colour.
    if (!member || member->isNull()) return std::nullopt;
    if (member->isString()) {
        float value = 0;
        KPXFloatScanner scanner(ns::trimmingWhitespaceAndNewlines(member->stringValue()),
                                KPXXMLDocumentParser::whitespaceNewlineAndCommaCharacterSet());
        // Text that does not start with a number counts as 0, not as missing, so the colour is
        // still read with that component at 0.
        return scanner.scanFloat(value) ? value : 0.0f;
    }
    return static_cast<float>(member->realValue());
}

// The comma expression runs the registration for its side effect while static objects are
// initialised; the constant itself is never read.
[[maybe_unused]] const bool registeredAtLoad = (KPXColorValue::registerForKeyedUnarchiving(), true);

}  // namespace

// Reads exactly three floats, so the pointer must lead to at least three; they are copied, and the
// caller's array may go away afterwards.
KPXColorValue::KPXColorValue(KPXColorSpacePtr space, const float* components) : space_(std::move(space)) {
    for (std::size_t i = 0; i < 3; ++i) components_[i] = components[i];
}

KPXColorValuePtr KPXColorValue::make(KPXColorSpacePtr space, const float* components) {
    return std::make_shared<KPXColorValue>(std::move(space), components);
}

KPXColorValuePtr KPXColorValue::colorWithRedGreenBlue(float red, float green, float blue) {
    const float c[3] = {clampComponent(red), clampComponent(green), clampComponent(blue)};
    return make(KPXColorSpace::defaultRGB(), c);
}

KPXColorValuePtr KPXColorValue::colorWithHueSaturationBrightness(float hue, float saturation, float brightness) {
    const float c[3] = {clampComponent(hue), clampComponent(saturation), clampComponent(brightness)};
    return make(KPXColorSpace::defaultHSB(), c);
}

// The colour model does the conversion, and the result passes through the clamping factory, so it
// always lies within 0 to 1. Only failures thrown as std::exception become null; anything else
// reaches the caller.
KPXColorValuePtr KPXColorValue::convertToRGBWithCMYK(float c, float m, float y, float k) {
    try {
        tintra::Color color(0);
        color.setCMYKRawValue(c, m, y, k);
        const auto& rgb = color.rgb();
        return colorWithRedGreenBlue(static_cast<float>(rgb.r()), static_cast<float>(rgb.g()), static_cast<float>(rgb.b()));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Works as the CMYK conversion does. Clamping matters if the model returns RGB components outside
// 0 to 1 for a Lab colour: each one is cut off separately.
KPXColorValuePtr KPXColorValue::convertToRGBWithLAB(float l, float a, float b) {
    try {
        tintra::Color color(0);
        color.setLABRawValue(l, a, b);
        const auto& rgb = color.rgb();
        return colorWithRedGreenBlue(static_cast<float>(rgb.r()), static_cast<float>(rgb.g()), static_cast<float>(rgb.b()));
    } catch (const std::exception&) {
        return nullptr;
    }
}

KPXXMLElementPtr KPXColorValue::toXML() const {
    auto element = KPXXMLElement::xmlElementWithName("colorValue");
    element->addChild(space_ ? space_->toXML() : KPXXMLElement::xmlElementWithNameContents("colorSpace", "Unknown"));
    // "%f" keeps six decimals, so a trip through XML can change a component slightly: one third is
    // written as 0.333333. The archive stores the floats themselves.
    element->addChild(KPXXMLElement::xmlElementWithNameContents(
        "components", ns::format("%f,%f,%f", components_[0], components_[1], components_[2])));
    return element;
}

KPXColorValuePtr KPXColorValue::fromXML(const KPXXMLElementPtr& element) {
    if (!element) return nullptr;
    const auto spaceElement = element->elementWithName("colorSpace");
    const auto componentsElement = element->elementWithName("components");
    if (!spaceElement || !componentsElement) return nullptr;
    auto space = KPXColorSpace::fromXML(spaceElement);
    // A colour saved with the space "Unknown" stops here, so toXML() can write a value that does
    // not read back.
    if (!space) return nullptr;
    KPXFloatScanner scanner(componentsElement->contents(), KPXXMLDocumentParser::whitespaceNewlineAndCommaCharacterSet());
    float c[3];
    // A number beyond a float's range scans as infinite, which "%f" writes as "inf" and then no
    // longer reads: such a colour is not one.
    for (float& component : c) {
        if (!scanner.scanFloat(component) || !std::isfinite(component)) return nullptr;
    }
    // Anything left after the third number rejects the colour, so "0.1,0.2,0.3,0.4" gives null
    // instead of dropping the fourth.
    if (!scanner.isAtEnd()) return nullptr;
    return make(std::move(space), c);
}

ns::Dictionary KPXColorValue::toDictionary() const {
    return {
        {"component1", ns::Value(components_[0])},
        {"component2", ns::Value(components_[1])},
        {"component3", ns::Value(components_[2])},
        {"cSpace", ns::Value(space_ ? space_->toDictionary() : ns::Dictionary{{"colorSpace", ns::Value("Unknown")}})},
    };
}

KPXColorValuePtr KPXColorValue::fromDictionary(const ns::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    const auto c1 = floatMember(dictionary, "component1");
    const auto c2 = floatMember(dictionary, "component2");
    const auto c3 = floatMember(dictionary, "component3");
    auto space = KPXColorSpace::fromDictionary(dictionary["cSpace"]);
    // A component of 0 passes this test, because it asks whether the optional holds a value, not
    // what the value is.
    if (!c1 || !c2 || !c3 || !space) return nullptr;
    const float c[3] = {*c1, *c2, *c3};
    return make(std::move(space), c);
}

cg::Color KPXColorValue::asUIColorWithOpacity(float opacity) const {
    // convert() also clamps, so a stored component of 1.5 is drawn as 1; the opacity is passed on
    // as given.
    const auto rgb = KPXColorSpace::defaultRGB()->convert(*this);
    return cg::Color::rgb(rgb->component(0), rgb->component(1), rgb->component(2), opacity);
}

std::string KPXColorValue::description() const {
    const char* name = space_ == KPXColorSpace::defaultRGB() ? "RGB" : "HSB";
    return ns::format("%@: %g %g %g", name, components_[0], components_[1], components_[2]);
}

std::vector<std::string> KPXColorValue::classHierarchyForArchiver() const { return {"KPXColorValue", "NSObject"}; }

void KPXColorValue::encodeWithCoder(ns::KeyedArchiver& coder) const {
    // These four keys must stay the same as those read in registerForKeyedUnarchiving(), and
    // changing them would make existing archives unreadable.
    coder.encodeObject(space_, "colorSpace");
    coder.encodeFloat(components_[0], "0");
    coder.encodeFloat(components_[1], "1");
    coder.encodeFloat(components_[2], "2");
}

void KPXColorValue::registerForKeyedUnarchiving() {
    ns::KeyedUnarchiver::registerClass("KPXColorSpace", [](ns::KeyedUnarchiver& coder) {
        // The decoded space is replaced by the shared one of its name, so identity comparisons hold.
        const std::string name = coder.decodeObjectForKey("name").stringValue();
        return ns::Variant(name == "HSB" ? KPXColorSpace::defaultHSB() : KPXColorSpace::defaultRGB());
    });
    ns::KeyedUnarchiver::registerClass("KPXColorValue", [](ns::KeyedUnarchiver& coder) {
        // The nested space is decoded by the KPXColorSpace registration above, which is why both
        // classes are registered together.
        auto space = coder.decodeObjectForKey("colorSpace").objectAs<KPXColorSpace>();
        // An entry without a space (never written so) reads as RGB rather than as a value without one.
        if (!space) space = KPXColorSpace::defaultRGB();
        const float c[3] = {coder.decodeFloatForKey("0"), coder.decodeFloatForKey("1"), coder.decodeFloatForKey("2")};
        return ns::Variant(KPXColorValue::make(std::move(space), c));
    });
}
