/*
 * Runs the Flickr search screen: it builds the filter panel, asks for hits page by page, fills
 * tiles and the information panel, and downloads the picked photos. Requests go to the queue, and
 * their answers come back on the main thread through ToFlickrScreen to the screen that is current
 * then. A search fixes its content filter once, and later pages reuse it. A pick counts its
 * requests and ends when as many answers have come, whether they succeeded or failed.
 */
#include "assetkit/source/search/tavex_assetra_flickr_controller.h"

#include <algorithm>

#include "assetkit/source/core/localize.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"
#include "assetkit/source/search/tavex_assetra_flickr_item_identifier.h"
#include "platform/foundation/format.h"
#include "platform/uikit/alert_view.h"

using assetra::mui::Session;
namespace flickr = assetra::mui::flickr;

namespace {

// What the requests call back: the screen of the moment, never one that is gone.
template <auto Method>
constexpr auto ToFlickrScreen = &ToCurrentScreen<TavexAssetraFlickrController, Method>::Answer;

// Stands in for a success code when a download brought neither an image nor a file, so that the
// pick reports it as a failure.
constexpr int kNothingToDeliver = 11;

// One flag for the whole process, not one for a screen. It starts as true, so the first screen to
// appear shows the alert.
bool& LegalAlertPending() {
    static bool pending = true;
    return pending;
}

// The screen's interface: the shared search screen and the kind boxes in its filter panel.
void BuildFlickrScreen(TavexAssetraBrowserController& owner, bool pad) {
    // The cast is unchecked. It holds because this builder is registered only under the two names
    // that the Flickr controller's constructor passes on.
    auto& screen = static_cast<TavexAssetraFlickrController&>(owner);
    // The shared part goes first, because the panel and the cancel button used below are taken
    // from the screen.
    TavexAssetraSearchScreen::BuildSearchScreen(screen, pad);
    const ui::ViewPtr panel = screen.uiContent_area();
    const cg::Color text = cg::Color::gray(0.9);
    auto label = [&](double y, double h) {
        auto made = std::make_shared<ui::Label>(cg::Rect(16, y, 233, h));
        made->setTextColor(text);
        made->setBackgroundColor(cg::Color::clear());
        panel->addSubview(made);
        return made;
    };
    auto box = [&](double y) {
        auto made = ui::Button::buttonWithType(ui::ButtonType::Custom);
        made->setFrame({16, y, 233, 36});
        made->setTitleColor(cg::Color::gray(0.6), ui::ControlStateNormal);
        made->setTitleColor(cg::Color::gray(1), ui::ControlStateSelected);
        made->setBackgroundColor(cg::Color::gray(0.27));
        panel->addSubview(made);
        return made;
    };
    // The controls run down the panel at fixed heights. The boxes are 36 high with a gap of 6, so
    // 48 + 36 + 6 gives 90 and 90 + 36 + 6 gives 132; a control put between them means moving
    // those below.
    screen.uiShow_Label = label(16, 24);
    screen.uiShow_Photos = box(48);
    screen.uiShow_Screenshots = box(90);
    screen.uiShow_IllustrationsArt = box(132);
    screen.uiUsageRights_Label = label(188, 24);
    screen.uiLicenseText = label(216, 64);
    screen.uiLicenseText->setNumberOfLines(3);
    screen.uiLicenseText->setFont(cg::Font::systemFont(14));
    auto learnMore = ui::Button::buttonWithType(ui::ButtonType::Custom);
    learnMore->setFrame({16, 284, 120, 30});
    learnMore->setTitleColor(cg::Color::rgb(0.45, 0.7, 1.0), ui::ControlStateNormal);
    panel->addSubview(learnMore);
    screen.setCopyright_learn_more(learnMore);

    // The screen owns the buttons and the buttons own their actions, so a strong pointer in an
    // action would keep the screen alive for good. shared_from_this also needs the screen to be
    // held by a shared_ptr already, so this can't run from the constructor.
    std::weak_ptr<TavexAssetraFlickrController> weak =
        std::static_pointer_cast<TavexAssetraFlickrController>(screen.shared_from_this());
    for (const ui::ButtonPtr& kind : {screen.uiShow_Photos, screen.uiShow_Screenshots, screen.uiShow_IllustrationsArt}) {
        // The action is stored in the button itself; holding the button strongly there would be a
        // cycle of one.
        std::weak_ptr<ui::Button> weakKind = kind;
        kind->addAction(
            [weak, weakKind](ui::Control&) {
                auto self = weak.lock();
                auto button = weakKind.lock();
                if (self && button) self->ShowGroupButtonClicked(button);
            },
            ui::ControlEventTouchUpInside);
    }
    learnMore->addAction([weak](ui::Control&) { if (auto self = weak.lock()) self->copyright_button_clicked(); },
                         ui::ControlEventTouchUpInside);
    screen.uiSearchCancel()->addAction([weak](ui::Control&) { if (auto self = weak.lock()) self->UiSearchCancelClicked(); },
                                       ui::ControlEventTouchUpInside);
}

// The registration runs as the initializer of a constant, during static initialization. The lambda
// returns a value only so that there is something to initialize.
const bool kInterfacesRegistered = [] {
    RegisterScreenInterface("flickr_controller_ipad", BuildFlickrScreen);
    RegisterScreenInterface("flickr_controller_iphone", BuildFlickrScreen);
    return true;
}();

}  // namespace

