#include "platform/synckit/sync_job.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/paths.h"
#include "platform/synckit/change_watch.h"
#include "platform/synckit/content_hash.h"
#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/kit_log.h"
#include "platform/synckit/kit_settings.h"
#include "platform/synckit/kit_temporary.h"
#include "platform/synckit/local_file_sys.h"
#include "platform/synckit/sync_analysis.h"
#include "platform/synckit/sync_passes.h"
#include "platform/synckit/sync_state.h"

namespace synckit {

std::string GsConflictName(const std::string& name, const std::string& suffix, std::time_t now,
                           const std::function<bool(const std::string&)>& taken) {
    std::tm date{};
    localtime_r(&now, &date);
    // Room for any int, so that no date, however odd, is cut short.
    char year[16], month[16], day[16];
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

// What a copy left behind: what the target holds now and the content's hash ("" when not known for sure).
struct Landed {
    CFileInfo target;
    std::string hash;
};

class JobRun {
public:
    JobRun(CSyncJob& job)
        : job_(job), progress_(job.GetProgress()), copyProgress_(job, job.GetProgress()), watchProgress_(job, nullptr) {}

    bool run(SibTermErr* error) {
        if (!connectSides(error)) return false;
        sweepOutsideTheTree();
        if (!state_.Load(statePath_, error)) return false;
        startWatches();
        bool ok = true;
        for (round_ = 0; ok; ++round_) {
            deferred_ = 0;
            lookAgain_ = false;
            ok = analyse(error);
            if (!ok) break;
            job_.AnnounceStateGui(kJobStateSyncing, 0);
            if (progress_ && !progress_->cbSyncAfterAnalyze(true)) break;
            ok = execute(error);
            saveState(ok ? error : nullptr);
            if (!ok || round_ + 1 >= kMaxRounds) break;
            const bool monitored = takeMonitorChanges();
            if (!monitored && !lookAgain_ && deferred_ == 0) break;
        }
        stopWatches();
        if (ok && deferred_ > 0) {
            // Changed again and again while the job ran: the next job takes them up.
            if (error) error->set(kSibErrChangedMeanwhile, std::to_string(deferred_) + " item(s) changed during synchronisation: " + firstDeferral_);
            ok = false;
        }
        if (ok && failures_ > 0) {
            if (error) error->set(firstFailure_.code, std::to_string(failures_) + " item(s) not synchronised: " + firstFailure_.text);
            ok = false;
        }
        return ok;
    }

private:
    // Analysis rounds of one job: a change the monitor reports, an item changed during the round or a name
    // set aside brings another round, up to this many.
    static constexpr int kMaxRounds = 8;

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
            foldsCase_[std::size_t(side)] = fs_[side]->GetBool(kFsPropFoldsCase);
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

    // What an earlier job that ended in a crash left of its temporaries outside the synchronised tree;
    // those inside it go as the analysis meets them.
    void sweepOutsideTheTree() {
        GsSweepKitTemporaries(ns::fileops::folderOf(statePath_));
        if (!FileSysLib::TempFolder().empty()) GsSweepKitTemporaries(FileSysLib::TempFolder());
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

    std::optional<std::string> localPath(int side, const std::string& path) const { return fs_[side]->GetLocalPath(path); }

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
        GsFindMoves(tree, state_, [this](CSyncPairAndAction& item, int side) { return hashOf(item, side); });
        GsSeparateFoldedNames(tree, foldsCase_);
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

    // The content hash of a side's file, from the file system or read from the disk; "" when unknown.
    std::string hashOf(CSyncPairAndAction& item, int side) {
        CFileInfo& info = item.side[std::size_t(side)];
        if (info.contentHash.empty() && info.identity.known()) {
            if (auto local = localPath(side, item.path)) GsHashLocalFile(*local, info.identity, &info.contentHash, nullptr);
        }
        return info.contentHash;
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
            bool sawTemporaries = false;
            for (auto& info : listing[side]) {
                if (path.empty() && info.name == kStateFolderName) continue;
                if (GsIsKitTemporaryName(info.name)) {
                    sawTemporaries = true;
                    continue;
                }
                if (!GsIsSafeName(info.name)) {
                    g_lf.Log(kLogWarning, "skipping an unsafe name offered by side " + std::to_string(side) + " in \"" +
                                              path + "/\"");
                    continue;
                }
                items[info.name][side] = info;
            }
            // A crash of an earlier job left these; once the job runs, no temporary of its own is left
            // between two rounds.
            if (sawTemporaries && round_ == 0) {
                if (auto local = localPath(side, path)) GsSweepKitTemporaries(*local);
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
            if (last && !last->isFolder && !last->contentHash.empty()) {
                for (int side = 0; side < 2; ++side) {
                    const CFileInfo& now = item.side[std::size_t(side)];
                    const GsSideSignature& was = side == 0 ? last->left : last->right;
                    // Same size and second but not the same file: the content decides.
                    if (now.exists() && !now.isFolder() && now.size == was.size && now.modTime == was.modTime &&
                        now.identity.known() && was.identity.known() && !(now.identity == was.identity)) {
                        hashOf(item, side);
                    }
                }
            }
            item.action = GsDecideAction(item.side[0], item.side[1], last, options.direction);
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

    bool execute(SibTermErr* error) {
        auto& tree = job_.TreeForRun();
        std::size_t total = 0, done = 0;
        for (const auto& item : tree) {
            if (!(item.flags & kItemFlagSkipped) && item.PendingAction() != kActNone) ++total;
        }
        newState_ = GsSyncState();
        handled_.assign(tree.size(), false);
        indexOf_.clear();
        for (std::size_t i = 0; i < tree.size(); ++i) indexOf_[tree[i].path] = i;
        std::vector<std::string> heldBack;  // folders whose contents wait for the next round
        auto isHeldBack = [&](const std::string& path) {
            return std::ranges::any_of(heldBack, [&](const std::string& folder) { return path.starts_with(folder + "/"); });
        };
        auto report = [&] {
            ++done;
            if (progress_ && total) progress_->cbProgress(static_cast<int>(100 * done / total), "Synchronizing");
        };
        // Creations, copies, moves and conflicts parents first; deletions children first.
        for (std::size_t i = 0; i < tree.size(); ++i) {
            CSyncPairAndAction& item = tree[i];
            char action = item.PendingAction();
            if (item.flags & kItemFlagSkipped || action == kActDeleteLeft || action == kActDeleteRight) continue;
            // The move that takes this item away decides what becomes of its record.
            if (action == kActMovedAway) continue;
            if (item.flags & kItemFlagWaits || isHeldBack(item.path)) {
                lookAgain_ = true;
                if (item.isFolder) heldBack.push_back(item.path);
                continue;
            }
            if (action == kActNone) {
                recordUnchanged(item);
                handled_[i] = true;
                continue;
            }
            if (stopRequested(error)) return keepRest(tree);
            handled_[i] = true;
            if (!apply(item, error)) {
                handled_[i] = false;
                return keepRest(tree);
            }
            if (action == kActStepAside && item.isFolder) heldBack.push_back(item.path);
            report();
        }
        for (std::size_t k = tree.size(); k-- > 0;) {
            char action = tree[k].PendingAction();
            if (tree[k].flags & kItemFlagSkipped || (action != kActDeleteLeft && action != kActDeleteRight)) continue;
            if (isHeldBack(tree[k].path)) continue;
            if (stopRequested(error)) return keepRest(tree);
            handled_[k] = true;
            if (!apply(tree[k], error)) {
                handled_[k] = false;
                return keepRest(tree);
            }
            report();
        }
        keepRest(tree);
        return true;
    }

    // Items not dealt with keep what the record said of them (and of everything below a skipped item).
    bool keepRest(const std::vector<CSyncPairAndAction>& tree) {
        for (std::size_t i = 0; i < tree.size(); ++i) {
            if (handled_[i]) continue;
            const auto& item = tree[i];
            keepRecord(item.path);
            if (item.flags & kItemFlagSkipped) {
                std::string prefix = item.path + "/";
                for (auto it = state_.Items().lower_bound(prefix); it != state_.Items().end() && it->first.starts_with(prefix); ++it) {
                    newState_.Set(it->first, it->second);
                }
            }
        }
        return false;
    }

    void keepRecord(const std::string& path) {
        if (const GsSyncedItem* last = state_.Find(path)) newState_.Set(path, *last);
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

    // Both sides agreed already: the record takes what they hold, with the content's hash, which a later
    // move of the file is recognised by.
    void recordUnchanged(CSyncPairAndAction& item) {
        const GsSyncedItem* last = state_.Find(item.path);
        if (item.Exists(0) && item.Exists(1)) {
            GsSyncedItem record{item.isFolder, GsSignatureOf(item.side[0]), GsSignatureOf(item.side[1]), {}};
            if (!item.isFolder) {
                const bool asRecorded = last && !last->contentHash.empty() && !GsSideChanged(item.side[0], last, 0) &&
                                        !GsSideChanged(item.side[1], last, 1);
                record.contentHash = asRecorded ? last->contentHash : hashOf(item, 0);
                if (record.contentHash.empty()) record.contentHash = hashOf(item, 1);
            }
            newState_.Set(item.path, record);
        } else if (item.Exists(0) || item.Exists(1)) {
            // A one-way job left the other side alone: what was recorded still holds.
            keepRecord(item.path);
        }
    }

    void recordFolder(const std::string& path) { newState_.Set(path, GsSyncedItem{true, {}, {}, {}}); }

    // A file copied from side `from` (as the analysis saw it there) to side `to`.
    void recordCopy(const std::string& path, int from, const CFileInfo& sourceSeen, const Landed& landed) {
        if (!landed.target.exists()) return;
        GsSyncedItem record;
        (from == 0 ? record.left : record.right) = GsSignatureOf(sourceSeen);
        (from == 0 ? record.right : record.left) = GsSignatureOf(landed.target);
        record.contentHash = landed.hash;
        newState_.Set(path, record);
    }

    CFileInfo infoOn(int side, const std::string& path) {
        CFileInfo info;
        bool notFound = false;
        SibTermErr error;
        if (!fs_[side]->GetInfo(path, &info, &notFound, &error) || notFound) return CFileInfo{};
        return info;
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
        if (error.code == kSibErrChangedMeanwhile) {
            // Nothing was lost or replaced: the next round sees the item as it is now.
            g_lf.Log(kLogWarning, "looking again at " + finishPath + ": " + error.text);
            if (deferred_++ == 0) firstDeferral_ = error.text;
            return true;
        }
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

    static bool changedMeanwhile(SibTermErr* error, const std::string& text) {
        if (error) error->set(kSibErrChangedMeanwhile, text);
        return false;
    }

    // The local source is still what the analysis read.
    bool sourceUnchanged(int from, const std::string& path, const CFileInfo& seen) {
        auto local = localPath(from, path);
        if (!local) return true;
        CFileInfo now;
        return GsStatLocal(*local, &now) && GsSameFileState(now, seen);
    }

    // Copies the file at `fromPath` on side `from`, which the analysis saw as `sourceSeen`, to `toPath` on
    // side `to`, where it saw `targetSeen`. Nothing takes the place of a file other than the one seen, and
    // a copy whose source changed meanwhile leaves no hash: what was copied is not known for sure.
    bool copyFile(const std::string& fromPath, int from, const CFileInfo& sourceSeen, const std::string& toPath, int to,
                  const CFileInfo& targetSeen, Landed* landed, SibTermErr* error) {
        const CJobOptions& options = job_.Options();
        for (auto& fs : fs_) fs->SetBandwidthLimits(options.downloadLimit, options.uploadLimit);
        GsInetFileSys& source = *fs_[from];
        GsInetFileSys& target = *fs_[to];
        if (!sourceUnchanged(from, fromPath, sourceSeen)) return changedMeanwhile(error, fromPath + " changed since the analysis");
        if (auto local = target.GetLocalPath(toPath)) return copyToLocal(source, fromPath, from, sourceSeen, *local, targetSeen, landed, error);
        if (auto local = source.GetLocalPath(fromPath)) {
            std::string hash;
            if (!GsHashLocalFile(*local, sourceSeen.identity, &hash, error)) return false;
            GsFileToRead read{*local, sourceSeen.size, 0, 0};
            if (!target.UploadFile(read, toPath, error)) return false;
            landed->target = infoOn(to, toPath);
            if (sourceUnchanged(from, fromPath, sourceSeen)) {
                landed->hash = hash;
            } else {
                lookAgain_ = true;  // saved during the upload: that save goes next round
            }
            return true;
        }
        // Between two remote sides the file passes through the kit's temporary folder.
        std::string folder = FileSysLib::TempFolder().empty() ? ns::paths::temporaryDirectory() : FileSysLib::TempFolder();
        std::string staged;
        int fd = GsMakeKitTemporary(folder, &staged, error);
        if (fd < 0) return false;
        ns::fileops::close(fd);
        std::int64_t bytes = 0;
        bool ok = source.DownloadFile(fromPath, staged, &bytes, error) && wholeDownload(staged, sourceSeen, fromPath, error);
        if (ok) {
            GsFileToRead read{staged, sourceSeen.size, 0, 0};
            ok = target.UploadFile(read, toPath, error);
        }
        ns::fileops::unlink(staged.c_str());
        if (ok) landed->target = infoOn(to, toPath);
        return ok;
    }

    // A download must have exactly the length the source listed: a shorter or longer answer is not the file.
    static bool wholeDownload(const std::string& localPath, const CFileInfo& sourceSeen, const std::string& path,
                              SibTermErr* error) {
        CFileInfo got;
        if (GsStatLocal(localPath, &got) && got.size == sourceSeen.size) return true;
        if (error) {
            error->set(kSibErrRefused, "the download of " + path + " has " + std::to_string(got.size) + " bytes where " +
                                           std::to_string(sourceSeen.size) + " were listed");
        }
        return false;
    }

    bool copyToLocal(GsInetFileSys& source, const std::string& fromPath, int from, const CFileInfo& sourceSeen,
                     const std::string& target, const CFileInfo& targetSeen, Landed* landed, SibTermErr* error) {
        CFileInfo now;
        if (!GsStatLocal(target, &now)) now = CFileInfo{};
        if (!GsSameFileState(now, targetSeen)) return changedMeanwhile(error, target + " changed since the analysis");
        // Into a temporary file beside the target, which takes its place only once complete and checked.
        std::string temporary;
        const int fd = GsMakeKitTemporary(ns::fileops::folderOf(target), &temporary, error);
        if (fd < 0) return false;
        ns::fileops::close(fd);
        std::int64_t bytes = 0;
        CFileInfo arrived;
        bool ok = source.DownloadFile(fromPath, temporary, &bytes, error);
        if (ok && !wholeDownload(temporary, sourceSeen, fromPath, error)) {
            // A local source that changed meanwhile explains a length of its own.
            if (!sourceUnchanged(from, fromPath, sourceSeen)) changedMeanwhile(error, fromPath + " changed during the copy");
            ok = false;
        }
        if (ok) ok = GsStatLocal(temporary, &arrived) && GsHashLocalFile(temporary, arrived.identity, &landed->hash, error);
        if (ok && !sourceUnchanged(from, fromPath, sourceSeen)) {
            landed->hash.clear();
            lookAgain_ = true;
        }
        if (ok) ok = GsReplaceLocalFile(temporary, target, targetSeen, error);
        if (!ok) {
            ns::fileops::unlink(temporary.c_str());
            return false;
        }
        // The file now in place is the one written, unless a save followed at once: then what was written
        // is recorded, and the save counts as a change.
        if (!GsStatLocal(target, &landed->target) || landed->target.identity.inode != arrived.identity.inode) landed->target = arrived;
        landed->target.name = GsPathName(target);
        return true;
    }

    bool nameTaken(const std::string& path) {
        for (auto& fs : fs_) {
            CFileInfo info;
            bool notFound = true;
            SibTermErr error;
            if (!fs->GetInfo(path, &info, &notFound, &error) || !notFound) return true;
        }
        const bool folds = foldsCase_[0] || foldsCase_[1];
        return std::ranges::any_of(job_.GetTreeRead(), [&](const auto& item) {
            return item.path == path || (folds && GsPathFolder(item.path) == GsPathFolder(path) &&
                                         GsFoldedName(GsPathName(item.path)) == GsFoldedName(GsPathName(path)));
        });
    }

    std::string conflictPath(const std::string& path) {
        std::string folder = GsPathFolder(path);
        return folder + "/" + GsConflictName(GsPathName(path), job_.Options().conflictSuffix, job_.Now(),
                                             [&](const std::string& name) { return nameTaken(folder + "/" + name); });
    }

    bool apply(CSyncPairAndAction& item, SibTermErr* jobError) {
        bool done = false;
        const std::string path = item.path;
        switch (item.PendingAction()) {
            case kActCopyToLeft:
            case kActCopyToRight: {
                const int to = item.PendingAction() == kActCopyToLeft ? 0 : 1;
                const int opcode = item.Exists(to) ? kOpUpdate : kOpCreate;
                Landed landed;
                auto work = [&](SibTermErr* e) {
                    if (item.isFolder) return fs_[to]->MakeFolder(path, e);
                    return copyFile(path, 1 - to, item.side[1 - to], path, to, item.side[to], &landed, e);
                };
                if (!operation(item, to, opcode, path, path, work, &done, jobError)) return false;
                if (!done) break;
                if (item.isFolder) {
                    recordFolder(path);
                } else {
                    recordCopy(path, 1 - to, item.side[1 - to], landed);
                }
                return true;
            }
            case kActDeleteLeft:
            case kActDeleteRight: {
                const int on = item.PendingAction() == kActDeleteLeft ? 0 : 1;
                auto work = [&](SibTermErr* e) {
                    return item.isFolder ? fs_[on]->DeleteFolder(path, e) : fs_[on]->DeleteFileIf(path, item.side[on], e);
                };
                if (!operation(item, on, kOpDelete, path, path, work, &done, jobError)) return false;
                if (!done) keepRecord(path);
                return true;
            }
            case kActMoveRight:
            case kActMoveLeft: {
                const int on = item.PendingAction() == kActMoveLeft ? 0 : 1;
                auto source = indexOf_.find(item.moveFrom);
                if (source == indexOf_.end()) break;
                const CFileInfo sourceSeen = job_.TreeForRun()[source->second].side[std::size_t(on)];
                // On a side that folds case, a rename of the case only finds the file itself under its new name.
                const bool caseOnly = foldsCase_[std::size_t(on)] && GsPathFolder(item.moveFrom) == GsPathFolder(path) &&
                                      GsFoldedName(GsPathName(item.moveFrom)) == GsFoldedName(GsPathName(path));
                auto work = [&](SibTermErr* e) {
                    // The file moved is the one the analysis saw; one saved since is looked at again.
                    if (!sourceUnchanged(on, item.moveFrom, sourceSeen)) return changedMeanwhile(e, item.moveFrom + " changed since the analysis");
                    // A move never lands on a file: one that came meanwhile is looked at again.
                    if (!caseOnly && infoOn(on, path).exists()) return changedMeanwhile(e, path + " appeared during synchronisation");
                    return fs_[on]->MoveFile(item.moveFrom, path, e);
                };
                if (!operation(item, on, kOpMove, item.moveFrom, path, work, &done, jobError)) return false;
                if (!done) break;
                // The source's record goes with it.
                handled_[source->second] = true;
                // What was moved is recorded as seen, unless it is that very file: a save that slipped in
                // between counts as a change.
                Landed landed{infoOn(on, path), item.side[std::size_t(1 - on)].contentHash};
                if (!GsSameFileAfterRename(landed.target, sourceSeen)) landed.target = sourceSeen;
                recordCopy(path, 1 - on, item.side[std::size_t(1 - on)], landed);
                return true;
            }
            case kActStepAside: {
                const int on = item.Exists(0) ? 0 : 1;
                const std::string copyPath = conflictPath(path);
                g_lf.Log(kLogWarning, "names that differ only in case meet at " + path + "; it is kept as " + copyPath);
                auto work = [&](SibTermErr* e) {
                    return item.isFolder ? fs_[on]->MoveFolder(path, copyPath, e) : fs_[on]->MoveFile(path, copyPath, e);
                };
                if (!operation(item, on, kOpConflictCopy, path, copyPath, work, &done, jobError)) return false;
                // Under its new name it goes over in the next round.
                lookAgain_ = true;
                if (!done) keepRecord(path);
                return true;
            }
            case kActConflict: {
                const std::string copyPath = conflictPath(path);
                // The device's version steps aside under the conflict name and goes to the cloud too; the
                // cloud's version takes the name on the device.
                if (!operation(item, 0, kOpConflictCopy, path, copyPath,
                               [&](SibTermErr* e) { return fs_[0]->MoveFile(path, copyPath, e); }, &done, jobError)) {
                    return false;
                }
                if (!done) break;
                // What stands under the copy's name now is what goes up: a save made since the analysis
                // included.
                const CFileInfo copySeen = infoOn(0, copyPath);
                Landed copyLanded;
                if (!operation(item, 1, kOpCreate, copyPath, copyPath,
                               [&](SibTermErr* e) { return copyFile(copyPath, 0, copySeen, copyPath, 1, CFileInfo{}, &copyLanded, e); },
                               &done, jobError)) {
                    return false;
                }
                if (done) recordCopy(copyPath, 0, copySeen, copyLanded);
                Landed landed;
                if (!operation(item, 0, kOpUpdate, path, path,
                               [&](SibTermErr* e) { return copyFile(path, 1, item.side[1], path, 0, CFileInfo{}, &landed, e); },
                               &done, jobError)) {
                    return false;
                }
                if (!done) break;
                recordCopy(path, 1, item.side[1], landed);
                return true;
            }
            default: break;
        }
        keepRecord(path);
        return true;
    }

    CSyncJob& job_;
    CbJobProgress* progress_;
    JobCopyProgress copyProgress_;
    JobCopyProgress watchProgress_;
    std::array<std::unique_ptr<GsInetFileSys>, 2> fs_;
    std::array<bool, 2> foldsCase_{};
    std::array<std::unique_ptr<GsChangeWatch>, 2> watches_;
    GsSyncState state_;
    GsSyncState newState_;
    std::string statePath_;
    std::vector<bool> handled_;
    std::map<std::string, std::size_t> indexOf_;
    int round_ = 0;
    int lastAnalysisPercent_ = 0;
    std::size_t foldersListed_ = 0;
    int failures_ = 0;
    SibTermErr firstFailure_;
    int deferred_ = 0;
    std::string firstDeferral_;
    bool lookAgain_ = false;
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
