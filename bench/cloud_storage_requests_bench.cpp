// The cloud-storage client's two speed targets, against the storage double served from a child process
// (so that its copy of the content is not counted as ours):
// - a listing of 2,000 members in 20 pages takes under 500 ms;
// - a 64 MB download to file runs at 150 MB/s or more, and resident memory does not grow with the file
//   (counter "rss_growth_mb": the largest growth seen while the body arrives).

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/download_requests.h"
#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/core/nimbo/listing_requests.h"
#include "assetkit/core/nimbo/request_protocol.h"
#include "bench/process_figures.h"
#include "platform/foundation/paths.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace {

using namespace assetra::nimbo;

constexpr int kMembers = 2000;
constexpr std::size_t kPageSize = 100;
constexpr std::size_t kDownloadBytes = 64u * 1024 * 1024;

class BenchProvider : public ResourceProvider {
public:
    explicit BenchProvider(std::string baseUrl) : mBaseUrl(std::move(baseUrl)) {}
    std::string GetAccessToken() const override { return "test-token"; }
    bool CreateAccessToken() override { return false; }
    std::string GetBaseUrl() const override { return mBaseUrl; }
    std::string GetApiKey() const override { return "bench"; }

private:
    std::string mBaseUrl;
};

// The double's address, served by a child process until this one exits.
std::string gBaseUrl;

void StartService() {
    int address[2];
    int lifeline[2];
    if (pipe(address) != 0 || pipe(lifeline) != 0) return;
    if (fork() == 0) {
        close(address[0]);
        close(lifeline[1]);
        test_services::AssetStorageDouble service;
        service.setPageSize(kPageSize);
        char name[32];
        for (int i = 0; i < kMembers; ++i) {
            std::snprintf(name, sizeof name, "Many/Sketch %04d.png", i);
            service.putAsset(name, "image/png", {}, ns::Dictionary{{"width", 1024}, {"height", 768}});
        }
        service.putAsset("big.bin", "application/octet-stream", std::string(kDownloadBytes, 'b'));
        const std::string url = service.url() + "\n";
        (void)!write(address[1], url.data(), url.size());
        close(address[1]);
        char byte;
        while (read(lifeline[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(address[1]);
    close(lifeline[0]);  // the write end stays open for this process's life
    char buffer[128] = {};
    std::size_t filled = 0;
    while (filled < sizeof buffer - 1) {
        ssize_t got = read(address[0], buffer + filled, sizeof buffer - 1 - filled);
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
        if (buffer[filled - 1] == '\n') break;
    }
    gBaseUrl.assign(buffer, filled > 0 ? filled - 1 : 0);
}

void BM_ListingOf2000MembersIn20Pages(benchmark::State& state) {
    BenchProvider provider(gBaseUrl);
    DummyTaskProxy proxy;
    auto collection = CollectionImpl::Create("files/Many", Item::kMetadataLocal, {});
    std::size_t members = 0;
    for (auto _ : state) {
        std::shared_ptr<const ItemList> list;
        Result result = kResultNotFinished;
        std::thread([&] { result = CollectionGetMembers(provider, proxy, collection, list); }).join();
        if (result != kResultSuccess) state.SkipWithError("the listing failed");
        members = list ? list->size() : 0;
    }
    state.counters["members"] = static_cast<double>(members);
}
BENCHMARK(BM_ListingOf2000MembersIn20Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

// Samples resident memory as the body arrives.
class ResidentSampler : public assetra::network::HttpRequestObserver {
public:
    void OnDataReceived(const std::shared_ptr<assetra::network::HttpRequest>&, const ProgressInfo& progress,
                        double) override {
        if (progress.mBytesElapsed >= mNextSample) {
            mPeak = std::max(mPeak, bench::residentMegabytes());
            mNextSample = progress.mBytesElapsed + (1 << 20);
        }
    }
    double mPeak = 0;
    std::uint64_t mNextSample = 0;
};

// Argument 0: to a new file each time; 1: over the file of the run before (replaced in one step, which
// waits for the folders to reach the disk).
void BM_Download64MegabytesToFile(benchmark::State& state) {
    const bool replacing = state.range(0) == 1;
    BenchProvider provider(gBaseUrl);
    DummyTaskProxy proxy;
    auto asset = AssetImpl::Create("files/big%2Ebin", Item::kMetadataLocal, {});
    const std::string destination = ns::paths::temporaryDirectory() + "/big.bin";
    double growth = 0;
    for (auto _ : state) {
        if (!replacing) {
            state.PauseTiming();
            ::unlink(destination.c_str());
            state.ResumeTiming();
        }
        auto sampler = std::make_shared<ResidentSampler>();
        const double before = bench::residentMegabytes();
        Result result = kResultNotFinished;
        std::thread([&] {
            result = AssetDownloadToFile(provider, 60, proxy, sampler, asset, destination, DownloadOptions(), "");
        }).join();
        if (result != kResultSuccess) state.SkipWithError("the download failed");
        growth = std::max(growth, sampler->mPeak - before);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
    state.counters["rss_growth_mb"] = growth;
}
BENCHMARK(BM_Download64MegabytesToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    StartService();
    if (gBaseUrl.empty()) {
        std::fprintf(stderr, "the storage double did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