// The two names must match those registered above, or the screen's interface isn't found under
// them.
TavexAssetraFlickrController::TavexAssetraFlickrController()
    : TavexAssetraSearchSourceOf("flickr_controller_ipad", "flickr_controller_iphone") {
    (void)kInterfacesRegistered;
}

std::shared_ptr<TavexAssetraFlickrController> TavexAssetraFlickrController::init() {
    return BecomeCurrent(std::shared_ptr<TavexAssetraFlickrController>(new TavexAssetraFlickrController()));
}

bool TavexAssetraFlickrController::ShowLegalAlertAtNextShow() { return LegalAlertPending(); }
void TavexAssetraFlickrController::ChangeShowLegalAlertAtNextShow(bool show) { LegalAlertPending() = show; }

std::shared_ptr<TavexAssetraFlickr> TavexAssetraFlickrCreate() { return TavexAssetraFlickrController::init(); }

// ---- appearance

void TavexAssetraFlickrController::viewDidLoad() {
    TavexAssetraSearchSource::viewDidLoad();
    LoadSearchScreen();
    StartWithNoHits();
}

void TavexAssetraFlickrController::viewDidAppear(bool animated) {
    TavexAssetraSearchSource::viewDidAppear(animated);
    if (!LegalAlertPending()) return;
    // Cleared before the alert is shown, so coming back to the screen doesn't show it again.
    // ChangeShowLegalAlertAtNextShow(true) arms it once more.
    LegalAlertPending() = false;
    const auto& localization = Session::Acquire().GetLocalization();
    ui::AlertView::make(localization.TranslateZString(kLegalAlertTitle), localization.TranslateZString(kLegalAlertBody),
                        {}, localization.TranslateZString(kLegalAlertButton))
        ->show();
}

// ---- texts and filters

void TavexAssetraFlickrController::Localize() {
    const auto& l = Session::Acquire().GetLocalization();
    if (headerView()) headerView()->UpdateWithTitleIs_root(l.TranslateZString("$$$/AssetraMui/DataSource/Flickr=Import from Flickr"), true);
    // Skips controls that don't exist, so the texts can be set while part of the interface is
    // missing.
    auto put = [&](const auto& control, const char* z, bool resize) {
        if (control) assetra::mui::Localize(l, *control, z, resize);
    };
    put(uiShow_Label, "$$$/AssetraMui/FlickrSearchClient/Show=Show :", true);
    put(uiUsageRights_Label, "$$$/AssetraMui/FlickrSearchClient/Usage rights=Usage rights :", true);
    put(copyright_learn_more(), kLearnMoreZString, true);
    put(uiSearchCancel(), "$$$/AssetraMui/Button/Title/Cancel=Cancel", false);
    put(uiShow_Photos, "$$$/AssetraMui/FlickrSearchClient/Photos=Photos", true);
    put(uiShow_Screenshots, "$$$/AssetraMui/FlickrSearchClient/Screenshots=Screenshots", true);
    put(uiShow_IllustrationsArt, "$$$/AssetraMui/FlickrSearchClient/IllustrationsArt=Illustrations/Art", true);
    // Shared by the label in the filter panel and the legal banner, which keeps the two wordings
    // the same.
    static constexpr const char* kResultsShown =
        "$$$/AssetraMui/FlickrSearchClient/Legal/Results shown=Results shown are labeled for commercial reuse with "
        "modification.";
    put(uiLicenseText, kResultsShown, true);
    if (uiSearchField())
        uiSearchField()->setPlaceholder(l.TranslateZString("$$$/AssetraMui/FlickrSearchClient/Search/Placeholder=Search Flickr"));
    LoadLegalBanner(kResultsShown);
}

