/*
 * Builds and runs an image search screen with filters for kind, colour and usage rights. A tap on
 * a filter changes the button states and calls StartSearch, which turns those states into numbers
 * kept in fields; RequestNextSearchPage sends them with each page, so the buttons are not read
 * again while paging. Hits feed the grid, which asks for tiles and thumbnails by index. The
 * information panel loads a larger preview of one hit, and a pick delivers each chosen photo from
 * memory or from a download. Requests answer through ToGoogleScreen, and a pick ends when the
 * count of answers reaches the count of chosen photos.
 */
#include "assetkit/source/search/tavex_assetra_google_controller.h"

#include <algorithm>

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/localize.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"
#include "platform/foundation/format.h"

using assetra::mui::Session;
namespace google = assetra::mui::google;

namespace {

// What the requests call back: the screen of the moment, never one that is gone.
template <auto Method>
constexpr auto ToGoogleScreen = &ToCurrentScreen<TavexAssetraGoogleController, Method>::Answer;

// With this result a pick can still succeed, using the thumbnail in place of the full image.
constexpr int kOriginalNotFound = 9;
// Set here, not by the service: the answer counted as usable but held neither an image nor a file.
constexpr int kNothingToDeliverFromSearch = 11;

// The filter panel: kind, colour and usage rights in a scroll view that a phone needs.
void BuildGoogleScreen(TavexAssetraBrowserController& owner, bool pad) {
    // The cast holds because this builder is registered only under the two interface names that
    // this controller's constructor passes on.
    auto& screen = static_cast<TavexAssetraGoogleController&>(owner);
    TavexAssetraSearchScreen::BuildSearchScreen(screen, pad);
    const ui::ViewPtr panel = screen.uiContent_area();
    auto scroll = std::make_shared<ui::ScrollView>(panel->bounds());
    scroll->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    panel->addSubview(scroll);
    screen.uiScrollView = scroll;
    // The button actions live inside views that the screen holds, so a strong pointer here would
    // keep the screen alive through its own buttons.
    std::weak_ptr<TavexAssetraGoogleController> weak =
        std::static_pointer_cast<TavexAssetraGoogleController>(screen.shared_from_this());

    // The running top edge for the next control. The first label sits at 12 and is 24 high, so the
    // first row starts at 12 + 24 + 6 = 42.
    double y = 12;
    auto label = [&](double height = 24) {
        auto made = std::make_shared<ui::Label>(cg::Rect(16, y, 233, height));
        made->setTextColor(cg::Color::gray(0.9));
        made->setBackgroundColor(cg::Color::clear());
        scroll->addSubview(made);
        y += height + 6;
        return made;
    };
    using Handler = void (TavexAssetraGoogleController::*)(const ui::ButtonPtr&);
    // Places a button at a given frame without moving y; the colour grid relies on that.
    auto button = [&](cg::Rect frame, Handler handler) {
        auto made = ui::Button::buttonWithType(ui::ButtonType::Custom);
        made->setFrame(frame);
        made->setTitleColor(cg::Color::gray(0.6), ui::ControlStateNormal);
        made->setTitleColor(cg::Color::gray(1), ui::ControlStateSelected);
        made->setBackgroundColor(cg::Color::gray(0.27));
        // Weak as well, since an action that held its own button strongly would never let it go.
        std::weak_ptr<ui::Button> weakButton = made;
        made->addAction(
            [weak, weakButton, handler](ui::Control&) {
                auto self = weak.lock();
                auto sender = weakButton.lock();
                // Both must still be alive: the handlers use the sender without a null check.
                if (self && sender) ((*self).*handler)(sender);
            },
            ui::ControlEventTouchUpInside);
        scroll->addSubview(made);
        return made;
    };
    // A full-width button that also moves y on, by 38 for the usual height of 32.
    auto row = [&](Handler handler, double height = 32) {
        auto made = button({16, y, 233, height}, handler);
        y += height + 6;
        return made;
    };

    screen.uiShow_Label = label();
    // Pointers to the outlets let one loop both create and store the buttons; their order here is
    // their order from top to bottom.
    for (ui::ButtonPtr* kind : {&screen.uiShow_AnyType, &screen.uiShow_Face, &screen.uiShow_Photo,
                                &screen.uiShow_ClipArt, &screen.uiShow_LineDrawing})
        *kind = row(&TavexAssetraGoogleController::ShowGroupButtonClicked);
    // One kind must be selected from the start, as the click handler only moves the selection and
    // never clears it.
    screen.uiShow_AnyType->setSelected(true);

    y += 6;
    screen.uiColor_Label = label();
    const struct {
        ui::ButtonPtr* swatch;
        cg::Color color;
    } swatches[] = {{&screen.uiColor_Red, cg::Color::rgb(0.85, 0.1, 0.1)},
                    {&screen.uiColor_Orange, cg::Color::rgb(0.95, 0.55, 0.1)},
                    {&screen.uiColor_Yellow, cg::Color::rgb(0.95, 0.9, 0.15)},
                    {&screen.uiColor_Green, cg::Color::rgb(0.2, 0.7, 0.2)},
                    {&screen.uiColor_Teal, cg::Color::rgb(0.1, 0.6, 0.6)},
                    {&screen.uiColor_Blue, cg::Color::rgb(0.15, 0.3, 0.85)},
                    {&screen.uiColor_Purple, cg::Color::rgb(0.55, 0.2, 0.7)},
                    {&screen.uiColor_Pink, cg::Color::rgb(0.95, 0.5, 0.7)},
                    {&screen.uiColor_White, cg::Color::gray(1)},
                    {&screen.uiColor_Grey, cg::Color::gray(0.5)},
                    {&screen.uiColor_Black, cg::Color::gray(0)},
                    {&screen.uiColor_Brown, cg::Color::rgb(0.5, 0.3, 0.15)}};
    for (std::size_t i = 0; i < std::size(swatches); ++i) {
        // Six swatches to a row, 39 apart. The ninth, with i = 8, lands in column 2 of the second
        // row: x = 16 + 2 * 39 = 94, y + 39.
        const double x = 16 + static_cast<double>(i % 6) * 39;
        auto made = button({x, y + static_cast<double>(i / 6) * 39, 33, 33}, &TavexAssetraGoogleController::ColorSwatchClicked);
        // Replaces the grey that the button helper has set.
        made->setBackgroundColor(swatches[i].color);
        made->setTitle(" ", ui::ControlStateNormal);
        // A check mark is the sign of selection, since the swatch keeps its own colour in both
        // states.
        made->setTitle("\u2713", ui::ControlStateSelected);
        made->setTitleColor(cg::Color::gray(0.5), ui::ControlStateSelected);
        *swatches[i].swatch = made;
    }
    // The swatches did not move y, so their two rows are added here with a gap of 12.
    y += 2 * 39 + 12;

    screen.uiUsageRights_Label = label();
    screen.uiUsage_All = row(&TavexAssetraGoogleController::UsageRightsGroupButtonClicked, 44);
    screen.uiUsage_All->setSelected(true);
    screen.uiUsage_Reuse = row(&TavexAssetraGoogleController::UsageRightsGroupButtonClicked, 44);
    screen.uiUsage_CommercialReuse = row(&TavexAssetraGoogleController::ReuseTypeCheckboxClicked);
    screen.uiUsage_ReuseWithModification = row(&TavexAssetraGoogleController::ReuseTypeCheckboxClicked);
    for (const auto& box : {screen.uiUsage_CommercialReuse, screen.uiUsage_ReuseWithModification}) {
        // Indented under the reuse button but with the same right edge: 40 + 209 equals 16 + 233.
        box->setFrame({40, box->frame().origin.y, 209, box->frame().size.height});
        // They narrow the reuse choice, and the screen starts with all images selected.
        box->setEnabled(false);
    }
    auto learnMore = ui::Button::buttonWithType(ui::ButtonType::Custom);
    learnMore->setFrame({16, y, 120, 30});
    learnMore->setTitleColor(cg::Color::rgb(0.45, 0.7, 1.0), ui::ControlStateNormal);
    learnMore->addAction([weak](ui::Control&) { if (auto self = weak.lock()) self->copyright_button_clicked(); },
                         ui::ControlEventTouchUpInside);
    scroll->addSubview(learnMore);
    screen.setCopyright_learn_more(learnMore);
    screen.uiSearchCancel()->addAction([weak](ui::Control&) { if (auto self = weak.lock()) self->UiSearchCancelClicked(); },
                                       ui::ControlEventTouchUpInside);
}

// Runs during static initialisation; both device layouts share one builder.
const bool kGoogleInterfacesRegistered = [] {
    RegisterScreenInterface("google_controller_ipad", BuildGoogleScreen);
    RegisterScreenInterface("google_controller_iphone", BuildGoogleScreen);
    return true;
}();

// A missing outlet counts as not selected.
bool IsSelected(const ui::ButtonPtr& button) { return button && button->isSelected(); }

}  // namespace

