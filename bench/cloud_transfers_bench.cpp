// Moving one 256 MiB file through the cloud file system to the loopback cloud double and back:
// - at least 100 MB/s each way;
// - resident memory grows by less than 16 MiB, so the body is streamed, never held whole.
// The double runs in a child process of its own, so that only the adapter's memory is measured here. It
// counts and digests what it receives instead of keeping it, and every upload's length and digest are
// checked against the file's, as is the downloaded file against the one the double serves. Beside the
// throughput, "cpu_ms_per_MiB" is this process's processor time: the adapter's own cost, which a busy
// machine does not inflate as it does the wall clock.
//
//   build/release/bench/cloud_transfers_bench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/cloud_double_process.h"
#include "bench/latency.h"
#include "bench/process_figures.h"
#include "platform/synckit/connect_info.h"
#include "platform/synckit/file_info.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"
#include "testing/http_server/body_digest.h"

namespace {

constexpr std::int64_t kFileBytes = std::int64_t(256) << 20;
constexpr const char* kToken = "bench-token";

std::string patternChunk(std::size_t bytes, unsigned seed) {
    std::string chunk(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) chunk[i] = char((i * 2654435761u + seed) >> 13);
    return chunk;
}

int g_port = 0;
const bench::CloudDoubleProcess* g_cloud = nullptr;
// The SHA-256 of the file the double serves for downloads.
std::string g_seedSha256;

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

// The file to upload; its SHA-256 goes to `sha256`.
std::string writeLocalFile(std::string* sha256) {
    const std::string path = localFolder() + "/upload.bin";
    std::ofstream out(path, std::ios::binary);
    test_http::BodyDigest digest;
    for (std::int64_t at = 0; at < kFileBytes; at += 1 << 20) {
        const std::string chunk = patternChunk(1 << 20, unsigned(at) + 7);
        digest.add(chunk);
        out << chunk;
    }
    *sha256 = digest.hex();
    return path;
}

std::string fileSha256(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    test_http::BodyDigest digest;
    std::string chunk(1 << 20, '\0');
    while (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0)
        digest.add(std::string_view(chunk.data(), std::size_t(in.gcount())));
    return digest.hex();
}

void reportProcessor(benchmark::State& state, double cpuBefore) {
    state.counters["cpu_ms_per_MiB"] =
        (bench::processCpuMs() - cpuBefore) / (double(state.iterations()) * double(kFileBytes >> 20));
}

void reportMemory(benchmark::State& state, double residentBefore, long peakBefore) {
    state.counters["rss_growth_MiB"] = bench::residentMegabytes() - residentBefore;
    state.counters["peak_growth_MiB"] =
        double(bench::procStatusField("/proc/self/status", "VmHWM") - peakBefore) / 1024.0;
}

void BM_Upload256MiB(benchmark::State& state) {
    static Connection connection;
    if (!connection.ready) return state.SkipWithError("no connection to the cloud double");
    std::string sha256;
    const std::string path = writeLocalFile(&sha256);
    const double residentBefore = bench::residentMegabytes();
    const long peakBefore = bench::procStatusField("/proc/self/status", "VmHWM");
    const double cpuBefore = bench::processCpuMs();
    int round = 0;
    for (auto _ : state) {
        synckit::GsFileToRead source{path, 0, 0, 0};
        synckit::SibTermErr error;
        const std::string target = "/Bench/up-" + std::to_string(round++) + ".bin";
        if (!offMain([&] { return connection.fs.UploadFile(source, target, &error); })) {
            return state.SkipWithError(("upload failed: " + error.text).c_str());
        }
        state.PauseTiming();
        const auto held = g_cloud->summaryOf(target);
        if (!held || held->size != std::size_t(kFileBytes) || held->sha256 != sha256)
            return state.SkipWithError("the double did not receive the file's bytes");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    reportProcessor(state, cpuBefore);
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
    const double cpuBefore = bench::processCpuMs();
    for (auto _ : state) {
        synckit::SibTermErr error;
        std::int64_t bytes = 0;
        if (!offMain([&] { return connection.fs.DownloadFile("/Bench/seed.bin", path, &bytes, &error); }) ||
            bytes != kFileBytes) {
            return state.SkipWithError(("download failed: " + error.text).c_str());
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    reportProcessor(state, cpuBefore);
    reportMemory(state, residentBefore, peakBefore);
    if (fileSha256(path) != g_seedSha256) state.SkipWithError("the downloaded file differs from the double's");
    std::filesystem::remove(path);
}
BENCHMARK(BM_Download256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    char home[] = "/tmp/dorvo-bench-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("DORVO_HOME", home, 1);
    auto seed = [] {
        std::string content;
        content.reserve(std::size_t(kFileBytes));
        for (std::int64_t at = 0; at < kFileBytes; at += 1 << 20) content += patternChunk(1 << 20, unsigned(at));
        return content;
    };
    bench::CloudDoubleProcess cloud(kToken, [&](test_services::CloudStorageDouble& double_) {
        double_.keepBodiesUpTo(1 << 20);
        double_.putFile("/Bench/seed.bin", seed());
    });
    g_seedSha256 = test_http::BodyDigest::of(seed());
    g_port = cloud.port();
    g_cloud = &cloud;
    cloud.pointBundleAt(std::string(home) + "/bundle");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::filesystem::remove_all(home);
    return 0;
}
