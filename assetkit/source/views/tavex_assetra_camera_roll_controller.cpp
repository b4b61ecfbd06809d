/*
 * Runs the photo-library screen, from listing the groups to handing over the chosen assets. Each
 * appearance starts LoadAssetLibrary, whose callbacks fill a root node with albums and end in
 * ShowRootLevel; opening an album goes through LoadGroup, whose callbacks append its assets. The
 * grid reads the children of currentGroup_ by index and asks for thumbnails by token, and
 * ThumbnailArrived puts each picture on its node and on the tile showing it. Library callbacks
 * carry the query number they started with and are ignored once currentQueryNumber_ has moved on.
 */
#include "assetkit/source/views/tavex_assetra_camera_roll_controller.h"

#include <algorithm>

#include "assetkit/core/common/system_environment.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"
#include "platform/uikit/application.h"

using assetra::mui::Session;
using Node = TavexAssetraCameraRollItemIdentifier;
using NodePtr = TavexAssetraCameraRollItemIdentifierPtr;

namespace {

// The constructor passes these two names to the base and registers a builder under each, so both
// uses must keep the same strings.
constexpr const char* kPadInterface = "camera_roll_controller_ipad";
constexpr const char* kPhoneInterface = "camera_roll_controller_iphone";

// The standard browsing screen with the two access labels over the grid, hidden until access is refused.
void BuildCameraRollScreen(TavexAssetraBrowserController& owner, bool pad) {
    TavexAssetraBrowserController::BuildStandardScreen(owner, pad);
    // The cast relies on the owner being a camera roll controller, which holds as long as the
    // builder is registered only under the names that class passes to its base.
    auto& screen = static_cast<TavexAssetraCameraRollController&>(owner);
    const cg::Rect area = owner.gridView()->frame();
    const double inset = pad ? 60 : 20;
    const double width = area.size.width - 2 * inset;
    // The labels are added after the standard screen, so they lie above the grid. Flexible margins
    // above and below keep them near the middle when the view changes height, and zero lines means
    // the text may wrap freely.
    auto label = [&](double y, double height, const cg::Font& font) {
        auto made = std::make_shared<ui::Label>(cg::Rect(area.origin.x + inset, y, width, height));
        made->setTextColor(cg::Color::gray(0.9));
        made->setBackgroundColor(cg::Color::clear());
        made->setTextAlignment(cg::TextAlignment::Center);
        made->setNumberOfLines(0);
        made->setFont(font);
        made->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                                  ui::ViewAutoresizingFlexibleBottomMargin);
        made->setHidden(true);
        owner.view()->addSubview(made);
        return made;
    };
    const double middle = area.origin.y + area.size.height / 2;
    // The pair straddles the middle of the grid. With the middle at 500 on a pad, the error runs
    // from 430 to 490 and the instruction from 500 to 560; on a phone the error runs from 444 to
    // 494.
    screen.setLocationServiceError(label(middle - (pad ? 70 : 56), pad ? 60 : 50, cg::Font::boldSystemFont(pad ? 18 : 15)));
    screen.setLocationServiceInstruction(label(middle, pad ? 60 : 50, cg::Font::systemFont(pad ? 16 : 13)));
}

// An asset whose type is neither photo nor video is left out whatever the options say.
bool Listed(const ui::ALAsset& asset, const TavexAssetraCameraRollOptions& options) {
    const std::string type = asset.type();
    return (type == ui::ALAssetTypePhoto && options.allow_photos) || (type == ui::ALAssetTypeVideo && options.allow_videos);
}

}  // namespace

// ---- tile and metrics

const std::string& TavexAssetraCameraRollTile::ReuseIdentifier() {
    static const std::string identifier = kReuseIdentifier;
    return identifier;
}

// Calls construct itself because the inherited factories make a plain browser tile, which would
// fail the casts to this class in getTileViewTileForCell and isTileSelectable.
std::shared_ptr<TavexAssetraCameraRollTile> TavexAssetraCameraRollTile::init() {
    auto tile = std::make_shared<TavexAssetraCameraRollTile>();
    const double side = TavexAssetraCameraRollController::thumbnailSize();
    tile->construct({side, side}, false);
    return tile;
}

