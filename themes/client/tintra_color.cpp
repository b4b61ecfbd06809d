/*
 * Holds theme colours as a space and three floats, and converts them between RGB, HSB, CMYK and
 * Lab, plain dictionaries, keyed archives and the platform's colour. A space carries no data of
 * its own: the two shared objects are told apart by address, so decoding has to hand back those
 * same objects. The factories clamp components to 0..1, while make, the constructor and both ways
 * of decoding keep them as given. Out-of-range numbers can therefore sit in a stored colour until
 * convert sends it through a factory again.
 */
#include "themes/client/tintra_color.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/foundation/format.h"

namespace {

// NaN fails the test and becomes 0. Turning it round to c <= 0 would let NaN through, because
// std::min(NaN, 1.0f) returns its first argument.
float clampTintraComponent(float c) { return c > 0 ? std::min(c, 1.0f) : 0.0f; }

TintraColorSpacePtr sharedTintraSpaceNamed(const std::string& name) {
    if (name == "RGB") return TintraColorSpace::defaultRGB();
    if (name == "HSB") return TintraColorSpace::defaultHSB();
    return nullptr;
}

// A number, or a text that starts with one, as the platform's floatValue reads them.
std::optional<float> tintraFloatMember(const ns::Value& dictionary, const char* key) {
    const ns::Value* member = dictionary.find(key);
    if (!member || member->isNull()) return std::nullopt;
    // strtof gives 0 for text that doesn't start with a number, so "abc" counts as a present 0,
    // while a missing or null member gives no value.
    if (member->isString()) return std::strtof(member->stringValue().c_str(), nullptr);
    if (!member->isNumber()) return std::nullopt;
    return static_cast<float>(member->realValue());
}

void rgbToHsb(float r, float g, float b, float& hue, float& saturation, float& brightness) {
    // Ties fall through to the later tests: for r == g > b the first fails and g is taken, and for
    // three equal values b is.
    const float max = (r > g && r > b) ? r : (g > b ? g : b);
    const float min = (r < g && r < b) ? r : (g < b ? g : b);
    saturation = max == 0 ? 0.0f : (max - min) / max;
    // A grey has no spread, so the small divisor keeps the hue at 0 / 0.00001 = 0 instead of 0 /
    // 0, which is NaN.
    const float d = saturation != 0 ? max - min : 0.00001f;
    float h = 0;
    // The largest component picks the third of the colour circle, and the other two give the
    // offset in it. RGB 0.5, 0.25, 1 has d = 0.75, so h = 0.25 / 0.75 + 4 = 4.333 and the hue is
    // 0.722, with saturation 0.75 and brightness 1.
    if (max == r) h = (g - b) / d;
    else if (max == g) h = (b - r) / d + 2;
    else if (max == b) h = (r - g) / d + 4;
    hue = max == 0 ? 0.0f : h / 6;
    // Reds with more blue than green come out negative: 1, 0, 0.5 gives -0.5 / 6 = -0.083, which
    // is moved to 0.917.
    if (hue < 0) hue += 1;
    brightness = max;
}

void hsbToRgb(float h, float s, float v, float& r, float& g, float& b) {
    // Adding 1000 first makes moderately negative hues wrap too, as fmod keeps the sign of its
    // argument: -0.25 becomes 0.75. A hue of 1 wraps to 0, the same red.
    const auto wrapped = static_cast<float>(std::fmod(static_cast<double>(h) + 1000, 1.0));
    const float f = 6 * wrapped;
    // The whole part picks one of six sectors and the fraction blends inside it. Hue 0.722,
    // saturation 0.75, brightness 1 gives sector 4 and fraction 0.333, so p = 0.25, t = 0.5 and
    // the result is 0.5, 0.25, 1.
    const int i = static_cast<int>(f);
    const float frac = f - static_cast<float>(i);
    const float p = v * (1 - s), q = v * (1 - s * frac), t = v * (1 - s * (1 - frac));
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    case 5: r = v; g = p; b = q; break;
    default: r = g = b = 0; break;
    }
}

// The comma operator runs the registration and yields true, so initialising this constant is what
// makes the classes decodable.
[[maybe_unused]] const bool tintraColorRegisteredAtLoad = (TintraColor::registerForKeyedUnarchiving(), true);

}  // namespace

// --- The spaces ------------------------------------------------------------------------------------

