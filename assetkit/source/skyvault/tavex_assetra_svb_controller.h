#pragma once
// The kit's screen onto the user's cloud storage: it starts at the root collection, lists the current
// collection as tiles (or, on a pad held upright, as sortable rows), walks into collections and back, and
// loads each asset's thumbnail and metadata as it comes into view. Its one connection is made when the
// screen appears and dropped when it is dismissed; answers come back through an adapter of its own.
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "assetkit/source/core/pick_transfers.h"
#include "assetkit/source/network/cloud_data_connection.h"
#include "assetkit/source/skyvault/svb_cloud_answers.h"
#include "assetkit/source/skyvault/svb_cloud_data_notifications.h"
#include "assetkit/source/skyvault/tavex_assetra_layer_selection_controller.h"
#include "assetkit/source/skyvault/tavex_assetra_page_selection_controller.h"
#include "assetkit/source/skyvault/tavex_assetra_rendition_selector.h"
#include "assetkit/source/skyvault/tavex_assetra_resolve_upload_view_owner.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_asset.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_data_view.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_item_identifier.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_options.h"
#include "assetkit/source/views/tavex_assetra_browser_controller.h"
#include "platform/foundation/notification_center.h"

// What the file import menu and the file save browser hold of the screen.
class TavexAssetraSVB {
public:
    virtual ~TavexAssetraSVB() = default;
    virtual std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate) = 0;
    virtual TavexAssetraSVBOptionsPtr options() const = 0;
    virtual void setOptions(TavexAssetraSVBOptionsPtr options) = 0;
    virtual ui::ViewControllerPtr view_controller() = 0;
};

std::shared_ptr<TavexAssetraSVB> TavexAssetraSVBCreate();

