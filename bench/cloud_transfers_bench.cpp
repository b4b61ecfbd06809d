// Moving one 256 MiB file through the cloud file system to the loopback cloud double and back:
// - at least 100 MB/s each way;
// - resident memory grows by less than 16 MiB, so the body is streamed, never held whole.
// The double keeps what it receives in memory, so it runs in a child process of its own: only the
// adapter's memory is measured here.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/cloud_double_process.h"
#include "bench/process_figures.h"
#include "platform/synckit/connect_info.h"
#include "platform/synckit/file_info.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"

namespace {

constexpr std::int64_t kFileBytes = std::int64_t(256) << 20;
constexpr const char* kToken = "bench-token";

std::string patternChunk(std::size_t bytes, unsigned seed) {
    std::string chunk(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) chunk[i] = char((i * 2654435761u + seed) >> 13);
    return chunk;
}

int g_port = 0;

// The kit's exchanges run on a thread of their own, never on the main thread.
template <typename Work>
bool offMain(Work work) {
    bool ok = false;
    std::thread([&] { ok = work(); }).join();
    return ok;
}

struct Connection {
    tse::TavexFS fs;
    bool ready = false;
    Connection() {
        synckit::GsConnectInfo info;
        info.url = "tsvf://127.0.0.1:" + std::to_string(g_port);
        info.user = kToken;
        info.longPoll = true;
        synckit::SibTermErr error;
        std::string text;
        ready = fs.ConnectFS(info, nullptr, &error) &&
                offMain([&] { return tse::g_TavexFileList.PopulateAccount(fs, nullptr, &error, &text); });
        std::lock_guard lock(tse::g_TavexFileList.Lock());
        tse::g_TavexFileList.populationInProgress = false;
    }
};

std::string localFolder() {
    const std::string folder = std::string(std::getenv("DORVO_HOME")) + "/local";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string writeLocalFile() {
    const std::string path = localFolder() + "/upload.bin";
    std::ofstream out(path, std::ios::binary);
    for (std::int64_t at = 0; at < kFileBytes; at += 1 << 20) out << patternChunk(1 << 20, unsigned(at) + 7);
    return path;
}

void reportMemory(benchmark::State& state, double residentBefore, long peakBefore) {
    state.counters["rss_growth_MiB"] = bench::residentMegabytes() - residentBefore;
    state.counters["peak_growth_MiB"] =
        double(bench::procStatusField("/proc/self/status", "VmHWM") - peakBefore) / 1024.0;
}

void BM_Upload256MiB(benchmark::State& state) {
    static Connection connection;
    if (!connection.ready) return state.SkipWithError("no connection to the cloud double");
    const std::string path = writeLocalFile();
    const double residentBefore = bench::residentMegabytes();
    const long peakBefore = bench::procStatusField("/proc/self/status", "VmHWM");
    int round = 0;
    for (auto _ : state) {
        synckit::GsFileToRead source{path, 0, 0, 0};
        synckit::SibTermErr error;
        const std::string target = "/Bench/up-" + std::to_string(round++) + ".bin";
        if (!offMain([&] { return connection.fs.UploadFile(source, target, &error); })) {
            return state.SkipWithError(("upload failed: " + error.text).c_str());
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    reportMemory(state, residentBefore, peakBefore);
    std::filesystem::remove(path);
}
BENCHMARK(BM_Upload256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Download256MiB(benchmark::State& state) {
    static Connection connection;
    if (!connection.ready) return state.SkipWithError("no connection to the cloud double");
    const std::string path = localFolder() + "/download.bin";
    const double residentBefore = bench::residentMegabytes();
    const long peakBefore = bench::procStatusField("/proc/self/status", "VmHWM");
    for (auto _ : state) {
        synckit::SibTermErr error;
        std::int64_t bytes = 0;
        if (!offMain([&] { return connection.fs.DownloadFile("/Bench/seed.bin", path, &bytes, &error); }) ||
            bytes != kFileBytes) {
            return state.SkipWithError(("download failed: " + error.text).c_str());
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    reportMemory(state, residentBefore, peakBefore);
    std::filesystem::remove(path);
}
BENCHMARK(BM_Download256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    char home[] = "/tmp/dorvo-bench-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("DORVO_HOME", home, 1);
    bench::CloudDoubleProcess cloud(kToken, [](test_services::CloudStorageDouble& double_) {
        std::string content;
        content.reserve(std::size_t(kFileBytes));
        for (std::int64_t at = 0; at < kFileBytes; at += 1 << 20) content += patternChunk(1 << 20, unsigned(at));
        double_.putFile("/Bench/seed.bin", content);
    });
    g_port = cloud.port();
    cloud.pointBundleAt(std::string(home) + "/bundle");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::filesystem::remove_all(home);
    return 0;
}
