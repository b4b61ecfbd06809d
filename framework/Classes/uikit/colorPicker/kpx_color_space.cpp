/*
 * Hands out the two shared space objects, matches them with their names for XML, dictionaries and
 * archives, and converts colour values between them. Both readers go through one name lookup that
 * returns a shared object and never a new one. That is what lets name() and convert() recognise a
 * space by its address alone.
 */
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"

KPXColorSpacePtr KPXColorSpace::defaultRGB() {
    // Built on the first call, so code running during static initialisation can already ask for
    // it; the language makes that first call thread-safe.
    static const KPXColorSpacePtr shared = std::make_shared<KPXColorSpace>();
    return shared;
}

KPXColorSpacePtr KPXColorSpace::defaultHSB() {
    static const KPXColorSpacePtr shared = std::make_shared<KPXColorSpace>();
    return shared;
}

namespace {

// The match is exact: "rgb" gives null, and so does the "Unknown" that name() writes for other
// spaces.
KPXColorSpacePtr sharedSpaceNamed(const std::string& name) {
    if (name == "RGB") return KPXColorSpace::defaultRGB();
    if (name == "HSB") return KPXColorSpace::defaultHSB();
    return nullptr;
}

}  // namespace

KPXColorSpacePtr KPXColorSpace::fromXML(const KPXXMLElementPtr& element) {
    if (!element) return nullptr;
    return sharedSpaceNamed(element->trimmedContents());
}

KPXColorSpacePtr KPXColorSpace::fromDictionary(const ns::Value& dictionary) {
    const ns::Value& name = dictionary["colorSpace"];
    if (!name.isString()) return nullptr;
    return sharedSpaceNamed(name.stringValue());
}

std::string KPXColorSpace::name() const {
    if (this == defaultRGB().get()) return "RGB";
    if (this == defaultHSB().get()) return "HSB";
    return "Unknown";
}

KPXXMLElementPtr KPXColorSpace::toXML() const { return KPXXMLElement::xmlElementWithNameContents("colorSpace", name()); }

ns::Dictionary KPXColorSpace::toDictionary() const { return {{"colorSpace", ns::Value(name())}}; }

KPXColorValuePtr KPXColorSpace::convert(const KPXColorValue& value) const {
    const float* c = value.components();
    const bool toHSB = this == defaultHSB().get();
    // A value already in this space is still rebuilt through the clamping factories, because
    // make() and the readers can leave components outside 0 to 1.
    if (value.colorSpace().get() == this) {
        return toHSB ? KPXColorValue::colorWithHueSaturationBrightness(c[0], c[1], c[2])
                     : KPXColorValue::colorWithRedGreenBlue(c[0], c[1], c[2]);
    }
    float x = 0, y = 0, z = 0;
    if (toHSB) {
        // Here a value of any space but the shared HSB one is read as red, green and blue.
        kpx::RGBToHSV(c[0], c[1], c[2], x, y, z);
        return KPXColorValue::colorWithHueSaturationBrightness(x, y, z);
    }
    // A value in neither shared space counts as HSB here.
    kpx::HSVToRGB(c[0], c[1], c[2], x, y, z);
    return KPXColorValue::colorWithRedGreenBlue(x, y, z);
}

std::vector<std::string> KPXColorSpace::classHierarchyForArchiver() const { return {"KPXColorSpace", "NSObject"}; }

void KPXColorSpace::encodeWithCoder(ns::KeyedArchiver& coder) const {
    const std::string n = name();
    if (n != "Unknown") coder.encodeObject(ns::Variant(n), "name");
}
