/*
 * Converts one colour between its representations with RGB as the hub: HSV and XYZ are computed
 * from RGB, Lab from XYZ, and a source other than RGB is first turned back into RGB. A read tests
 * validFlags_ and runs the matching update, and updateRGB picks its conversion by sourceSpace_.
 * Writing a result can call valueChanged, which resets both fields, so each update adds its own
 * flag only after the write.
 */
#include "themes/tintra/color.h"

#include <cmath>

namespace tintra {

namespace {

template <class Representation>
std::unique_ptr<Representation> cloneOf(const Representation& source) {
    // The copy is made without an owner, so the setter's clamping applies again and nobody is told.
    auto copy = std::make_unique<Representation>();
    // Clamping matters for XYZ, where the Lab path can leave values outside the range: a stored
    // 1.2 becomes 1 in the copy.
    const auto& c = source.components();
    if constexpr (Representation::count == 4) {
        copy->setRawValue(c[0], c[1], c[2], c[3]);
    } else {
        copy->setRawValue(c[0], c[1], c[2]);
    }
    return copy;
}

template <class Representation>
void copyRepresentation(const std::unique_ptr<Representation>& from, std::unique_ptr<Representation>& to, Color* owner) {
    if (!from) return;
    auto copy = from->clone();
    // The owner is set only after the components are in place, so copying does not reach
    // valueChanged and the flags taken over in copyFrom survive.
    copy->setOwner(owner);
    to = std::move(copy);
}

// The sRGB decoding curve, with a straight segment near black. Its threshold 0.04045 / 12.92 is
// about 0.0031308, where the encoding below changes branch.
double linearFromEncoded(double u) { return u > 0.04045 ? std::pow((u + 0.055) / 1.055, 2.4) : u / 12.92; }

double encodedFromLinear(double u) { return u > 0.0031308 ? 1.055 * std::pow(u, 0.4167) - 0.055 : 12.92 * u; }

double labF(double t) { return t > 0.008856 ? std::pow(t, 0.3333333333333333) : 7.787 * t + 0.1379; }

// Undoes labF: 0.2069 is what labF gives at its threshold 0.008856, and 0.1284 is about 1 / 7.787.
double labInverseF(double v) { return v > 0.2069 ? v * v * v : (v - 0.1379) * 0.1284; }

}  // namespace

std::unique_ptr<RGBColor> RGBColor::clone() const { return cloneOf(*this); }
std::unique_ptr<CMYKColor> CMYKColor::clone() const { return cloneOf(*this); }
std::unique_ptr<HSVColor> HSVColor::clone() const { return cloneOf(*this); }
std::unique_ptr<LABColor> LABColor::clone() const { return cloneOf(*this); }
std::unique_ptr<XYZColor> XYZColor::clone() const { return cloneOf(*this); }

Color::Color(std::uint32_t hex) { set_hex(hex); }

Color::Color(const Color& other) { copyFrom(other); }

Color& Color::operator=(const Color& other) {
    if (this != &other) copyFrom(other);
    return *this;
}

Color::~Color() = default;

void Color::copyFrom(const Color& other) {
    validFlags_ = other.validFlags_;
    sourceSpace_ = other.sourceSpace_;
    copyRepresentation(other.rgbColor_, rgbColor_, this);
    copyRepresentation(other.cmykColor_, cmykColor_, this);
    copyRepresentation(other.hsvColor_, hsvColor_, this);
    copyRepresentation(other.labColor_, labColor_, this);
    copyRepresentation(other.xyzColor_, xyzColor_, this);
}

void Color::valueChanged(int code) {
    // The other representations keep their old numbers; clearing their bits is what makes the next
    // read derive them again.
    validFlags_ = static_cast<std::uint32_t>(code);
    sourceSpace_ = static_cast<std::uint32_t>(code);
}

template <class Representation>
static Representation& objectOf(std::unique_ptr<Representation>& slot, Color* owner) {
    if (!slot) {
        slot = std::make_unique<Representation>();
        slot->setOwner(owner);
    }
    return *slot;
}

RGBColor& Color::rgbObject() { return objectOf(rgbColor_, this); }
CMYKColor& Color::cmykObject() { return objectOf(cmykColor_, this); }
HSVColor& Color::hsvObject() { return objectOf(hsvColor_, this); }
LABColor& Color::labObject() { return objectOf(labColor_, this); }
XYZColor& Color::xyzObject() { return objectOf(xyzColor_, this); }

void Color::set_hex(std::uint32_t hex) {
    // 0xFF8000 gives 1, 128/255 (about 0.502) and 0. Bits above the lowest 24 are ignored.
    rgbObject().setRawValue(((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0);
}

void Color::setCMYKRawValue(double c, double m, double y, double k) { cmykObject().setRawValue(c, m, y, k); }

void Color::setHSVRawValue(double h, double s, double v) { hsvObject().setRawValue(h, s, v); }

void Color::setLABRawValue(double l, double a, double b) { labObject().setRawValue(l, a, b); }

void Color::setHSVValue(double degrees, double saturationPercent, double valuePercent) {
    // The setter wraps the hue, so -90 degrees becomes -0.25 and is stored as 0.75. The
    // percentages are clamped instead.
    setHSVRawValue(degrees / 360, saturationPercent / 100, valuePercent / 100);
}

const RGBColor& Color::rgb() {
    if (!(validFlags_ & kColorSpaceRGB)) updateRGB();
    return rgbObject();
}

const HSVColor& Color::hsv() {
    if (!(validFlags_ & kColorSpaceHSV)) updateHSV();
    return hsvObject();
}

const LABColor& Color::lab() {
    if (!(validFlags_ & kColorSpaceLAB)) updateLAB();
    return labObject();
}

void Color::updateRGB() {
    rgbObject();
    // With RGB or nothing as the source there is no conversion, and the RGB object keeps what it
    // holds, such as the zeros of a colour made from 0.
    switch (sourceSpace_) {
    case kColorSpaceCMYK: updateRGBfromCMYK(); break;
    case kColorSpaceHSV: updateRGBfromHSV(); break;
    case kColorSpaceLAB: updateRGBfromLAB(); break;
    case kColorSpaceXYZ: updateRGBfromXYZ(); break;
    default: break;
    }
    // A changed result has already reset the flags to RGB alone; an unchanged one has not touched
    // them, so the bit must be added here.
    validFlags_ |= kColorSpaceRGB;
}

void Color::updateHSV() {
    if (!(validFlags_ & kColorSpaceRGB)) updateRGB();
    HSVColor& hsv = hsvObject();
    const RGBColor& rgb = rgbObject();
    const double r = rgb.r(), g = rgb.g(), b = rgb.b();
    const double minimum = (r < g && r < b) ? r : std::min(g, b);
    const double maximum = (r > g && r > b) ? r : std::max(g, b);
    if (maximum == 0) {
        // Black keeps the hue and saturation it had.
        hsv.setRawValue(hsv.h(), hsv.s(), 0);
    } else {
        const double s = (maximum - minimum) / maximum;
        // A grey has equal components, and the small divisor avoids 0/0: its hue comes out as 0.
        const double delta = s == 0 ? 1e-5 : maximum - minimum;
        double hue = 0;
        if (maximum == r) {
            // Hue is counted in sixths of a turn, with red at 0, green at 2 and blue at 4. For (1,
            // 0, 0.5) it is -0.5, and after the division by 6 the setter wraps it to about 0.917.
            hue = (g - b) / delta;
        } else if (maximum == g) {
            hue = (b - r) / delta + 2;
        } else if (maximum == b) {
            hue = (r - g) / delta + 4;
        }
        hsv.setRawValue(hue / 6, s, maximum);
    }
    validFlags_ |= kColorSpaceHSV;
}

void Color::updateXYZ() {
    if (!(validFlags_ & kColorSpaceRGB)) updateRGB();
    XYZColor& xyz = xyzObject();
    const RGBColor& rgb = rgbObject();
    const double r = linearFromEncoded(rgb.r());
    const double g = linearFromEncoded(rgb.g());
    const double b = linearFromEncoded(rgb.b());
    // Dividing by the white point brings white to about 1 on each axis. The rounded coefficients
    // give slightly more for x and z, which the setter clamps.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) * 100 / 95.047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) * 100 / 108.883;
    xyz.setRawValue(x, y, z);
    validFlags_ |= kColorSpaceXYZ;
}

void Color::updateLAB() {
    LABColor& lab = labObject();
    if (!(validFlags_ & kColorSpaceXYZ)) updateXYZ();
    const XYZColor& xyz = xyzObject();
    const double fx = labF(xyz.x());
    const double fy = labF(xyz.y());
    const double fz = labF(xyz.z());
    // White has fx, fy and fz of 1, so it is stored as 1, 128/255 and 128/255.
    lab.setRawValue((116 * fy - 16) / 100, (500 * (fx - fy) + 128) / 255, (200 * (fy - fz) + 128) / 255);
    validFlags_ |= kColorSpaceLAB;
}

void Color::updateRGBfromCMYK() {
    const CMYKColor& cmyk = cmykObject();
    const double k = cmyk.k();
    // With c = 0.5 and k = 0.2, red is 1 - (0.2 + 0.8 * 0.5) = 0.4.
    rgbObject().setRawValue(1 - (k + (1 - k) * cmyk.c()), 1 - (k + (1 - k) * cmyk.m()), 1 - (k + (1 - k) * cmyk.y()));
}

void Color::updateRGBfromHSV() {
    const HSVColor& hsv = hsvObject();
    const double h6 = std::fmod(hsv.h() + 1000, 1.0) * 6;
    // Written as a negation so that a NaN hue, which fails both comparisons, gives black instead
    // of reaching the integer cast.
    if (!(h6 >= 0 && h6 < 6)) {
        rgbObject().setRawValue(0, 0, 0);
        return;
    }
    const int i = static_cast<int>(h6);
    const double s = hsv.s(), v = hsv.v();
    const double f = h6 - i;
    const double p = v * (1 - s);
    // Within a sector f runs from 0 towards 1, so q falls from v towards p while t rises from p
    // towards v. Hue 0.5 at full saturation and value gives sector 3, f = 0 and (0, 1, 1).
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: rgbObject().setRawValue(v, t, p); break;
    case 1: rgbObject().setRawValue(q, v, p); break;
    case 2: rgbObject().setRawValue(p, v, t); break;
    case 3: rgbObject().setRawValue(p, q, v); break;
    case 4: rgbObject().setRawValue(t, p, v); break;
    default: rgbObject().setRawValue(v, p, q); break;
    }
}

void Color::updateRGBfromLAB() {
    const LABColor& lab = labObject();
    const double L = 100 * lab.l();
    const double a = 255 * lab.a() - 128;
    const double b = 255 * lab.b() - 128;
    const double fy = (L + 16) / 116;
    const double fx = fy + a / 500;
    const double fz = fy + b / -200;
    // Clamping here would alter the colour before the matrix is applied. As the owner is not told,
    // Lab stays the source during the conversion and XYZ is not marked valid.
    xyzObject().storeUnchecked(labInverseF(fx), labInverseF(fy), labInverseF(fz));
    updateRGBfromXYZ();
}

void Color::updateRGBfromXYZ() {
    const XYZColor& xyz = xyzObject();
    const double x = xyz.x() * (95.047 / 100);
    const double y = xyz.y();
    const double z = xyz.z() * 1.08883;
    const double r = 3.24063 * x - 1.53721 * y - 0.498629 * z;
    const double g = -0.968931 * x + 1.87576 * y + 0.0415175 * z;
    const double b = 0.0557101 * x - 0.204021 * y + 1.057 * z;
    // Colours outside the RGB range are clamped by the setter. A negative linear value takes the
    // straight branch of encodedFromLinear, so pow does not get a negative base.
    rgbObject().setRawValue(encodedFromLinear(r), encodedFromLinear(g), encodedFromLinear(b));
}

}  // namespace tintra
