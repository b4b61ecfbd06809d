#include "platform/synckit/sync_job.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"
#include "platform/synckit/change_watch.h"
#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/kit_log.h"
#include "platform/synckit/kit_settings.h"
#include "platform/synckit/sync_analysis.h"
#include "platform/synckit/sync_state.h"

namespace synckit {

std::string GsConflictName(const std::string& name, const std::string& suffix, std::time_t now,
                           const std::function<bool(const std::string&)>& taken) {
    std::tm date{};
    localtime_r(&now, &date);
    char year[8], month[4], day[4];
    std::snprintf(year, sizeof year, "%04d", date.tm_year + 1900);
    std::snprintf(month, sizeof month, "%02d", date.tm_mon + 1);
    std::snprintf(day, sizeof day, "%02d", date.tm_mday);
    std::string filled = suffix.empty() ? std::string(kDefaultConflictSuffix) : suffix;
    for (auto [field, value] : {std::pair<std::string, std::string>{"%YYYY%", year}, {"%MM%", month}, {"%DD%", day}}) {
        for (auto at = filled.find(field); at != std::string::npos; at = filled.find(field, at + value.size())) {
            filled.replace(at, field.size(), value);
        }
    }
    // Slashes in the suffix would make the copy land in another folder.
    std::ranges::replace(filled, '/', '_');
    std::ranges::replace(filled, '\\', '_');
    auto dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos) dot = name.size();
    std::string stem = name.substr(0, dot), extension = name.substr(dot);
    std::string candidate = stem + filled + extension;
    for (int n = 2; taken && taken(candidate); ++n) candidate = stem + filled + "-" + std::to_string(n) + extension;
    return candidate;
}

namespace {

constexpr int kMaxMonitorRounds = 8;

// What the file systems of a job see as their progress object: the job's stop request and the watcher's,
// and byte counts of the current item.
class JobCopyProgress : public ICopyProgress {
public:
    JobCopyProgress(CSyncJob& job, CbJobProgress* watcher) : job_(job), watcher_(watcher) {}

    void setItem(const std::string& path) { path_ = path; }

    bool cbShouldStop(SibTermErr* error, std::string* text) const override {
        if (cbIsIgnoringStop()) return false;
        bool stop = job_.IsStopRequested() || (watcher_ && watcher_->cbShouldStop(nullptr, nullptr)) ||
                    ICopyProgress::cbShouldStop(nullptr, nullptr);
        if (stop) {
            if (error) error->set(kSibErrStopped, "Stopped by user");
            if (text) *text = "Stopped by user";
        }
        return stop;
    }

    bool cbCopyProgress(std::int64_t done, std::int64_t total) override {
        if (watcher_ && !path_.empty()) {
            watcher_->cbItemProgress(path_, static_cast<std::uint64_t>(std::max<std::int64_t>(total, 0)),
                                     static_cast<std::uint64_t>(std::max<std::int64_t>(done, 0)));
        }
        return !cbShouldStop(nullptr, nullptr);
    }

    void cbFsLog(int level, const std::string& line) override { g_lf.Log(level, line); }
    bool cbFsWillLog(int level) const override { return level <= g_nLogLevel; }

private:
    CSyncJob& job_;
    CbJobProgress* watcher_;
    std::string path_;
};

std::string stateFileName(const std::string& jobName) {
    std::string name;
    for (unsigned char c : jobName) name += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    return (name.empty() ? std::string("job") : name) + ".state.json";
}

class JobRun {
public:
    JobRun(CSyncJob& job)
        : job_(job), progress_(job.GetProgress()), copyProgress_(job, job.GetProgress()), watchProgress_(job, nullptr) {}

