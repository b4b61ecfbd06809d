/*
 * Finds the user's pictures folder, lists pictures and albums in a folder, and saves images as
 * numbered PNG files in an album below the pictures folder. The folder is worked out anew on each
 * request from environment variables and the desktop's user-dirs.dirs file, so nothing is cached.
 * Saving does its work in the calling thread and hands only the result to the main run loop. The
 * authorization status is a stored override that defaults to authorized.
 */
#include "platform/uikit/photo_library.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/run_loop.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string home() {
    std::string h = env("HOME");
    return h.empty() ? "/tmp" : h;
}

// The value of XDG_PICTURES_DIR in user-dirs.dirs: a quoted path that may start with "$HOME/".
std::string picturesFromUserDirs() {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty()) config = home() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        // rfind with position 0 is a prefix test, so commented-out lines starting with "#" are
        // passed over.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Skips the five characters of "$HOME": with a home of /home/me, "$HOME/Pics" becomes
        // /home/me/Pics. A value that is still not absolute is ignored and the search goes on.
        if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}

bool hasPictureExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    // The unsigned char parameter matters, because tolower() is undefined for negative values,
    // which plain char can give for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

std::vector<std::string> entries(const std::string& folder, bool wantFolders) {
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing; the caller gets what
    // was found so far, possibly an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.filename().string().rfind('.', 0) == 0) continue;
        // Kept apart from ec, so an entry whose type can't be read is skipped without ending the
        // loop.
        std::error_code typeError;
        if (wantFolders ? it->is_directory(typeError) : (it->is_regular_file(typeError) && hasPictureExtension(p)))
            found.push_back(p.string());
    }
    // Directory iteration has no set order, so sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::string picturesDirectory() {
    // The first source that gives a usable path wins; the XDG values count only when absolute.
    if (std::string root = env("DORVO_HOME"); !root.empty()) return root + "/Pictures";
    if (std::string xdg = env("XDG_PICTURES_DIR"); !xdg.empty() && xdg[0] == '/') return xdg;
    if (std::string fromFile = picturesFromUserDirs(); !fromFile.empty()) return fromFile;
    return home() + "/Pictures";
}

std::vector<std::string> picturesInFolder(const std::string& folder) { return entries(folder, false); }

std::vector<std::string> albumsInFolder(const std::string& folder) { return entries(folder, true); }

std::string savedPhotosAlbumDirectory() { return picturesDirectory() + "/Dorvo"; }

void imageWriteToSavedPhotosAlbum(const ImagePtr& image,
                                  std::function<void(const std::string& path, ns::ErrorPtr error)> completion) {
    std::string written;
    ns::ErrorPtr error;
    std::optional<ns::Data> png;
    if (!image || !image->cgImage()) {
        error = ns::Error::make(ns::NSCocoaErrorDomain, 4, {});
    } else if ((png = image->cgImage()->pngData(&error))) {
        const fs::path folder = savedPhotosAlbumDirectory();
        std::error_code ec;
        fs::create_directories(folder, ec);
        // The first free "IMG_nnnn.png": never replaces a picture already there.
        for (int n = 1; n < 100000; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.png", n);
            const fs::path candidate = folder / name;
            // With IMG_0001.png and IMG_0002.png present, the loop passes both and writes
            // IMG_0003.png.
            if (fs::exists(candidate, ec)) continue;
            if (ns::writeFileAtomically(candidate.string(), *png, &error)) written = candidate.string();
            // Stops after one attempt whether or not it succeeded: a failed write is reported, not
            // retried under the next number.
            break;
        }
        // Covers the case where every number is taken, so an empty path comes with an error.
        if (written.empty() && !error) error = ns::Error::make(ns::NSCocoaErrorDomain, 640, {});
    }
    // By now the picture is already written; without a completion the outcome is simply not
    // reported.
    if (!completion) return;
    ns::RunLoop::main().performOnMainThread([completion, written, error] { completion(written, error); });
}

namespace {
// -1 means no override; other values are an AuthorizationStatus cast to int.
std::atomic<int> authorizationOverride{-1};
}  // namespace

AuthorizationStatus photoLibraryAuthorizationStatus() {
    const int forced = authorizationOverride.load();
    return forced < 0 ? AuthorizationStatus::Authorized : static_cast<AuthorizationStatus>(forced);
}

void setPhotoLibraryAuthorizationStatusForTesting(std::optional<AuthorizationStatus> status) {
    authorizationOverride.store(status ? static_cast<int>(*status) : -1);
}

}  // namespace ui
