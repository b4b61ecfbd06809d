/*
 * Serves a sync job from a map in memory instead of a remote server. Each MemFileSys, clones
 * included, works on one shared MemStore, so whatever the test puts there or scripts to fail shows
 * up in the job's next call. Transfers run between that map and real local files, while the other
 * operations touch the map alone. Change monitoring is a blocking poll: GetChangedItems sleeps on
 * the store's condition variable until the test pushes a change or StopMonitoring ends the wait.
 * One mutex guards all of the store, and as it is not recursive, code holding it must not call a
 * helper that locks it again.
 */
#pragma once
// A scripted in-memory file system for job tests (scheme "mem"): items in a map, failures on demand, extra
// names slipped into listings, and a change monitor the test feeds.

#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/synckit/inet_file_sys.h"
#include "platform/synckit/local_file_sys.h"

namespace synckit_test {

using namespace synckit;

struct MemItem {
    bool folder = false;
    std::string content;
    std::int64_t modTime = 1'600'000'000;
};

struct MemStore {
    std::mutex mutex;
    // Keys are full paths with no trailing slash. The root has no entry and goes by the empty
    // path. Parents are not created on their own: with "/a/b" but no "/a", a listing of the root
    // shows neither.
    std::map<std::string, MemItem> items;  // "/a", "/a/b"
    // Operation name ("ListDir", "DownloadFile", "UploadFile", "DeleteFile", "MakeFolder", "ConnectFS") ->
    // error code and text to fail with.
    std::map<std::string, std::pair<int, std::string>> failures;
    // Raw names added to a folder's listing (as files of one byte).
    std::map<std::string, std::vector<std::string>> extraNames;
    // Grows by one entry per completed upload, in order, so a path uploaded twice appears twice.
    // Scripted failures leave no trace here.
    std::vector<std::string> uploads;  // paths written through UploadFile

    // Monitoring.
    std::condition_variable changed;
    std::vector<CFsItemChange> pendingChanges;
    bool monitorStopped = false;
    int monitorPolls = 0;

    // Replaces the whole item at that path. No change is announced, so a test that wants the
    // monitor to report it must also call pushChange.
    void put(const std::string& path, std::string content, std::int64_t modTime = 1'600'000'000) {
        std::lock_guard lock(mutex);
        items[path] = MemItem{false, std::move(content), modTime};
    }
    void folder(const std::string& path) {
        std::lock_guard lock(mutex);
        items[path] = MemItem{true, {}, 0};
    }
    void pushChange(CFsItemChange change) {
        std::lock_guard lock(mutex);
        pendingChanges.push_back(std::move(change));
        // The same condition variable also announces polls, so all waiters are woken and each
        // checks its own condition.
        changed.notify_all();
    }
};

class MemFileSys : public GsInetFileSys {
public:
    explicit MemFileSys(std::shared_ptr<MemStore> store) : store_(std::move(store)) {}

    // The clone receives the store alone. The progress and connect info that ConnectFS sets on
    // this object are not handed on.
    std::unique_ptr<GsInetFileSys> Clone() const override { return std::make_unique<MemFileSys>(store_); }
    bool GetBool(int property) const override { return property == kFsPropChangeMonitor; }
    std::string GetStr(int property) const override {
        return property == kFsPropSchemePrefix ? "mem://" : property == kFsPropDisplayName ? "Memory" : "";
    }
    int GetDefaultPort() const override { return 0; }

    bool ConnectFS(const GsConnectInfo& info, ICopyProgress* progress, SibTermErr* error) override {
        // Progress and connect info are kept even when the scripted failure strikes below; only
        // connected_ depends on success.
        SetProgress(progress);
        connectInfo_ = info;
        if (fails("ConnectFS", error)) return false;
        connected_ = true;
        return true;
    }

