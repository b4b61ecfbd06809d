#pragma once
// The colour value passed between the model, the pickers, the tool settings, the eyedropper and
// colour capture: a colour space (one of the two shared ones) and three 32-bit float components (red,
// green, blue, or hue, saturation, brightness; each nominally 0 to 1). Immutable; changing a colour
// means making a new value. Values have no equality of their own: the same value is the same object.
// Values may be read from any thread.

#include <array>
#include <memory>
#include <string>

#include "framework/Classes/model/kpx_xml_element.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/graphics/color.h"

class KPXColorValue : public ns::Object, public ns::Coding {
public:
    // Keeps the space and the three components unchanged (no clamping).
    KPXColorValue(KPXColorSpacePtr space, const float* components);

    // New values in the shared RGB or HSB space; a component above 0 becomes at most 1, anything
    // else (NaN included) 0.
    static KPXColorValuePtr colorWithRedGreenBlue(float red, float green, float blue);
    static KPXColorValuePtr colorWithHueSaturationBrightness(float hue, float saturation, float brightness);
    static KPXColorValuePtr make(KPXColorSpacePtr space, const float* components);

    // RGB values from CMYK (each 0 to 1) or from the harmony model's normalised Lab (L/100,
    // (a + 128)/255, (b + 128)/255) through the harmony colour model; null when that fails.
    static KPXColorValuePtr convertToRGBWithCMYK(float c, float m, float y, float k);
    static KPXColorValuePtr convertToRGBWithLAB(float l, float a, float b);

    // <colorValue><colorSpace>RGB</colorSpace><components>%f,%f,%f</components></colorValue>.
    KPXXMLElementPtr toXML() const;
    // Needs a known space and exactly three numbers separated by white space, line breaks and commas;
    // null otherwise. The numbers are kept as read.
    static KPXColorValuePtr fromXML(const KPXXMLElementPtr& element);

    // {"component1", "component2", "component3": floats; "cSpace": the space's dictionary}.
    ns::Dictionary toDictionary() const;
    // Null unless all three components and a known space are present.
    static KPXColorValuePtr fromDictionary(const ns::Value& dictionary);

    const KPXColorSpacePtr& colorSpace() const { return space_; }
    // The three components, valid as long as the value lives.
    const float* components() const { return components_.data(); }
    float component(int i) const { return components_[static_cast<std::size_t>(i)]; }

    // The colour in the RGB space with the given alpha.
    cg::Color asUIColorWithOpacity(float opacity) const;
    // "RGB: 0.5 0.25 1" ("HSB" for any space but the shared RGB one).
    std::string description() const;

    // Archived as the space under "colorSpace" and the components as floats under "0", "1" and "2".
    std::vector<std::string> classHierarchyForArchiver() const override;
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;

    // Makes the two colour classes decodable; done when this file's code is loaded, and safe to repeat.
    static void registerForKeyedUnarchiving();

private:
    KPXColorSpacePtr space_;
    std::array<float, 3> components_{};
};