TavexAssetraMuiGridViewMetrics CameraRollGridMetrics(bool pad, bool portrait) {
    struct Row {
        int columns, horizontal, vertical, extraRow, extraColumn;
    };
    // The last two numbers are added to the tile's side to get the pitch of rows and columns. An
    // upright pad has rows of 145 + 64 = 209 and columns of 145 + 40 = 185; the extra row height
    // leaves room for the caption, 39 points on a pad and 29 on a phone.
    static constexpr Row kPadPortrait{4, 34, 42, 64, 40}, kPadLandscape{5, 42, 42, 64, 53},
        kPhonePortrait{3, 16, 12, 34, 16}, kPhoneLandscape{4, 17, 12, 34, 29};
    const Row& row = pad ? (portrait ? kPadPortrait : kPadLandscape) : (portrait ? kPhonePortrait : kPhoneLandscape);
    // These sides repeat those in thumbnailSize and must change together with them, or pictures
    // and cells no longer match.
    const int tile = pad ? 145 : 85;
    TavexAssetraMuiGridViewMetrics m;
    m.variableRows = true;
    m.gridRows = 0;
    m.gridColumns = row.columns;
    m.tileWidth = m.tileHeight = tile;
    m.SetHorizontalBorder(row.horizontal);
    m.SetVerticalBorder(row.vertical);
    m.rowHeight = static_cast<float>(tile + row.extraRow);
    m.columnWidth = static_cast<float>(tile + row.extraColumn);
    return m;
}

// ---- making

TavexAssetraCameraRollPtr TavexAssetraCameraRollCreate() { return TavexAssetraCameraRollController::init(); }

std::shared_ptr<TavexAssetraCameraRollController> TavexAssetraCameraRollController::init() {
    return std::make_shared<TavexAssetraCameraRollController>();
}

TavexAssetraCameraRollController::TavexAssetraCameraRollController()
    : TavexAssetraBrowserController(kPadInterface, kPhoneInterface), thumbnails_(thumbnailSize()) {
    // The static makes the registration happen once per process, at the first construction. Both
    // names share one builder, which tells the idioms apart by its pad argument.
    static const bool registered = [] {
        RegisterScreenInterface(kPadInterface, BuildCameraRollScreen);
        RegisterScreenInterface(kPhoneInterface, BuildCameraRollScreen);
        return true;
    }();
    (void)registered;
}

TavexAssetraCameraRollController::~TavexAssetraCameraRollController() = default;

int TavexAssetraCameraRollController::thumbnailSize() { return assetra::mui::IsPadIdiom() ? 145 : 85; }

// ---- screen life

void TavexAssetraCameraRollController::viewDidLoad() {
    TavexAssetraBrowserController::viewDidLoad();
    auto self = Self();
    if (auto grid = gridView()) {
        // The grid gets weak references because the controller holds the grid through its view,
        // and strong ones would keep both alive for good.
        grid->setDataSource(std::weak_ptr<TavexAssetraMuiGridViewDelegate>(self));
        grid->setAsync_delegate(std::weak_ptr<TavexAssetraMuiAsyncDataView>(self));
    }
    std::weak_ptr<TavexAssetraCameraRollController> weak = self;
    memoryWarningObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationDidReceiveMemoryWarningNotification, nullptr, [weak](const ns::Notification&) {
            if (auto screen = weak.lock()) screen->didReceiveMemoryWarning();
        });
    setGridMetrics();
}

void TavexAssetraCameraRollController::viewWillAppear(bool animated) {
    TavexAssetraBrowserController::viewWillAppear(animated);
    // Without options the grid allows a single selection.
    setMultiselect(options_ && options_->allow_multi_selection);
    // Every appearance loads afresh, since viewWillDisappear has let the library go and made
    // earlier queries stale.
    LoadAssetLibrary();
    if (headerView()) headerView()->UpdateWithTitleIs_root(Session::Acquire().GetLocalization().TranslateZString(kTitle), true);
    Session::Acquire().ViewControllerWasShown(Self());
}

