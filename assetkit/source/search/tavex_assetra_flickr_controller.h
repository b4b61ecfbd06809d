/*
 * Declares the options, the host-facing interface and the controller of one search screen. The
 * controller joins two bases: a shared search-source template, which is given the controller's own
 * type, its options type and its collection type, and the small abstract interface that a host
 * holds. The host's calls for delegate, options and view controller are answered inline from state
 * the search-source side keeps. Searches and downloads are asked for through the overridden screen
 * methods, and their answers come back through the Handle methods, which take a result code and
 * the photo or collection concerned.
 */
#pragma once
// The photo-sharing search source: a text search of the service's openly licensed photos, narrowed by kind,
// shown as a grid that grows page by page, with an information panel for one photo, picked photos
// downloaded to files and handed to the host with their licence and page address.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/core/tavex_assetra_stored_options.h"
#include "assetkit/source/network/flickr_service.h"
#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "assetkit/source/views/tavex_assetra_flickr_google_more_info.h"
#include "assetkit/source/search/tavex_assetra_search_source.h"

// The host shares this object with the controller through setOptions and does not give up a copy,
// so a later change to the same object is also seen through options().
class TavexAssetraFlickrOptions : public TavexAssetraHandlerOptions {
public:
    bool allow_multi_selection = false;
    // Kept for the host: every search asks for photos.
    bool allow_photos = true;
    bool allow_videos = false;
};

// A named array is needed because a string literal cannot itself be a template argument; the tile
// type below is made distinct by this object.
inline constexpr char kFlickrTileName[] = "FlickrItemTileView";
using TavexAssetraFlickrTile = TavexAssetraSearchTile<kFlickrTileName>;

// What the host sees of the screen.
class TavexAssetraFlickr {
public:
    // Virtual, so that destroying the object through a pointer to this interface runs the
    // controller's own destructor too.
    virtual ~TavexAssetraFlickr() = default;
    virtual std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const = 0;
    // Taken as a weak pointer, so that setting a delegate does not by itself keep it alive.
    virtual void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate) = 0;
    virtual std::shared_ptr<TavexAssetraFlickrOptions> options() const = 0;
    virtual void setOptions(std::shared_ptr<TavexAssetraFlickrOptions> options) = 0;
    virtual ui::ViewControllerPtr view_controller() = 0;
};

// The type passes itself to the template base, so shared code there can work with this exact class
// while the host sees only the second base.
class TavexAssetraFlickrController
    : public TavexAssetraSearchSourceOf<TavexAssetraFlickrController, TavexAssetraFlickrOptions,
                                        assetra::mui::flickr::PhotoCollection>,
      public TavexAssetraFlickr {
public:
    using ResultType = assetra::mui::flickr::ResultType;
    // Reaches the shared search code through the PagingRows() override below.
    static constexpr int kPagingRows = 9;
    static constexpr const char* kLegalAlertTitle = "$$$/AssetraMui/FlickrSearchClient/LegalAlert/Header=Flickr Search";
    static constexpr const char* kLegalAlertBody =
        "$$$/AssetraMui/FlickrSearchClient/LegalAlert/Body=This product uses the Flickr API but is not endorsed or "
        "certified by Flickr";
    static constexpr const char* kLegalAlertButton = "$$$/AssetraMui/FlickrSearchClient/LegalAlert/Button=OK";

    // The constructor is protected, so outside code gets its instance here or from the C entry
    // point.
    static std::shared_ptr<TavexAssetraFlickrController> init();

    // Both alert functions are static: the choice can be read or changed without a screen at hand.
    static bool ShowLegalAlertAtNextShow();
    static void ChangeShowLegalAlertAtNextShow(bool show);

    // TavexAssetraFlickr
    std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const override {
        // The qualified name is essential: both bases declare this method, and an unqualified call
        // would come back to this override without end.
        return TavexAssetraSearchSource::delegate();
    }
    void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> d) override {
        // Qualified for the same reason as the getter above.
        TavexAssetraSearchSource::setDelegate(std::move(d));
    }
    std::shared_ptr<TavexAssetraFlickrOptions> options() const override { return options_; }
    void setOptions(std::shared_ptr<TavexAssetraFlickrOptions> o) override { options_ = std::move(o); }
    ui::ViewControllerPtr view_controller() override { return Self(); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void Localize() override;
    void ResetSearch() override;
    void StartSearch() override;
    void RequestNextSearchPage() override;
    void ShowGroupButtonClicked(const ui::ButtonPtr& box);

    // Grid and request window.
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override;
    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override;

    // Actions.
    void footer_add_button_clicked(const ns::ObjectPtr& sender) override;
    void BrowserTileInfoClicked(TavexAssetraBrowserTile& tile);

    // Service answers.
    void HandleSearchResult(ResultType result, int page, std::shared_ptr<assetra::mui::flickr::PhotoCollection>& c);
    // Answers that carry a task number can be matched to one of several running requests; the two
    // photo information answers below are told apart by the photo alone.
    void HandleGetThumbnail(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandlePhotoDownload(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandleGetPhotoInfo(ResultType result, PhotoPtr& photo);
    void HandleGetPhotoSizes(ResultType result, PhotoPtr& photo);
    void HandleGetRendition(ResultType result, unsigned long task, PhotoPtr& photo);

    void UpdateInfoPanelSizes(const assetra::mui::flickr::Photo& photo);
    void UpdateInfoPanelPhotoInfo(const assetra::mui::flickr::Photo& photo);
    void UpdateInfoPanelPreview(const assetra::mui::flickr::Photo& photo);

    // Outlets of the filter panel.
    ui::LabelPtr uiShow_Label, uiUsageRights_Label, uiLicenseText;
    ui::ButtonPtr uiShow_Photos, uiShow_Screenshots, uiShow_IllustrationsArt;

    // State, readable for the host's tests.
    int content_type() const { return content_type_; }
    int next_page() const { return next_page_; }

protected:
    TavexAssetraFlickrController();
    void ChangeFilterUIIsEnabled(bool enabled, double alpha) override;
    int PagingRows() const override { return kPagingRows; }
    int ServiceKind() const override { return 1; }

private:
    int assetsToDownloadCount_ = 0;
    int downloadedAssetsCount_ = 0;
    int content_type_ = 0;
    // Page numbers start at 1, not 0.
    int next_page_ = 1;
};

// C entry point of the source.
std::shared_ptr<TavexAssetraFlickr> TavexAssetraFlickrCreate();