    bool run(SibTermErr* error) {
        if (!connectSides(error)) return false;
        if (!state_.Load(statePath_, error)) return false;
        startWatches();
        bool ok = true;
        for (int round = 0; ok; ++round) {
            ok = analyse(error);
            if (!ok) break;
            job_.AnnounceStateGui(kJobStateSyncing, 0);
            if (progress_ && !progress_->cbSyncAfterAnalyze(true)) break;
            ok = execute(error);
            saveState(ok ? error : nullptr);
            if (!ok || round + 1 >= kMaxMonitorRounds || !takeMonitorChanges()) break;
        }
        stopWatches();
        if (ok && failures_ > 0) {
            if (error) error->set(firstFailure_.code, std::to_string(failures_) + " item(s) not synchronised: " + firstFailure_.text);
            ok = false;
        }
        return ok;
    }

private:
    bool connectSides(SibTermErr* error) {
        for (int side = 0; side < 2; ++side) {
            fs_[side] = FileSysLib::GetFsInfo(job_.GetDir(side));
            if (!fs_[side]) {
                if (error) error->set(kSibErrLocal, "no file system for " + job_.GetDir(side));
                return false;
            }
            GsConnectInfo info = job_.ConnectInfo(side);
            info.url = job_.GetDir(side);
            info.longPoll = false;
            if (!fs_[side]->ConnectFS(info, &copyProgress_, error)) return false;
        }
        if (auto local = fs_[0]->GetLocalPath("")) {
            std::string folder = *local + "/" + kStateFolderName;
            ns::FileManager::defaultManager()->createDirectoryAtPath(folder, true);
            statePath_ = folder + "/" + stateFileName(job_.GetName());
        } else {
            std::string folder = !g_SynJobGlobalSettings.profileFolder.empty() ? g_SynJobGlobalSettings.profileFolder
                                 : !FileSysLib::TempFolder().empty()            ? FileSysLib::TempFolder()
                                                                                : ns::paths::temporaryDirectory();
            statePath_ = folder + "/" + stateFileName(job_.GetName());
        }
        return true;
    }

    void startWatches() {
        for (int side = 0; side < 2; ++side) {
            if (!fs_[side]->GetBool(kFsPropChangeMonitor)) continue;
            auto watcherFs = fs_[side]->Clone();
            GsConnectInfo info = job_.ConnectInfo(side);
            info.url = job_.GetDir(side);
            info.longPoll = true;
            SibTermErr error;
            // The watching connection gets a progress object of its own: it runs on another thread.
            if (!watcherFs->ConnectFS(info, &watchProgress_, &error) || !watcherFs->StartMonitoring("", &error)) {
                g_lf.Log(kLogWarning, "cannot watch side " + std::to_string(side) + ": " + error.text);
                continue;
            }
            watches_[side] = std::make_unique<GsChangeWatch>(std::move(watcherFs), progress_);
        }
    }

    void stopWatches() {
        for (auto& watch : watches_) {
            if (watch) watch->Stop();
            watch.reset();
        }
    }

    bool takeMonitorChanges() {
        bool any = false;
        for (auto& watch : watches_) {
            if (watch && !watch->Take().empty()) any = true;
        }
        return any;
    }

    bool stopRequested(SibTermErr* error) { return copyProgress_.cbShouldStop(error, nullptr); }

    void reportAnalysis(int percent, const std::string& text) {
        if (progress_ && percent >= lastAnalysisPercent_) {
            lastAnalysisPercent_ = percent;
            progress_->cbProgress(percent, text);
        }
    }

    // --- analysis

    bool analyse(SibTermErr* error) {
        job_.AnnounceStateGui(kJobStateAnalyzing, 0);
        lastAnalysisPercent_ = 0;
        foldersListed_ = 0;
        reportAnalysis(0, "Analyzing");
        auto& tree = job_.TreeForRun();
        tree.clear();
        if (!analyseFolder("", true, true, 1, tree, error)) return false;
        GsKeepFoldersWithSurvivors(tree, job_.Options().direction);
        reportAnalysis(100, "Analyzed");
        return true;
    }

    bool listSide(int side, const std::string& path, std::vector<CFileInfo>* items, SibTermErr* error) {
        if (!fs_[side]->ListDir(path, items, error)) {
            if (error && error->text.find(path) == std::string::npos) error->text = "listing " + path + ": " + error->text;
            return false;
        }
        return true;
    }