TavexAssetraGoogleController::TavexAssetraGoogleController()
    : TavexAssetraSearchSourceOf("google_controller_ipad", "google_controller_iphone") {
    (void)kGoogleInterfacesRegistered;
}

std::shared_ptr<TavexAssetraGoogleController> TavexAssetraGoogleController::init() {
    return BecomeCurrent(std::shared_ptr<TavexAssetraGoogleController>(new TavexAssetraGoogleController()));
}


std::shared_ptr<TavexAssetraGoogle> TavexAssetraGoogleCreate() { return TavexAssetraGoogleController::init(); }

// The order is a contract: StartSearch pairs each position with an entry of kSwatchColors. Move
// both together. Entries may be null, so callers test them.
std::vector<ui::ButtonPtr> TavexAssetraGoogleController::ColorSwatches() const {
    return {uiColor_Red,    uiColor_Orange, uiColor_Yellow, uiColor_Green, uiColor_Teal,  uiColor_Blue,
            uiColor_Purple, uiColor_Pink,   uiColor_White,  uiColor_Grey,  uiColor_Black, uiColor_Brown};
}

std::vector<ui::ButtonPtr> TavexAssetraGoogleController::KindButtons() const {
    return {uiShow_AnyType, uiShow_Face, uiShow_Photo, uiShow_ClipArt, uiShow_LineDrawing};
}

