#pragma once
// Test helpers: pixels probed in y-up coordinates, PNG pictures written for image providers, and
// PDF files read back with poppler's command-line tools.

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "platform/graphics/context.h"
#include "platform/graphics/image.h"

namespace renderer::testing {

using Rgba = std::array<std::uint8_t, 4>;

// The pixel whose lower-left corner is (x, y) in a y-up frame.
inline Rgba probe(const cg::Image& image, std::size_t x, std::size_t y) {
    return image.pixel(x, image.height() - 1 - y);
}
inline Rgba probe(const cg::BitmapContext& bitmap, std::size_t x, std::size_t y) {
    return bitmap.pixel(x, bitmap.height() - 1 - y);
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance = 3) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

inline std::string describe(const Rgba& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

inline std::string homePath(const std::string& name) { return ns::paths::temporaryDirectory() + "/" + name; }

// A PNG file of width x height pixels, the top half (in the picture as seen upright) `top`, the
// bottom half `bottom`, all opaque.
inline std::string writePicture(const std::string& name, std::size_t width, std::size_t height, Rgba top,
                                Rgba bottom) {
    std::vector<std::uint8_t> bytes(width * height * 4);
    for (std::size_t row = 0; row < height; ++row)
        for (std::size_t x = 0; x < width; ++x)
            for (int i = 0; i < 4; ++i) bytes[(row * width + x) * 4 + i] = row < height / 2 ? top[i] : bottom[i];
    cg::ImagePtr image = cg::Image::fromPixels(bytes.data(), width, height, width * 4, cg::PixelFormat::RGBAPremultiplied);
    const std::string path = homePath(name);
    ns::writeFileAtomically(path, *image->pngData());
    return path;
}

inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// pdfinfo's "Key: value" lines, values trimmed.
inline std::map<std::string, std::string> pdfinfo(const std::string& path) {
    std::map<std::string, std::string> info;
    std::istringstream lines(run("pdfinfo '" + path + "' 2>&1"));
    for (std::string line; std::getline(lines, line);) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        info[line.substr(0, colon)] = value;
    }
    return info;
}

// The first page rasterised at 72 dots per inch: one pixel per point.
inline cg::ImagePtr rasterisePDF(const std::string& path) {
    const std::string stem = path + ".page";
    run("pdftoppm -r 72 -png -singlefile '" + path + "' '" + stem + "' 2>&1");
    return cg::Image::fromFile(stem + ".png");
}

}  // namespace renderer::testing