void TavexAssetraCameraRollController::viewWillDisappear(bool animated) {
    // With the observer gone, the application becoming active cannot start a load for a screen
    // that is no longer shown.
    becomeActiveObserver_.remove();
    // Reports of enumerations still under way find an old number and stop.
    ++currentQueryNumber_;
    Session::Acquire().ViewControllerWasHidden(Self());
    TavexAssetraBrowserController::viewWillDisappear(animated);
    ForgetThumbnailRequests();
    if (auto grid = gridView()) {
        grid->clearTileSelectionSet();
        grid->reloadData();
    }
    // Assets are valid only as long as their library lives, so it goes last, after the thumbnail
    // requests have been cancelled.
    library_.reset();
}

void TavexAssetraCameraRollController::viewDidUnload() { library_.reset(); }

void TavexAssetraCameraRollController::didReceiveMemoryWarning() {
    // A warning can come before the first appearance, when there is no root yet.
    if (rootItem_) rootItem_->ReleaseMemory();
    CameraRollThumbnails::ForgetCached();
}

void TavexAssetraCameraRollController::setGridMetrics() {
    const auto grid = gridView();
    // Layout passes call this too, so it must cope with a grid or view that is not there yet. A
    // square view counts as being on its side.
    if (!grid || !view()) return;
    const cg::Size size = view()->bounds().size;
    grid->setGridMetrics(CameraRollGridMetrics(assetra::mui::IsPadIdiom(), size.height > size.width));
}

// ---- loading the library

void TavexAssetraCameraRollController::LoadAssetLibrary() {
    if (!library_) library_ = ui::ALAssetsLibrary::make();
    // A new root replaces the old tree instead of being merged into it, so a reload cannot list an
    // album twice. The grid has no children to show until the groups arrive.
    rootItem_ = Node::init();
    rootItem_->setGroupState(Node::kLoading);
    currentGroup_ = rootItem_;
    // Raising the number before enumerating makes any earlier enumeration stale. It starts at 1,
    // so the first load runs as query 2 and leaving the screen makes it 3.
    const int query = ++currentQueryNumber_;
    // The weak reference lets the screen go away during an enumeration; the next report then finds
    // nobody and stops it.
    std::weak_ptr<TavexAssetraCameraRollController> weak = Self();
    library_->enumerateGroupsWithTypes(
        kGroupTypes,
        [weak, query](const ui::ALAssetsGroupPtr& group, bool* stop) {
            if (auto screen = weak.lock())
                screen->LoadAssetLibraryHandlerQueryStop(group, query, stop);
            else
                *stop = true;
        },
        [weak, query](const ns::ErrorPtr& error) {
            if (auto screen = weak.lock()) screen->LoadAssetLibraryErrorHandlerQuery(error, query);
        });
}

void TavexAssetraCameraRollController::LoadAssetLibraryHandlerQueryStop(const ui::ALAssetsGroupPtr& group, int query,
                                                                       bool* stop) {
    if (query != currentQueryNumber_) {
        *stop = true;
        return;
    }
    // An answer from the library shows that access was granted, so the labels of an earlier
    // refusal go.
    ToggleLocationServicesError(false);
    // Groups come one per call, and a null group marks the end of the list. Sorting and showing
    // wait for that call.
    if (group) {
        rootItem_->item_list().push_back(Node::initWithGroup(group));
        return;
    }
    // A loaded root makes LoadGroup return at once when ShowRootLevel calls it, since a list of
    // albums has no assets to fetch.
    rootItem_->setGroupState(Node::kLoaded);
    auto& albums = rootItem_->item_list();
    // A single album takes the root's place, so the screen opens on its photos and LoadGroup
    // fetches them. With no albums at all the grid simply stays empty.
    if (albums.size() == 1) {
        NodePtr album = albums.front();
        album->MakeRoot();
        rootItem_ = album;
    } else {
        const auto& localization = Session::Acquire().GetLocalization();
        // The sort is stable, so albums whose names compare equal keep the order the library gave
        // them.
        std::stable_sort(albums.begin(), albums.end(), [&](const NodePtr& a, const NodePtr& b) {
            return localization.CompareNames(a->name(), b->name()) < 0;
        });
    }
    ShowRootLevel();
}

