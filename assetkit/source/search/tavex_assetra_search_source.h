#pragma once
// What the two search sources do alike: the network queue and the pick's task list that live while the screen
// is up, the paging trigger, the thumbnail failure alert, the information panel's back action, the pick's
// answer bookkeeping with its alert de-duplication, stopping a pick and cancelling the source.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "assetkit/source/core/pick_transfers.h"
#include "assetkit/source/core/tavex_assetra_options.h"
#include "assetkit/source/network/network_queue.h"
#include "assetkit/source/search/tavex_assetra_search_item_identifier.h"
#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "assetkit/source/views/tavex_assetra_flickr_google_more_info.h"
#include "assetkit/source/views/tavex_assetra_search_screen.h"

class TavexAssetraSearchSource : public TavexAssetraSearchScreen, public TavexAssetraMuiAsyncDataView {
public:
    using TavexAssetraSearchScreen::TavexAssetraSearchScreen;
    ~TavexAssetraSearchSource() override;

    std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> d) { delegate_ = std::move(d); }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    virtual void StartSearch() = 0;
    virtual void RequestNextSearchPage() = 0;
    void visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow, int lastRow) override;
    void ChangePriorityPriority(std::uint32_t token, int priority) override;
    void CancelRequest(std::uint32_t token) override;

    void footer_cancel_button_clicked(const ns::ObjectPtr& sender) override { CancelSource(); }
    void UiSearchCancelClicked() { CancelSource(); }
    void cancelProgressView(const ns::ObjectPtr& sender) override;
    void InfoBackButtonClicked(TavexAssetraFlickrGoogleMoreInfo& panel);
    void HandleTaskProgressInfo(unsigned long task, unsigned long long current, unsigned long long expected);

    bool did_request_page() const { return did_request_page_; }
    bool did_display_all() const { return did_display_all_; }
    unsigned long last_search_taskid() const { return last_search_taskid_; }
    const std::string& search_string() const { return search_string_; }
    assetra::mui::cloud::NetworkQueue* queue() const { return queue_.get(); }
    const std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo>& info_panel() const { return info_panel_; }
    // None while the screen is not shown.
    const std::vector<unsigned long>* requestedAssetsList() const {
        return shown_ ? &pick_.requestedAssetsList() : nullptr;
    }

