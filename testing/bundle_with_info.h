#pragma once
// Makes a fresh resource folder whose Info.plist holds `info` the main bundle (tests that read the
// application's configuration). ns::Bundle::setMain(nullptr) goes back to the real one.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"

namespace test_support {

inline void useBundleWithInfo(const ns::Dictionary& info) {
    const std::string folder = ns::paths::makeUniqueDirectory("bundle-");
    auto data = ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml);
    ASSERT_TRUE(data);
    std::ofstream(folder + "/Info.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
}

}  // namespace test_support
