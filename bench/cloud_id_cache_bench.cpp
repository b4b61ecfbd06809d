// The cloud id cache's two speed targets:
// - filling the cache from an in-memory sync index of 20,000 items takes under 300 ms;
// - resolving a six-level path takes under 5 µs.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/value.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"

namespace {

using tse::g_TavexFileList;

// Shared by both benchmarks' trees, so no id repeats between them.
int g_nextId = 0;

ns::Value item(bool folder, const std::string& name) {
    ns::Dictionary node{{"id", std::string(folder ? "/api/sync/directories/" : "/api/sync/files/") + "n" + std::to_string(g_nextId++)},
                        {"name", name},
                        {"modified", "2013-05-01T10:20:30+00:00"},
                        {"created", "2013-04-01T10:20:30+00:00"}};
    if (!folder) node["size"] = 4096;
    return node;
}

// Six levels of folders, each folder holding 4 folders and 12 files: about 20,000 items below the root.
ns::Value folderTree(int depth, const std::string& name, int* count) {
    ns::Value folder = item(true, name);
    ns::Array children;
    // The count is shared by the whole recursion. A full tree of this shape would pass 70,000
    // items, so the limit is what ends it.
    for (int i = 0; i < 12 && *count < 20'000; ++i, ++*count) children.push_back(item(false, "Page " + std::to_string(i) + ".dorvo"));
    // A subfolder is counted after its own contents, so folders still open when the limit is
    // reached push the total slightly past 20,000. Building depth first completes the root's
    // Folder 0 (17,745 items with itself) and cuts Folder 1 short.
    for (int i = 0; depth > 0 && i < 4 && *count < 20'000; ++i, ++*count) {
        children.push_back(folderTree(depth - 1, "Folder " + std::to_string(i), count));
    }
    folder.mutableDictionary()["children"] = std::move(children);
    return folder;
}

struct Index {
    ns::Value root;
    int items = 0;
    Index() {
        root = folderTree(6, "", &items);
        root.mutableDictionary()["gsdata"] = "/api/sync/directories/gs";
    }
};

// A connected file system without network traffic: the listing is already in memory.
tse::TavexFS& connectedFS() {
    static tse::TavexFS fs;
    static bool connected = [] {
        synckit::GsConnectInfo info;
        info.url = "tsvf://127.0.0.1:9";
        info.user = "token";
        info.longPoll = true;
        synckit::SibTermErr error;
        bool ok = fs.ConnectFS(info, nullptr, &error);
        g_TavexFileList.populationInProgress = false;
        return ok;
    }();
    (void)connected;
    return fs;
}

void BM_FillFromIndex(benchmark::State& state) {
    // Static, so the tree is built once however often the library calls this function.
    static Index index;
    tse::TavexFS& fs = connectedFS();
    for (auto _ : state) {
        // Emptying the list is part of the timed work; without it, later rounds would fill over
        // existing entries.
        g_TavexFileList.RemoveAll();
        synckit::SibTermErr error;
        std::string text;
        if (!g_TavexFileList.ListNode(fs, "", &index.root, &error, &text)) state.SkipWithError(text.c_str());
    }
    // Read before the list is emptied, or the counter would show 0.
    state.counters["items"] = static_cast<double>(g_TavexFileList.GetCount());
    g_TavexFileList.RemoveAll();
}
BENCHMARK(BM_FillFromIndex)->Unit(benchmark::kMillisecond);

void BM_ResolveSixLevels(benchmark::State& state) {
    static Index index;
    tse::TavexFS& fs = connectedFS();
    g_TavexFileList.RemoveAll();
    synckit::SibTermErr error;
    std::string text;
    g_TavexFileList.ListNode(fs, "", &index.root, &error, &text);
    // Five folders and a file make the six levels. The tree spells the name "Folder 1", so this
    // path resolves only if case is ignored. It lies under the root's Folder 0, the one built
    // whole, and Page 11 is the last of its folder's 12 files.
    const std::string path = "/Folder 0/folder 1/Folder 0/FOLDER 1/Folder 0/Page 11.dorvo";
    std::string id;
    for (auto _ : state) {
        g_TavexFileList.GetIdFromPath(path, &id);
        benchmark::DoNotOptimize(id);
    }
    // The id starts empty, so a lookup that never fills it is reported instead of passing as a
    // fast one.
    if (id.empty()) state.SkipWithError("path did not resolve");
    g_TavexFileList.RemoveAll();
}
BENCHMARK(BM_ResolveSixLevels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
