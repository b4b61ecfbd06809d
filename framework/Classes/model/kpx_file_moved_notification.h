#pragma once
// "KPXFileMovedNotification": a synchronised file was moved. Sent by the old file, on the main thread,
// before any change count of the two folders rises. The two files travel as typed fields; the user
// information names them under "oldKPXFile" and "newKPXFile" by path.

#include <memory>

#include "platform/foundation/notification_center.h"

class KPXSyncFile;

class KPXFileMovedNotification : public ns::Notification {
public:
    static constexpr const char* kName = "KPXFileMovedNotification";
    static constexpr const char* kOldFileKey = "oldKPXFile";
    static constexpr const char* kNewFileKey = "newKPXFile";

    KPXFileMovedNotification(std::shared_ptr<KPXSyncFile> oldFile, std::shared_ptr<KPXSyncFile> newFile);

    const std::shared_ptr<KPXSyncFile>& oldFile() const { return oldFile_; }
    const std::shared_ptr<KPXSyncFile>& newFile() const { return newFile_; }

private:
    std::shared_ptr<KPXSyncFile> oldFile_;
    std::shared_ptr<KPXSyncFile> newFile_;
};
