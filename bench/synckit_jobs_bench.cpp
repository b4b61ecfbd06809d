// Jobs of the file-synchronisation kit between two local folders: a job with nothing to do over two trees
// of 5,000 files (target under 1 s), and a first job copying 500 files of 100 KiB (target under 3 s).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/synckit/sync_job.h"

namespace fs = std::filesystem;

namespace {

// Each benchmark makes a temporary home, fills a left folder, runs jobs between it and a right
// folder, and deletes the home at the end. Making the home also points DORVO_HOME at it, so that
// comes before any job. One benchmark reuses a pair of folders already in step; the other gives
// each round an empty right side.
std::string makeHome() {
    std::string pattern = (fs::temp_directory_path() / "dorvo-synckit-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    setenv("DORVO_HOME", pattern.c_str(), 1);
    return pattern;
}

void fill(const std::string& root, int files, std::size_t bytes) {
    std::string content(bytes, 'x');
    for (int i = 0; i < files; ++i) {
        // A hundred files share a folder: file 250 lands in folder2, and 5,000 files fill folder0
        // to folder49.
        std::string folder = root + "/folder" + std::to_string(i / 100);
        fs::create_directories(folder);
        std::ofstream(folder + "/file" + std::to_string(i) + ".dorvo", std::ios::binary) << content;
    }
}

bool runJob(const std::string& left, const std::string& right) {
    synckit::CSyncJobFromList job;
    job.SetName("bench");
    job.SetDir(0, "file://" + left);
    job.SetDir(1, "file://" + right);
    job.Options().SetDefaults(synckit::kDirTwoWay);
    synckit::SibTermErr error;
    std::string text;
    return synckit::GsRunWorker(job, nullptr, &error, &text);
}

void BM_NothingToDoOver5000Files(benchmark::State& state) {
    std::string home = makeHome();
    std::string left = home + "/left", right = home + "/right";
    fs::create_directories(left);
    fs::create_directories(right);
    fill(left, 5000, 16);
    // This untimed job copies the files across, so the timed ones find both sides already equal.
    if (!runJob(left, right)) state.SkipWithError("first job failed");
    for (auto _ : state) {
        if (!runJob(left, right)) state.SkipWithError("job failed");
    }
    fs::remove_all(home);
}
// Wall-clock time is what counts here, so waiting on the disk or on other threads is included.
BENCHMARK(BM_NothingToDoOver5000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstJobCopying500FilesOf100KiB(benchmark::State& state) {
    std::string home = makeHome();
    std::string left = home + "/left";
    fs::create_directories(left);
    fill(left, 500, 100 * 1024);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string right = home + "/right" + std::to_string(round++);
        fs::create_directories(right);
        // With this folder gone and a new right side, a round cannot build on what the previous
        // job left there.
        fs::remove_all(left + "/_gsdata_");
        state.ResumeTiming();
        if (!runJob(left, right)) state.SkipWithError("job failed");
        state.PauseTiming();
        // Dropping the copy each round, untimed, keeps about 51 MB (500 x 102,400 bytes) from
        // piling up per iteration.
        fs::remove_all(right);
        state.ResumeTiming();
    }
    fs::remove_all(home);
}
BENCHMARK(BM_FirstJobCopying500FilesOf100KiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
