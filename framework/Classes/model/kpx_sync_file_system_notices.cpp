// The change notices of the synchronised file system: each hands its work to the main thread without
// waiting, so callers on any thread never block and observers always hear of changes there.

#include "framework/Classes/model/kpx_call_block_on_main_thread.h"
#include "framework/Classes/model/kpx_file_moved_notification.h"
#include "framework/Classes/model/kpx_sync_file.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "platform/foundation/notification_center.h"
#include "sync/tse_sync_file.h"

// The block captures the file pointer by value, so the file stays alive until the main thread runs
// it. The parent folder is notified too because its listing gained an entry: "/a/b" notifies
// "/a/b" and then "/a", while a top-level "/b" notifies "/".
void KPXSyncFileSystem::didCreateSyncFile(const SyncFilePtr& file, bool invalCache) {
    kpx::callBlockOnMainThread(true, [file, invalCache] {
        auto system = instance();
        system->didChangeFile(file->path(), invalCache);
        system->didChangeDirectoryContentsAtPath(kpx::syncParentPath(file->path()));
    });
}

void KPXSyncFileSystem::didUpdateSyncFile(const SyncFilePtr& file, bool invalCache) {
    kpx::callBlockOnMainThread(true, [file, invalCache] { instance()->didChangeFile(file->path(), invalCache); });
}

void KPXSyncFileSystem::didDeleteSyncFile(const SyncFilePtr& file) {
    kpx::callBlockOnMainThread(true, [file] {
        auto system = instance();
        // A deletion has no flag to pass on, so it requests cache invalidation unconditionally.
        system->didChangeFile(file->path(), true);
        system->didChangeDirectoryContentsAtPath(kpx::syncParentPath(file->path()));
    });
}

void KPXSyncFileSystem::didMoveSyncFile(const SyncFilePtr& oldFile, const SyncFilePtr& newFile, bool invalCache) {
    kpx::callBlockOnMainThread(true, [oldFile, newFile, invalCache] {
        auto system = instance();
        auto oldObject = system->syncFileAtPath(oldFile->path());
        auto newObject = system->syncFileAtPath(newFile->path());
        // Posted before the change calls, so a KPXSyncFolderIndex built on the moved folder can
        // switch to the new object before they run. The index compares pointers, which is why the
        // objects looked up by path are sent.
        ns::NotificationCenter::defaultCenter()->post(std::make_shared<KPXFileMovedNotification>(oldObject, newObject));
        system->didChangeFile(oldFile->path(), invalCache);
        system->didChangeFile(newFile->path(), invalCache);
        // Both parents are notified. A rename inside one folder, "/a/x" to "/a/y", therefore
        // notifies "/a" twice.
        system->didChangeDirectoryContentsAtPath(kpx::syncParentPath(oldFile->path()));
        system->didChangeDirectoryContentsAtPath(kpx::syncParentPath(newFile->path()));
    });
}