    bool analyseFolder(const std::string& path, bool onLeft, bool onRight, int depth,
                       std::vector<CSyncPairAndAction>& tree, SibTermErr* error) {
        if (stopRequested(error)) return false;
        std::array<std::vector<CFileInfo>, 2> listing;
        if (onLeft && !listSide(0, path, &listing[0], error)) return false;
        if (onRight && !listSide(1, path, &listing[1], error)) return false;
        ++foldersListed_;
        reportAnalysis(static_cast<int>(99 * foldersListed_ / (foldersListed_ + 16)), "Analyzing " + path);

        std::map<std::string, std::array<CFileInfo, 2>> items;
        for (int side = 0; side < 2; ++side) {
            for (auto& info : listing[side]) {
                if (path.empty() && info.name == kStateFolderName) continue;
                if (!GsIsSafeName(info.name)) {
                    g_lf.Log(kLogWarning, "skipping an unsafe name offered by side " + std::to_string(side) + " in \"" +
                                              path + "/\"");
                    continue;
                }
                items[info.name][side] = info;
            }
        }
        const CJobOptions& options = job_.Options();
        for (auto& [name, sides] : items) {
            CSyncPairAndAction item;
            item.path = path + "/" + name;
            item.side = sides;
            item.depth = depth;
            const GsSyncedItem* last = state_.Find(item.path);
            item.isFolder = sides[0].isFolder() || sides[1].isFolder();
            bool skipped = (!options.includeMask.IsEmpty() && !options.includeMask.Matches(name, item.isFolder)) ||
                           options.excludeMask.Matches(name, item.isFolder);
            bool mismatch = sides[0].exists() && sides[1].exists() && sides[0].isFolder() != sides[1].isFolder();
            if (mismatch) g_lf.Log(kLogWarning, "a file and a folder share the path " + item.path + "; left alone");
            if (skipped || mismatch) {
                item.flags |= kItemFlagSkipped;
                tree.push_back(std::move(item));
                continue;
            }
            item.action = GsDecideAction(sides[0], sides[1], last, options.direction);
            bool folder = item.isFolder;
            std::string itemPath = item.path;
            tree.push_back(std::move(item));
            if (folder && !analyseFolder(itemPath, sides[0].isFolder(), sides[1].isFolder(), depth + 1, tree, error)) {
                return false;
            }
        }
        return true;
    }

    // --- actions

    struct Step {
        int side;
        int opcode;
    };

    bool execute(SibTermErr* error) {
        auto& tree = job_.TreeForRun();
        std::size_t total = 0, done = 0;
        for (const auto& item : tree) {
            if (!(item.flags & kItemFlagSkipped) && item.PendingAction() != kActNone) ++total;
        }
        newState_ = GsSyncState();
        std::vector<bool> handled(tree.size(), false);
        auto report = [&] {
            ++done;
            if (progress_ && total) progress_->cbProgress(static_cast<int>(100 * done / total), "Synchronizing");
        };
        // Creations, copies and conflicts parents first; deletions children first.
        for (std::size_t i = 0; i < tree.size(); ++i) {
            char action = tree[i].PendingAction();
            if (tree[i].flags & kItemFlagSkipped || action == kActDeleteLeft || action == kActDeleteRight) continue;
            if (action == kActNone) {
                recordUnchanged(tree[i]);
                handled[i] = true;
                continue;
            }
            if (stopRequested(error)) return keepRest(tree, handled);
            handled[i] = true;
            if (!apply(tree[i], error)) {
                handled[i] = false;
                return keepRest(tree, handled);
            }
            report();
        }
        for (std::size_t k = tree.size(); k-- > 0;) {
            char action = tree[k].PendingAction();
            if (tree[k].flags & kItemFlagSkipped || (action != kActDeleteLeft && action != kActDeleteRight)) continue;
            if (stopRequested(error)) return keepRest(tree, handled);
            handled[k] = true;
            if (!apply(tree[k], error)) {
                handled[k] = false;
                return keepRest(tree, handled);
            }
            report();
        }
        keepRest(tree, handled);
        return true;
    }

    // Items not dealt with keep what the record said of them (and of everything below a skipped item).
    bool keepRest(const std::vector<CSyncPairAndAction>& tree, const std::vector<bool>& handled) {
        for (std::size_t i = 0; i < tree.size(); ++i) {
            if (handled[i]) continue;
            const auto& item = tree[i];
            if (const GsSyncedItem* last = state_.Find(item.path)) newState_.Set(item.path, *last);
            if (item.flags & kItemFlagSkipped) {
                std::string prefix = item.path + "/";
                for (auto it = state_.Items().lower_bound(prefix); it != state_.Items().end() && it->first.starts_with(prefix); ++it) {
                    newState_.Set(it->first, it->second);
                }
            }
        }
        return false;
    }

    void saveState(SibTermErr* error) {
        SibTermErr saveError;
        if (!newState_.Save(statePath_, &saveError)) {
            g_lf.Log(kLogError, saveError.text);
            if (error && !error->isSet()) *error = saveError;
            ++failures_;
            if (!firstFailure_.isSet()) firstFailure_ = saveError;
        }
        state_ = newState_;
    }