TintraColorSpacePtr TintraColorSpace::defaultRGB() {
    static const TintraColorSpacePtr shared = std::make_shared<TintraColorSpace>();
    return shared;
}

TintraColorSpacePtr TintraColorSpace::defaultHSB() {
    // Must stay a separate object from the RGB one, although both are built alike: the address is
    // the only difference between them.
    static const TintraColorSpacePtr shared = std::make_shared<TintraColorSpace>();
    return shared;
}

TintraColorSpacePtr TintraColorSpace::fromDictionary(const ns::Value& dictionary) {
    const ns::Value& name = dictionary["colorSpace"];
    return name.isString() ? sharedTintraSpaceNamed(name.stringValue()) : nullptr;
}

std::string TintraColorSpace::name() const {
    if (this == defaultRGB().get()) return "RGB";
    if (this == defaultHSB().get()) return "HSB";
    return "Unknown";
}

ns::Dictionary TintraColorSpace::toDictionary() const { return {{"colorSpace", ns::Value(name())}}; }

TintraColorPtr TintraColorSpace::convert(const TintraColor& value) const {
    const float* c = value.components();
    const bool toHSB = this == defaultHSB().get();
    // No colour maths here, but the factories still clamp. A stored HSB hue of 1.2 becomes 1 on
    // this path, whereas hsbToRgb would wrap it to 0.2.
    if (value.colorSpace().get() == this) {
        return toHSB ? TintraColor::colorWithHueSaturationBrightness(c[0], c[1], c[2])
                     : TintraColor::colorWithRedGreenBlue(c[0], c[1], c[2]);
    }
    float x = 0, y = 0, z = 0;
    if (toHSB) {
        rgbToHsb(c[0], c[1], c[2], x, y, z);
        return TintraColor::colorWithHueSaturationBrightness(x, y, z);
    }
    hsbToRgb(c[0], c[1], c[2], x, y, z);
    return TintraColor::colorWithRedGreenBlue(x, y, z);
}

std::vector<std::string> TintraColorSpace::classHierarchyForArchiver() const { return {"TintraColorSpace", "NSObject"}; }

void TintraColorSpace::encodeWithCoder(ns::KeyedArchiver& coder) const {
    const std::string n = name();
    // An unshared space is archived without a name, and the decoder below turns whatever isn't
    // "HSB" into the shared RGB space.
    if (n != "Unknown") coder.encodeObject(ns::Variant(n), "name");
}

// --- The values ------------------------------------------------------------------------------------

TintraColor::TintraColor(TintraColorSpacePtr space, const float* components) : space_(std::move(space)) {
    // The pointer must lead to at least three floats; they are copied, so the caller's array may
    // go away afterwards.
    for (std::size_t i = 0; i < 3; ++i) components_[i] = components[i];
}

TintraColorPtr TintraColor::make(TintraColorSpacePtr space, const float* components) {
    return std::make_shared<TintraColor>(std::move(space), components);
}

TintraColorPtr TintraColor::colorWithRedGreenBlue(float red, float green, float blue) {
    const float c[3] = {clampTintraComponent(red), clampTintraComponent(green), clampTintraComponent(blue)};
    return make(TintraColorSpace::defaultRGB(), c);
}

TintraColorPtr TintraColor::colorWithHueSaturationBrightness(float hue, float saturation, float brightness) {
    const float c[3] = {clampTintraComponent(hue), clampTintraComponent(saturation), clampTintraComponent(brightness)};
    return make(TintraColorSpace::defaultHSB(), c);
}

TintraColorPtr TintraColor::convertToRGBWithCMYK(float c, float m, float y, float k) {
    // Black is added to each ink before the sum is taken from 1. With c = 0.5 and k = 0.2 the ink
    // is 0.5 * 0.8 + 0.2 = 0.6, leaving red at 0.4.
    return colorWithRedGreenBlue(1 - (c * (1 - k) + k), 1 - (m * (1 - k) + k), 1 - (y * (1 - k) + k));
}

