#pragma once
// Path arithmetic of the synchronised file system: sync paths ("/" the root) and device folders.

#include <string>

namespace kpx {

// The folder holding the item of a sync path; "/" for a top-level item and for the root.
inline std::string syncParentPath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// `folder` and `name` joined by exactly one "/".
inline std::string joinDevicePath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace kpx