void TavexAssetraGoogleController::viewDidLoad() {
    TavexAssetraSearchSource::viewDidLoad();
    // Must come before the code below, which works on the outlets that the builder fills in.
    LoadSearchScreen();
    if (uiScrollView) {
        const cg::Size b = uiScrollView->bounds().size;
        // On a pad the content is as large as the view, so there is nothing to scroll; a phone
        // gets the fixed filter height.
        uiScrollView->setContentSize(assetra::mui::IsPadIdiom() ? b : cg::Size{b.width, kPhoneFilterHeight});
    }
    // When hidden, the usage buttons keep their starting state, with all images selected, so
    // searches go out with licence type 0.
    const bool hideUsage = !Session::Acquire().GetUsageRightsFilterShown();
    for (const ui::ViewPtr& v : {ui::ViewPtr(uiUsage_All), ui::ViewPtr(uiUsage_Reuse), ui::ViewPtr(copyright_learn_more()),
                                 ui::ViewPtr(uiUsage_CommercialReuse), ui::ViewPtr(uiUsage_ReuseWithModification),
                                 ui::ViewPtr(uiUsageRights_Label)})
        if (v) v->setHidden(hideUsage);
    StartWithNoHits();
}

void TavexAssetraGoogleController::Localize() {
    const auto& l = Session::Acquire().GetLocalization();
    if (headerView())
        headerView()->UpdateWithTitleIs_root(l.TranslateZString("$$$/AssetraMui/DataSource/Google=Import from Google"), true);
    // Skips a missing control, so the list below needs no checks of its own.
    auto put = [&](const auto& control, const char* z, bool resize) {
        if (control) assetra::mui::Localize(l, *control, z, resize);
    };
    put(uiShow_Label, "$$$/AssetraMui/GoogleSearchClient/Show=Show :", false);
    put(uiSearchCancel(), "$$$/AssetraMui/Button/Title/Cancel=Cancel", false);
    put(uiShow_AnyType, "$$$/ZOZoriruDaduroRodori/Any type=Any type", true);
    put(uiShow_Face, "$$$/ZOZoriruDaduroRodori/Face=Face", true);
    put(uiShow_Photo, "$$$/ZOZoriruDaduroRodori/Photo=Photo", true);
    put(uiShow_ClipArt, "$$$/ZOZoriruDaduroRodori/Clip art=Clip art", true);
    put(uiShow_LineDrawing, "$$$/ZOZoriruDaduroRodori/Line drawing=Line drawing", true);
    put(uiColor_Label, "$$$/AssetraMui/GoogleSearchClient/Color=Color :", true);
    put(uiUsageRights_Label, "$$$/AssetraMui/GoogleSearchClient/Usage rights=Usage rights :", true);
    put(uiUsage_All, "$$$/AssetraMui/GoogleSearchClient/Usage rights/All images=All images, regardless of license handling", true);
    put(uiUsage_Reuse, "$$$/AssetraMui/GoogleSearchClient/Usage rights/Reuse=Only images labeled for reuse", true);
    put(copyright_learn_more(), kLearnMoreZString, true);
    put(uiUsage_CommercialReuse, "$$$/AssetraMui/GoogleSearchClient/Usage rights/Commercial reuse=Commercial reuse", true);
    put(uiUsage_ReuseWithModification,
        "$$$/AssetraMui/GoogleSearchClient/Usage rights/Reuse with modification=Reuse with modification", true);
    if (uiSearchField())
        uiSearchField()->setPlaceholder(l.TranslateZString("$$$/AssetraMui/GoogleSearchClient/Search/Placeholder=Search Google"));
    LoadLegalBanner("$$$/AssetraMui/GoogleSearchClient/Legal/Results shown=Results shown are labeled for reuse.");
}

