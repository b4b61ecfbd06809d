// Jobs run through the function-call interface, as the engine bridge runs them, against the cloud double
// (in a child process of its own):
// - the first synchronisation of 200 documents of 200 KiB takes under 10 s;
// - a job with nothing to do over 2,000 synchronised items takes under 1 s.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/cloud_double_process.h"
#include "sync/sl_job.h"
#include "sync/tavex_fs.h"

namespace {

constexpr const char* kToken = "bench-token";
int g_port = 0;

std::string home() { return std::getenv("DORVO_HOME"); }

void writeFiles(const std::string& folder, int count, std::size_t bytes) {
    std::filesystem::create_directories(folder);
    const std::string content(bytes, 'p');
    for (int i = 0; i < count; ++i) {
        std::ofstream(folder + "/page " + std::to_string(i) + ".dorvo", std::ios::binary) << content;
    }
}

// One job of the interface between `device` and the double, on a thread of its own.
int runJob(const std::string& device) {
    const std::string right = "tsvf://127.0.0.1:" + std::to_string(g_port);
    const std::string left = "file://" + device;
    const std::string temp = home() + "/kit";
    std::filesystem::create_directories(temp);
    tse::SLConnectoid local{left.c_str(), "", "", false, false, true};
    tse::SLConnectoid cloud{right.c_str(), kToken, "", true, false, true};
    tse::SLCallbacks callbacks;
    tse::SLJob job;
    job.left = &local;
    job.right = &cloud;
    job.callbacks = &callbacks;
    job.jobName = "TavexSyncEngineBridge";
    job.tempFolder = temp.c_str();
    job.certificateFile = "";
    job.conflictTag = "-CONFLICT";
    job.integerOption = 3;
    int result = -1;
    std::thread([&] { result = tse::SL_RunJob(&job); }).join();
    return result;
}

void BM_FirstSync200Pages(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string device = home() + "/first-" + std::to_string(round);
        writeFiles(device + "/Pages " + std::to_string(round++), 200, 200 * 1024);
        state.ResumeTiming();
        if (runJob(device) != 0) return state.SkipWithError(tse::SL_GetReturnCodeText(1));
    }
}
BENCHMARK(BM_FirstSync200Pages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_NothingToDoOver2000Items(benchmark::State& state) {
    const std::string device = home() + "/settled";
    writeFiles(device + "/Many", 2000, 16);
    if (runJob(device) != 0) return state.SkipWithError(tse::SL_GetReturnCodeText(1));
    for (auto _ : state) {
        if (runJob(device) != 0) return state.SkipWithError(tse::SL_GetReturnCodeText(1));
    }
}
BENCHMARK(BM_NothingToDoOver2000Items)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/dorvo-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("DORVO_HOME", folder, 1);
    {
        bench::CloudDoubleProcess cloud(kToken, nullptr);
        g_port = cloud.port();
        cloud.pointBundleAt(std::string(folder) + "/bundle");
        tse::RegisterTavexFS();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::filesystem::remove_all(folder);
    return 0;
}
