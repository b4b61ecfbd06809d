// A folder of 500 documents listed through the synchronised folder index: the rebuild after a change
// (listing, attributes, sort; target under 20 ms) and the cached reads after it (under 1 µs each).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/Classes/model/kpx_sync_file.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "framework/Classes/model/kpx_sync_folder_index.h"
#include "sync/tse_sync_engine.h"

namespace fs = std::filesystem;

namespace {

// Both benchmarks share one folder on disk, made when fixture() is first called and deleted by the
// destructor at process exit. The documents are written straight into the tree, then the folder
// and its index are fetched through the sync file system. One benchmark reports a change before
// every count, while the other leaves the index alone.
struct Fixture {
    std::shared_ptr<KPXSyncFile> folder;
    std::shared_ptr<KPXSyncFolderIndex> index;
    std::string home;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "dorvo-sync-index-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        setenv("DORVO_HOME", pattern.c_str(), 1);
        const std::string root = pattern + "/model";
        auto system = KPXSyncFileSystem::instance();
        system->initializeAt(root, "dorvo", {});
        const std::string tree = root + "/sync/files/Folder";
        fs::create_directories(tree);
        for (int i = 0; i < 500; ++i) std::ofstream(tree + "/Sketch " + std::to_string(i) + ".dorvo") << "x";
        folder = system->syncFileAtPath("/Folder");
        index = std::static_pointer_cast<KPXSyncFolderIndex>(folder->folderIndex());
        home = pattern;
    }
    ~Fixture() { fs::remove_all(home); }
};

Fixture& fixture() {
    // Built once, on the first call, which both benchmarks make ahead of their timed loop, so
    // creating the files is not measured.
    static Fixture made;
    return made;
}

void BM_ListAfterChange(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        f.folder->didChangeContents();
        benchmark::DoNotOptimize(f.index->count());
    }
}
BENCHMARK(BM_ListAfterChange)->Unit(benchmark::kMillisecond);

void BM_CachedReads(benchmark::State& state) {
    auto& f = fixture();
    // Lists the folder before timing starts, so the first pass does not pay for a rebuild.
    f.index->count();
    std::int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.index->count());
        benchmark::DoNotOptimize(f.index->pathForItemAtIndex(i));
        // Wraps from 499 to 0, so the index stays within the 500 documents the fixture creates;
        // the two numbers must change together.
        i = (i + 1) % 500;
    }
}
BENCHMARK(BM_CachedReads);

}  // namespace

BENCHMARK_MAIN();
