#pragma once
// What every analytics test starts from: a fresh SDK (configuration, identifiers, worker), a bundle the test
// writes (Info.plist of "Demo" 120 / 1.2 and a configuration file), the SDK's clock at 1000 seconds whose
// pauses move it instead of sleeping, a reachability the test sets, and the system log captured.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analytics/tvx_analytics_worker.h"
#include "analytics/tvx_identifiers.h"
#include "analytics/tvx_lifecycle_start.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_system_facts.h"
#include "analytics/tvx_timed_actions.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/json.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/system_log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/uikit/screen.h"
#include "testing/fake_reachability_source.h"

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
        forgetSDK();
        previousSink_ = ns::setSystemLogSinkForTesting([this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        });
        clock_ = std::make_shared<ns::ManualClock>(1000);
        TVXSetTimeSourceForTesting(clock_, [this](double seconds) {
            clock_->advance(seconds);
            int count = ++sleeps_;
            if (onSleep_) onSleep_(count);
        });
        TVXSetSystemFactsForTesting(facts());
        reachability_ = std::make_shared<testing_support::FakeReachabilitySource>();
    }

    void TearDown() override {
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        if (worker_) worker_->waitUntilIdleForTesting();
        TVXAnalyticsWorker::setSharedInstanceForTesting(nullptr);
        worker_.reset();
        forgetSDK();
        TVXSetTimeSourceForTesting(nullptr, nullptr);
        TVXSetSystemFactsForTesting(std::nullopt);
        ns::Bundle::setMain(nullptr);
        ui::Screen::resetForTesting();
        ns::setSystemLogSinkForTesting(previousSink_);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::RunLoop::main().resetForTesting();
    }

    // A launch of the application: the SDK forgets what it kept in memory (the stored files stay).
    static void forgetSDK() {
        TVXMobileConfig::resetSharedInstanceForTesting();
        TVXResetIdentifiersForTesting();
        TVXMobileConfigSetDebugLogging(false);
        TVXSetLifecycleStartFunction(nullptr);
        TVXCloseTimedActionsForTesting();
    }

    static TVXSystemFacts facts() {
        TVXSystemFacts f;
        f.deviceModelName = "Linux";
        f.systemVersion = "6.1.3";
        f.machine = "x86_64";
        f.localeIdentifier = "en_GB";
        f.secondsFromGMT = 0;
        return f;
    }

    static ns::Dictionary demoInfo() {
        return {{"CFBundleName", ns::Value("Demo")},
                {"CFBundleVersion", ns::Value("120")},
                {"CFBundleShortVersionString", ns::Value("1.2")}};
    }

    // A bundle with Info.plist and, unless nothing is given, "TVXMobileConfig.json" holding `configText`.
    void useBundle(const std::optional<std::string>& configText, const ns::Dictionary& info = demoInfo()) {
        std::string folder = ns::paths::makeUniqueDirectory("bundle");
        ASSERT_FALSE(folder.empty());
        auto plist = ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml);
        ASSERT_TRUE(plist && ns::writeFileAtomically(folder + "/Info.plist", *plist));
        if (configText) {
            ASSERT_TRUE(ns::writeFileAtomically(folder + "/TVXMobileConfig.json",
                                                ns::Data(configText->begin(), configText->end())));
        }
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
    }

    // A configuration file with this "analytics" section (and further top-level sections).
    static std::string configText(const ns::Dictionary& analytics, ns::Dictionary more = {}) {
        if (!more.count("version")) more["version"] = ns::Value("1.0");
        more["analytics"] = ns::Value(analytics);
        return *ns::dataFromJson(ns::Value(more));
    }

    void useConfig(const ns::Dictionary& analytics, ns::Dictionary more = {}) {
        useBundle(configText(analytics, std::move(more)));
    }

    // Loads the configuration (whose loading turns debug logging off) and turns debug logging on.
    static void enableDebugLogging() { TVXMobileConfig::sharedInstance()->setDebugLogging(true); }

    // Starts the worker of this test (the shared one) on the test's reachability, after the one before has
    // finished and let go of the reachability.
    std::shared_ptr<TVXAnalyticsWorker> startWorker(TVXAnalyticsWorker::Transport transport = nullptr) {
        if (worker_) {
            worker_->waitUntilIdleForTesting();
            TVXAnalyticsWorker::setSharedInstanceForTesting(nullptr);
            worker_.reset();
        }
        TVXAnalyticsWorker::Environment environment;
        environment.reachabilitySource = reachability_;
        environment.transport = std::move(transport);
        worker_ = TVXAnalyticsWorker::make(environment);
        TVXAnalyticsWorker::setSharedInstanceForTesting(worker_);
        return worker_;
    }

    // The worker and the queues have nothing left to do.
    void waitIdle() {
        ASSERT_TRUE(worker_);
        worker_->waitUntilIdleForTesting();
    }

    // The network comes or goes, and the worker hears of it on the main thread.
    void setReachable(bool reachable) {
        reachability_->set(reachable ? net::ReachableViaWiFi : net::NotReachable);
        ns::RunLoop::main().runUntilIdle();
    }

    std::vector<std::string> logLines() {
        std::lock_guard lock(logMutex_);
        return log_;
    }

    std::size_t logCount(const std::string& line) {
        std::size_t n = 0;
        for (const auto& l : logLines()) n += l == line ? 1 : 0;
        return n;
    }

    std::shared_ptr<ns::ManualClock> clock_;
    std::shared_ptr<testing_support::FakeReachabilitySource> reachability_;
    std::shared_ptr<TVXAnalyticsWorker> worker_;
    std::atomic<int> sleeps_{0};
    // Called on the sender's thread after each pause of the cool-down, with the number of pauses so far.
    std::function<void(int)> onSleep_;

private:
    ns::SystemLogSink previousSink_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};
