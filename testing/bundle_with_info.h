#pragma once
// Test configurations: an Info.plist written into a resource folder, or a fresh resource folder whose
// Info.plist holds `info` made the main bundle (tests that read the application's configuration).
// ns::Bundle::setMain(nullptr) goes back to the real one.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"

namespace test_support {

// Writes `info` as the folder's Info.plist, replacing one there.
inline void writeInfoPlist(const std::string& folder, const ns::Dictionary& info) {
    auto data = ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml);
    ASSERT_TRUE(data);
    std::ofstream(folder + "/Info.plist", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
}

inline void useBundleWithInfo(const ns::Dictionary& info) {
    const std::string folder = ns::paths::makeUniqueDirectory("bundle-");
    writeInfoPlist(folder, info);
    ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
}

}  // namespace test_support
