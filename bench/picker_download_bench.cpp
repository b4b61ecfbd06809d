// The picker's download into a file: 64 MiB from a loopback server through SendSynchronousRequestForFile at
// 200 MB/s or more, the process's resident memory growing by less than 2 MiB on the way. The server runs in
// a child process, so its own copy of the body is not counted; it keeps one copy and sends it as it is for
// every request (an answer's pieces would be copied with the answer each time), so that the figure is the
// download's own. "cpu_ms_per_MiB" is this process's processor time per MiB: the download's cost, which a busy
// machine does not inflate as it does the wall clock.
//
//   build/release/bench/picker_download_bench

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "assetkit/source/network/synchronous_request.h"
#include "bench/latency.h"
#include "bench/process_figures.h"
#include "platform/net/url_request.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

constexpr std::size_t kBodyBytes = 64u * 1024 * 1024;

struct ServerProcess {
    pid_t pid = -1;
    int port = 0;

    ServerProcess() {
        int channel[2];
        if (::pipe(channel) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(channel[0]);
            test_http::LoopbackServer server;
            test_http::Answer answer;
            answer.sharedBody = std::make_shared<const std::string>(kBodyBytes, 'x');
            server.route("/big.bin", answer);
            const int chosen = server.port();
            if (::write(channel[1], &chosen, sizeof chosen) != sizeof chosen) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(channel[1]);
        if (::read(channel[0], &port, sizeof port) != sizeof port) port = 0;
        ::close(channel[0]);
    }
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

void BM_DownloadOf64MiBIntoAFile(benchmark::State& state) {
    ServerProcess server;
    if (server.port == 0) {
        state.SkipWithError("no server");
        return;
    }
    const std::string target = std::filesystem::temp_directory_path() / "dorvo-picker-download.bin";
    net::URLRequest request(*net::URL::URLWithString("http://127.0.0.1:" + std::to_string(server.port) + "/big.bin"));
    // Every load is capped (the picker's own transfers at its image transfer limit, 50 MiB unless set): this
    // one states a cap that the 64 MiB body fits, as a picker told to take larger pictures would.
    request.setMaximumResponseBodySize(static_cast<std::int64_t>(kBodyBytes));
    // The blocking load refuses the main thread.
    auto download = [&] {
        bool done = false;
        std::thread worker([&] {
            net::HTTPURLResponsePtr response;
            ns::ErrorPtr error;
            assetra::mui::SendSynchronousRequestForFile(request, nullptr, target, &response, &error, false);
            done = response && response->statusCode() == 200 && !error;
        });
        worker.join();
        return done && std::filesystem::file_size(target) == kBodyBytes;
    };
    // Once before measuring, so that the loader's one-time set-up is not counted as growth.
    download();
    double growth = 0;
    const double cpuBefore = bench::processCpuMs();
    for (auto _ : state) {
        const double before = bench::residentMegabytes();
        const bool done = download();
        growth = std::max(growth, bench::residentMegabytes() - before);
        if (!done) state.SkipWithError("the download failed");
    }
    std::filesystem::remove(target);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodyBytes));
    state.counters["resident_growth_MiB"] = growth;
    state.counters["cpu_ms_per_MiB"] =
        (bench::processCpuMs() - cpuBefore) / (double(state.iterations()) * double(kBodyBytes >> 20));
}
BENCHMARK(BM_DownloadOf64MiBIntoAFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
