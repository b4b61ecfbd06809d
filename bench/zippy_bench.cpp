// Packs and unpacks a 20 MB page folder (an FXG drawing and PNG-sized incompressible thumbnails) as a
// document container, and does the same with `zip -4 -r` and `unzip` for comparison in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "framework/Classes/model/zippy/kpx_ucf_zip_container.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMime = "application/vnd.tavex.dorvo";

// Builds the page folder under a fresh temporary root, and at the end deletes that root with the
// archives and unpacked folders the benchmarks put beside the page.
struct Fixture {
    std::string root;
    std::string page;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "dorvo-zippy-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer; afterwards pattern
        // holds the name of the folder it made.
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        setenv("DORVO_HOME", root.c_str(), 1);
        page = root + "/page";
        fs::create_directories(page + "/thumbs");
        // The fixed seed repeats the same engine output on every run, so the sizes and rates of
        // two runs can be compared.
        std::mt19937 random(42);

        // The drawing: about 18 MB of paths with numeric coordinates, compressing the way FXG does.
        {
            std::ofstream fxg(page + "/artwork.fxg", std::ios::binary);
            fxg << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Graphic version=\"2.0\">\n";
            std::uniform_real_distribution<double> coordinate(-1800, 1800);
            std::uniform_int_distribution<int> colour(0, 0xFFFFFF);
            char buffer[96];
            std::size_t written = 0;
            // Only the paths count towards written, not the header. The loop ends with the first
            // path that reaches 18,874,368 bytes, so it overshoots by less than one path.
            while (written < 18u * 1024 * 1024) {
                std::string path = "<Path winding=\"nonZero\" data=\"M";
                for (int i = 0; i < 12; ++i) {
                    // The longest pair, " -1800.00 -1800.00", takes 18 characters and the
                    // terminator, which fits the 96 bytes.
                    std::snprintf(buffer, sizeof buffer, " %.2f %.2f", coordinate(random), coordinate(random));
                    path += buffer;
                    if (i % 3 == 0) path += " C";
                }
                std::snprintf(buffer, sizeof buffer, "\"><fill><SolidColor color=\"#%06X\"/></fill></Path>\n", colour(random));
                path += buffer;
                fxg << path;
                written += path.size();
            }
            fxg << "</Graphic>\n";
        }
        // Thumbnails are PNG data: already compressed, so random bytes stand in for them.
        auto noise = [&](const std::string& path, std::size_t size) {
            std::string bytes(size, '\0');
            for (auto& c : bytes) c = static_cast<char>(random());
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before the next step.
            std::ofstream(path, std::ios::binary) << bytes;
        };
        noise(page + "/thumbs/768.png", 1500 * 1024);
        noise(page + "/photo.jpg", 3 * 1024 * 1024);  // the photo layer's picture
        noise(page + "/thumbnail.png", 30 * 1024);
        noise(page + "/colortheme.tse", 200);
        std::ofstream(page + "/page.xml") << "<page version=\"1\"><activeLayer>1</activeLayer></page>\n";
    }

    ~Fixture() { fs::remove_all(root); }

    // Adds up the uncompressed file sizes; folders add nothing. With 18,874,368 bytes or more of
    // drawing, the total is at least 23,587,016. The benchmarks call it after their loops, so the
    // walk is not timed.
    std::uint64_t PageBytes() const {
        std::uint64_t total = 0;
        for (const auto& item : fs::recursive_directory_iterator(page)) {
            if (item.is_regular_file()) total += item.file_size();
        }
        return total;
    }
};

// The fixture is built on the first call, which each benchmark makes before its loop, so building
// the page is never timed. It is destroyed at normal process exit.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void Shell(const std::string& command, benchmark::State& state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_PackContainer(benchmark::State& state) {
    Fixture& f = Shared();
    const bool atomic = state.range(0) != 0;
    KPXUCFZipContainer container(f.root + "/pack.dorvo");
    for (auto _ : state) {
        if (container.packageFilesMimetypeAtomic(f.page, kMime, atomic)) state.SkipWithError("pack failed");
    }
    // The rate counts page bytes, not archive bytes, in packing and unpacking alike, so the
    // figures can be set side by side.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.PageBytes()));
    state.counters["container_MB"] = static_cast<double>(fs::file_size(container.path())) / 1e6;
}
BENCHMARK(BM_PackContainer)->Arg(1)->Arg(0)->ArgName("atomic")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_ZipCommand(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string out = f.root + "/zip-4.zip";
    for (auto _ : state) {
        fs::remove(out);  // zip updates an existing archive; start afresh like the container does
        // Changing into the page folder first makes the entry names relative to it.
        Shell("cd '" + f.page + "' && zip -q -4 -r '" + out + "' .", state);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.PageBytes()));
    state.counters["container_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
// The work happens in a child process, which the benchmark's own CPU time leaves out; wall time
// covers it.
BENCHMARK(BM_ZipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_UnpackContainer(benchmark::State& state) {
    Fixture& f = Shared();
    const bool atomic = state.range(0) != 0;
    KPXUCFZipContainer container(f.root + "/unpack.dorvo");
    // Packing is outside the loop and atomic in both cases, so the argument changes only the
    // unpacking.
    if (container.packageFilesMimetypeAtomic(f.page, kMime, true)) state.SkipWithError("pack failed");
    for (auto _ : state) {
        if (container.unpackageFilesAtomic(f.root + "/unpacked", atomic)) state.SkipWithError("unpack failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.PageBytes()));
}
BENCHMARK(BM_UnpackContainer)->Arg(1)->Arg(0)->ArgName("atomic")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_UnzipCommand(benchmark::State& state) {
    Fixture& f = Shared();
    KPXUCFZipContainer container(f.root + "/unzip.dorvo");
    // The command unpacks an archive the container wrote from the same page as in
    // BM_UnpackContainer, so both read like input.
    if (container.packageFilesMimetypeAtomic(f.page, kMime, true)) state.SkipWithError("pack failed");
    const std::string out = f.root + "/unzipped";
    for (auto _ : state) {
        fs::remove_all(out);  // like the container, unpack into a fresh folder
        Shell("unzip -q -o '" + container.path() + "' -d '" + out + "'", state);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.PageBytes()));
}
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
