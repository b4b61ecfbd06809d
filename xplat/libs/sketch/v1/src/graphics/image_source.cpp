#include "xplat/libs/sketch/v1/src/graphics/image_source.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace graphics {

std::string resolveImageSource(const std::string& baseDirectory, const std::string& source) {
    namespace fs = std::filesystem;
    const std::string full = (!source.empty() && source[0] == '/') ? source : baseDirectory + source;
    std::error_code ec;
    // Canonical forms resolve "..", "." and every symbolic link that exists on the way.
    const fs::path folder = fs::weakly_canonical(fs::absolute(baseDirectory.empty() ? "." : baseDirectory, ec), ec);
    if (ec) throw std::runtime_error("image folder cannot be resolved");
    const fs::path file = fs::weakly_canonical(fs::absolute(full, ec), ec);
    if (ec) throw std::runtime_error("image path cannot be resolved");
    const std::string f = folder.string();
    const std::string p = file.string();
    const std::string prefix = (!f.empty() && f.back() == '/') ? f : f + "/";
    if (p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0)
        throw std::runtime_error("image path leaves the drawing's folder");
    return full;
}

shapes::Image loadImageSource(const std::string& baseDirectory, const std::string& source) {
    return shapes::Image::createFromFile(resolveImageSource(baseDirectory, source));
}

}  // namespace graphics
