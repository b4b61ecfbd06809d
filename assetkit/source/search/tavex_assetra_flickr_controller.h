#pragma once
// The photo-sharing search source: a text search of the service's openly licensed photos, narrowed by kind,
// shown as a grid that grows page by page, with an information panel for one photo, picked photos
// downloaded to files and handed to the host with their licence and page address.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/core/progress_calculator.h"
#include "assetkit/source/core/tavex_assetra_options.h"
#include "assetkit/source/network/flickr_service.h"
#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "assetkit/source/views/tavex_assetra_flickr_google_more_info.h"
#include "assetkit/source/views/tavex_assetra_search_screen.h"

class TavexAssetraFlickrOptions : public TavexAssetraOptions {
public:
    ~TavexAssetraFlickrOptions() override {
        completion_handler_ = nullptr;
        upload_completion_handler_ = nullptr;
    }
    bool allow_multi_selection = false;
    // Kept for the host: every search asks for photos.
    bool allow_photos = true;
    bool allow_videos = false;
    TavexAssetraCompletionHandler completion_handler() const override { return completion_handler_; }
    void setCompletion_handler(TavexAssetraCompletionHandler h) override { completion_handler_ = std::move(h); }
    TavexAssetraUploadCompletionHandler upload_completion_handler() const override { return upload_completion_handler_; }
    void setUpload_completion_handler(TavexAssetraUploadCompletionHandler h) override {
        upload_completion_handler_ = std::move(h);
    }

private:
    TavexAssetraCompletionHandler completion_handler_;
    TavexAssetraUploadCompletionHandler upload_completion_handler_;
};

class TavexAssetraFlickrTile : public TavexAssetraBrowserTile {
public:
    static constexpr const char* kReuseIdentifier = "FlickrItemTileView";
    static const std::string& ReuseIdentifier();
    static std::shared_ptr<TavexAssetraFlickrTile> init();
};

// What the host sees of the screen.
class TavexAssetraFlickr {
public:
    virtual ~TavexAssetraFlickr() = default;
    virtual std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate) = 0;
    virtual std::shared_ptr<TavexAssetraFlickrOptions> options() const = 0;
    virtual void setOptions(std::shared_ptr<TavexAssetraFlickrOptions> options) = 0;
    virtual ui::ViewControllerPtr view_controller() = 0;
};

