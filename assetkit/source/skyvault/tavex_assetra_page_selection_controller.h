#pragma once
// The page chooser the cloud browser slides in over itself when a multi-page asset is to be downloaded as a
// rendition: the pages of one asset at a time as thumbnail tiles, from the last such asset of the selection
// to the first. Add stores the chosen pages in the asset's download information and moves on; when no
// asset is left, or on Cancel, the browser is told. Made once per browser and reused.
#include <memory>
#include <string>
#include <vector>
#include "assetkit/source/network/cloud_data_connection.h"
#include "assetkit/source/skyvault/tavex_assetra_page_selection_item_identifier.h"
#include "assetkit/source/skyvault/tavex_assetra_rendition_selector.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_item_identifier.h"
#include "assetkit/source/views/tavex_assetra_browser_controller.h"

class TavexAssetraPageSelectionController : public TavexAssetraBrowserController,
                                            public TavexAssetraMuiAsyncDataView,
                                            public TavexAssetraRenditionSelectorSupport {
public:
    static constexpr const char* kPadInterface = "page_selection_controller_ipad";
    static constexpr const char* kPhoneInterface = "page_selection_controller_iphone";
    // The size of the page thumbnails asked for: the 120-pixel class.
    static constexpr int kPageThumbnailClass = 2;

    static std::shared_ptr<TavexAssetraPageSelectionController> initWithMimeType(std::string mimeType);
    explicit TavexAssetraPageSelectionController(std::string mimeType);

    static double thumbnailSize();

    void setRequestedAssets(std::vector<TavexAssetraSVBItemIdentifierPtr> assets);
    const std::vector<TavexAssetraSVBItemIdentifierPtr>& requestedAssets() const { return requestedAssets_; }
    const std::string& thumbnail_mimetype() const { return thumbnailMimeType_; }
    void setDelegate(std::weak_ptr<TavexAssetraRenditionSelectorDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TavexAssetraRenditionSelectorDelegate> delegate() const { return delegate_.lock(); }
    // The browser's connection, which outlives every use of the chooser; none between uses.
    void setConnection(assetra::mui::cloud::CloudDataConnection* connection) { connection_ = connection; }
    assetra::mui::cloud::CloudDataConnection* connection() const { return connection_; }
    const std::vector<TavexAssetraPageSelectionItemIdentifierPtr>& itemList() const { return itemList_; }
    void setItemList(std::vector<TavexAssetraPageSelectionItemIdentifierPtr> list) { itemList_ = std::move(list); }
    const TavexAssetraSVBItemIdentifierPtr& currentAsset() const { return currentAsset_; }

    void updateCurrentAsset();
    void updateHeaderLabel();
    void setGridMetrics();

    void Show() override;
    void Dismiss() override;

    void viewDidLoad() override;
    void viewIsLayingOut() override { setGridMetrics(); }
    void didReceiveMemoryWarning();

    int getNumberOfTiles(TavexAssetraMuiGridView& grid) override;
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override;

    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override;
    void CancelRequest(std::uint32_t token) override;
    void ChangePriorityPriority(std::uint32_t token, int priority) override;
    // A page thumbnail's successful answer, passed on by the browser.
    void handleGetPageThumbnail(unsigned long taskId, int result, const std::shared_ptr<assetra::mui::cloud::Item>& item,
                                unsigned long pageNumber, int kind, const ui::ImagePtr& image);

    void footer_add_button_clicked(const ns::ObjectPtr& sender) override;
    void footer_cancel_button_clicked(const ns::ObjectPtr& sender) override;

private:
    std::string thumbnailMimeType_;
    std::weak_ptr<TavexAssetraRenditionSelectorDelegate> delegate_;
    assetra::mui::cloud::CloudDataConnection* connection_ = nullptr;
    std::vector<TavexAssetraSVBItemIdentifierPtr> requestedAssets_;
    std::vector<TavexAssetraPageSelectionItemIdentifierPtr> itemList_;
    TavexAssetraSVBItemIdentifierPtr currentAsset_;
};