void TavexAssetraCameraRollController::LoadAssetLibraryErrorHandlerQuery(const ns::ErrorPtr& error, int query) {
    if (query != currentQueryNumber_) return;
    // Only the two refusals bring up the labels and wait for the application to return. Other
    // errors just mark the root as not loaded.
    if (error && error->domain() == ui::ALAssetsLibraryErrorDomain &&
        (error->code() == ui::ALAssetsLibraryAccessUserDeniedError ||
         error->code() == ui::ALAssetsLibraryAccessGloballyDeniedError)) {
        ToggleLocationServicesError(true);
        // Dropping the old observer first keeps it to one, so repeated refusals do not lead to
        // several reloads at once.
        becomeActiveObserver_.remove();
        std::weak_ptr<TavexAssetraCameraRollController> weak = Self();
        becomeActiveObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
            ui::ApplicationDidBecomeActiveNotification, nullptr, [weak](const ns::Notification& notification) {
                if (auto screen = weak.lock()) screen->ApplicationDidBecomeActive(notification);
            });
    }
    if (rootItem_) rootItem_->setGroupState(Node::kNotLoaded);
}

void TavexAssetraCameraRollController::ApplicationDidBecomeActive(const ns::Notification&) {
    // Only a refusal waits for this; once the library answers, becoming active must not throw the user out
    // of the album open at the time. A new refusal observes again.
    becomeActiveObserver_.remove();
    LoadAssetLibrary();
}

void TavexAssetraCameraRollController::ToggleLocationServicesError(bool show) {
    if (show) {
        const auto& localization = Session::Acquire().GetLocalization();
        // Italian gets 13-point bold in both labels on either idiom, in place of the sizes set
        // when the screen was built.
        const bool italian = assetra::ios::GetPreferredLocalization() == "it";
        // The wording follows the system version, because iOS 6 moved this permission to the
        // Privacy settings.
        const std::string instruction = localization.TranslateZString(
            assetra::ios::IsSystem6orNewer() ? kLocationServiceInstruction6 : kLocationServiceInstruction);
        if (locationServiceError_) {
            locationServiceError_->setText(localization.TranslateZString(kLocationServiceError));
            if (italian) locationServiceError_->setFont(cg::Font{"HelveticaNeue-Bold", 13});
        }
        if (locationServiceInstruction_) {
            locationServiceInstruction_->setText(instruction);
            if (italian) locationServiceInstruction_->setFont(cg::Font{"HelveticaNeue-Bold", 13});
        }
    }
    if (locationServiceError_) locationServiceError_->setHidden(!show);
    if (locationServiceInstruction_) locationServiceInstruction_->setHidden(!show);
}

// Serves both the end of a library load and the back button. Thumbnail requests are dropped before
// currentGroup_ changes, because the grid makes them by index into the group on show.
void TavexAssetraCameraRollController::ShowRootLevel() {
    if (headerView()) headerView()->UpdateWithTitleIs_root(Session::Acquire().GetLocalization().TranslateZString(kTitle), true);
    ForgetThumbnailRequests();
    currentGroup_ = rootItem_;
    LoadGroup(currentGroup_);
    if (auto grid = gridView()) grid->reloadData();
}

// ---- loading an album

void TavexAssetraCameraRollController::LoadGroup(const NodePtr& node) {
    // Only a group not yet loaded is enumerated; opening one that is loading or loaded must not
    // append its photos a second time.
    if (!node || node->groupState() != Node::kNotLoaded || !node->group()) return;
    node->setGroupState(Node::kLoading);
    // The number is taken over, not raised, so albums opened one after another can go on loading
    // side by side. Only a library reload or leaving the screen ends them.
    const int query = currentQueryNumber_;
    std::weak_ptr<TavexAssetraCameraRollController> weak = Self();
    node->group()->enumerateAssetsUsingBlock([weak, node, query](const ui::ALAssetPtr& asset, long index, bool* stop) {
        if (auto screen = weak.lock())
            screen->LoadGroupHandlerAssetIndexQueryStop(node, asset, index, query, stop);
        else
            *stop = true;
    });
}