// Kind and usage buttons also take the alpha; labels and swatches are only switched on or off.
void TavexAssetraGoogleController::ChangeFilterUIIsEnabled(bool e, double a) {
    if (uiShow_Label) uiShow_Label->setEnabled(e);
    for (const auto& b : KindButtons())
        if (b) {
            b->setEnabled(e);
            b->setAlpha(a);
        }
    if (uiColor_Label) uiColor_Label->setEnabled(e);
    for (const auto& b : ColorSwatches())
        if (b) b->setEnabled(e);
    if (uiUsageRights_Label) uiUsageRights_Label->setEnabled(e);
    for (const ui::ButtonPtr& b :
         {uiUsage_All, uiUsage_Reuse, copyright_learn_more(), uiUsage_CommercialReuse, uiUsage_ReuseWithModification})
        if (b) {
            b->setEnabled(e);
            b->setAlpha(a);
        }
}

// ---- filters

void TavexAssetraGoogleController::ShowGroupButtonClicked(const ui::ButtonPtr& sender) {
    // A tap on the selected kind is ignored, so there is always one selected and no search is
    // repeated for nothing.
    if (sender->isSelected()) return;
    for (const auto& b : KindButtons())
        if (b) b->setSelected(b == sender);
    StartSearch();
}

void TavexAssetraGoogleController::ColorSwatchClicked(const ui::ButtonPtr& sender) {
    // Read before the loop, which changes the sender's state. Tapping a selected red gives false
    // and clears every swatch, which means any colour; tapping blue while red is selected leaves
    // only blue.
    const bool chosen = !sender->isSelected();
    for (const auto& b : ColorSwatches())
        if (b) b->setSelected(b == sender && chosen);
    StartSearch();
}

