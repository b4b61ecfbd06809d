#pragma once
// What a test of the picker's web image sources needs: the application's settings pointing at the test's
// own doubles, a kit session with a download folder, and a screen's network queue.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assetkit/source/network/network_queue.h"
#include "assetkit/source/network/tests/picker_test_session.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"

inline void installPickerSettings(const ns::Dictionary& info) {
    const std::string folder = ns::paths::dataRoot() + "/bundle";
    std::filesystem::create_directories(folder);
    auto data = ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml);
    ASSERT_TRUE(data);
    std::ofstream(folder + "/Info.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
}

class PickerServiceTest : public ::testing::Test {
protected:
    ~PickerServiceTest() override { ns::Bundle::setMain(nullptr); }

    // Serves the main loop until the queue has nothing left (every task ended, its block called or not).
    void settle() {
        ns::RunLoop::main().runUntil([&] { return queue.GetQueue()->operationCount() == 0; });
        ns::RunLoop::main().runUntilIdle();
    }

    InstalledPickerSession session;
    assetra::mui::cloud::NetworkQueue queue;
};
