/*
 * Tests the log's line formatting and its standard error output, the device name overrides and the
 * exception type. The first logging test swaps in a sink that collects lines and puts the former
 * one back; the second lets the line reach standard error and captures it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/device_names.h"
#include "platform/foundation/exception.h"
#include "platform/foundation/system_log.h"

namespace {

TEST(SystemLogTest, LinesGoToTheSinkFormattedAndWhole) {
    std::vector<std::string> lines;
    auto previous = ns::setSystemLogSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    ns::NSLog("Network state changed: %@", std::string("offline"));
    ns::NSLog("status %d %d %@", 1, 2, std::string("/a"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) ns::NSLog("thread %d line %d", t, i);
        });
    }
    // All writers must finish before the former sink returns, or late lines would miss the vector.
    for (auto& thread : threads) thread.join();
    ns::setSystemLogSinkForTesting(previous);
    // 2 lines from this thread plus 4 * 50 from the others make 202. The sink appends without a
    // lock, so the test relies on the log calling it one line at a time.
    ASSERT_EQ(lines.size(), 202u);
    EXPECT_EQ(lines[0], "Network state changed: offline");
    EXPECT_EQ(lines[1], "status 1 2 /a");
}

TEST(SystemLogTest, StandardErrorLineCarriesStampAndProcess) {
    testing::internal::CaptureStderr();
    ns::NSLog("hello %@", std::string("world"));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(" dorvo["), std::string::npos) << out;
    // The expected tail is 14 characters long, newline included.
    EXPECT_EQ(out.substr(out.size() - 14), "] hello world\n");
}

TEST(DeviceNamesTest, TestsSetTheNamesAndTheSystemGivesNonEmptyOnes) {
    ns::setDeviceNamesForTesting("Maker", "Model");
    EXPECT_EQ(ns::deviceManufacturerName(), "Maker");
    EXPECT_EQ(ns::deviceModelName(), "Model");
    // Empty optionals drop the overrides, so the names come from the system again.
    ns::setDeviceNamesForTesting(std::nullopt, std::nullopt);
    EXPECT_FALSE(ns::deviceManufacturerName().empty());
    EXPECT_FALSE(ns::deviceModelName().empty());
}

TEST(ExceptionTest, CarriesNameAndReason) {
    try {
        ns::raise("Argument Error", "The path is nil.");
        FAIL();
    } catch (const ns::Exception& exception) {
        EXPECT_EQ(exception.name(), "Argument Error");
        EXPECT_EQ(exception.reason(), "The path is nil.");
        EXPECT_STREQ(exception.what(), "Argument Error: The path is nil.");
    }
}

}  // namespace