    void recordUnchanged(const CSyncPairAndAction& item) {
        if (item.Exists(0) && item.Exists(1)) {
            newState_.Set(item.path, GsSyncedItem{item.isFolder, {item.side[0].size, item.side[0].modTime},
                                                  {item.side[1].size, item.side[1].modTime}});
        } else if (item.Exists(0) || item.Exists(1)) {
            // A one-way job left the other side alone: what was recorded still holds.
            if (const GsSyncedItem* last = state_.Find(item.path)) newState_.Set(item.path, *last);
        }
    }

    bool recordFresh(const std::string& path) {
        std::array<CFileInfo, 2> now;
        for (int side = 0; side < 2; ++side) {
            bool notFound = false;
            SibTermErr statError;
            if (!fs_[side]->GetInfo(path, &now[side], &notFound, &statError) || notFound) return false;
        }
        newState_.Set(path, GsSyncedItem{now[0].isFolder(), {now[0].isFolder() ? 0 : now[0].size, now[0].isFolder() ? 0 : now[0].modTime},
                                         {now[1].isFolder() ? 0 : now[1].size, now[1].isFolder() ? 0 : now[1].modTime}});
        return true;
    }

    static int actionBits(int side) { return side == 0 ? kActOnLeft : kActOnRight; }

    // One operation on one side, with its start and finish. False only when the job must end.
    bool operation(CSyncPairAndAction& item, int side, int opcode, const std::string& startPath,
                   const std::string& finishPath, const std::function<bool(SibTermErr*)>& work, bool* done,
                   SibTermErr* jobError) {
        SibTermErr error;
        std::string text;
        if (progress_ && !progress_->cbItemStart(&item, actionBits(side), opcode, startPath, &error, &text)) {
            *done = false;
            return true;
        }
        copyProgress_.setItem(finishPath);
        error.clear();
        *done = work(&error);
        copyProgress_.setItem({});
        if (progress_) progress_->cbItemFinish(&item, actionBits(side), opcode, finishPath, *done, error, error.text);
        if (*done) return true;
        g_lf.Log(kLogError, "failed on " + finishPath + ": " + error.text);
        ++failures_;
        if (!firstFailure_.isSet()) firstFailure_ = error;
        // A lost connection or a stop ends the job: every further item would fail the same way.
        if (error.code == kSibErrLostConnection || error.code == kSibErrStopped) {
            if (jobError) *jobError = error;
            failures_ = 0;
            return false;
        }
        return true;
    }

    bool copyItem(const CSyncPairAndAction& item, const std::string& path, int from, const std::string& toPath,
                  int to, SibTermErr* error) {
        const CJobOptions& options = job_.Options();
        for (auto& fs : fs_) fs->SetBandwidthLimits(options.downloadLimit, options.uploadLimit);
        if (item.isFolder) return fs_[to]->MakeFolder(toPath, error);
        GsInetFileSys& source = *fs_[from];
        GsInetFileSys& target = *fs_[to];
        if (auto local = target.GetLocalPath(toPath)) {
            // Into a temporary file beside the target, which replaces it only once complete.
            ns::ErrorPtr fileError;
            auto file = ns::AtomicFile::create(*local, 0644, &fileError);
            if (!file) {
                if (error) error->set(kSibErrLocal, "cannot write beside " + toPath + ": " +
                                                        (fileError ? fileError->localizedDescription() : std::string()));
                return false;
            }
            std::int64_t bytes = 0;
            if (!source.DownloadFile(path, file->temporaryPath(), &bytes, error)) return false;
            if (!file->commit(&fileError)) {
                if (error) error->set(kSibErrLocal, "cannot write " + toPath + ": " +
                                                        (fileError ? fileError->localizedDescription() : std::string()));
                return false;
            }
            return true;
        }
        if (auto local = source.GetLocalPath(path)) {
            GsFileToRead read{*local, item.side[from].size, 0, 0};
            return target.UploadFile(read, toPath, error);
        }
        // Between two remote sides the file passes through the kit's temporary folder.
        std::string folder = FileSysLib::TempFolder().empty() ? ns::paths::temporaryDirectory() : FileSysLib::TempFolder();
        std::string staged = folder + "/synckit-transfer-XXXXXX";
        int fd = ::mkstemp(staged.data());
        if (fd < 0) {
            if (error) error->set(kSibErrLocal, "cannot make a temporary file in " + folder);
            return false;
        }
        ::close(fd);
        std::int64_t bytes = 0;
        bool ok = source.DownloadFile(path, staged, &bytes, error);
        if (ok) {
            GsFileToRead read{staged, bytes, 0, 0};
            ok = target.UploadFile(read, toPath, error);
        }
        ::unlink(staged.c_str());
        return ok;
    }

