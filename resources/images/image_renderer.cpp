/*
 * Rasterises image table entries and saves them as PNG files. writeImageTable drives the rest:
 * each entry is rendered, encoded and written at both scales, and a null or false result ends the
 * run.
 */
#include "resources/images/image_renderer.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/foundation/atomic_file.h"
#include "platform/graphics/context.h"

namespace resources {

cg::ImagePtr renderImage(const ImageEntry& entry, int scale, ns::ErrorPtr* error) {
    // The cast truncates: 10.5 points at 1x gives 10 pixels.
    const auto width = static_cast<std::size_t>(entry.size.width * scale);
    const auto height = static_cast<std::size_t>(entry.size.height * scale);
    auto ctx = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBAPremultiplied, error);
    if (!ctx) return nullptr;
    // Points, y down: the images are designed as the screens lay them out.
    ctx->scaleCTM(scale, scale);
    // Raises the origin to the top edge before y is flipped: in a 44-point image at 2x, y = 0
    // lands at device y 88 and y = 44 at 0.
    ctx->translateCTM(0, entry.size.height);
    ctx->scaleCTM(1, -1);
    entry.draw(*ctx, entry.size);
    return ctx->makeImage();
}

std::string imageFileName(const ImageEntry& entry, int scale) {
    // Any scale but 2 gets the plain name.
    return entry.name + (scale == 2 ? "@2x.png" : ".png");
}

bool writeImageTable(const std::string& folder, ns::ErrorPtr* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that already exists leaves ec clear.
    if (ec) {
        if (error) *error = ns::Error::posix(ec.value(), folder);
        return false;
    }
    for (const ImageEntry& entry : imageTable()) {
        for (int scale : {1, 2}) {
            auto image = renderImage(entry, scale, error);
            if (!image) return false;
            auto png = image->pngData(error);
            if (!png) return false;
            const std::string path = (std::filesystem::path(folder) / imageFileName(entry, scale)).string();
            // Files written before a failure stay in the folder.
            if (!ns::writeFileAtomically(path, *png, error)) return false;
        }
    }
    return true;
}

}  // namespace resources
