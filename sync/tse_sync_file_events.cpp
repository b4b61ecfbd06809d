/*
 * Builds the events about single tree items and their log texts. The constructors hand the shared
 * file pointer down to the base class; the two that accept a path fetch the file object first and
 * then delegate. Checking counts and copying errors happens in the initialiser lists, because the
 * members are const.
 */
#include "sync/tse_sync_file_events.h"

#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/value_object.h"
#include "sync/tse_constants.h"
#include "sync/tse_sync_file.h"

namespace tse {

std::string TSESyncFileEvent::pathOf(const TSESyncFilePtr& file) { return file ? file->path() : "(null)"; }

std::string TSESyncFileEvent::description() const {
    return ns::format(R"(TSESyncFileEvent: file="%@")", pathOf(file_));
}

// Runs while the members are still being initialised, so it is static and touches none of them. A
// count of -5 for "bytes completed" posts "Invalid bytes completed: -5" and is kept as 0; the
// event is still made.
std::int64_t TSESyncFileProgressEvent::checked(std::int64_t value, const char* what) {
    if (value >= 0) return value;
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineDebugMessageNotification,
                                                  ns::ValueObject::make(ns::format("Invalid %@: %d", what, value)));
    return 0;
}

TSESyncFileProgressEvent::TSESyncFileProgressEvent(TSESyncFilePtr file, std::int64_t bytesCompleted,
                                                   std::int64_t bytesTotal)
    : TSESyncFileEvent(std::move(file)),
      bytesCompleted_(checked(bytesCompleted, "bytes completed")),
      bytesTotal_(checked(bytesTotal, "total bytes")) {}

// create() raises for a path that is empty or not rooted in "/", and then no event comes into
// being.
TSESyncFileProgressEvent::TSESyncFileProgressEvent(const std::string& path, std::int64_t bytesCompleted,
                                                   std::int64_t bytesTotal)
    : TSESyncFileProgressEvent(TSESyncFile::create(path), bytesCompleted, bytesTotal) {}

std::string TSESyncFileProgressEvent::description() const {
    // Embeds the file's full description, not just its path, so status and activity are logged
    // too.
    return ns::format(R"(TSESyncFileProgressEvent: file="%@" bytes_completed="%d" bytes_total="%d")",
                      file() ? file()->description() : std::string("(null)"), bytesCompleted_, bytesTotal_);
}

std::string TSESyncFileConflictEvent::description() const {
    return ns::format(R"(TSESyncFileConflictEvent: file="%@" renamed_file="%@")", pathOf(file()),
                      pathOf(renamedFile_));
}

std::string TSESyncFileMoveEvent::description() const {
    return ns::format(R"(TSESyncFileMoveEvent: file="%@" moved_file="%@")", pathOf(file()), pathOf(movedFile_));
}

TSESyncFileErrorEvent::TSESyncFileErrorEvent(TSESyncFilePtr file, int code, const std::optional<std::string>& message)
    : TSESyncFileEvent(std::move(file)), error_(makeSyncEngineError(code, message)) {}

std::string TSESyncFileErrorEvent::description() const {
    // error_ is read without a check because the constructor makes one even when there is no
    // message.
    return ns::format(R"(TSESyncFileErrorEvent: file="%@" code="%d" message="%@")", pathOf(file()), error_->code(),
                      error_->localizedDescription());
}

namespace {
ns::ErrorPtr copyOfError(const ns::ErrorPtr& error) {
    return error ? ns::Error::make(error->domain(), error->code(), error->userInfo()) : nullptr;
}
}  // namespace

// There is no description override, so a log line shows the base text with the path, but not side,
// action or error.
TSESyncEngineBridgeItemEvent::TSESyncEngineBridgeItemEvent(TSESyncFilePtr file, int side, int action,
                                                           const ns::ErrorPtr& error)
    : TSESyncFileEvent(std::move(file)), side_(side), action_(action), error_(copyOfError(error)) {}

TSESyncEngineBridgeItemEvent::TSESyncEngineBridgeItemEvent(const std::string& path, int side, int action,
                                                           const ns::ErrorPtr& error)
    : TSESyncEngineBridgeItemEvent(TSESyncFile::create(path), side, action, error) {}

}  // namespace tse
