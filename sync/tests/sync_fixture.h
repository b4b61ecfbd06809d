/*
 * Gives each test a newly fetched engine whose surroundings are under the test's control. SetUp
 * replaces the process-wide clock, network source, device names and log sink before it fetches the
 * shared engine, and TearDown drops the engine before it takes those replacements away. The engine
 * is not initialised yet when SetUp ends: a derived fixture or a test calls initialise() once it
 * is ready. The static helpers read and write real files, so tests can compare the disk with what
 * the engine reports.
 */
#pragma once
// A facade on a fresh sync root under the test's data folder, a network the test sets, a manual clock and
// the system log captured.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/device_names.h"
#include "platform/foundation/exception.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/system_log.h"
#include "platform/net/reachability.h"
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_file.h"
#include "testing/fake_reachability_source.h"

namespace tse::testing {

using SettableNetwork = testing_support::FakeReachabilitySource;

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        // Time starts at 0 and is moved by the test through the run loop, so delays can be checked
        // without waiting.
        clock = ns::RunLoop::main().useManualClock(0);
        net::Reachability::setDefaultSourceForTesting(network);
        ns::setDeviceNamesForTesting("Maker", "Model X");
        // The sink may be called from a thread other than the test's, so `log` is filled under the
        // mutex. It captures this fixture and must be removed before the fixture is destroyed,
        // which TearDown does.
        ns::setSystemLogSinkForTesting([this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        });
        TSESyncEngine::resetSharedForTesting();
        engine = TSESyncEngine::get();
        root = ns::paths::dataRoot() + "/sync";
    }

    void TearDown() override {
        TSESyncEngine::resetSharedForTesting();
        engine.reset();
        ns::setSystemLogSinkForTesting(nullptr);
        ns::setDeviceNamesForTesting(std::nullopt, std::nullopt);
        net::Reachability::setDefaultSourceForTesting(nullptr);
        ns::RunLoop::main().resetForTesting();
    }

    // A failed ASSERT returns from this helper alone, so the caller carries on after the failure
    // is recorded.
    void initialise() { ASSERT_TRUE(engine->initWithRootSyncDirectory(root)); }

    std::string files() const { return root + "/files"; }

    static void writeText(const std::string& path, const std::string& text) {
        // Takes everything before the last slash as the folder, so "/r/files/a.kpx" needs
        // "/r/files". The path must contain a slash.
        ns::FileManager::defaultManager()->createDirectoryAtPath(path.substr(0, path.rfind('/')), true);
        ASSERT_TRUE(ns::writeFileAtomically(path, ns::Data(text.begin(), text.end())));
    }

    static std::string readText(const std::string& path) {
        auto bytes = ns::readFile(path);
        // A file that cannot be read becomes the text "<missing>", which makes a comparison fail
        // with a readable message.
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    }

    static bool exists(const std::string& path) { return ns::FileManager::defaultManager()->fileExistsAtPath(path); }

    // Matches whole lines, not parts of them.
    bool logged(const std::string& line) {
        std::lock_guard lock(logMutex);
        for (const auto& entry : log) {
            if (entry == line) return true;
        }
        return false;
    }

    std::shared_ptr<SettableNetwork> network = std::make_shared<SettableNetwork>();
    std::shared_ptr<ns::ManualClock> clock;
    std::shared_ptr<TSESyncEngine> engine;
    std::string root;
    std::mutex logMutex;
    std::vector<std::string> log;
};

using Raised = std::pair<std::string, std::string>;

// Runs `call` and answers the name and reason of the exception it raised ("" when none).
template <typename Call>
std::pair<std::string, std::string> raised(Call&& call) {
    // Just ns::Exception is turned into a pair; an exception of another type passes through to the
    // test framework.
    try {
        call();
    } catch (const ns::Exception& exception) {
        return {exception.name(), exception.reason()};
    }
    return {};
}

}  // namespace tse::testing