void TavexAssetraFlickrController::ChangeFilterUIIsEnabled(bool e, double a) {
    if (uiShow_Label) uiShow_Label->setEnabled(e);
    for (const ui::ButtonPtr& b : {uiShow_Photos, uiShow_Screenshots, uiShow_IllustrationsArt, copyright_learn_more()}) {
        if (!b) continue;
        b->setEnabled(e);
        b->setAlpha(a);
    }
    if (uiUsageRights_Label) uiUsageRights_Label->setEnabled(e);
    // The licence text is only dimmed, while the buttons are both disabled and dimmed.
    if (uiLicenseText) uiLicenseText->setAlpha(a);
}

void TavexAssetraFlickrController::ShowGroupButtonClicked(const ui::ButtonPtr& box) {
    // The box has to change before the search starts, because StartSearch reads the filter from
    // the selected states.
    box->setSelected(!box->isSelected());
    StartSearch();
}

// ---- search and paging

void TavexAssetraFlickrController::ResetSearch() {
    // Pages count from 1, and HandleSearchResult relies on that to recognise the first page.
    next_page_ = 1;
    TavexAssetraSearchSource::ResetSearch();
}

void TavexAssetraFlickrController::StartSearch() {
    if (!BeginSearch()) return;
    // Rebuilt from 0 for this search. The kinds are added up, so starting from the old value would
    // count a box twice. With no box selected it stays 0.
    content_type_ = 0;
    if (uiShow_Photos && uiShow_Photos->isSelected()) content_type_ += flickr::kContentPhotographs;
    if (uiShow_Screenshots && uiShow_Screenshots->isSelected()) content_type_ += flickr::kContentScreenshots;
    if (uiShow_IllustrationsArt && uiShow_IllustrationsArt->isSelected()) content_type_ += flickr::kContentOtherImages;
    PrepareCollectionForSearch();
    RequestNextSearchPage();
}

void TavexAssetraFlickrController::RequestNextSearchPage() {
    if (!PreparePageRequest()) return;
    last_search_taskid_ = flickr::RequestSearch(*queue_, photo_collection_, search_string_, next_page_,
                                                flickr::kMediaPhotos, static_cast<flickr::ContentType>(content_type_),
                                                ToFlickrScreen<&TavexAssetraFlickrController::HandleSearchResult>);
    // Moves on when the request is queued, not when it is answered, so the next call asks for the
    // following page.
    ++next_page_;
}

void TavexAssetraFlickrController::HandleSearchResult(ResultType result, int,
                                                      std::shared_ptr<flickr::PhotoCollection>& collection) {
    // The counter is already one past the requested page. For the first page it has gone from 1 to
    // 2, so the test is true; after the second request it is 3 and the test is false.
    AcceptSearchAnswer(result, collection, photo_collection_, next_page_ <= 2);
}

// ---- tiles and thumbnails

TavexAssetraMuiGridViewTilePtr TavexAssetraFlickrController::getTileViewTileForCell(TavexAssetraMuiGridView& grid,
                                                                                   int cell) {
    return TileForHit<TavexAssetraFlickrTile>(grid, PhotoAt(cell), ToFlickrScreen<&TavexAssetraFlickrController::BrowserTileInfoClicked>);
}

