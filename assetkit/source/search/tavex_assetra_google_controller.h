#pragma once
// The web image-search source: a text search narrowed by kind, colour and usage rights, hits in a growing
// grid, an information panel whose preview is the full image in memory, and picks delivered from memory when
// previewed or else downloaded to files, handed to the host with the image's and its page's addresses.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/core/progress_calculator.h"
#include "assetkit/source/core/tavex_assetra_options.h"
#include "assetkit/source/network/google_service.h"
#include "assetkit/source/search/tavex_assetra_search_item_identifier.h"
#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "assetkit/source/views/tavex_assetra_flickr_google_more_info.h"
#include "assetkit/source/views/tavex_assetra_search_screen.h"
#include "platform/uikit/scroll_view.h"

using TavexAssetraGoogleItemIdentifier = TavexAssetraSearchItemIdentifier<assetra::mui::google::Photo>;

class TavexAssetraGoogleOptions : public TavexAssetraOptions {
public:
    ~TavexAssetraGoogleOptions() override {
        completion_handler_ = nullptr;
        upload_completion_handler_ = nullptr;
    }
    bool allow_multi_selection = false;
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

class TavexAssetraGoogleTile : public TavexAssetraBrowserTile {
public:
    static const std::string& ReuseIdentifier();
    static std::shared_ptr<TavexAssetraGoogleTile> init();
};

class TavexAssetraGoogle {
public:
    virtual ~TavexAssetraGoogle() = default;
    virtual std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate) = 0;
    virtual std::shared_ptr<TavexAssetraGoogleOptions> options() const = 0;
    virtual void setOptions(std::shared_ptr<TavexAssetraGoogleOptions> options) = 0;
    virtual ui::ViewControllerPtr view_controller() = 0;
};

class TavexAssetraGoogleController : public TavexAssetraSearchScreen,
                                     public TavexAssetraGoogle,
                                     public TavexAssetraMuiAsyncDataView {
public:
    using PhotoPtr = std::shared_ptr<assetra::mui::google::Photo>;
    using ResultType = assetra::mui::google::ResultType;
    static constexpr int kPagingRows = 5;
    static constexpr double kPhoneFilterHeight = 800;

    static std::shared_ptr<TavexAssetraGoogleController> init();
    ~TavexAssetraGoogleController() override;
    static std::shared_ptr<TavexAssetraGoogleController> Current();

    std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> d) override { delegate_ = std::move(d); }
    std::shared_ptr<TavexAssetraGoogleOptions> options() const override { return options_; }
    void setOptions(std::shared_ptr<TavexAssetraGoogleOptions> o) override { options_ = std::move(o); }
    ui::ViewControllerPtr view_controller() override { return Self(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning();

    void Localize() override;
    void ResetSearch();
    void StartSearch();
    void RequestNextSearchPage();
    bool textFieldShouldReturn(ui::TextField& field) override;

    // Filters.
    void ShowGroupButtonClicked(const ui::ButtonPtr& sender);
    void ColorSwatchClicked(const ui::ButtonPtr& sender);
    void UsageRightsGroupButtonClicked(const ui::ButtonPtr& sender);
    void ReuseTypeCheckboxClicked(const ui::ButtonPtr& sender);
    void UpdateReuseCheckboxEnabling();
    void LegalTextClicked() { copyright_button_clicked(); }

    int getNumberOfTiles(TavexAssetraMuiGridView&) override;
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override;
    void visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow, int lastRow) override;
    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override;
    void ChangePriorityPriority(std::uint32_t token, int priority) override;
    void CancelRequest(std::uint32_t token) override;

    void footer_add_button_clicked(const ns::ObjectPtr& sender) override;
    void footer_cancel_button_clicked(const ns::ObjectPtr& sender) override;
    void UiSearchCancelClicked();
    void cancelProgressView(const ns::ObjectPtr& sender) override;
    void BrowserTileInfoClicked(TavexAssetraBrowserTile& tile);
    void InfoBackButtonClicked(TavexAssetraFlickrGoogleMoreInfo& panel);

    void HandleSearchResult(ResultType result, int start, std::shared_ptr<assetra::mui::google::PhotoCollection>& c);
    void HandleGetThumbnail(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandlePhotoDownload(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandlePreview(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandleTaskProgressInfo(unsigned long task, unsigned long long current, unsigned long long expected);

    // Outlets of the filter panel.
    ui::LabelPtr uiShow_Label, uiColor_Label, uiUsageRights_Label;
    ui::ButtonPtr uiShow_AnyType, uiShow_Face, uiShow_Photo, uiShow_ClipArt, uiShow_LineDrawing;
    ui::ButtonPtr uiColor_Red, uiColor_Orange, uiColor_Yellow, uiColor_Green, uiColor_Teal, uiColor_Blue,
        uiColor_Purple, uiColor_Pink, uiColor_White, uiColor_Grey, uiColor_Black, uiColor_Brown;
    ui::ButtonPtr uiUsage_All, uiUsage_Reuse, uiUsage_CommercialReuse, uiUsage_ReuseWithModification;
    std::shared_ptr<ui::ScrollView> uiScrollView;

    // The swatches in the order their colours are read.
    std::vector<ui::ButtonPtr> ColorSwatches() const;
    std::vector<ui::ButtonPtr> KindButtons() const;

    const std::shared_ptr<assetra::mui::google::PhotoCollection>& photo_collection() const { return photo_collection_; }
    int content_type() const { return content_type_; }
    int color() const { return color_; }
    int license_type() const { return license_type_; }
    int start_index() const { return start_index_; }
    bool did_request_page() const { return did_request_page_; }
    bool did_display_all() const { return did_display_all_; }
    assetra::mui::cloud::NetworkQueue* queue() const { return queue_.get(); }
    const std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo>& info_panel() const { return info_panel_; }
    const std::vector<unsigned long>* requestedAssetsList() const { return requested_.get(); }

protected:
    TavexAssetraGoogleController();
    void ChangeFilterUIIsEnabled(bool enabled, double alpha) override;

private:
    ui::ViewControllerPtr Self() { return std::static_pointer_cast<ui::ViewController>(shared_from_this()); }
    PhotoPtr PhotoAt(int index) const;
    void ShowAlertForResult(int result) const;
    void CancelSource();

    std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate_;
    std::shared_ptr<TavexAssetraGoogleOptions> options_;
    std::shared_ptr<assetra::mui::ProgressCalculator> progressCalculator_;
    TavexAssetraAssetArray assetList_;
    unsigned numberOfAssetsToReturn_ = 0;
    unsigned numberOfObtainedAssets_ = 0;
    int last_download_result_ = 0;
    std::vector<int> thumbnail_alerts_;
    std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo> info_panel_;
    std::shared_ptr<assetra::mui::google::PhotoCollection> photo_collection_;
    std::string search_string_;
    int content_type_ = 0;
    int color_ = 0;
    int license_type_ = 0;
    int start_index_ = 0;
    bool did_request_page_ = false;
    bool did_display_all_ = false;
    std::size_t last_child_count_ = 0;
    int last_search_generation_count_ = 0;
    unsigned long last_search_taskid_ = 0;
    std::unique_ptr<std::vector<unsigned long>> requested_;
    std::unique_ptr<assetra::mui::cloud::NetworkQueue> queue_;
};

std::shared_ptr<TavexAssetraGoogle> TavexAssetraGoogleCreate();
