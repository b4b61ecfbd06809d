// The organizer's thumbnail of a page package, made for this device from the package's sized
// thumbnails and cached in the package's ".cache" folder. Runs on the file-system queue, possibly
// while a save commits the same folder.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/page_thumbnails.h"
#include "framework/Classes/iosplus/kpx_image_functions.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"

namespace fs = std::filesystem;

namespace {

// The smallest sized thumbnail of at least `wanted` pixels, else the largest there is; size 0 when
// the folder holds none.
struct SizedThumbnail {
    int size = 0;
    std::string path;
};

SizedThumbnail chooseThumbnail(const std::string& folder, int wanted) {
    SizedThumbnail best;
    auto enumerator = ns::FileManager::defaultManager()->enumeratorAtPath(folder);
    while (auto name = enumerator->nextObject()) {
        if (enumerator->fileType() == ns::FileType::Directory) enumerator->skipDescendants();
        const int size = static_cast<int>(std::strtol(name->c_str(), nullptr, 10));
        if ((wanted <= size && size < best.size) || (best.size < wanted && best.size < size)) {
            best = {size, (fs::path(folder) / *name).string()};
        }
    }
    return best;
}

}  // namespace

cg::ImagePtr PageInstance::readThumbnail(const std::string& thumbnailPath) {
    const fs::path folder = fs::path(thumbnailPath).parent_path();
    const fs::path cached = folder / OPTIMIZED_THUMB_FILE();
    if (auto image = cg::Image::fromFile(cached.string())) return image;

    cg::ImagePtr thumbnail = cg::Image::fromFile(thumbnailPath);
    if (thumbnail && kpx::UIImageSize(*thumbnail).width != 100.0) return thumbnail;

    const int wanted = page_thumbnails::wantedSize();
    const int largest = page_thumbnails::largestSize();
    const SizedThumbnail chosen = chooseThumbnail((folder / THUMBNAIL_DIR()).string(), wanted);
    if (chosen.path.empty()) return thumbnail;

    cg::ImagePtr image = cg::Image::fromFile(chosen.path);
    if (!image) return thumbnail;
    image = page_thumbnails::cropToCentre(image, wanted, chosen.size);
    if (!image) return thumbnail;
    if (kpx::UIImageSize(*image).width > largest) {
        const auto side = static_cast<cg::Float>(largest);
        if (auto resized = kpx::UIImageCreateResizedImage(image, {side, side})) image = resized;
    }
    // Atomically, as a save may be committing this folder at the same time; a failure only costs the
    // cache.
    ns::FileManager::defaultManager()->createDirectoryAtPath(cached.parent_path().string(), false);
    if (auto png = image->pngData()) ns::writeFileAtomically(cached.string(), *png);
    return image;
}
