// A tracking call must return to its caller within 50 µs, whatever the database and the network are doing.
// Each measured call is one call; the hit is then built on the SDK's processing queue outside the measured
// time (opted out, so the queue drops it instead of growing the store while the benchmark runs).
//
// On a busy machine the wall clock of a call also counts the time the caller was switched out for another
// process, so beside the slowest call the benchmark tells the calls apart by how the calling thread was
// switched out during them: "blocked" calls waited for something (a lock, a condition, a page of a file), the
// caller's path itself being slow; "preempted" calls were only made to wait for the processor. The figures:
// slowest_call_us (any call), slowest_unswitched_us (calls never switched out), blocked_calls with
// slowest_blocked_us, preempted_calls, and slowest_cpu_us (the calling thread's processor time).
//
//   build/release/bench/analytics_tracking_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "analytics/tvx_analytics_worker.h"
#include "analytics/tvx_lifecycle.h"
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
    // As the application's launch does before any tracking call: the session starts (its lifecycle hit goes
    // through the processing queue, whose thread is then up).
    TVXLifecycleStartSession();
    TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
}

struct ThreadSwitches {
    long waited = 0;     // voluntary: the thread slept
    long preempted = 0;  // involuntary: the processor was taken away
    long faults = 0;     // pages touched for the first time
};

ThreadSwitches threadSwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw, usage.ru_minflt};
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_TrackAction(benchmark::State& state) {
    setUpSDK();
    const ns::Dictionary context{{"AssetType", ns::Value("Flickr")}, {"StylusName", ns::Value("Pen")}};
    double slowest = 0, slowestUnswitched = 0, slowestBlocked = 0, slowestCpu = 0;
    long blocked = 0, preempted = 0, faulted = 0;
    double slowestFaulted = 0;
    for (auto _ : state) {
        const ThreadSwitches before = threadSwitches();
        const double cpuStart = threadCpuSeconds();
        auto start = std::chrono::steady_clock::now();
        TVXAnalyticsTrackAction("NewLayer", context, false);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = threadCpuSeconds() - cpuStart;
        const ThreadSwitches after = threadSwitches();
        slowest = std::max(slowest, seconds);
        slowestCpu = std::max(slowestCpu, cpu);
        if (after.faults != before.faults) {
            ++faulted;
            slowestFaulted = std::max(slowestFaulted, seconds);
        }
        if (after.waited != before.waited) {
            ++blocked;
            slowestBlocked = std::max(slowestBlocked, seconds);
        } else if (after.preempted != before.preempted) {
            ++preempted;
        } else {
            slowestUnswitched = std::max(slowestUnswitched, seconds);
        }
        state.SetIterationTime(seconds);
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
    }
    state.counters["slowest_call_us"] = slowest * 1e6;
    state.counters["slowest_unswitched_us"] = slowestUnswitched * 1e6;
    state.counters["slowest_cpu_us"] = slowestCpu * 1e6;
    state.counters["blocked_calls"] = double(blocked);
    state.counters["slowest_blocked_us"] = slowestBlocked * 1e6;
    state.counters["preempted_calls"] = double(preempted);
    state.counters["faulting_calls"] = double(faulted);
    state.counters["slowest_faulting_us"] = slowestFaulted * 1e6;
}
BENCHMARK(BM_TrackAction)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