protected:
    ui::ViewControllerPtr Self() { return std::static_pointer_cast<ui::ViewController>(shared_from_this()); }
    virtual TavexAssetraCompletionHandler CompletionHandler() const = 0;
    virtual bool AllowsMultipleSelection() const = 0;
    bool HasHits() const { return HitCount() > 0; }
    virtual std::size_t HitCount() const = 0;
    // Rows before the end of the grid at which the next request goes out.
    virtual int PagingRows() const = 0;
    // The service kind of the source's alerts.
    virtual int ServiceKind() const = 0;

    // A new search starts from its first page with nothing shown; a source resets its own page counter too.
    virtual void ResetSearch();
    // The search field's text becomes the search: NO when it is empty. Pending thumbnails and the
    // remembered alerts go.
    bool BeginSearch();
    // Wires the grid, the search field and the legal banner to the screen and puts its texts and metrics in
    // place (the first half of loading); `ShowNoHits` finishes it once the source's own outlets are set.
    void WireSearchScreen(std::shared_ptr<TavexAssetraSearchLegalDelegate> legal);
    void ShowNoHits();
    void ShowAlertForResult(int result) const;
    // A failed thumbnail: one alert per kind of failure until the next search (offline, every tile fails alike).
    void ThumbnailFailed(int result);
    // Cancels the pending page request, if any, before the next one.
    void CancelPendingPageRequest();
    // A new search: the pick's and the thumbnails' alerts start afresh.
    void ForgetThumbnailAlerts() { thumbnail_alerts_.clear(); }
    // The panel, made on first use over the root view and the grid.
    const std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo>& InfoPanel();
    // A pick begins: empty asset list, a new progress calculator.
    void BeginPick();
    // Queues one download of the pick.
    void RecordPickTask(unsigned long task);
    // One answer of the pick: forgets its task; the first answer resets the alert memory.
    void NotePickAnswer(unsigned long task, bool firstAnswer);
    // Alerts a failed answer unless the last one failed the same way.
    void AlertPickFailure(int result);
    // Every answer is in: the host gets the assets, or hears that nothing was picked when none arrived.
    void FinishPick();
    void CancelSource();

    // A page answer: ignored when it belongs to an older search; otherwise the hits, the selection carried
    // over when `carrySelection`, and the end of paging when it added nothing.
    template <class CollectionT>
    void AcceptSearchAnswer(int result, std::shared_ptr<CollectionT>& answer, std::shared_ptr<CollectionT>& hits,
                            bool carrySelection) {
        last_search_taskid_ = 0;
        did_request_page_ = false;
        if (result != 0) {
            ShowAlertForResult(result);
            did_display_all_ = true;
            return;
        }
        if (!answer || last_search_generation_count_ != answer->GetSearchGenerationCount()) return;
        hits = answer;
        if (carrySelection) CarrySelectionOver(*gridView(), hits->GetPhotoList());
        gridView()->reloadData();
        if (hits->GetPhotoList().size() == last_child_count_) did_display_all_ = true;
        did_request_page_ = false;
    }

    // The tile of a hit: a reused one or a new one with the source's info action.
    template <class TileT, class PhotoT>
    TavexAssetraMuiGridViewTilePtr TileForHit(TavexAssetraMuiGridView& grid, const std::shared_ptr<PhotoT>& photo,
                                              TavexAssetraBrowserTile::InfoClickAction infoAction) {
        if (!photo) return nullptr;
        auto tile = std::dynamic_pointer_cast<TileT>(grid.dequeueReusableTileWithIdentifier(TileT::ReuseIdentifier()));
        if (!tile) {
            tile = TileT::init();
            tile->setInfo_click_action(std::move(infoAction));
        }
        tile->setIdentifier(TavexAssetraSearchItemIdentifier<PhotoT>::VariantForPhoto(photo));
        tile->setThumbnailImage(photo->GetThumbnail());
        tile->setLabelText(photo->GetTitle());
        return tile;
    }

    // A thumbnail's answer: the request window forgets the task; the hit's placed tile shows the image.
    template <class TileT, class PhotoT>
    void ThumbnailAnswered(int result, unsigned long task, const std::shared_ptr<PhotoT>& photo) {
        gridView()->TaskCompleted(static_cast<std::uint32_t>(task));
        if (result != 0) {
            ThumbnailFailed(result);
            return;
        }
        if (!photo) return;
        auto tile = std::dynamic_pointer_cast<TileT>(
            gridView()->getTileForIdentifier(TavexAssetraSearchItemIdentifier<PhotoT>::VariantForPhoto(photo)));
        if (!tile) return;
        tile->setThumbnailImage(photo->GetThumbnail());
        tile->setLabelText(photo->GetTitle());
    }

    template <class CollectionT>
    static auto HitAt(const std::shared_ptr<CollectionT>& hits, int index) {
        using PhotoPtr = typename std::decay_t<decltype(hits->GetPhotoList())>::value_type;
        if (!hits || index < 0) return PhotoPtr();
        const auto& photos = hits->GetPhotoList();
        return static_cast<std::size_t>(index) < photos.size() ? photos[static_cast<std::size_t>(index)] : PhotoPtr();
    }

    std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate_;
    assetra::mui::PickTransfers pick_;
    std::string search_string_;
    bool did_request_page_ = false;
    bool did_display_all_ = false;
    std::size_t last_child_count_ = 0;
    int last_search_generation_count_ = 0;
    unsigned long last_search_taskid_ = 0;
    bool shown_ = false;
    std::unique_ptr<assetra::mui::cloud::NetworkQueue> queue_;

private:
    int last_download_result_ = 0;
    std::vector<int> thumbnail_alerts_;
    std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo> info_panel_;
};

