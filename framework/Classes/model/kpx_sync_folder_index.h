#pragma once
// The sorted listing of one synchronised folder: newest creation date first, then by name (plain byte
// order). Built on first use and dropped whenever the folder's change count rises; each drop raises the
// index's own change count. Follows its folder when the folder is moved. Main thread only.

#include <memory>
#include <vector>

#include "framework/Classes/model/kpx_folder_index.h"
#include "platform/foundation/observer_token.h"

namespace tse {
class TSESyncFile;
}
class KPXSyncFile;
class KPXFileMovedNotification;

class KPXSyncFolderIndex : public KPXFolderIndex {
public:
    static std::shared_ptr<KPXSyncFolderIndex> createFor(const std::shared_ptr<KPXSyncFile>& folder);
    ~KPXSyncFolderIndex() override;

    std::shared_ptr<KPXFile> folder() const override;
    std::int32_t didChangeCount() const override { return didChangeCount_; }
    std::int32_t count() override;
    std::optional<std::string> pathForItemAtIndex(std::int32_t index) override;

    void validateIndex();
    void invalidateIndex();

    KPXSyncFolderIndex();

private:
    void initWithFolder(const std::shared_ptr<KPXSyncFile>& folder);
    void observeFolder();
    void updateFileMoved(const KPXFileMovedNotification& notification);

    std::shared_ptr<KPXSyncFile> folder_;
    std::int32_t didChangeCount_ = 0;
    std::optional<std::vector<std::string>> index_;
    ns::ObserverToken movedToken_;
    ns::ObserverToken folderToken_;
};