class TavexAssetraSVBController : public TavexAssetraBrowserController,
                                  public TavexAssetraSVB,
                                  public SVBCloudAnswers,
                                  public TavexAssetraMuiSortableListDataSource,
                                  public TavexAssetraMuiSortableListDelegate,
                                  public TavexAssetraMuiAsyncDataView,
                                  public TavexAssetraRenditionSelectorDelegate,
                                  public TavexAssetraResolveUploadViewDelegate {
public:
    static constexpr const char* kPadInterface = "cloud_browser_controller_ipad";
    static constexpr const char* kPhoneInterface = "cloud_browser_controller_iphone";
    static constexpr const char* kTileReuseIdentifier = "CloudBrowserItemTileView";
    static constexpr const char* kCellReuseIdentifier = "CloudBrowserCell";

    TavexAssetraSVBController();
    ~TavexAssetraSVBController() override;

    // TavexAssetraSVB.
    std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> d) override { delegate_ = std::move(d); }
    TavexAssetraSVBOptionsPtr options() const override { return options_; }
    void setOptions(TavexAssetraSVBOptionsPtr options) override { options_ = std::move(options); }
    ui::ViewControllerPtr view_controller() override { return self(); }
    // The caller closes the screen: its use ends as its Cancel button ends it, also while a panel, a chooser
    // or transfers are up. Whatever is on its way stops, the completion hears one cancel, and the delegate
    // is asked to dismiss the screen.
    void endAsCancelled();

    static double thumbnailSize();
    static std::optional<std::string> getMimeTypeFromDownloadType(int type);
    std::string GetDefaultHeaderLabel() const;
    std::string GetHeaderLabel(const TavexAssetraSVBItemIdentifier& identifier) const;

    // Appearance.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning();
    void viewIsLayingOut() override { setGridMetrics(); }

    // Grid data source and taps.
    int getNumberOfTiles(TavexAssetraMuiGridView& grid) override;
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override;
    bool isTileSelectable(TavexAssetraMuiGridViewTile& tile) override;
    void handleNonSelectableTileTap(TavexAssetraMuiGridViewTile& tile) override;

    // List data source and delegate.
    int numberOfRowsInListView(TavexAssetraMuiSortableListView& list) override;
    TavexAssetraSortableListCellPtr listViewCellForRow(TavexAssetraMuiSortableListView& list, int row) override;
    std::uint32_t listViewRowForIdentifier(TavexAssetraMuiSortableListView& list, const ns::Variant& identifier) override;
    void listViewShouldSortBy(TavexAssetraMuiSortableListView& list, ColumnSort sort) override;
    bool listViewIsCellSelectable(TavexAssetraMuiSortableListView& list, TavexAssetraSortableListCell& cell) override;
    void listViewHandleNonSelectableCellTap(TavexAssetraMuiSortableListView& list, TavexAssetraSortableListCell& cell) override;
    void listViewSingleTapOnCellAction(TavexAssetraMuiSortableListView& list, TavexAssetraSortableListCell& cell) override;
    void listViewDoubleTapOnCellAction(TavexAssetraMuiSortableListView& list, TavexAssetraSortableListCell& cell) override;
    void listViewSelectionClearedAction(TavexAssetraMuiSortableListView& list) override;

    // The request window.
    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override;
    void CancelRequest(std::uint32_t token) override;
    void ChangePriorityPriority(std::uint32_t token, int priority) override;
    std::uint32_t createAsyncTaskIfNeededWithPriority(const TavexAssetraSVBItemIdentifierPtr& identifier, int priority);

    // Answers.
    void handleCollectionGetRootIdResult(std::shared_ptr<Collection>& root, ResultType result) override;
    void handleCollectionGetMembersListResult(const assetra::mui::cloud::Guid& collection,
                                              std::vector<std::shared_ptr<Item>>& members, ResultType result) override;
    void handleGetThumbnailTaskIdImageResult(const assetra::mui::cloud::Guid& item, unsigned long taskId,
                                             const ui::ImagePtr& image, ResultType result) override;
    void handleGetAssetMetadataResult(std::shared_ptr<Asset>& asset, ResultType result) override;
    void handleNetworkActivityChanged(bool active) override;

    // Header and footer.
    void header_back_button_clicked(const ns::ObjectPtr& sender) override;
    void footer_cancel_button_clicked(const ns::ObjectPtr& sender) override;

    // Picking and downloads: Add (outside upload mode) fetches the selected assets' metadata, decides what
    // to download of each, lets the user choose pages or layers where needed, then downloads.
    void footer_add_button_clicked(const ns::ObjectPtr& sender) override;
    void requestExtendedMetadata();
    // One answer to the download's metadata requests, whatever its result.
    void extendedMetadataAnswered(ResultType result);
    void preProcessRenditions();
    void processRenditions();
    bool isAssetListReadyToDownload() const;
    void resetRenditionProcessing();
    void downloadAssets();
    void cancelProgressView(const ns::ObjectPtr& sender) override;
    void renditionSelectorSucceeded(TavexAssetraRenditionSelectorSupport& chooser) override;
    void renditionSelectorWasCancelled(TavexAssetraRenditionSelectorSupport& chooser) override;
    void handleGetThumbnailAsFileItemFileURLResult(unsigned long taskId, std::shared_ptr<Item>& item,
                                                   const std::string& fileURL, ResultType result) override;
    void handleGetPageThumbnailAsFileItemFileURLResult(unsigned long taskId, std::shared_ptr<Item>& item,
                                                       const std::string& fileURL, ResultType result) override;
    void handleGetLayerThumbnailAsFileItemFileURLResult(unsigned long taskId, std::shared_ptr<Item>& item,
                                                        const std::string& fileURL, ResultType result) override;
    void handleTaskProgressInfoCurrentBytesExpectedBytes(unsigned long taskId, std::uint64_t current,
                                                         std::uint64_t expected) override;
    void handleGetPageThumbnailResultTypeItemPageNumberKindImage(unsigned long taskId, ResultType result,
                                                                 std::shared_ptr<Item>& item, unsigned long page,
                                                                 ClassKind kind, const ui::ImagePtr& image) override;
    void handleGetLayerThumbnailResultTypeItemKindImage(unsigned long taskId, ResultType result,
                                                        std::shared_ptr<Item>& item, ClassKind kind,
                                                        const ui::ImagePtr& image) override;
    const std::shared_ptr<TavexAssetraPageSelectionController>& pageSelector() const { return pageSelector_; }
    const std::shared_ptr<TavexAssetraLayerSelectionController>& layerSelector() const { return layerSelector_; }

    // Upload mode: Add (reading "Copy") checks each file's name against the destination, asks the user about
    // each clash in turn on the name-conflict panel, then copies the new files and overwrites the replaced
    // assets.
    void processAssetForUpload();
    void showResolveUploadView(const TavexAssetraUploadAssetSpecificationPtr& spec);
    void hideResolveUploadView();
    void keyboardWillShow(const ns::Notification& notification);
    void keyboardWillHide(const ns::Notification& notification);
    void uploadAssets();
    void cancelResolveUploadView(const ns::ObjectPtr& sender) override;
    void renameResolveUploadViewSpec(const ns::ObjectPtr& sender, const TavexAssetraUploadAssetSpecificationPtr& spec) override;
    void replaceResolveUploadViewSpec(const ns::ObjectPtr& sender,
                                      const TavexAssetraUpdateAssetSpecificationPtr& spec) override;
    void handleCreateAssetFromFileResultTypeCollection(unsigned long taskId, ResultType result,
                                                       std::shared_ptr<Collection> collection) override;
    void handleUpdateAssetFromFileResultTypeAsset(unsigned long taskId, ResultType result,
                                                  std::shared_ptr<Asset> asset) override;
    // Every member of the destination, also those the listing hides (trashed or filtered out): an upload
    // to any of their names would overwrite it.
    std::vector<TavexAssetraSVBItemIdentifierPtr> destinationMembers() const;
    // The names the save's files already have in the destination: those of the new files, those of the
    // replacing ones, and those of the assets they replace.
    std::vector<std::string> namesTakenBySave() const;
    bool nameTakenBySave(const std::string& name) const;

    // The browser's selection, in the order its grid or list lists it.
    std::vector<TavexAssetraSVBItemIdentifierPtr> selectedIdentifiers() const;

    bool resultTypeSuccess(ResultType result);
    std::uint32_t firstSelectedItemInCollection() const;
    std::shared_ptr<Item> GetItemForCell(int index) const;
    void sortItems();
    std::string iso8601DateToString(const std::string& text) const;
    void determineViewBasedOnOrientation();
    void toggleNotifications(bool on);
    void setGridMetrics();
    void connectionCleanUp(bool dismissing);

    // State, for the screens built on this one and for tests.
    const std::vector<TavexAssetraSVBItemIdentifierPtr>& itemList() const { return itemList_; }
    const std::vector<TavexAssetraSVBItemIdentifierPtr>& collectionIDList() const { return collectionIDList_; }
    const std::shared_ptr<TavexAssetraMuiAsyncSortableListView>& listView() const { return listView_; }
    void setListView(std::shared_ptr<TavexAssetraMuiAsyncSortableListView> list) { listView_ = std::move(list); }
    TavexAssetraSVBDataView* dataView() const { return dataView_; }
    bool listIsDataView() const { return dataView_ && dataView_ == listDataView_.get(); }
    assetra::mui::cloud::CloudDataConnection* connection() const { return connection_.get(); }
    ColumnSort columnSort() const { return columnSort_; }
    bool errorDialogShown() const { return errorDialogShown_; }
    bool downloading() const { return downloading_; }
    std::size_t metadataToDownloadCount() const { return metadataToDownloadCount_; }
    std::size_t downloadedMetadataCount() const { return downloadedMetadataCount_; }
    // The transfers of the pick under way: records, outstanding tasks, counts and progress.
    const assetra::mui::PickTransfers& transfers() const { return transfers_; }
    const std::vector<TavexAssetraUploadAssetSpecificationPtr>& upload_list() const { return upload_list_; }
    const std::vector<TavexAssetraUpdateAssetSpecificationPtr>& update_list() const { return update_list_; }
    std::uint32_t nextAssetToProcess() const { return nextAssetToProcess_; }
    const TavexAssetraResolveUploadViewOwnerPtr& resolve_upload_view() const { return resolve_upload_view_; }
    cg::Point resolve_upload_view_original_center() const { return resolve_upload_view_original_center_; }