void TavexAssetraGoogleController::UsageRightsGroupButtonClicked(const ui::ButtonPtr& sender) {
    // The two usage buttons act as a pair in which one stays selected.
    if (sender->isSelected()) return;
    if (uiUsage_All) uiUsage_All->setSelected(sender == uiUsage_All);
    if (uiUsage_Reuse) uiUsage_Reuse->setSelected(sender == uiUsage_Reuse);
    // Has to follow the two selection changes, because it reads the state of the reuse button.
    UpdateReuseCheckboxEnabling();
    StartSearch();
}

// Only the enabled state changes. A tick stays in place while all images is selected and counts
// again once reuse is chosen.
void TavexAssetraGoogleController::UpdateReuseCheckboxEnabling() {
    const bool reuse = IsSelected(uiUsage_Reuse);
    if (uiUsage_CommercialReuse) uiUsage_CommercialReuse->setEnabled(reuse);
    if (uiUsage_ReuseWithModification) uiUsage_ReuseWithModification->setEnabled(reuse);
}

void TavexAssetraGoogleController::ReuseTypeCheckboxClicked(const ui::ButtonPtr& sender) {
    // The two boxes are independent, so both can be ticked at once.
    sender->setSelected(!sender->isSelected());
    StartSearch();
}

// ---- search

void TavexAssetraGoogleController::ResetSearch() {
    // The next request starts from the first page again.
    start_index_ = 0;
    TavexAssetraSearchSource::ResetSearch();
}

void TavexAssetraGoogleController::StartSearch() {
    // When the shared code declines to begin, the filter fields and the collection are left as
    // they were.
    if (!BeginSearch()) return;
    content_type_ = IsSelected(uiShow_Face)          ? google::kContentFace
                    : IsSelected(uiShow_Photo)       ? google::kContentPhoto
                    : IsSelected(uiShow_ClipArt)     ? google::kContentClipArt
                    : IsSelected(uiShow_LineDrawing) ? google::kContentLineArt
                                                     : 0;
    // Indexed like ColorSwatches(): blue is at position 5, so it gives 2. The loop stops at the
    // first selected swatch, and with none selected color_ stays 0.
    static constexpr int kSwatchColors[] = {9, 6, 12, 5, 10, 2, 8, 7, 11, 4, 1, 3};
    color_ = 0;
    const auto swatches = ColorSwatches();
    for (std::size_t i = 0; i < swatches.size(); ++i)
        if (IsSelected(swatches[i])) {
            color_ = kSwatchColors[i];
            break;
        }
    // Checked first, so ticks left in the two boxes have no effect while all images is selected.
    if (IsSelected(uiUsage_All)) {
        license_type_ = 0;
    } else {
        const bool commercial = IsSelected(uiUsage_CommercialReuse);
        const bool modification = IsSelected(uiUsage_ReuseWithModification);
        // Reuse alone gives 1, commercial only 2, modification only 3 and both 4.
        license_type_ = commercial && modification ? 4 : commercial ? 2 : modification ? 3 : 1;
    }
    // The collection has to be ready before the request, which passes it along.
    PrepareCollectionForSearch();
    RequestNextSearchPage();
}

void TavexAssetraGoogleController::RequestNextSearchPage() {
    // Nothing is sent, and the index does not move, when the shared code refuses another page.
    if (!PreparePageRequest()) return;
    last_search_taskid_ = google::RequestSearch(*queue_, photo_collection_, search_string_, start_index_,
                                                static_cast<google::ContentType>(content_type_),
                                                static_cast<google::Color>(color_),
                                                static_cast<google::LicenseType>(license_type_),
                                                ToGoogleScreen<&TavexAssetraGoogleController::HandleSearchResult>);
    // Counts requests, not hits: the first goes out with 0 and leaves 1, the second goes out with
    // 1 and leaves 2.
    ++start_index_;
}

