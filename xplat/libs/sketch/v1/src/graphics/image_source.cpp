/*
 * Turns image names found in drawings into checked paths and loaded images, and copies new images
 * beside a drawing. Loading compares canonical paths first, then reads through a call that checks
 * the folder again, and gives the bytes to the image provider. Placing reads the whole source file
 * first, then looks for a name that is free or already holds the same bytes.
 */
#include "xplat/libs/sketch/v1/src/graphics/image_source.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/foundation/atomic_file.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/image_read_fault.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

namespace graphics {

namespace {

// Joins by plain concatenation, so the directory has to bring its own slash: "/a/" with "b.png"
// gives "/a/b.png", but "/a" gives "/ab.png".
std::string fullPath(const std::string& baseDirectory, const std::string& source) {
    return (!source.empty() && source[0] == '/') ? source : baseDirectory + source;
}

// A regular file (not a link) at target holding exactly `bytes`.
bool holds(const std::filesystem::path& target, const ns::Data& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(target, ec))) return false;
    std::optional<ns::Data> there = ns::readFile(target.string());
    return there && *there == bytes;
}

}  // namespace

std::string resolveImageSource(const std::string& baseDirectory, const std::string& source) {
    namespace fs = std::filesystem;
    const std::string full = fullPath(baseDirectory, source);
    std::error_code ec;
    // Canonical forms resolve "..", "." and every symbolic link that exists on the way.
    const fs::path folder = fs::weakly_canonical(fs::absolute(baseDirectory.empty() ? "." : baseDirectory, ec), ec);
    if (ec) throw std::runtime_error("image folder cannot be resolved");
    const fs::path file = fs::weakly_canonical(fs::absolute(full, ec), ec);
    if (ec) throw std::runtime_error("image path cannot be resolved");
    const std::string f = folder.string();
    const std::string p = file.string();
    // The closing slash keeps out neighbours that share a beginning: for folder "/a/b", the file
    // "/a/bc/x.png" does not match "/a/b/". A root folder already ends in one.
    const std::string prefix = (!f.empty() && f.back() == '/') ? f : f + "/";
    // The length test also refuses the folder itself, which names no file.
    if (p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0)
        throw std::runtime_error("image path leaves the drawing's folder");
    // The path goes back as it was joined, not in canonical form; the canonical strings serve the
    // comparison alone.
    return full;
}

shapes::Image loadImageSource(const std::string& baseDirectory, const std::string& source) {
    const std::string full = resolveImageSource(baseDirectory, source);
    ns::ErrorPtr error;
    // Checked again on the open file: a link swapped after the check above must not lead out.
    std::optional<ns::Data> bytes = ns::readFileInFolder(baseDirectory, full, &error);
    if (!bytes) throw shapes::ImageReadFault(full, std::move(error));
    return shapes::IOSUIImageProvider::createFromData(full, *bytes);
}

std::string placeImageInFolder(const std::string& baseDirectory, const std::string& file) {
    namespace fs = std::filesystem;
    ns::ErrorPtr error;
    std::optional<ns::Data> bytes = ns::readFile(file, &error);
    if (!bytes) throw shapes::ImageReadFault(file, std::move(error));
    const fs::path source(file);
    std::string stem = source.stem().string();
    if (stem.empty()) stem = "image";
    const std::string extension = source.extension().string();
    const fs::path folder(baseDirectory.empty() ? "." : baseDirectory);
    // For "pic.png" the names tried are "pic.png", "pic-1.png", "pic-2.png" and so on up to
    // "pic-9999.png".
    for (int n = 0; n < 10000; ++n) {
        const std::string name = n == 0 ? stem + extension : stem + "-" + std::to_string(n) + extension;
        const fs::path target = folder / name;
        std::error_code ec;
        // The link itself is examined, so a link that leads nowhere still counts as taken, and so
        // does a name whose status cannot be read.
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
            // A copy an earlier save made serves again.
            if (holds(target, *bytes)) return name;
            continue;
        }
        if (!ns::writeFileAtomically(target.string(), *bytes, &error)) throw base::Fault(std::move(error));
        return name;
    }
    throw base::Fault(ns::Error::posix(EEXIST, file));
}

}  // namespace graphics
