// A tracking call must return to its caller within 50 µs, whatever the database and the network are doing.
// Each measured call is one call; the hit is then built on the SDK's processing queue outside the measured
// time (opted out, so the queue drops it instead of growing the store while the benchmark runs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "analytics/tvx_analytics_worker.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_tracking.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"

namespace {

void setUpSDK() {
    static bool done = false;
    if (done) return;
    done = true;
    char pattern[] = "/tmp/dorvo-analytics-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    setenv("DORVO_HOME", pattern, 1);
    std::string folder = ns::paths::makeUniqueDirectory("bundle");
    std::string config =
        R"({"analytics": {"rsids": "suite", "offlineEnabled": true, "privacyDefault": "optedout", "ssl": false}})";
    ns::writeFileAtomically(folder + "/TVXMobileConfig.json", ns::Data(config.begin(), config.end()));
    ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
    TVXMobileConfig::sharedInstance();
    TVXAnalyticsWorker::sharedInstance();
}

void BM_TrackAction(benchmark::State& state) {
    setUpSDK();
    const ns::Dictionary context{{"AssetType", ns::Value("Flickr")}, {"StylusName", ns::Value("Pen")}};
    double slowest = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        TVXAnalyticsTrackAction("NewLayer", context, false);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
    }
    state.counters["slowest_call_us"] = slowest * 1e6;
}
BENCHMARK(BM_TrackAction)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
