#pragma once
// A tile of one document or folder of the organizer's current folder: the document's thumbnail through
// the framework's thumbnail cache (a folder picture for folders), the sync badge and progress bars in step
// with the file's synchronisation while synchronisation is on, and a title edit committed as a rename.

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_thumbnail_request.h"
#include "framework/Classes/view/kpx_organizer_view_tile.h"
#include "platform/foundation/observer_token.h"

class KPXOrganizerDocumentTile : public KPXOrganizerViewTile {
public:
    static constexpr const char* kFolderImage = "kpx_thumb_folder";
    static constexpr const char* kDisabledFolderImage = "kpx_thumb_folder_disabled";

    static std::shared_ptr<KPXOrganizerDocumentTile> make();
    void init() override;

    std::shared_ptr<KPXFile> file() const { return identifier().objectAs<KPXFile>(); }
    // Sets the identifier; that is itself an observed change of the tile.
    void setFile(const std::shared_ptr<KPXFile>& file);
    const std::shared_ptr<KPXDocument>& document() const { return document_; }
    void setDocument(std::shared_ptr<KPXDocument> document) { document_ = std::move(document); }
    const std::shared_ptr<KPXThumbnailRequest>& thumbnailRequest() const { return thumbnailRequest_; }
    bool hideSyncBadging() const { return hideSyncBadging_; }

    void refreshThumbnail() { updateThumbnail(true); }
    void tileRecycled() { thumbnailRequest_ = nullptr; }
    void setHideSyncBadging(bool hide);
    void setSynchronizedStateIsFolder(bool synchronized, bool isFolder);
    void setProgress(double percent);
    void deselectIfSynchronizing(const std::shared_ptr<KPXFile>& file);
    void updateThumbnail(bool showNow);
    void updateThumbnailFromRequest(const std::shared_ptr<KPXThumbnailRequest>& request);
    void applicationWillEnterForeground();

    // Answers whether editing may end: NO only when another item already has the name.
    bool commitDocumentEditTitleRenameWithNewName(const std::string& name) override;
    bool shouldTileBeCached() const override { return true; }

private:
    void observedChange(const std::string& key);
    void observeFile();

    std::shared_ptr<KPXDocument> document_;
    std::shared_ptr<KPXThumbnailRequest> thumbnailRequest_;
    bool hideSyncBadging_ = false;
    std::shared_ptr<KPXFileSystem> fileSystem_;
    std::vector<ns::ObserverToken> fileObservers_;
    std::vector<ns::ObserverToken> observers_;
};