// Returns 0 when there is nothing to request: no queue, no photo at that index, or a thumbnail
// that is already there. Otherwise it returns the task's id, narrowed to 32 bits.
std::uint32_t TavexAssetraFlickrController::CreateRequestIfNeededWithPriority(int index, int priority) {
    const PhotoPtr photo = PhotoAt(index);
    if (!queue_ || !photo || photo->GetThumbnail()) return 0;
    const unsigned long task = flickr::RequestRendition(*queue_, photo, flickr::kRenditionThumbnail,
                                                        ToFlickrScreen<&TavexAssetraFlickrController::HandleGetThumbnail>, nullptr);
    // The request itself takes no priority, so it is set on the queued task by its id.
    queue_->ChangePriority(task, priority);
    return static_cast<std::uint32_t>(task);
}

void TavexAssetraFlickrController::HandleGetThumbnail(ResultType result, unsigned long task, PhotoPtr& photo) {
    ThumbnailAnswered<TavexAssetraFlickrTile>(result, task, photo);
}

// ---- information panel

void TavexAssetraFlickrController::BrowserTileInfoClicked(TavexAssetraBrowserTile& tile) {
    if (FilterUIIsShown()) return;
    PhotoPtr photo = FlickrPhotoOf(tile.identifier());
    if (!photo) return;
    // Asks only for what the photo still lacks, up to three requests. The panel opens at once with
    // what is known, and the answers fill in the rest. Without a queue it simply shows what is
    // there.
    if (queue_) {
        if (!photo->DidUpdatePhotoInformation())
            flickr::RequestPhotoInfo(*queue_, photo, ToFlickrScreen<&TavexAssetraFlickrController::HandleGetPhotoInfo>);
        if (!photo->DidUpdateSizeInformation())
            flickr::RequestPhotoSizes(*queue_, photo, ToFlickrScreen<&TavexAssetraFlickrController::HandleGetPhotoSizes>);
        if (!photo->GetPreview())
            flickr::RequestRendition(*queue_, photo, flickr::kRenditionSmall,
                                     ToFlickrScreen<&TavexAssetraFlickrController::HandleGetRendition>, nullptr);
    }
    const auto& panel = InfoPanel();
    // PanelShows compares answers with this identifier, so it must name the new photo before an
    // answer is handled. Answers come later on the main thread, which is why the requests above
    // may be queued first.
    panel->identifier = tile.identifier();
    panel->image_name()->setText(photo->GetTitle());
    UpdateInfoPanelSizes(*photo);
    UpdateInfoPanelPhotoInfo(*photo);
    UpdateInfoPanelPreview(*photo);
    ChangeUIIsEnabled(false, true);
    panel->Show(gridView()->frame());
}

void TavexAssetraFlickrController::UpdateInfoPanelSizes(const flickr::Photo& photo) {
    if (!info_panel()) return;
    const auto largest = photo.GetLargestRenditionInfo();
    // No sizes are known yet. The text is cleared so that the size of the photo shown before
    // doesn't stay beside this one.
    if (largest == photo.GetSizeInfoList().end()) {
        info_panel()->image_size()->setText("");
        return;
    }
    const std::string format = Session::Acquire().GetLocalization().TranslateZString(
        "$$$/AssetraMui/ImageInformation/PixelDimensions=%d x %d px");
    // For a photo of 1024 by 768 the English text reads "1024 x 768 px". A translation has to keep
    // both number places, width first.
    info_panel()->image_size()->setText(ns::format(format, largest->width, largest->height));
}

void TavexAssetraFlickrController::UpdateInfoPanelPhotoInfo(const flickr::Photo& photo) {
    if (info_panel()) info_panel()->image_url()->setText(photo.GetPhotoUrl());
}

void TavexAssetraFlickrController::UpdateInfoPanelPreview(const flickr::Photo& photo) {
    // The thumbnail stands in until the larger preview has arrived, when HandleGetRendition calls
    // this again.
    if (info_panel()) info_panel()->SetPreview(photo.GetPreview() ? photo.GetPreview() : photo.GetThumbnail());
}