class TavexAssetraFlickrController : public TavexAssetraSearchScreen,
                                     public TavexAssetraFlickr,
                                     public TavexAssetraMuiAsyncDataView {
public:
    using PhotoPtr = std::shared_ptr<assetra::mui::flickr::Photo>;
    using ResultType = assetra::mui::flickr::ResultType;
    static constexpr int kPagingRows = 9;
    static constexpr const char* kLegalAlertTitle = "$$$/AssetraMui/FlickrSearchClient/LegalAlert/Header=Flickr Search";
    static constexpr const char* kLegalAlertBody =
        "$$$/AssetraMui/FlickrSearchClient/LegalAlert/Body=This product uses the Flickr API but is not endorsed or "
        "certified by Flickr";
    static constexpr const char* kLegalAlertButton = "$$$/AssetraMui/FlickrSearchClient/LegalAlert/Button=OK";

    static std::shared_ptr<TavexAssetraFlickrController> init();
    ~TavexAssetraFlickrController() override;

    // The screen the service's answers go to; none once it is gone.
    static std::shared_ptr<TavexAssetraFlickrController> Current();
    static bool ShowLegalAlertAtNextShow();
    static void ChangeShowLegalAlertAtNextShow(bool show);

    // TavexAssetraFlickr
    std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> d) override { delegate_ = std::move(d); }
    std::shared_ptr<TavexAssetraFlickrOptions> options() const override { return options_; }
    void setOptions(std::shared_ptr<TavexAssetraFlickrOptions> o) override { options_ = std::move(o); }
    ui::ViewControllerPtr view_controller() override { return Self(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning();

    void Localize() override;
    void ResetSearch();
    void StartSearch();
    void RequestNextSearchPage();
    void ShowGroupButtonClicked(const ui::ButtonPtr& box);
    bool textFieldShouldReturn(ui::TextField& field) override;

    // Grid and request window.
    int getNumberOfTiles(TavexAssetraMuiGridView&) override;
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override;
    void visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow, int lastRow) override;
    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override;
    void ChangePriorityPriority(std::uint32_t token, int priority) override;
    void CancelRequest(std::uint32_t token) override;

    // Actions.
    void footer_add_button_clicked(const ns::ObjectPtr& sender) override;
    void footer_cancel_button_clicked(const ns::ObjectPtr& sender) override;
    void UiSearchCancelClicked();
    void cancelProgressView(const ns::ObjectPtr& sender) override;
    void BrowserTileInfoClicked(TavexAssetraBrowserTile& tile);
    void InfoBackButtonClicked(TavexAssetraFlickrGoogleMoreInfo& panel);

    // Service answers.
    void HandleSearchResult(ResultType result, int page, std::shared_ptr<assetra::mui::flickr::PhotoCollection>& c);
    void HandleGetThumbnail(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandlePhotoDownload(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandleGetPhotoInfo(ResultType result, PhotoPtr& photo);
    void HandleGetPhotoSizes(ResultType result, PhotoPtr& photo);
    void HandleGetRendition(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandleTaskProgressInfo(unsigned long task, unsigned long long current, unsigned long long expected);

    void UpdateInfoPanelSizes(const assetra::mui::flickr::Photo& photo);
    void UpdateInfoPanelPhotoInfo(const assetra::mui::flickr::Photo& photo);
    void UpdateInfoPanelPreview(const assetra::mui::flickr::Photo& photo);

    // Outlets of the filter panel.
    ui::LabelPtr uiShow_Label, uiUsageRights_Label, uiLicenseText;
    ui::ButtonPtr uiShow_Photos, uiShow_Screenshots, uiShow_IllustrationsArt;

    // State, readable for the host's tests.
    const std::shared_ptr<assetra::mui::flickr::PhotoCollection>& photo_collection() const { return photo_collection_; }
    const std::string& search_string() const { return search_string_; }
    int content_type() const { return content_type_; }
    int next_page() const { return next_page_; }
    bool did_request_page() const { return did_request_page_; }
    bool did_display_all() const { return did_display_all_; }
    unsigned long last_search_taskid() const { return last_search_taskid_; }
    assetra::mui::cloud::NetworkQueue* queue() const { return queue_.get(); }
    const std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo>& info_panel() const { return info_panel_; }
    const std::vector<unsigned long>* requestedAssetsList() const { return requested_.get(); }

protected:
    TavexAssetraFlickrController();
    void ChangeFilterUIIsEnabled(bool enabled, double alpha) override;

private:
    ui::ViewControllerPtr Self() { return std::static_pointer_cast<ui::ViewController>(shared_from_this()); }
    PhotoPtr PhotoAt(int index) const;
    void ShowAlertForResult(int result) const;
    void CancelSource();

    std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate_;
    std::shared_ptr<TavexAssetraFlickrOptions> options_;
    std::shared_ptr<assetra::mui::ProgressCalculator> progressCalculator_;
    TavexAssetraAssetArray assetList_;
    int assetsToDownloadCount_ = 0;
    int downloadedAssetsCount_ = 0;
    int last_download_result_ = 0;
    // Thumbnail failures already alerted since the last search, by result.
    std::vector<int> thumbnail_alerts_;
    std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo> info_panel_;
    std::shared_ptr<assetra::mui::flickr::PhotoCollection> photo_collection_;
    std::string search_string_;
    int content_type_ = 0;
    int next_page_ = 1;
    bool did_request_page_ = false;
    bool did_display_all_ = false;
    std::size_t last_child_count_ = 0;
    int last_search_generation_count_ = 0;
    unsigned long last_search_taskid_ = 0;
    // Declared after the collection: the queue's end cancels requests that write into it.
    std::unique_ptr<std::vector<unsigned long>> requested_;
    std::unique_ptr<assetra::mui::cloud::NetworkQueue> queue_;
};

// C entry point of the source.
std::shared_ptr<TavexAssetraFlickr> TavexAssetraFlickrCreate();