void TavexAssetraGoogleController::HandleSearchResult(ResultType result, int,
                                                      std::shared_ptr<google::PhotoCollection>& collection) {
    // The last argument is true while at most two pages have been asked for, since the index has
    // already moved past the page sent; after the third request it is 3 and the argument is false.
    AcceptSearchAnswer(result, collection, photo_collection_, start_index_ <= 2);
}

// ---- tiles

TavexAssetraMuiGridViewTilePtr TavexAssetraGoogleController::getTileViewTileForCell(TavexAssetraMuiGridView& grid,
                                                                                   int cell) {
    // The tile's information button comes back to BrowserTileInfoClicked on the current screen.
    return TileForHit<TavexAssetraGoogleTile>(grid, PhotoAt(cell), ToGoogleScreen<&TavexAssetraGoogleController::BrowserTileInfoClicked>);
}

std::uint32_t TavexAssetraGoogleController::CreateRequestIfNeededWithPriority(int index, int priority) {
    PhotoPtr photo = PhotoAt(index);
    // Returns 0 for no request: there is no queue, no photo at this index, or the thumbnail is
    // already there.
    if (!queue_ || !photo || photo->GetThumbnail()) return 0;
    const unsigned long task =
        google::RequestThumbnail(*queue_, photo, google::kFileTypeAny, ToGoogleScreen<&TavexAssetraGoogleController::HandleGetThumbnail>);
    // The priority is set afterwards because it needs the task number that the request returns.
    queue_->ChangePriority(task, priority);
    return static_cast<std::uint32_t>(task);
}

void TavexAssetraGoogleController::HandleGetThumbnail(ResultType result, unsigned long task, PhotoPtr& photo) {
    ThumbnailAnswered<TavexAssetraGoogleTile>(result, task, photo);
}

// ---- information panel

void TavexAssetraGoogleController::BrowserTileInfoClicked(TavexAssetraBrowserTile& tile) {
    // The panel does not open over the filter panel.
    if (FilterUIIsShown()) return;
    PhotoPtr photo = TavexAssetraGoogleItemIdentifier::PhotoOf(tile.identifier());
    if (!photo) return;
    const auto& panel = InfoPanel();
    // Set before the preview is requested, because HandlePreview compares its answer with this
    // identifier.
    panel->identifier = tile.identifier();
    if (photo->GetRendition()) {
        panel->SetPreview(photo->GetRendition());
    } else {
        // The thumbnail stands in until the larger preview arrives.
        panel->SetPreview(photo->GetThumbnail());
        // Only the hit in the panel keeps its full image in memory.
        if (photo_collection_) photo_collection_->ReleaseAllRenditions();
        if (queue_) google::RequestPreview(*queue_, photo, ToGoogleScreen<&TavexAssetraGoogleController::HandlePreview>, nullptr);
    }
    const auto& l = Session::Acquire().GetLocalization();
    panel->image_name()->setText(photo->GetTitle());
    panel->image_size()->setText(ns::format(
        l.TranslateZString("$$$/AssetraMui/ImageInformation/PixelDimensions=%d x %d px"), photo->GetWidth(),
        photo->GetHeight()));
    const auto page = photo->GetOriginalContextUrl();
    // A hit without a page address clears the text, so the address of the photo shown before does
    // not remain.
    panel->image_url()->setText(page ? page->absoluteString() : std::string());
    ChangeUIIsEnabled(false, true);
    panel->Show(gridView()->frame());
}

