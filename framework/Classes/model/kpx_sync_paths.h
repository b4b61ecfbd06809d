#pragma once
// Path arithmetic of file-system paths ("/" the root) and device folders.

#include <string>

namespace kpx {

// In a document's cache folder: the cache holds changes its package lacks (the file holds the document's
// path). The packager leaves hidden names out of the package; the cache clean-up keeps such a cache.
inline constexpr const char* kUnpackedChangesMarker = ".unpacked-changes";

// A name read from a file that may name one entry of a folder and nothing else: not empty, not "." nor
// "..", no separator and no NUL.
inline bool isSinglePathComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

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

// The last component: "/a/Sketch.dorvo" → "Sketch.dorvo"; trailing slashes are ignored ("a/b/" → "b").
inline std::string lastPathComponent(const std::string& path) {
    const auto end = path.find_last_not_of('/');
    if (end == std::string::npos) return path.empty() ? std::string() : std::string("/");
    const auto slash = path.rfind('/', end);
    const auto begin = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(begin, end + 1 - begin);
}

// "Sketch.dorvo" → "Sketch"; a leading dot is part of the name, not an extension.
inline std::string withoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The extension of the last component, with its dot; "" when there is none.
inline std::string dottedExtension(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = last.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : last.substr(dot);
}

}  // namespace kpx
