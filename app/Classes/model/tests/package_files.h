#pragma once
// Files of page package folders for the tests: a fresh folder, text files in subfolders, and the
// regular files below a folder by relative path.

#include <filesystem>
#include <set>
#include <string>

#include "platform/foundation/paths.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

namespace package_testing {

using graphics::testing::readText;

inline std::string freshFolder(const std::string& prefix) {
    std::string folder = graphics::testing::makeFolder(prefix);
    folder.pop_back();  // without the trailing slash
    return folder;
}

inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    graphics::testing::writeText(path, text);
}

inline std::set<std::string> listFiles(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) names.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return names;
}

}  // namespace package_testing