void TavexAssetraCameraRollController::LoadGroupHandlerAssetIndexQueryStop(const NodePtr& node,
                                                                          const ui::ALAssetPtr& asset, long,
                                                                          int query, bool* stop) {
    // A node abandoned here stays in the loading state, which does no harm to the next load
    // because that one builds new nodes.
    if (query != currentQueryNumber_) {
        *stop = true;
        return;
    }
    // The photos arrive over several passes, so whichever group is on show grows in view, not only the root.
    const bool shown = node == currentGroup_;
    if (asset) {
        const TavexAssetraCameraRollOptions defaults;
        // Without options the default ones decide which types are listed.
        if (!Listed(*asset, options_ ? *options_ : defaults)) return;
        node->item_list().push_back(Node::initWithItem(asset));
        // Counts listed assets only. An album of 23 redraws at 10 and at 20, and the closing call
        // below shows the last three.
        if (shown && node->item_list().size() % kReloadEvery == 0 && gridView()) gridView()->reloadData();
        return;
    }
    // A null asset marks the end of the album.
    node->setGroupState(Node::kLoaded);
    if (shown && gridView()) gridView()->reloadData();
}

// ---- tiles

NodePtr TavexAssetraCameraRollController::ChildAt(int index) const {
    // The index comes from the grid and may be out of date after the group has changed, so one
    // outside the children gives null. The negative test comes first because the later cast to an
    // unsigned type would turn -1 into a huge number.
    if (!currentGroup_ || index < 0) return nullptr;
    const auto& children = currentGroup_->item_list();
    return static_cast<std::size_t>(index) < children.size() ? children[static_cast<std::size_t>(index)] : nullptr;
}

int TavexAssetraCameraRollController::getNumberOfTiles(TavexAssetraMuiGridView&) {
    return currentGroup_ ? static_cast<int>(currentGroup_->item_list().size()) : 0;
}

TavexAssetraMuiGridViewTilePtr TavexAssetraCameraRollController::dequeueReusableTileWithIdentifier(
    const std::string& identifier) {
    return gridView() ? gridView()->dequeueReusableTileWithIdentifier(identifier) : nullptr;
}

TavexAssetraMuiGridViewTilePtr TavexAssetraCameraRollController::getTileViewTileForCell(TavexAssetraMuiGridView& grid,
                                                                                       int cell) {
    const NodePtr child = ChildAt(cell);
    if (!child) return nullptr;
    auto tile = std::dynamic_pointer_cast<TavexAssetraCameraRollTile>(
        grid.dequeueReusableTileWithIdentifier(TavexAssetraCameraRollTile::ReuseIdentifier()));
    // A missing tile and one of another class both end up here and are replaced by a new one.
    if (!tile) tile = TavexAssetraCameraRollTile::init();
    // The identifier ties the tile to its node, so selection and late thumbnails find it by node
    // and not by cell number.
    tile->setIdentifier(Node::VariantFor(child));
    tile->setLabelText(child->name());
    // A photo's tile stays empty until its copy is made; one made earlier is taken from the cache.
    if (child->NeedsThumbnail())
        if (ui::ImagePtr cached = thumbnails_.Cached(*child->asset())) child->setThumbnail(std::move(cached));
    // Set even when null, so that a reused tile does not go on showing its former picture.
    tile->setThumbnailImage(child->thumbnail());
    return tile;
}

// Returns the token of the request, or 0 when there is nothing to wait for: no such child, no
// thumbnail needed, or a copy already in the cache and delivered on the spot.
std::uint32_t TavexAssetraCameraRollController::CreateRequestIfNeededWithPriority(int index, int priority) {
    const NodePtr child = ChildAt(index);
    if (!child || !child->NeedsThumbnail()) return 0;
    if (ui::ImagePtr cached = thumbnails_.Cached(*child->asset())) {
        ThumbnailArrived(child, 0, cached);
        return 0;
    }
    std::weak_ptr<TavexAssetraCameraRollController> weak = Self();
    // The callback keeps the node alive but not the screen.
    return thumbnails_.Request(child->asset(), priority, [weak, child](std::uint32_t token, const ui::ImagePtr& image) {
        if (auto screen = weak.lock()) screen->ThumbnailArrived(child, token, image);
    });
}