// The result code is not looked at; whether the photo now has a rendition decides.
void TavexAssetraGoogleController::HandlePreview(ResultType, unsigned long, PhotoPtr& photo) {
    const auto& panel = info_panel();
    if (!panel || !photo || !photo->GetRendition()) return;
    // The user may have opened another photo meanwhile, and a late answer for the earlier one must
    // not replace its preview.
    if (TavexAssetraGoogleItemIdentifier::VariantForPhoto(photo) == panel->identifier)
        panel->SetPreview(photo->GetRendition());
}

// ---- picking

void TavexAssetraGoogleController::footer_add_button_clicked(const ns::ObjectPtr&) {
    BeginPick();
    numberOfAssetsToReturn_ = 0;
    numberOfObtainedAssets_ = 0;
    // These wait until the loop has counted the whole selection. Handled inside it, the first of
    // three would make obtained and expected both 1 and end the pick with two photos still to
    // come.
    std::vector<PhotoPtr> inMemory;
    for (const ns::Variant& selected : gridView()->selectedTiles()) {
        PhotoPtr photo = TavexAssetraGoogleItemIdentifier::PhotoOf(selected);
        if (!photo) continue;
        ++numberOfAssetsToReturn_;
        if (photo->GetRendition()) {
            // Previewed in the panel: delivered from memory, not downloaded again.
            inMemory.push_back(photo);
        } else if (queue_) {
            RecordPickTask(google::RequestRendition(*queue_, photo, ToGoogleScreen<&TavexAssetraGoogleController::HandlePhotoDownload>,
                                                    ToGoogleScreen<&TavexAssetraGoogleController::HandleTaskProgressInfo>));
        }
    }
    // No selected tile led to a photo, so no answer would ever arrive to finish the pick; the
    // source is cancelled instead.
    if (numberOfAssetsToReturn_ == 0) {
        CancelSource();
        return;
    }
    showProgressView(false);
    // Takes the same path as a download, with result 0 for success and task 0 because no request
    // was made.
    for (PhotoPtr& photo : inMemory) HandlePhotoDownload(ResultType(0), 0, photo);
}

void TavexAssetraGoogleController::HandlePhotoDownload(ResultType result, unsigned long task, PhotoPtr& photo) {
    int r = result;
    // Comes before the counter goes up, so that its second argument is true for the first answer
    // of the pick only.
    NotePickAnswer(task, numberOfObtainedAssets_ == 0);
    // Failed answers count too; with three photos and one failure the total still reaches 3 and
    // the pick ends.
    ++numberOfObtainedAssets_;
    if (r == 0 || r == kOriginalNotFound) {
        std::shared_ptr<TavexAssetraMUIAssetInstance> asset;
        if (photo) {
            // The sources are tried in order: the image in memory, then the thumbnail if the
            // original was not found, and last the downloaded file.
            ui::ImagePtr image = photo->GetRendition();
            if (!image && r == kOriginalNotFound) image = photo->GetThumbnail();
            if (image)
                asset = TavexAssetraMUIAssetInstance::assetWithImage(image);
            else if (!photo->GetFile().empty())
                asset = TavexAssetraMUIAssetInstance::assetWithURL(photo->GetFile());
        }
        if (asset) {
            if (const auto address = photo->GetUnescapedUrl()) asset->setGoogle_unescaped_url(address->absoluteString());
            if (const auto page = photo->GetOriginalContextUrl())
                asset->setGoogle_original_context_url(page->absoluteString());
            // Needs the unchanged result, so it must stay ahead of the line that sets r to 0.
            asset->setGoogle_original_not_found(r == kOriginalNotFound);
            pick_.Deliver(asset);
            // A thumbnail delivered for a missing original is a success, so code 9 does not go on
            // to the failure alert.
            r = 0;
        } else {
            r = kNothingToDeliverFromSearch;
        }
    }
    AlertPickFailure(r);
    // Comes after delivery and alert, so the last photo is handed over before the pick is closed.
    if (numberOfObtainedAssets_ == numberOfAssetsToReturn_) FinishPick();
}
