/*
 * Works out the application's folders from the environment and creates them as they are asked for.
 * Each fixed folder is built on the data root, which is resolved again on every call, so no state
 * is kept between calls. Making a unique folder is the one operation that reports failure, by an
 * empty path and an optional error.
 */
#include "platform/foundation/paths.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ns::paths {

namespace {

std::string envOrEmpty(const char* name) {
    // A variable that is unset and one set to nothing both come back empty, so dataRoot() falls
    // through to its next choice either way.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Creation failures are not reported here: the caller's own file operation in the folder fails with
// the precise reason.
const std::string& ensured(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
}

std::string below(const std::string& root, const char* child) {
    // ensured() returns a reference to this temporary string, which lives just long enough for the
    // result to be copied from it.
    return ensured((std::filesystem::path(root) / child).string());
}

}  // namespace

std::string dataRoot() {
    std::string root = envOrEmpty("DORVO_HOME");
    if (root.empty()) {
        std::string xdg = envOrEmpty("XDG_DATA_HOME");
        if (xdg.empty()) {
            std::string home = envOrEmpty("HOME");
            xdg = (std::filesystem::path(home.empty() ? "/tmp" : home) / ".local" / "share").string();
        }
        root = (std::filesystem::path(xdg) / "dorvo").string();
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return ensured(root);
}

std::string documentsDirectory() { return below(dataRoot(), "Documents"); }
std::string libraryDirectory() { return below(dataRoot(), "Library"); }
std::string cachesDirectory() { return below(libraryDirectory(), "Caches"); }
std::string temporaryDirectory() { return below(dataRoot(), "tmp"); }

std::string makeUniqueDirectory(const std::string& prefix, const std::string& parent, ErrorPtr* error) {
    std::string folder = parent.empty() ? temporaryDirectory() : parent;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // mkdtemp wants exactly six trailing X; a slash in the prefix would escape the parent.
    std::string safePrefix = prefix;
    for (char& c : safePrefix) {
        if (c == '/') c = '_';
    }
    std::string pattern = (std::filesystem::path(folder) / (safePrefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        // Saved first, since building the error may overwrite errno.
        int err = errno;
        if (error) *error = Error::posix(err, folder);
        return {};
    }
    // mkdtemp replaced the X's in place, so prefix "a/b" yields a name like "a_bk3TzQ9".
    return pattern;
}

}  // namespace ns::paths
