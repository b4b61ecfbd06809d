#pragma once
// The colour value of the colour-theme client: every swatch of a theme fetched from the colour-theme
// service becomes one, whatever its mode (RGB, HSV/HSB, CMYK or Lab), before the device's theme store turns
// it into its own colour value. A space (one of the two shared ones, compared by identity) and three
// 32-bit float components. Immutable; values may be read on any thread once the spaces exist.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/graphics/color.h"

class TintraColor;
class TintraColorSpace;
using TintraColorPtr = std::shared_ptr<TintraColor>;
using TintraColorSpacePtr = std::shared_ptr<TintraColorSpace>;

class TintraColorSpace : public ns::Object, public ns::Coding {
public:
    // The shared spaces, made on first use and kept for the process.
    static TintraColorSpacePtr defaultRGB();
    static TintraColorSpacePtr defaultHSB();

    // The shared space named "RGB" or "HSB" under "colorSpace"; null for anything else.
    static TintraColorSpacePtr fromDictionary(const ns::Value& dictionary);
    // "RGB", "HSB" or "Unknown".
    std::string name() const;
    ns::Dictionary toDictionary() const;

    // The colour in this space, always a new value with clamped components. A value in another space is
    // read as RGB when converting to HSB and as HSB otherwise.
    TintraColorPtr convert(const TintraColor& value) const;

    // Archived as {"name": "RGB" or "HSB"}; decoding gives the shared space of that name, RGB otherwise.
    std::vector<std::string> classHierarchyForArchiver() const override;
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
};

class TintraColor : public ns::Object, public ns::Coding {
public:
    // Keeps the space and the components unchanged.
    TintraColor(TintraColorSpacePtr space, const float* components);
    static TintraColorPtr make(TintraColorSpacePtr space, const float* components);

    // In the shared spaces; a component above 0 becomes at most 1, any other (NaN included) 0.
    static TintraColorPtr colorWithRedGreenBlue(float red, float green, float blue);
    static TintraColorPtr colorWithHueSaturationBrightness(float hue, float saturation, float brightness);
    // RGB from CMYK, each 0..1.
    static TintraColorPtr convertToRGBWithCMYK(float c, float m, float y, float k);
    // RGB from normalised Lab: L/100, (a + 128)/255, (b + 128)/255.
    static TintraColorPtr convertToRGBWithLAB(float l, float a, float b);

    // {"component1", "component2", "component3": floats; "cSpace": the space's dictionary}.
    ns::Dictionary toDictionary() const;
    // Null unless the three components and a known space are there; the numbers are kept unchanged.
    static TintraColorPtr fromDictionary(const ns::Value& dictionary);

    const TintraColorSpacePtr& colorSpace() const { return space_; }
    const float* components() const { return components_.data(); }
    float component(int i) const { return components_[static_cast<std::size_t>(i)]; }

    cg::Color asUIColorWithOpacity(float opacity) const;
    // "RGB: 0.5 0.25 1" ("HSB" for any space but the shared RGB one).
    std::string description() const;

    // The space under "colorSpace", the components as floats under "0", "1" and "2".
    std::vector<std::string> classHierarchyForArchiver() const override;
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    // Makes both classes decodable; done when this file's code is loaded, and safe to repeat.
    static void registerForKeyedUnarchiving();

private:
    TintraColorSpacePtr space_;
    std::array<float, 3> components_{};
};