void TavexAssetraCameraRollController::ChangePriorityPriority(std::uint32_t token, int priority) {
    thumbnails_.ChangePriority(token, priority);
}

void TavexAssetraCameraRollController::CancelRequest(std::uint32_t token) { thumbnails_.Cancel(token); }

void TavexAssetraCameraRollController::ForgetThumbnailRequests() {
    // The grid lets go of its tokens first, while the requests behind them still exist.
    if (auto grid = gridView()) {
        grid->CancelAllPendingTasks();
        grid->GridOrderChanged();
    }
    thumbnails_.CancelAll();
}

void TavexAssetraCameraRollController::ThumbnailArrived(const NodePtr& node, std::uint32_t token,
                                                        const ui::ImagePtr& image) {
    auto grid = gridView();
    // The grid is told even when no image came, so a failed request does not stay pending. Token 0
    // stands for a cached copy that the grid is not waiting for.
    if (grid && token != 0) grid->TaskCompleted(token);
    if (!image) return;
    // The node keeps the picture even if its tile has scrolled away, and the next tile made for it
    // starts with it.
    node->setThumbnail(image);
    if (!grid) return;
    if (auto tile = std::dynamic_pointer_cast<TavexAssetraBrowserTile>(grid->getTileForIdentifier(Node::VariantFor(node))))
        tile->setThumbnailImage(image);
}

// ---- selection and actions

bool TavexAssetraCameraRollController::isTileSelectable(TavexAssetraMuiGridViewTile& tile) {
    // Folders answer false, so a tap on one goes to handleNonSelectableTileTap and opens it.
    if (!dynamic_cast<TavexAssetraCameraRollTile*>(&tile)) return false;
    const NodePtr node = Node::NodeOf(tile.identifier());
    return node && node->IsItem();
}

void TavexAssetraCameraRollController::handleNonSelectableTileTap(TavexAssetraMuiGridViewTile& tile) {
    const NodePtr node = Node::NodeOf(tile.identifier());
    if (!node || !node->group() || node->is_root()) return;
    if (headerView()) headerView()->UpdateWithTitleIs_root(node->name(), false);
    // As in ShowRootLevel, the old group's requests go before currentGroup_ moves on, and the grid
    // reloads last, once the new group is in place.
    ForgetThumbnailRequests();
    currentGroup_ = node;
    LoadGroup(node);
    transionWithSlidingAnimation(false);
    if (auto grid = gridView()) grid->reloadData();
}

void TavexAssetraCameraRollController::header_back_button_clicked(const ns::ObjectPtr&) {
    transionWithSlidingAnimation(true);
    ShowRootLevel();
}

void TavexAssetraCameraRollController::footer_add_button_clicked(const ns::ObjectPtr&) {
    TavexAssetraAssetArray records;
    // Selected entries that are not assets are skipped. An empty selection still reaches the
    // handler, as an empty array and not as a cancel.
    if (auto grid = gridView())
        for (const ns::Variant& selected : grid->selectedTiles())
            if (const NodePtr node = Node::NodeOf(selected); node && node->IsItem())
                records.push_back(TavexAssetraMUIAssetInstance::assetWithALAssetLibrary(node->asset(), library_));
    Session::InvokeCompletionHandler(options_ ? options_->completion_handler() : TavexAssetraCompletionHandler(),
                                     std::optional<TavexAssetraAssetArray>(std::move(records)));
    // Dismissal comes after the handler has run and after the records were made, since leaving the
    // screen resets library_.
    if (auto d = delegate()) d->DataSourceShouldBeDismissed(Self());
}

void TavexAssetraCameraRollController::footer_cancel_button_clicked(const ns::ObjectPtr&) {
    // Cancelling goes through its own call, so the receiver can tell it from Add with nothing
    // chosen.
    Session::InvokeCompletionHandlerWithCancel(options_ ? options_->completion_handler() : TavexAssetraCompletionHandler());
    if (auto d = delegate()) d->DataSourceShouldBeDismissed(Self());
}
