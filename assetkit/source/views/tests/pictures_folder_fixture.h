#pragma once
// Pictures for the photo-library tests and benchmark: real JPEG files written into the test's own pictures
// folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/atomic_file.h"
#include "platform/uikit/photo_library.h"
#include "testing/services/sample_images.h"

namespace pictures_testing {

// Writes `names` into the pictures folder's `album` (its top when empty); returns their paths.
inline std::vector<std::string> WritePictures(const std::string& album, const std::vector<std::string>& names,
                                              int width = 60, int height = 40) {
    namespace fs = std::filesystem;
    const fs::path folder = album.empty() ? fs::path(ui::picturesDirectory()) : fs::path(ui::picturesDirectory()) / album;
    fs::create_directories(folder);
    std::vector<std::string> paths;
    unsigned seed = 0;
    for (const auto& name : names) {
        const std::string jpeg = test_services::sampleJPEG(width, height, ++seed);
        const fs::path path = folder / name;
        EXPECT_TRUE(ns::writeFileAtomically(path.string(), ns::Data(jpeg.begin(), jpeg.end())));
        paths.push_back(path.string());
    }
    return paths;
}

}  // namespace pictures_testing
