/*
 * Gives a test two scratch folders and runs a new job between them, so a history of syncs is a
 * series of run calls on one TwoFolders. A test changes files through the helpers, calls run, then
 * compares readTree of each side with the map it expects. During the job the progress object
 * stores what the callbacks bring and calls the hooks the test has set. Files get the date
 * 1'700'000'000 unless told otherwise and the job's clock is pinned to the same second, so the
 * names of conflict copies can be foretold.
 */
#pragma once
// Helpers of the job tests: two local folders as the sides, files with chosen dates, the tree read back,
// and a progress object that records everything a job reports.

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/paths.h"
#include "platform/synckit/job_progress.h"
#include "platform/synckit/local_file_sys.h"
#include "platform/synckit/sync_job.h"
#include "platform/synckit/sync_tree.h"

namespace synckit_test {

using namespace synckit;

inline std::string freshFolder(const std::string& prefix) { return ns::paths::makeUniqueDirectory(prefix); }

// The date is set last because writing the file gives it a new one. Edits in the tests pass a
// later date, such as 1'700'000'100, so they differ from the base in date as well as in text.
inline void writeText(const std::string& root, const std::string& path, const std::string& text,
                      std::int64_t modTime = 1'700'000'000) {
    std::string full = root + path;
    ns::FileManager::defaultManager()->createDirectoryAtPath(ns::fileops::folderOf(full), true);
    ns::writeFileAtomically(full, ns::Data(text.begin(), text.end()));
    GsSetLocalTimes(full, modTime, 0, nullptr);
}

inline void makeFolder(const std::string& root, const std::string& path) {
    ns::FileManager::defaultManager()->createDirectoryAtPath(root + path, true);
}

inline void removeItem(const std::string& root, const std::string& path) {
    ns::FileManager::defaultManager()->removeItemAtPath(root + path);
}

// Every file ("/a/b" -> content) and folder ("/a/" -> "") below the root, the state folder left out.
inline std::map<std::string, std::string> readTree(const std::string& root) {
    std::map<std::string, std::string> tree;
    auto walker = ns::FileManager::defaultManager()->enumeratorAtPath(root);
    while (auto relative = walker->nextObject()) {
        // The whole relative path is compared, so this skips the state folder at the root with all
        // below it; an entry of that name deeper down would be listed.
        if (*relative == "_gsdata_") {
            walker->skipDescendants();
            continue;
        }
        if (walker->fileType() == ns::FileType::Directory) {
            tree["/" + *relative + "/"] = "";
        } else {
            auto data = ns::readFile(root + "/" + *relative);
            // An unreadable file appears as "?", which makes the comparison of trees fail and
            // shows which file it was.
            tree["/" + *relative] = data ? std::string(data->begin(), data->end()) : "?";
        }
    }
    return tree;
}

// One callback about an item. The side is the one the operation works on, 0 for left and 1 for
// right. Start events have no result yet, so their done and code are fixed at false and 0.
struct ItemEvent {
    bool start;
    int side;
    int opcode;
    std::string path;
    bool done;
    int code;
};

class RecordingProgress : public CbJobProgress {
public:
    std::vector<int> percents;
    std::vector<ItemEvent> items;
    std::vector<CSyncPairAndAction> tree;
    std::vector<std::pair<std::string, std::uint64_t>> bytes;
    std::vector<std::string> monitorPaths;
    std::function<void()> afterAnalyze;
    std::function<void(const std::string&, std::uint64_t, std::uint64_t)> onBytes;
    // Before each item's operation: side, opcode, path.
    std::function<void(int, int, const std::string&)> onStart;
    std::function<void(const std::string&)> onMonitor;
    // Set by TwoFolders::run for the length of one job, which is a local there.
    const CSyncJob* job = nullptr;
    bool sawSyncPhase = false;

    // Forgets what the last job reported; the hooks stay.
    void reset() {
        percents.clear();
        items.clear();
        tree.clear();
        bytes.clear();
        monitorPaths.clear();
        sawSyncPhase = false;
        cbResetStop();
    }

    void cbProgress(int percent, const std::string&) override { percents.push_back(percent); }
    bool cbSyncAfterAnalyze(bool) override {
        sawSyncPhase = true;
        // Copied before the hook runs, and by value, because the job is gone when the test looks
        // at the tree.
        if (job) tree = job->GetTreeRead();
        if (afterAnalyze) afterAnalyze();
        return true;
    }
    bool cbItemStart(CSyncPairAndAction*, int action, int opcode, const std::string& path, SibTermErr*,
                     std::string*) override {
        items.push_back({true, (action & kActOnLeft) ? 0 : 1, opcode, path, false, 0});
        if (onStart) onStart((action & kActOnLeft) ? 0 : 1, opcode, path);
        return true;
    }
    void cbItemProgress(const std::string& path, std::uint64_t total, std::uint64_t done) override {
        bytes.emplace_back(path, done);
        if (onBytes) onBytes(path, total, done);
    }
    void cbItemFinish(CSyncPairAndAction*, int action, int opcode, const std::string& path, bool done,
                      const SibTermErr& error, const std::string&) override {
        items.push_back({false, (action & kActOnLeft) ? 0 : 1, opcode, path, done, error.code});
    }
    void cbItemChangeFromMonitor(const std::string& path) override {
        // The hook below runs with the mutex held, so it must not lead back into this callback.
        std::lock_guard lock(mutex_);
        monitorPaths.push_back(path);
        if (onMonitor) onMonitor(path);
    }

private:
    std::mutex mutex_;
};

// The name the job gives a conflict copy of `stem` + `extension` on the tests' fixed date.
inline std::string conflictCopyName(const std::string& stem, const std::string& extension) {
    // Must equal the clock that run gives the job. The day is in local time: under UTC "page" and
    // ".dorvo" give "page-conflict-2023-11-14.dorvo", under a zone three hours ahead the 15th.
    std::time_t when = 1'700'000'000;
    std::tm date{};
    localtime_r(&when, &date);
    char text[64];  // room for any three ints
    std::snprintf(text, sizeof text, "-conflict-%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    return stem + text + extension;
}

// Two local folders and a job between them.
struct TwoFolders {
    std::string left = freshFolder("left");
    std::string right = freshFolder("right");
    RecordingProgress progress;
    SibTermErr error;
    std::string errorText;

    bool run(int direction = kDirTwoWay, const std::function<void(CSyncJob&)>& configure = {}) {
        progress.reset();
        CSyncJobFromList job;
        job.SetName("test job");
        job.SetDir(0, "file://" + left);
        job.SetDir(1, "file://" + right);
        job.Options().SetDefaults(direction);
        job.SetNowForTesting([] { return std::time_t(1'700'000'000); });  // 2023-11-14
        job.SetProgress(&progress);
        progress.job = &job;
        // Comes after the defaults and the fixed clock, so a test can change any of them.
        if (configure) configure(job);
        bool ok = GsRunWorker(job, nullptr, &error, &errorText);
        progress.job = nullptr;
        return ok;
    }

    std::vector<ItemEvent> starts() const {
        std::vector<ItemEvent> result;
        for (const auto& event : progress.items) {
            if (event.start) result.push_back(event);
        }
        return result;
    }
};

}  // namespace synckit_test