    bool ListDir(const std::string& path, std::vector<CFileInfo>* items, SibTermErr* error) override {
        // Must come before the lock, because fails() takes the same mutex and would deadlock under
        // it. The other operations keep this order too.
        if (fails("ListDir", error)) return false;
        std::lock_guard lock(store_->mutex);
        items->clear();
        std::string prefix = path + "/";
        for (const auto& [key, item] : store_->items) {
            // Keeps direct children only. For path "/a" the prefix is "/a/": "/a/b" stays, "/ab"
            // lacks the prefix, and "/a/b/c" has a further slash. For the root the prefix is "/".
            // An unknown folder gives an empty list and success.
            if (!key.starts_with(prefix) || key.find('/', prefix.size()) != std::string::npos) continue;
            items->push_back(infoOf(key.substr(prefix.size()), item));
        }
        // These names go out raw and have no entry in the map, so a listing can hold names that a
        // real path never would, such as "..".
        if (auto extra = store_->extraNames.find(path); extra != store_->extraNames.end()) {
            for (const auto& name : extra->second) items->push_back(infoOf(name, MemItem{false, "x", 1'600'000'000}));
        }
        return true;
    }

    // A missing item is an answer, not an error: the call returns true with notFound set. No
    // failure can be scripted for it.
    bool GetInfo(const std::string& path, CFileInfo* info, bool* notFound, SibTermErr* error) override {
        std::lock_guard lock(store_->mutex);
        *notFound = false;
        if (path.empty()) {
            *info = CFileInfo{};
            info->attributes = kAttrFolder;
            return true;
        }
        auto found = store_->items.find(path);
        if (found == store_->items.end()) {
            *notFound = true;
            *info = CFileInfo{};
            return true;
        }
        *info = infoOf(GsPathName(path), found->second);
        return true;
    }

    bool MoveFile(const std::string& from, const std::string& to, SibTermErr* error) override {
        if (fails("MoveFile", error)) return false;
        std::lock_guard lock(store_->mutex);
        // Taking the node out and changing its key keeps content and time as they were.
        auto node = store_->items.extract(from);
        if (node.empty()) return error->set(kSibErrLocal, "no such item"), false;
        node.key() = to;
        store_->items.insert(std::move(node));
        return true;
    }

    bool DeleteFile(const std::string& path, SibTermErr* error) override {
        if (fails("DeleteFile", error)) return false;
        std::lock_guard lock(store_->mutex);
        // Erasing an absent path does nothing and still counts as success.
        store_->items.erase(path);
        return true;
    }
    bool DeleteFolder(const std::string& path, SibTermErr* error) override {
        if (fails("DeleteFolder", error)) return false;
        std::lock_guard lock(store_->mutex);
        store_->items.erase(path);
        return true;
    }
    bool MakeFolder(const std::string& path, SibTermErr* error) override {
        if (fails("MakeFolder", error)) return false;
        // No lock is taken here because folder() locks for itself.
        store_->folder(path);
        return true;
    }

    bool DownloadFile(const std::string& path, const std::string& localPath, std::int64_t* bytes,
                      SibTermErr* error) override {
        if (fails("DownloadFile", error)) return false;
        MemItem item;
        {
            // The item is copied out so that the mutex is free during the disk write and the
            // progress call, which may lead back into the store.
            std::lock_guard lock(store_->mutex);
            auto found = store_->items.find(path);
            if (found == store_->items.end()) return error->set(7, "not found"), false;
            item = found->second;
        }
        int fd = ::open(localPath.c_str(), O_WRONLY | O_TRUNC | O_CREAT, 0644);
        if (fd < 0) return error->set(kSibErrLocal, "cannot open"), false;
        bool ok = ::write(fd, item.content.data(), item.content.size()) == static_cast<ssize_t>(item.content.size());
        ::close(fd);
        // Progress is reported once, with all bytes already written. A false answer ends the
        // download as stopped, and the local file stays as written.
        if (progress_ && !progress_->cbCopyProgress(static_cast<std::int64_t>(item.content.size()),
                                                     static_cast<std::int64_t>(item.content.size()))) {
            return error->set(kSibErrStopped, "stopped"), false;
        }
        if (bytes) *bytes = static_cast<std::int64_t>(item.content.size());
        return ok && GsSetLocalTimes(localPath, item.modTime, 0, error);
    }

    bool UploadFile(GsFileToRead& source, const std::string& path, SibTermErr* error) override {
        if (fails("UploadFile", error)) return false;
        std::string content;
        int fd = ::open(source.path.c_str(), O_RDONLY);
        if (fd < 0) return error->set(kSibErrLocal, "cannot read"), false;
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
        struct stat info {};
        ::stat(source.path.c_str(), &info);
        // Locked only after the source has been read, so disk work does not hold up other users of
        // the store.
        std::lock_guard lock(store_->mutex);
        // The item takes the source file's own time in whole seconds, not the time of the upload.
        store_->items[path] = MemItem{false, content, static_cast<std::int64_t>(info.st_mtime)};
        store_->uploads.push_back(path);
        return true;
    }

    bool StartMonitoring(const std::string&, SibTermErr*) override { return true; }

    bool GetChangedItems(std::vector<CFsItemChange>* changes, SibTermErr* error) override {
        std::unique_lock lock(store_->mutex);
        // Counted and announced before the wait, so a test can tell that a poll has arrived.
        ++store_->monitorPolls;
        store_->changed.notify_all();
        // The condition is tested before sleeping, so a change pushed ahead of the poll is
        // returned at once. The wait releases the mutex, which lets pushChange and StopMonitoring
        // in.
        store_->changed.wait(lock, [&] { return store_->monitorStopped || !store_->pendingChanges.empty(); });
        // A stop wins over waiting changes, which then stay in the list.
        if (store_->monitorStopped) return error->set(kSibErrLostConnection, "poll aborted"), false;
        *changes = std::exchange(store_->pendingChanges, {});
        return true;
    }

    bool StopMonitoring(SibTermErr*) override {
        std::lock_guard lock(store_->mutex);
        // Nothing here clears the flag again, StartMonitoring included, so later polls on the same
        // store end at once.
        store_->monitorStopped = true;
        store_->changed.notify_all();
        return true;
    }

private:
    static CFileInfo infoOf(const std::string& name, const MemItem& item) {
        CFileInfo info;
        info.name = name;
        info.attributes = item.folder ? kAttrFolder : kAttrFile;
        info.size = item.folder ? 0 : static_cast<std::int64_t>(item.content.size());
        info.modTime = item.folder ? 0 : item.modTime;
        return info;
    }

    // A scripted failure stays in force until the test removes it, so each call of that operation
    // fails, not just the first. The name is whatever the caller passes, so "MoveFile" and
    // "DeleteFolder" can be scripted as well.
    bool fails(const std::string& op, SibTermErr* error) {
        std::lock_guard lock(store_->mutex);
        auto found = store_->failures.find(op);
        if (found == store_->failures.end()) return false;
        error->set(found->second.first, found->second.second);
        return true;
    }

    std::shared_ptr<MemStore> store_;
};

}  // namespace synckit_test
