/*
 * Paints a gradient from a size and a seed and encodes it as JPEG, so the doubles serve files that
 * a real decoder can read.
 */
#include "testing/services/sample_images.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/uikit/image.h"

namespace test_services {

std::string sampleJPEG(int width, int height, unsigned seed) {
    width = std::max(1, width);
    height = std::max(1, height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Red grows by 4 per column and green by 4 per row, wrapping at 256. Seed 3 at x=10, y=0 gives
    // red 159 + 40 = 199, green 291 - 256 = 35 and blue 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                0xff000000u | ((seed * 53u + x * 4u) & 0xffu) << 16 | ((seed * 97u + y * 4u) & 0xffu) << 8 | (seed & 0xffu);
    auto image = std::make_shared<ui::Image>(cg::Image::fromPixels(pixels.data(), width, height, width * 4u,
                                                                   cg::PixelFormat::XRGB));
    auto data = ui::imageJPEGRepresentation(image, 0.8);
    return data ? std::string(data->begin(), data->end()) : std::string();
}

}  // namespace test_services