namespace {
// An answer can arrive after the panel has moved on to another photo. Comparing with the panel's
// identifier keeps late data out of the wrong panel; a missing panel or photo, or an identifier of
// another type, counts as no match.
bool PanelShows(const std::shared_ptr<TavexAssetraFlickrGoogleMoreInfo>& panel, const std::shared_ptr<flickr::Photo>& photo) {
    if (!panel || !photo) return false;
    auto item = panel->identifier.objectAs<TavexAssetraFlickrItemIdentifier>();
    return item && item->ContainsPhoto(photo);
}
}  // namespace

// The result is not looked at, here or in the two handlers below: the panel is redrawn from what
// the photo holds, so after a failure it shows what was known before.
void TavexAssetraFlickrController::HandleGetPhotoInfo(ResultType, PhotoPtr& photo) {
    if (PanelShows(info_panel(), photo)) UpdateInfoPanelPhotoInfo(*photo);
}
void TavexAssetraFlickrController::HandleGetPhotoSizes(ResultType, PhotoPtr& photo) {
    if (PanelShows(info_panel(), photo)) UpdateInfoPanelSizes(*photo);
}
void TavexAssetraFlickrController::HandleGetRendition(ResultType, unsigned long, PhotoPtr& photo) {
    if (PanelShows(info_panel(), photo)) UpdateInfoPanelPreview(*photo);
}

// ---- picking

void TavexAssetraFlickrController::footer_add_button_clicked(const ns::ObjectPtr&) {
    BeginPick();
    // Both counters restart for this pick, because its end is found by comparing them.
    assetsToDownloadCount_ = 0;
    downloadedAssetsCount_ = 0;
    if (queue_) {
        for (const ns::Variant& selected : gridView()->selectedTiles()) {
            const PhotoPtr photo = FlickrPhotoOf(selected);
            // A selected tile without a Flickr photo is skipped before it is counted. The count
            // has to equal the number of requests, or the pick would wait for an answer that can't
            // come.
            if (!photo) continue;
            ++assetsToDownloadCount_;
            RecordPickTask(flickr::RequestPhotoDownload(*queue_, photo, ToFlickrScreen<&TavexAssetraFlickrController::HandlePhotoDownload>,
                                                        ToFlickrScreen<&TavexAssetraFlickrController::HandleTaskProgressInfo>));
        }
    }
    // The answers arrive on the main thread after this method has returned, so the total is
    // complete before the first of them is compared with it.
    if (assetsToDownloadCount_ > 0) {
        showProgressView(false);
        return;
    }
    // Nothing was requested, so no answer would ever finish the pick; the source is closed here
    // instead.
    CancelSource();
}

void TavexAssetraFlickrController::HandlePhotoDownload(ResultType result, unsigned long task, PhotoPtr& photo) {
    int r = result;
    // The flag marks the first answer of the pick, so it must be worked out before the counter
    // goes up.
    NotePickAnswer(task, downloadedAssetsCount_ == 0);
    ++downloadedAssetsCount_;
    if (r == 0) {
        std::shared_ptr<TavexAssetraMUIAssetInstance> asset;
        // An image in memory is preferred to a file. With neither, no asset is made and the answer
        // is treated as a failure below.
        if (photo && photo->GetRendition())
            asset = TavexAssetraMUIAssetInstance::assetWithImage(photo->GetRendition());
        else if (photo && !photo->GetFile().empty())
            asset = TavexAssetraMUIAssetInstance::assetWithURL(photo->GetFile());
        if (asset) {
            // The licence and the public address are set before delivery, so the receiver gets the
            // asset with both in place.
            asset->setFlickr_license(photo->GetLicense());
            asset->setFlickr_public_url(photo->GetPhotoUrl());
            pick_.Deliver(asset);
        } else {
            r = kNothingToDeliver;
        }
    }
    // Called after a delivery too, then with 0, so it has to accept the success code.
    AlertPickFailure(r);
    // Failed downloads count as answers as well. With three photos picked and one failing, the
    // counter still goes 1, 2, 3, and the pick finishes on the third answer.
    if (downloadedAssetsCount_ == assetsToDownloadCount_) FinishPick();
}