// A hit's square tile with its info button; `Name` keeps each source's tiles in their own reuse pool.
template <const char* Name>
class TavexAssetraSearchTile : public TavexAssetraBrowserTile {
public:
    static const std::string& ReuseIdentifier() {
        static const std::string identifier = Name;
        return identifier;
    }
    static std::shared_ptr<TavexAssetraSearchTile> init() {
        auto tile = std::make_shared<TavexAssetraSearchTile>();
        const double side = TavexAssetraSearchScreen::thumbnailSize();
        tile->construct({side, side}, true);
        return tile;
    }
};

// What each search source keeps of its own types: the host's options, the hits of the search and the
// source's screen of the moment, which the service's answers go to.
template <class Derived, class OptionsT, class CollectionT>
class TavexAssetraSearchSourceOf : public TavexAssetraSearchSource {
public:
    using PhotoPtr = typename std::decay_t<decltype(std::declval<CollectionT&>().GetPhotoList())>::value_type;

    // None once the screen is gone.
    static std::shared_ptr<Derived> Current() { return CurrentScreen().lock(); }

    const std::shared_ptr<CollectionT>& photo_collection() const { return photo_collection_; }
    int getNumberOfTiles(TavexAssetraMuiGridView&) override { return static_cast<int>(HitCount()); }
    void didReceiveMemoryWarning() {
        if (photo_collection_) photo_collection_->ReleaseMemory();
    }

protected:
    using TavexAssetraSearchSource::TavexAssetraSearchSource;
    // The queue's requests write into the hits, so the queue ends before the hits go.
    ~TavexAssetraSearchSourceOf() override { queue_.reset(); }

    static std::shared_ptr<Derived> BecomeCurrent(std::shared_ptr<Derived> screen) {
        CurrentScreen() = screen;
        return screen;
    }
    // The banner's links open through the screen of the moment.
    static std::shared_ptr<TavexAssetraSearchLegalDelegate> LegalDelegate() {
        static const auto shared = std::make_shared<TavexAssetraSearchLegalDelegate>(
            [] { return std::static_pointer_cast<TavexAssetraSearchScreen>(Current()); });
        return shared;
    }

    TavexAssetraCompletionHandler CompletionHandler() const override {
        return options_ ? options_->completion_handler() : TavexAssetraCompletionHandler();
    }
    bool AllowsMultipleSelection() const override { return options_ && options_->allow_multi_selection; }
    std::size_t HitCount() const override { return photo_collection_ ? photo_collection_->GetPhotoList().size() : 0; }
    PhotoPtr PhotoAt(int index) const { return HitAt(photo_collection_, index); }

    // Before a page request: NO when none may go out; otherwise the pending one is cancelled and what the
    // answer will be checked against is noted.
    bool PreparePageRequest() {
        if (!queue_ || did_display_all_) return false;
        last_child_count_ = HitCount();
        last_search_generation_count_ = photo_collection_ ? photo_collection_->GetSearchGenerationCount() : 0;
        CancelPendingPageRequest();
        did_request_page_ = true;
        return true;
    }
    // A new search: the hits so far are dropped, the collection stays.
    void PrepareCollectionForSearch() {
        if (!photo_collection_) photo_collection_ = std::make_shared<CollectionT>();
        photo_collection_->PrepareForNewSearch();
    }
    void LoadSearchScreen() { WireSearchScreen(LegalDelegate()); }
    void StartWithNoHits() {
        photo_collection_ = std::make_shared<CollectionT>();
        ShowNoHits();
    }

    std::shared_ptr<OptionsT> options_;
    std::shared_ptr<CollectionT> photo_collection_;

private:
    static std::weak_ptr<Derived>& CurrentScreen() {
        static std::weak_ptr<Derived> current;
        return current;
    }
};

// The function a request calls back: it reaches `Screen`'s screen of the moment only (`Screen::Current()`),
// so an answer for a screen that is gone is dropped.
template <class Screen, auto Method>
struct ToCurrentScreen;

template <class Screen, class Owner, class... Args, void (Owner::*Method)(Args...)>
struct ToCurrentScreen<Screen, Method> {
    static void Answer(Args... args) {
        if (auto screen = Screen::Current()) ((*screen).*Method)(std::forward<Args>(args)...);
    }
};