    bool nameTaken(const std::string& path) {
        for (auto& fs : fs_) {
            CFileInfo info;
            bool notFound = true;
            SibTermErr error;
            if (!fs->GetInfo(path, &info, &notFound, &error) || !notFound) return true;
        }
        return std::ranges::any_of(job_.GetTreeRead(), [&](const auto& item) { return item.path == path; });
    }

    bool apply(CSyncPairAndAction& item, SibTermErr* jobError) {
        bool done = false;
        const std::string& path = item.path;
        switch (item.PendingAction()) {
            case kActCopyToLeft:
            case kActCopyToRight: {
                int to = item.PendingAction() == kActCopyToLeft ? 0 : 1;
                int opcode = item.Exists(to) ? kOpUpdate : kOpCreate;
                if (!operation(item, to, opcode, path, path, [&](SibTermErr* e) { return copyItem(item, path, 1 - to, path, to, e); },
                               &done, jobError)) {
                    return false;
                }
                break;
            }
            case kActDeleteLeft:
            case kActDeleteRight: {
                int on = item.PendingAction() == kActDeleteLeft ? 0 : 1;
                auto work = [&](SibTermErr* e) {
                    return item.isFolder ? fs_[on]->DeleteFolder(path, e) : fs_[on]->DeleteFile(path, e);
                };
                if (!operation(item, on, kOpDelete, path, path, work, &done, jobError)) return false;
                if (!done) {
                    if (const GsSyncedItem* last = state_.Find(path)) newState_.Set(path, *last);
                }
                return true;
            }
            case kActConflict: {
                std::string folder = GsPathFolder(path);
                std::string copyPath = folder + "/" + GsConflictName(GsPathName(path), job_.Options().conflictSuffix, job_.Now(),
                                                                     [&](const std::string& name) { return nameTaken(folder + "/" + name); });
                // The device's version steps aside under the conflict name and goes to the cloud too; the
                // cloud's version takes the name on the device.
                if (!operation(item, 0, kOpConflictCopy, path, copyPath,
                               [&](SibTermErr* e) { return fs_[0]->MoveFile(path, copyPath, e); }, &done, jobError)) {
                    return false;
                }
                if (!done) break;
                if (!operation(item, 1, kOpCreate, copyPath, copyPath,
                               [&](SibTermErr* e) { return copyItem(item, copyPath, 0, copyPath, 1, e); }, &done, jobError)) {
                    return false;
                }
                if (done) recordFresh(copyPath);
                if (!operation(item, 0, kOpUpdate, path, path, [&](SibTermErr* e) { return copyItem(item, path, 1, path, 0, e); },
                               &done, jobError)) {
                    return false;
                }
                break;
            }
            default: break;
        }
        if (done) {
            recordFresh(path);
        } else if (const GsSyncedItem* last = state_.Find(path)) {
            newState_.Set(path, *last);
        }
        return true;
    }

    CSyncJob& job_;
    CbJobProgress* progress_;
    JobCopyProgress copyProgress_;
    JobCopyProgress watchProgress_;
    std::array<std::unique_ptr<GsInetFileSys>, 2> fs_;
    std::array<std::unique_ptr<GsChangeWatch>, 2> watches_;
    GsSyncState state_;
    GsSyncState newState_;
    std::string statePath_;
    int lastAnalysisPercent_ = 0;
    std::size_t foldersListed_ = 0;
    int failures_ = 0;
    SibTermErr firstFailure_;
};

}  // namespace

bool GsRunWorker(CSyncJob& job, const void*, SibTermErr* error, std::string* errorText) {
    SibTermErr failure;
    g_lf.Log(kLogInfo, "job started: " + job.GetDir(0) + " <-> " + job.GetDir(1));
    bool ok = JobRun(job).run(&failure);
    if (!ok && !failure.isSet()) failure.set(kSibErrInternal, "job failed");
    job.AnnounceStateGui(kJobStateDone, ok ? 0 : failure.code);
    g_lf.Log(ok ? kLogInfo : kLogError, ok ? std::string("job finished") : "job ended: " + failure.text);
    if (error) *error = ok ? SibTermErr{} : failure;
    if (errorText) *errorText = ok ? std::string() : failure.text;
    return ok;
}

}  // namespace synckit
