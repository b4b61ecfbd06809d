#pragma once
// The events about one item of the synchronised tree: its transfer's progress, a conflict copy, a move, an
// error, and the bridge's start and end of a job item. Each holds the item's shared file object, so the
// receiver may use it however long the engine's own reference lasts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sync/tse_sync_event.h"

namespace tse {

class TSESyncFile;
using TSESyncFilePtr = std::shared_ptr<TSESyncFile>;

class TSESyncFileEvent : public TSESyncEvent {
public:
    explicit TSESyncFileEvent(TSESyncFilePtr file) : file_(std::move(file)) {}

    const TSESyncFilePtr& file() const { return file_; }
    std::string description() const override;

protected:
    // The path of a file for a description; "(null)" for none.
    static std::string pathOf(const TSESyncFilePtr& file);

private:
    const TSESyncFilePtr file_;
};

// Byte counts are 64-bit all the way: a transfer beyond 2 GiB must not turn negative.
class TSESyncFileProgressEvent : public TSESyncFileEvent {
public:
    // A negative count is kept as 0 and reported as a debug message naming the refused value.
    TSESyncFileProgressEvent(TSESyncFilePtr file, std::int64_t bytesCompleted, std::int64_t bytesTotal);
    // Makes the file of the path first (TSESyncFile::create).
    TSESyncFileProgressEvent(const std::string& path, std::int64_t bytesCompleted, std::int64_t bytesTotal);

    std::int64_t bytesCompleted() const { return bytesCompleted_; }
    std::int64_t bytesTotal() const { return bytesTotal_; }
    std::string description() const override;

private:
    static std::int64_t checked(std::int64_t value, const char* what);

    const std::int64_t bytesCompleted_;
    const std::int64_t bytesTotal_;
};

class TSESyncFileConflictEvent : public TSESyncFileEvent {
public:
    // The renamed file is the conflict copy; none while the conflict is starting.
    TSESyncFileConflictEvent(TSESyncFilePtr file, TSESyncFilePtr renamedFile)
        : TSESyncFileEvent(std::move(file)), renamedFile_(std::move(renamedFile)) {}

    const TSESyncFilePtr& renamedFile() const { return renamedFile_; }
    std::string description() const override;

private:
    const TSESyncFilePtr renamedFile_;
};

class TSESyncFileMoveEvent : public TSESyncFileEvent {
public:
    // The moved file is the destination; none while the move is starting.
    TSESyncFileMoveEvent(TSESyncFilePtr file, TSESyncFilePtr movedFile)
        : TSESyncFileEvent(std::move(file)), movedFile_(std::move(movedFile)) {}

    const TSESyncFilePtr& movedFile() const { return movedFile_; }
    std::string description() const override;

private:
    const TSESyncFilePtr movedFile_;
};

class TSESyncFileErrorEvent : public TSESyncFileEvent {
public:
    TSESyncFileErrorEvent(TSESyncFilePtr file, int code, const std::optional<std::string>& message);

    const ns::ErrorPtr& error() const { return error_; }
    std::string description() const override;

private:
    const ns::ErrorPtr error_;
};

class TSESyncEngineBridgeItemEvent : public TSESyncFileEvent {
public:
    // Keeps its own copy of the error (domain, code and user info); none stays none.
    TSESyncEngineBridgeItemEvent(TSESyncFilePtr file, int side, int action, const ns::ErrorPtr& error);
    // Makes the file of the path first (TSESyncFile::create).
    TSESyncEngineBridgeItemEvent(const std::string& path, int side, int action, const ns::ErrorPtr& error);

    int side() const { return side_; }
    int action() const { return action_; }
    const ns::ErrorPtr& error() const { return error_; }

private:
    const int side_;
    const int action_;
    const ns::ErrorPtr error_;
};

}  // namespace tse