TintraColorPtr TintraColor::convertToRGBWithLAB(float l, float a, float b) {
    // Undoes the normalising, then goes through XYZ and linear RGB to gamma-coded RGB. For l = 1
    // and a = b = 128/255, A and B are 0, fx, fy and fz are all 1, and the result is about 1, 1,
    // 1: white.
    const float L = 100 * l, A = 255 * a - 128, B = 255 * b - 128;
    const float fy = (L + 16) / 116;
    const float fx = fy + A / 500;
    const float fz = fy + B / -200;
    // The constants as the service's own conversion writes them, not their exact fractions.
    auto inverse = [](float v) {
        const double d = v;
        return static_cast<float>(d > 0.2069 ? d * d * d : (d - 0.1379) * 0.1284);
    };
    const float X = static_cast<float>(inverse(fx) * 0.95047);
    const float Y = inverse(fy);
    const float Z = static_cast<float>(inverse(fz) * 1.08883);
    const double x = X, y = Y, z = Z;
    const auto r = static_cast<float>(3.24063 * x - 1.53721 * y - 0.498629 * z);
    const auto g = static_cast<float>(-0.968931 * x + 1.87576 * y + 0.0415175 * z);
    const auto bl = static_cast<float>(0.0557101 * x - 0.204021 * y + 1.057 * z);
    auto gamma = [](float c) {
        const double d = c;
        // Lab colours outside the RGB range give negative linear values. They take the straight
        // branch, since pow of a negative base with this exponent is NaN, and the factory then
        // clamps them to 0.
        return static_cast<float>(d > 0.0031308 ? 1.055 * std::pow(d, 0.4167) - 0.055 : 12.92 * d);
    };
    return colorWithRedGreenBlue(gamma(r), gamma(g), gamma(bl));
}

ns::Dictionary TintraColor::toDictionary() const {
    return {
        {"component1", ns::Value(components_[0])},
        {"component2", ns::Value(components_[1])},
        {"component3", ns::Value(components_[2])},
        {"cSpace", ns::Value(space_ ? space_->toDictionary() : ns::Dictionary{{"colorSpace", ns::Value("Unknown")}})},
    };
}

TintraColorPtr TintraColor::fromDictionary(const ns::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    const auto c1 = tintraFloatMember(dictionary, "component1");
    const auto c2 = tintraFloatMember(dictionary, "component2");
    const auto c3 = tintraFloatMember(dictionary, "component3");
    auto space = TintraColorSpace::fromDictionary(dictionary["cSpace"]);
    if (!c1 || !c2 || !c3 || !space) return nullptr;
    const float c[3] = {*c1, *c2, *c3};
    return make(std::move(space), c);
}

cg::Color TintraColor::asUIColorWithOpacity(float opacity) const {
    // Converting even an RGB colour matters: it clamps components that were stored raw. The
    // opacity is passed on as given.
    const auto rgb = TintraColorSpace::defaultRGB()->convert(*this);
    return cg::Color::rgb(rgb->component(0), rgb->component(1), rgb->component(2), opacity);
}

std::string TintraColor::description() const {
    const char* name = space_ == TintraColorSpace::defaultRGB() ? "RGB" : "HSB";
    return ns::format("%@: %g %g %g", name, components_[0], components_[1], components_[2]);
}

std::vector<std::string> TintraColor::classHierarchyForArchiver() const { return {"TintraColor", "NSObject"}; }

void TintraColor::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject(space_, "colorSpace");
    coder.encodeFloat(components_[0], "0");
    coder.encodeFloat(components_[1], "1");
    coder.encodeFloat(components_[2], "2");
}

void TintraColor::registerForKeyedUnarchiving() {
    ns::KeyedUnarchiver::registerClass("TintraColorSpace", [](ns::KeyedUnarchiver& coder) {
        const std::string name = coder.decodeObjectForKey("name").stringValue();
        // Returns the shared object and not a new one, so that the address comparisons in name and
        // convert still hold for decoded colours.
        return ns::Variant(name == "HSB" ? TintraColorSpace::defaultHSB() : TintraColorSpace::defaultRGB());
    });
    ns::KeyedUnarchiver::registerClass("TintraColor", [](ns::KeyedUnarchiver& coder) {
        auto space = coder.decodeObjectForKey("colorSpace").objectAs<TintraColorSpace>();
        // More lenient than fromDictionary, which gives null when the space is missing: an
        // archived colour without one is read as RGB.
        if (!space) space = TintraColorSpace::defaultRGB();
        const float c[3] = {coder.decodeFloatForKey("0"), coder.decodeFloatForKey("1"), coder.decodeFloatForKey("2")};
        return ns::Variant(TintraColor::make(std::move(space), c));
    });
}