private:
    std::shared_ptr<TavexAssetraSVBController> selfController();
    bool uploadMode() const { return options_ && options_->asset_upload_mode; }
    TavexAssetraSVBItemIdentifierPtr identifierForToken(std::uint32_t token) const;
    TavexAssetraSVBItemIdentifierPtr listedIdentifierWithGuid(const std::string& guid) const;
    void openCollection(const TavexAssetraSVBItemIdentifierPtr& identifier, TavexAssetraSVBDataView& tapped);
    void reportCancel();
    void showTitleFor(const TavexAssetraSVBItemIdentifier& identifier, bool root);
    void countListSelection();
    // The page or layer chooser for the first selected asset still waiting for one.
    void openRenditionSelector();
    void openPageSelector();
    void openLayerSelector();
    // A chooser's view, made once, framed to the browser's and added over it.
    void addRenditionSelectorView(const ui::ViewPtr& chooser);
    // The choosers end their use with the browser's presentation and never keep its connection.
    void dismissRenditionSelectors();
    // Every transfer has answered: the caller gets what arrived, and the browser is done.
    void finishPick();
    // One file answer of the pick, whichever request it answers.
    void fileAnswered(unsigned long taskId, const std::shared_ptr<Item>& item, const std::string& fileURL,
                      ResultType result);
    void uploadAddButtonClicked();
    // The file joins the new files, unless its name is taken (in the destination or by the save), when the
    // name-conflict panel asks about it: false then.
    bool placeForUpload(const TavexAssetraUploadAssetSpecificationPtr& spec);
    // One create or update answered: a failure ends the whole save after its alert, the last success ends
    // it as saved.
    void uploadAnswered(unsigned long taskId, ResultType result);
    // Every file arrived: the caller hears the save succeeded, and the browser is done.
    void finishUpload();
    // The save ends unsaved after one alert; whatever is still on its way is cancelled.
    void abandonUpload(ResultType result);
    void clearListing();

    std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate_;
    TavexAssetraSVBOptionsPtr options_ = std::make_shared<TavexAssetraSVBOptions>();
    // The adapter outlives the connection attached to it.
    std::unique_ptr<assetra::mui::SVBCloudDataNotifications> notifications_;
    std::unique_ptr<assetra::mui::cloud::CloudDataConnection> connection_;
    std::vector<TavexAssetraSVBItemIdentifierPtr> itemList_;
    std::vector<TavexAssetraSVBItemIdentifierPtr> collectionIDList_;
    bool errorDialogShown_ = false;
    bool coveredByPresented_ = false;
    ColumnSort columnSort_{0, ColumnSort::kAscending};
    std::shared_ptr<TavexAssetraMuiAsyncSortableListView> listView_;
    std::unique_ptr<TavexAssetraSVBGridDataView> gridDataView_;
    std::unique_ptr<TavexAssetraSVBListDataView> listDataView_;
    TavexAssetraSVBDataView* dataView_ = nullptr;
    bool observingRotation_ = false;
    bool downloading_ = false;
    std::size_t metadataToDownloadCount_ = 0;
    std::size_t downloadedMetadataCount_ = 0;
    assetra::mui::PickTransfers transfers_;
    std::shared_ptr<TavexAssetraPageSelectionController> pageSelector_;
    std::shared_ptr<TavexAssetraLayerSelectionController> layerSelector_;
    // The members of the destination that the listing leaves out.
    std::vector<TavexAssetraSVBItemIdentifierPtr> hiddenMembers_;
    std::vector<TavexAssetraUploadAssetSpecificationPtr> upload_list_;
    std::vector<TavexAssetraUpdateAssetSpecificationPtr> update_list_;
    std::uint32_t nextAssetToProcess_ = 0;
    TavexAssetraResolveUploadViewOwnerPtr resolve_upload_view_;
    cg::Point resolve_upload_view_original_center_;
    std::vector<ns::ObserverToken> keyboardObservers_;
};
