/*
 * Puts the web image search behind a small host interface and on top of the shared search-source
 * machinery. The host gets a TavexAssetraGoogle from TavexAssetraGoogleCreate, hands it options
 * and a weak delegate, and shows what view_controller() returns, which is the same object. The
 * controller inherits queue, paging, pick and selection handling from TavexAssetraSearchSourceOf
 * and adds the filters and the grid's tiles; the service's answers enter through its Handle
 * methods. Options must be set before the screen appears, because viewWillAppear reads the
 * multiple-selection choice from them.
 */
#pragma once
// The web image-search source: a text search narrowed by kind, colour and usage rights, hits in a growing
// grid, an information panel whose preview is the full image in memory, and picks delivered from memory when
// previewed or else downloaded to files, handed to the host with the image's and its page's addresses.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/core/tavex_assetra_stored_options.h"
#include "assetkit/source/network/google_service.h"
#include "assetkit/source/search/tavex_assetra_search_item_identifier.h"
#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "assetkit/source/views/tavex_assetra_flickr_google_more_info.h"
#include "assetkit/source/search/tavex_assetra_search_source.h"
#include "platform/uikit/scroll_view.h"

using TavexAssetraGoogleItemIdentifier = TavexAssetraSearchItemIdentifier<assetra::mui::google::Photo>;

class TavexAssetraGoogleOptions : public TavexAssetraHandlerOptions {
public:
    // Without an options object the screen behaves as for false, and its completion handler is
    // empty.
    bool allow_multi_selection = false;
};

// A template argument of pointer type must name an object with linkage, so a string literal can't
// be written in the alias below. Being inline, the array is one object in the whole program, which
// makes the tile type the same in each translation unit.
inline constexpr char kGoogleTileName[] = "GoogleItemTileView";
using TavexAssetraGoogleTile = TavexAssetraSearchTile<kGoogleTileName>;

class TavexAssetraGoogle {
public:
    virtual ~TavexAssetraGoogle() = default;
    virtual std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const = 0;
    // Held weakly: the source does not keep its host alive, and delegate() gives null once the
    // host is gone.
    virtual void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate) = 0;
    virtual std::shared_ptr<TavexAssetraGoogleOptions> options() const = 0;
    virtual void setOptions(std::shared_ptr<TavexAssetraGoogleOptions> options) = 0;
    virtual ui::ViewControllerPtr view_controller() = 0;
};

class TavexAssetraGoogleController
    : public TavexAssetraSearchSourceOf<TavexAssetraGoogleController, TavexAssetraGoogleOptions,
                                        assetra::mui::google::PhotoCollection>,
      public TavexAssetraGoogle {
public:
    using ResultType = assetra::mui::google::ResultType;
    // With 100 hits in 2 columns the trigger is cell 100 - 5 * 2 = 90, so the next page is asked
    // for once row 45, counted from zero, is visible.
    static constexpr int kPagingRows = 5;
    static constexpr double kPhoneFilterHeight = 800;

    static std::shared_ptr<TavexAssetraGoogleController> init();

    // Both bases declare delegate(), and this override joins them; without the qualified name the
    // call would recurse into itself.
    std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const override {
        return TavexAssetraSearchSource::delegate();
    }
    void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> d) override {
        TavexAssetraSearchSource::setDelegate(std::move(d));
    }
    std::shared_ptr<TavexAssetraGoogleOptions> options() const override { return options_; }
    void setOptions(std::shared_ptr<TavexAssetraGoogleOptions> o) override { options_ = std::move(o); }
    ui::ViewControllerPtr view_controller() override { return Self(); }

    void viewDidLoad() override;

    void Localize() override;
    // BeginSearch and ShowNoHits reach this through the virtual call. The base part has to run as
    // well: a did_display_all_ left set would make PreparePageRequest refuse the first page of the
    // new search.
    void ResetSearch() override;
    void StartSearch() override;
    void RequestNextSearchPage() override;

    // Filters.
    void ShowGroupButtonClicked(const ui::ButtonPtr& sender);
    void ColorSwatchClicked(const ui::ButtonPtr& sender);
    void UsageRightsGroupButtonClicked(const ui::ButtonPtr& sender);
    void ReuseTypeCheckboxClicked(const ui::ButtonPtr& sender);
    void UpdateReuseCheckboxEnabling();
    void LegalTextClicked() { copyright_button_clicked(); }

    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override;
    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override;

    void footer_add_button_clicked(const ns::ObjectPtr& sender) override;
    void BrowserTileInfoClicked(TavexAssetraBrowserTile& tile);

    void HandleSearchResult(ResultType result, int start, std::shared_ptr<assetra::mui::google::PhotoCollection>& c);
    void HandleGetThumbnail(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandlePhotoDownload(ResultType result, unsigned long task, PhotoPtr& photo);
    void HandlePreview(ResultType result, unsigned long task, PhotoPtr& photo);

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

    int content_type() const { return content_type_; }
    int color() const { return color_; }
    int license_type() const { return license_type_; }
    int start_index() const { return start_index_; }

protected:
    TavexAssetraGoogleController();
    void ChangeFilterUIIsEnabled(bool enabled, double alpha) override;
    int PagingRows() const override { return kPagingRows; }
    int ServiceKind() const override { return 2; }

private:
    unsigned numberOfAssetsToReturn_ = 0;
    unsigned numberOfObtainedAssets_ = 0;
    int content_type_ = 0;
    int color_ = 0;
    int license_type_ = 0;
    int start_index_ = 0;
};

// The caller has to keep the pointer, since the class itself remembers its screen of the moment
// weakly.
std::shared_ptr<TavexAssetraGoogle> TavexAssetraGoogleCreate();
