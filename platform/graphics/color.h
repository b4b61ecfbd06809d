#pragma once
// Colours in the device colour spaces: RGB with alpha, and grey with alpha. Components are 0..1.

#include <array>

namespace cg {

enum class ColorSpace { DeviceRGB, DeviceGray };

class Color {
public:
    Color() = default;  // opaque black in device RGB
    static Color rgb(double red, double green, double blue, double alpha = 1) {
        return Color(ColorSpace::DeviceRGB, {red, green, blue, alpha});
    }
    static Color gray(double white, double alpha = 1) { return Color(ColorSpace::DeviceGray, {white, alpha, 0, 0}); }
    static Color clear() { return gray(0, 0); }

    ColorSpace colorSpace() const { return space_; }
    // 4 components in RGB (red, green, blue, alpha), 2 in grey (white, alpha).
    int numberOfComponents() const { return space_ == ColorSpace::DeviceRGB ? 4 : 2; }
    const std::array<double, 4>& components() const { return components_; }
    double alpha() const { return space_ == ColorSpace::DeviceRGB ? components_[3] : components_[1]; }
    Color withAlpha(double alpha) const;

    // The colour as device RGB components (grey spreads to all three).
    std::array<double, 4> rgba() const;

    friend bool operator==(const Color&, const Color&) = default;

private:
    Color(ColorSpace space, std::array<double, 4> c) : space_(space), components_(c) {}
    ColorSpace space_ = ColorSpace::DeviceRGB;
    std::array<double, 4> components_{0, 0, 0, 1};
};

}  // namespace cg
