#pragma once
// Layouts of 32-bit pixels shared by bitmap contexts and images.

namespace cg {

enum class PixelFormat {
    // Bytes red, green, blue, alpha in memory, colour premultiplied by alpha (the platform's
    // premultiplied-last layout in big-endian byte order).
    RGBAPremultiplied,
    // Opaque: 32-bit words in host order, 0xFFRRGGBB; the word's high byte is the skipped one (the
    // platform's no-alpha skip-first layout read as whole words).
    XRGB,
    // 32-bit words in host order, 0xAARRGGBB, colour premultiplied by alpha.
    ARGBPremultiplied,
};

inline bool hasAlpha(PixelFormat f) { return f != PixelFormat::XRGB; }

}  // namespace cg
