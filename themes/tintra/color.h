#pragma once
// The harmony colour model: one colour held in up to five representations (RGB, CMYK, HSV, Lab,
// XYZ), all in double precision. The representation set last is the source; the others are derived
// when first read and kept until the source changes. Deriving writes the derived representation
// through its own setter, so a derived value that differs from what that representation held becomes
// the new source: theme extraction depends on exactly this behaviour.
//
// A colour is used by one thread at a time.

#include <array>
#include <cstdint>
#include <memory>

namespace tintra {

class Color;

// Representation codes, also the bits of a colour's set of valid representations.
enum ColorSpaceCode : std::uint32_t {
    kColorSpaceNone = 0,
    kColorSpaceRGB = 1,
    kColorSpaceCMYK = 2,
    kColorSpaceHSV = 4,
    kColorSpaceLAB = 8,
    kColorSpaceXYZ = 16,
};

// The components of one representation and the colour it belongs to (none while it is being copied).
template <std::size_t N, std::uint32_t Code>
class ColorRepresentation {
public:
    static constexpr std::uint32_t code = Code;
    static constexpr std::size_t count = N;

    virtual ~ColorRepresentation() = default;
    const std::array<double, N>& components() const { return components_; }
    double component(std::size_t i) const { return components_[i]; }
    Color* owner() const { return owner_; }
    void setOwner(Color* owner) { owner_ = owner; }

protected:
    // Stores the components clamped to [0, 1] (a hue, when `wrapsFirst`, is taken modulo 1 instead)
    // and tells the owner, unless every component is unchanged: then nothing happens.
    void setRaw(const std::array<double, N>& values, bool wrapsFirst = false);

    std::array<double, N> components_{};
    Color* owner_ = nullptr;
};

class RGBColor : public ColorRepresentation<3, kColorSpaceRGB> {
public:
    double r() const { return components_[0]; }
    double g() const { return components_[1]; }
    double b() const { return components_[2]; }
    void setRawValue(double r, double g, double b) { setRaw({r, g, b}); }
    std::unique_ptr<RGBColor> clone() const;
};

class CMYKColor : public ColorRepresentation<4, kColorSpaceCMYK> {
public:
    double c() const { return components_[0]; }
    double m() const { return components_[1]; }
    double y() const { return components_[2]; }
    double k() const { return components_[3]; }
    void setRawValue(double c, double m, double y, double k) { setRaw({c, m, y, k}); }
    std::unique_ptr<CMYKColor> clone() const;
};

// Hue as a fraction of a full turn in [0, 1).
class HSVColor : public ColorRepresentation<3, kColorSpaceHSV> {
public:
    double h() const { return components_[0]; }
    double s() const { return components_[1]; }
    double v() const { return components_[2]; }
    void setRawValue(double h, double s, double v) { setRaw({h, s, v}, true); }
    std::unique_ptr<HSVColor> clone() const;
};

// Normalised: L/100, (a + 128)/255, (b + 128)/255.
class LABColor : public ColorRepresentation<3, kColorSpaceLAB> {
public:
    double l() const { return components_[0]; }
    double a() const { return components_[1]; }
    double b() const { return components_[2]; }
    void setRawValue(double l, double a, double b) { setRaw({l, a, b}); }
    std::unique_ptr<LABColor> clone() const;
};

// X, Y and Z divided by the D65 white point (95.047, 100, 108.883).
class XYZColor : public ColorRepresentation<3, kColorSpaceXYZ> {
public:
    double x() const { return components_[0]; }
    double y() const { return components_[1]; }
    double z() const { return components_[2]; }
    void setRawValue(double x, double y, double z) { setRaw({x, y, z}); }
    std::unique_ptr<XYZColor> clone() const;

private:
    friend class Color;
    // The Lab-to-RGB path writes unclamped values straight in, telling nobody.
    void storeUnchecked(double x, double y, double z) { components_ = {x, y, z}; }
};

class Color {
public:
    // From a packed 0xRRGGBB colour. A colour made from 0 holds an RGB representation of zeros and
    // no valid representation: setting zeros over zeros changes nothing.
    explicit Color(std::uint32_t hex = 0);
    Color(const Color& other);
    Color& operator=(const Color& other);
    virtual ~Color();

    // The representation just set becomes the source and the only valid one.
    virtual void valueChanged(int code);

    void set_hex(std::uint32_t hex);
    void setCMYKRawValue(double c, double m, double y, double k);
    void setHSVRawValue(double h, double s, double v);
    void setLABRawValue(double l, double a, double b);
    // Hue in degrees, saturation and value in percent.
    void setHSVValue(double degrees, double saturationPercent, double valuePercent);

    // Each read derives its representation first when it is not valid.
    const RGBColor& rgb();
    const HSVColor& hsv();
    const LABColor& lab();

    std::uint32_t validFlags() const { return validFlags_; }
    std::uint32_t sourceSpace() const { return sourceSpace_; }

private:
    void updateRGB();
    void updateHSV();
    void updateXYZ();
    void updateLAB();
    void updateRGBfromCMYK();
    void updateRGBfromHSV();
    void updateRGBfromLAB();
    void updateRGBfromXYZ();
    void copyFrom(const Color& other);

    RGBColor& rgbObject();
    CMYKColor& cmykObject();
    HSVColor& hsvObject();
    LABColor& labObject();
    XYZColor& xyzObject();

    std::uint32_t validFlags_ = 0;
    std::uint32_t sourceSpace_ = 0;
    std::unique_ptr<RGBColor> rgbColor_;
    std::unique_ptr<CMYKColor> cmykColor_;
    std::unique_ptr<HSVColor> hsvColor_;
    std::unique_ptr<LABColor> labColor_;
    std::unique_ptr<XYZColor> xyzColor_;
};

}  // namespace tintra

// ---------------------------------------------------------------------------------------------------

#include <cmath>

namespace tintra {

template <std::size_t N, std::uint32_t Code>
void ColorRepresentation<N, Code>::setRaw(const std::array<double, N>& values, bool wrapsFirst) {
    // Compared before clamping, as stored: a run of equal values is a no-op (theme extraction reuses
    // one colour for every pixel and relies on it).
    bool same = true;
    for (std::size_t i = 0; i < N; ++i) same = same && values[i] == components_[i];
    if (same) return;
    for (std::size_t i = 0; i < N; ++i) {
        double v = values[i];
        if (wrapsFirst && i == 0) {
            v = std::fmod(v + 1000, 1.0);
        } else if (v < 0) {
            v = 0;
        } else if (v > 1) {
            v = 1;
        }
        components_[i] = v;
    }
    if (owner_) owner_->valueChanged(static_cast<int>(Code));
}

}  // namespace tintra
