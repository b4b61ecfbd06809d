/*
 * Builds the notification of a moved file, reading both paths at construction.
 */
#include "framework/Classes/model/kpx_file_moved_notification.h"

#include "framework/Classes/model/kpx_sync_file.h"

namespace {

// A null file leaves its key out of the dictionary.
ns::Dictionary pathsOf(const std::shared_ptr<KPXSyncFile>& oldFile, const std::shared_ptr<KPXSyncFile>& newFile) {
    ns::Dictionary info;
    if (oldFile) info[KPXFileMovedNotification::kOldFileKey] = oldFile->path();
    if (newFile) info[KPXFileMovedNotification::kNewFileKey] = newFile->path();
    return info;
}

}  // namespace

// The base is initialised before the members, so it still receives both pointers intact before
// they are moved away.
KPXFileMovedNotification::KPXFileMovedNotification(std::shared_ptr<KPXSyncFile> oldFile,
                                                   std::shared_ptr<KPXSyncFile> newFile)
    : ns::Notification(kName, oldFile, pathsOf(oldFile, newFile)),
      oldFile_(std::move(oldFile)),
      newFile_(std::move(newFile)) {}
