/*
 * Runs a browser for a cloud store, showing one collection at a time in a tile grid or, on an
 * upright pad, a sortable list. The path from the root is kept in collectionIDList_ and its last
 * entry's members in itemList_, which both views read through the data source methods here.
 * Navigation changes the path, empties the listing and asks connection_ for members; the answer
 * comes back to a handle... method, which fills and sorts the listing and reloads the view that
 * dataView_ points to. Thumbnails and metadata are fetched per item under a token, which also
 * serves to cancel or reprioritise them. The connection is made in viewDidAppear and dropped when
 * the browser is dismissed, so the code tests for it before use.
 */
#include "assetkit/source/skyvault/tavex_assetra_svb_controller.h"

#include <algorithm>

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/network/collection.h"
#include "assetkit/source/skyvault/cloud_browser_list_texts.h"
#include "assetkit/source/skyvault/cloud_browser_sort.h"
#include "assetkit/source/skyvault/item_filter.h"
#include "assetkit/source/skyvault/multipage_overlay.h"
#include "assetkit/source/skyvault/tavex_assetra_mui_svb_tile.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_table_view_cell.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/orientation.h"

using assetra::mui::Session;
namespace cloud = assetra::mui::cloud;

namespace {

constexpr std::uint32_t kNotFound = TavexAssetraMuiSortableListDataSource::kNotFound;
// The handler registered under this name and the observer added to the notification center must
// use the same selector, so both take it from here.
constexpr const char* kRotationSelector = "didRotate:";

// The list's rows live in the same frame as the grid and take its place on a pad held upright.
void buildCloudBrowserScreen(TavexAssetraBrowserController& owner, bool pad) {
    // The standard screen has to come first, because the list copies the grid's frame and goes
    // into the grid's superview.
    TavexAssetraBrowserController::BuildStandardScreen(owner, pad);
    auto* browser = dynamic_cast<TavexAssetraSVBController*>(&owner);
    const auto& grid = owner.gridView();
    // Without a grid in the view tree no list is made. listView_ then stays null, and the
    // controller works with the grid alone.
    if (!browser || !grid || !grid->superview()) return;
    auto list = TavexAssetraMuiAsyncSortableListView::make(grid->frame());
    list->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Hidden until determineViewBasedOnOrientation() decides which of the two views to show.
    list->setHidden(true);
    grid->superview()->addSubview(list);
    browser->setListView(list);
}

// The map compares keys by address, not by text, so pass string literals. A buffer refilled with
// another key would still get the first translation.
const std::string& translated(const char* zstring) {
    // Each text is translated once per process and kept.
    static std::map<const char*, std::string> texts;
    auto at = texts.find(zstring);
    if (at == texts.end())
        at = texts.emplace(zstring, Session::Acquire().GetLocalization().TranslateZString(zstring)).first;
    return at->second;
}

// Like translated(), this is keyed by the address of the name, so it expects literals. The
// returned reference stays valid as more images are added, because a map does not move its
// entries.
const ui::ImagePtr& keptImage(const char* name) {
    static std::map<const char*, ui::ImagePtr> images;
    auto at = images.find(name);
    if (at == images.end()) at = images.emplace(name, ui::Image::imageNamed(name)).first;
    return at->second;
}

// The callers test the result for null before they use it.
TavexAssetraSVBItemIdentifierPtr identifierOf(const ns::Variant& value) {
    return value.objectAs<TavexAssetraSVBItemIdentifier>();
}

}  // namespace

std::shared_ptr<TavexAssetraSVB> TavexAssetraSVBCreate() { return std::make_shared<TavexAssetraSVBController>(); }

TavexAssetraSVBController::TavexAssetraSVBController() : TavexAssetraBrowserController(kPadInterface, kPhoneInterface) {
    // The initializer of a local static runs once, so the first controller registers the builder
    // for both interfaces and later ones skip it.
    static const bool registered = [] {
        RegisterScreenInterface(kPadInterface, buildCloudBrowserScreen);
        RegisterScreenInterface(kPhoneInterface, buildCloudBrowserScreen);
        return true;
    }();
    (void)registered;
}

TavexAssetraSVBController::~TavexAssetraSVBController() {
    // The connection goes before the adapter it is attached to.
    connection_.reset();
    notifications_.reset();
}

std::shared_ptr<TavexAssetraSVBController> TavexAssetraSVBController::selfController() {
    return std::static_pointer_cast<TavexAssetraSVBController>(self());
}

double TavexAssetraSVBController::thumbnailSize() { return SVBThumbnailSize(); }

// Type 0, the file itself, has no rendition format and gives nullopt, as does a number outside 1
// and 2.
std::optional<std::string> TavexAssetraSVBController::getMimeTypeFromDownloadType(int type) {
    if (type == 1) return std::string("image/jpeg");
    if (type == 2) return std::string("image/png");
    return std::nullopt;
}

std::string TavexAssetraSVBController::GetDefaultHeaderLabel() const {
    return uploadMode() ? translated("$$$/AssetraMui/DataSource/Skyvault/Upload=Copy to the Skyvault")
                        : translated("$$$/AssetraMui/DataSource/Skyvault=Import from the Skyvault");
}

// The root collection is titled with the upload or import text instead of its own name; other
// items show their name.
std::string TavexAssetraSVBController::GetHeaderLabel(const TavexAssetraSVBItemIdentifier& identifier) const {
    const auto folder = cloud::CastToCollection(identifier.getItemPtr());
    if (folder && folder->GetIsRootCollection()) return GetDefaultHeaderLabel();
    return identifier.getName();
}

void TavexAssetraSVBController::showTitleFor(const TavexAssetraSVBItemIdentifier& identifier, bool root) {
    if (headerView()) headerView()->UpdateWithTitleIs_root(GetHeaderLabel(identifier), root);
}

// ---- Appearance ----------------------------------------------------------------------------------------

void TavexAssetraSVBController::viewDidLoad() {
    TavexAssetraBrowserController::viewDidLoad();
    auto self = selfController();
    if (headerView()) headerView()->UpdateWithTitleIs_root("", true);
    // The views get weak pointers, so being their data source or delegate does not make them keep
    // the controller alive.
    gridView()->setDataSource(std::weak_ptr<TavexAssetraMuiGridViewDelegate>(self));
    gridView()->setAsync_delegate(std::weak_ptr<TavexAssetraMuiAsyncDataView>(self));
    gridDataView_ = std::make_unique<TavexAssetraSVBGridDataView>(gridView());
    if (listView_) {
        auto metrics = std::make_shared<TavexAssetraMuiSortableListMetrics>();
        metrics->headerHeight = 40;
        metrics->rowHeight = 70;
        // Widths, alignments and header names are matched by position: name, type, size, date. A
        // new column needs an entry in each of the three, plus a field filled in
        // listViewCellForRow().
        metrics->columnWidths = {200, 160, 80, 160};
        metrics->columnAlignments = {0, 0, 0, 2};
        listView_->setMetrics(metrics);
        const auto& localization = Session::Acquire().GetLocalization();
        listView_->setHeaderColumnNames(
            {localization.TranslateZString("$$$/AssetraMui/DataSource/Skyvault/Column/Name=Name"),
             localization.TranslateZString("$$$/AssetraMui/DataSource/Skyvault/Column/Type=File Type"),
             localization.TranslateZString("$$$/AssetraMui/DataSource/Skyvault/Column/Size=File Size"),
             localization.TranslateZString("$$$/AssetraMui/DataSource/Skyvault/Column/Date=Creation Date")});
        listView_->setHeaderColor(cg::Color::rgb(0.12156863, 0.12156863, 0.12156863, 1));
        listView_->setHeaderTextColor(cg::Color::gray(1));
        listView_->setHeaderTextFont({"HelveticaNeue", 12});
        listView_->setBackgroundColor(gridView()->backgroundColor());
        listView_->setDataSource(std::weak_ptr<TavexAssetraMuiSortableListDataSource>(self));
        listView_->setDelegate(std::weak_ptr<TavexAssetraMuiSortableListDelegate>(self));
        listView_->setAsyncDelegate(std::weak_ptr<TavexAssetraMuiAsyncDataView>(self));
        // Starts the list with the grid's selection mode; viewWillAppear() then sets both from the
        // options of the current presentation.
        listView_->setAllowsMultipleSelection(gridView()->multiSelect());
        listDataView_ = std::make_unique<TavexAssetraSVBListDataView>(listView_);
    }
    // The grid is the starting view, so dataView_ is set even before the first orientation check.
    // It is a plain pointer into gridDataView_ or listDataView_, which must outlive its use.
    dataView_ = gridDataView_.get();
    setGridMetrics();
}

void TavexAssetraSVBController::viewWillAppear(bool animated) {
    TavexAssetraBrowserController::viewWillAppear(animated);
    // When a chooser or panel that covered the browser goes away, this reset is skipped, so a pick
    // in progress and the selection survive. The flag is cleared only in viewDidAppear(), which
    // needs to see it too.
    if (!coveredByPresented_) {
        // A pick of an earlier presentation ended with it.
        downloading_ = false;
        transfers_.Cancel();
        determineViewBasedOnOrientation();
        footerView()->add_button_setEnabled(false);
        const bool upload = uploadMode();
        // Upload mode turns multiple selection on whatever the options say; otherwise it is off
        // unless the options allow it.
        const bool multi = upload || (options_ && options_->allow_multi_selection);
        setMultiselect(multi);
        if (listView_) listView_->setAllowsMultipleSelection(multi);
        footerView()->setAdd_button_label(upload ? translated("$$$/AssetraMui/Button/Title/Upload=Copy")
                                                 : translated("$$$/AssetraMui/Button/Title/Add=Add"));
        // With no path yet, the default title stands in until the root collection has been
        // answered.
        if (collectionIDList_.empty() && headerView()) headerView()->UpdateWithTitleIs_root(GetDefaultHeaderLabel(), true);
    }
    // options_ is dereferenced without a test, so uploadMode() may be true only while options are
    // set.
    if (uploadMode()) footerView()->updateSelectionCount(static_cast<std::uint32_t>(options_->upload_asset_list.size()));
}

void TavexAssetraSVBController::viewDidAppear(bool animated) {
    TavexAssetraBrowserController::viewDidAppear(animated);
    // Coming back from a covering panel is not a new presentation: connection, path, sort order
    // and listing stay, and nothing is requested again.
    if (coveredByPresented_) {
        coveredByPresented_ = false;
        return;
    }
    Session::Acquire().ViewControllerWasShown(self());
    // Lets resultTypeSuccess() show one alert again for this appearance.
    errorDialogShown_ = false;
    // The notifications object is made first because the connection is constructed with a
    // reference to it. The teardown runs the other way round.
    if (!connection_) {
        notifications_ = std::make_unique<assetra::mui::SVBCloudDataNotifications>(
            std::weak_ptr<SVBCloudAnswers>(selfController()));
        connection_ = std::make_unique<cloud::CloudDataConnection>(*notifications_);
    }
    toggleNotifications(true);
    columnSort_ = ColumnSort{0, ColumnSort::kAscending};
    // If a path is still there, its last collection is asked for again and the user stays in
    // place. An empty path, as after a dismissal, starts from the root, and
    // handleCollectionGetRootIdResult() then makes the first entry.
    if (!collectionIDList_.empty()) {
        const auto last = collectionIDList_.back();
        connection_->RequestCollectionGetMembers(cloud::CastToCollection(last->getItemPtr()));
        showTitleFor(*last, collectionIDList_.size() < 2);
    } else {
        connection_->RequestGetRootCollection();
    }
}

void TavexAssetraSVBController::viewWillDisappear(bool animated) {
    TavexAssetraBrowserController::viewWillDisappear(animated);
    // Must be tested before the teardown below, which would otherwise empty the path and drop the
    // connection under a panel the browser itself put up.
    if (presentedViewController()) {
        // Covered by a chooser or panel it presented: the browser stays as it is.
        coveredByPresented_ = true;
        return;
    }
    // The teardown is only for a browser that was presented by another controller.
    if (!presentingViewController()) return;
    dismissRenditionSelectors();
    toggleNotifications(false);
    Session::Acquire().ViewControllerWasHidden(self());
    // Pending requests are cancelled while itemList_ is still filled and the connection exists,
    // because CancelRequest() looks up its token in the list and does nothing without a
    // connection.
    if (dataView_) dataView_->CancelAllPendingTasks();
    hideResolveUploadView();
    clearListing();
    collectionIDList_.clear();
    upload_list_.clear();
    update_list_.clear();
    if (dataView_) dataView_->clearSelection();
    connectionCleanUp(true);
}

// Does two jobs. A memory warning passes false, which only forwards the warning and keeps the
// connection. Dismissal passes true and also drops the connection, its notifications and the
// rendition choosers.
void TavexAssetraSVBController::connectionCleanUp(bool dismissing) {
    if (connection_) connection_->HandleMemoryWarning();
    if (!dismissing) return;
    dismissRenditionSelectors();
    connection_.reset();
    notifications_.reset();
    if (dataView_) dataView_->reloadData();
}

void TavexAssetraSVBController::didReceiveMemoryWarning() { connectionCleanUp(false); }

// Comparing with observingRotation_ keeps adding and removing the observer paired, so repeated
// calls with the same value do nothing. Off the pad rotation is not observed, since the list is
// used only there.
void TavexAssetraSVBController::toggleNotifications(bool on) {
    if (!assetra::mui::IsPadIdiom() || on == observingRotation_) return;
    observingRotation_ = on;
    const auto& center = ns::NotificationCenter::defaultCenter();
    if (on) {
        // The handler is registered on this same object; a strong pointer in it would be a cycle
        // that keeps the controller alive.
        std::weak_ptr<TavexAssetraSVBController> weak = selfController();
        registerSelector(ns::Selector(kRotationSelector), [weak] {
            if (auto self = weak.lock()) self->determineViewBasedOnOrientation();
        });
        center->addObserver(self(), ns::Selector(kRotationSelector), ui::ApplicationDidChangeStatusBarOrientationNotification,
                            nullptr);
    } else {
        center->removeObserver(self(), ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr);
    }
}

// Chooses the view, moves the selection over, sorts, reloads and scrolls, in that order. It runs
// on each fresh appearance and on each pad rotation. On a phone, or where no list was built, the
// grid remains the view and only the sorting, reloading and scrolling have an effect.
void TavexAssetraSVBController::determineViewBasedOnOrientation() {
    // Nothing can be chosen until viewDidLoad() has wrapped the grid.
    if (!gridDataView_) return;
    TavexAssetraSVBDataView* old = dataView_;
    TavexAssetraSVBDataView* shown = gridDataView_.get();
    if (assetra::mui::IsPadIdiom() && listDataView_) {
        // A rotation puts the order back to column 0 ascending, in the grid as well, so a column
        // the user had sorted by is not carried over.
        columnSort_ = ColumnSort{0, ColumnSort::kAscending};
        const auto orientation = ui::statusBarOrientation();
        const bool portrait = orientation == ui::InterfaceOrientation::Portrait ||
                              orientation == ui::InterfaceOrientation::PortraitUpsideDown;
        if (portrait) {
            listView_->setSort(columnSort_);
            shown = listDataView_.get();
        }
        listView_->setHidden(!portrait);
        gridView()->setHidden(portrait);
        // The selection is copied before the old view's is cleared below; the other way round
        // there would be nothing left to copy.
        if (old && old != shown)
            for (const auto& selected : old->selectedItems()) shown->select(selected);
    }
    if (old && old != shown) old->clearSelection();
    dataView_ = shown;
    sortItems();
    dataView_->reloadData();
    // Looked up after sorting, because the index is a position in the sorted itemList_. With
    // nothing selected the view goes to the top.
    const std::uint32_t first = firstSelectedItemInCollection();
    dataView_->showItemAtIndex(first == kNotFound ? 0 : first);
}

// Sizes are the thumbnail edge plus spacing. If the edge were 100, a pad would get 5 columns 153
// wide with rows 164 high, an upright phone 3 columns of 116 by 134, and a phone on its side 4
// columns of 129 by 134.
void TavexAssetraSVBController::setGridMetrics() {
    if (!gridView()) return;
    const double t = thumbnailSize();
    const cg::Size size = view()->bounds().size;
    // Taken from the view's own bounds, not from the status bar orientation. A square view counts
    // as landscape.
    const bool portrait = size.height > size.width;
    TavexAssetraMuiGridViewMetrics m;
    m.variableRows = true;
    m.gridRows = 0;
    m.tileWidth = m.tileHeight = static_cast<std::int32_t>(t);
    if (assetra::mui::IsPadIdiom()) {
        m.gridColumns = 5;
        m.SetHorizontalBorder(42);
        m.SetVerticalBorder(42);
        m.columnWidth = static_cast<float>(t + 53);
        m.rowHeight = static_cast<float>(t + 64);
    } else if (portrait) {
        m.gridColumns = 3;
        m.SetHorizontalBorder(16);
        m.SetVerticalBorder(12);
        m.columnWidth = static_cast<float>(t + 16);
        m.rowHeight = static_cast<float>(t + 34);
    } else {
        m.gridColumns = 4;
        m.SetHorizontalBorder(17);
        m.SetVerticalBorder(12);
        m.columnWidth = static_cast<float>(t + 29);
        m.rowHeight = static_cast<float>(t + 34);
    }
    // Metrics that match the grid's current ones are not set again. A value added above that can
    // change on its own must join this comparison, or its change would be passed over.
    const auto current = gridView()->gridMetrics();
    if (current.gridColumns == m.gridColumns && current.columnWidth == m.columnWidth &&
        current.rowHeight == m.rowHeight && current.gridLeftBorder == m.gridLeftBorder &&
        current.gridTopBorder == m.gridTopBorder && current.tileWidth == m.tileWidth)
        return;
    gridView()->setGridMetrics(m);
}

// ---- Grid ------------------------------------------------------------------------------------------------

int TavexAssetraSVBController::getNumberOfTiles(TavexAssetraMuiGridView&) {
    // Gives 0 while the list is the data view, so the hidden grid does not build tiles for the
    // same items. numberOfRowsInListView() is the counterpart.
    return dataView_ == gridDataView_.get() ? static_cast<int>(itemList_.size()) : 0;
}

TavexAssetraMuiGridViewTilePtr TavexAssetraSVBController::getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) {
    // The grid may ask for a cell that has gone since the listing was emptied or replaced; it gets
    // null, as for an identifier without an item.
    if (cell < 0 || cell >= static_cast<int>(itemList_.size())) return nullptr;
    const auto& identifier = itemList_[cell];
    const auto& item = identifier->getItemPtr();
    if (!item) return nullptr;
    static const std::string reuse(kTileReuseIdentifier);
    // If no tile is waiting for reuse, or it is of another class, the cast gives null and a new
    // tile is made.
    auto tile = std::dynamic_pointer_cast<TavexAssetraMuiSVBTile>(grid.dequeueReusableTileWithIdentifier(reuse));
    if (!tile) tile = TavexAssetraMuiSVBTile::make();
    tile->setIdentifier(ns::Variant(identifier));
    tile->setLabelText(identifier->getName());
    // A reused tile still shows its last item's picture and marks: each is set for this item, or cleared.
    if (const auto asset = cloud::CastToAsset(item)) {
        tile->setThumbnailImage(cloud::GetThumbnail(item));
        tile->setOverlayImage(assetra::mui::GridMultipageOverlay(*asset));
    } else {
        tile->setThumbnailImage(keptImage(assetra::mui::IsPadIdiom() ? "folder_icon_ipad_fp" : "folder_icon_iphone_fp"));
        tile->setOverlayImage(nullptr);
    }
    return tile;
}

bool TavexAssetraSVBController::isTileSelectable(TavexAssetraMuiGridViewTile& tile) {
    // Nothing can be selected in upload mode, where the user picks a destination and not assets.
    // Otherwise assets can be selected, while collections are opened by
    // handleNonSelectableTileTap().
    if (uploadMode() || !dynamic_cast<TavexAssetraMuiSVBTile*>(&tile)) return false;
    const auto identifier = identifierOf(tile.identifier());
    return identifier && identifier->isAsset();
}

void TavexAssetraSVBController::handleNonSelectableTileTap(TavexAssetraMuiGridViewTile& tile) {
    const auto identifier = identifierOf(tile.identifier());
    if (identifier && identifier->isCollection() && gridDataView_) openCollection(identifier, *gridDataView_);
}

// ---- Navigation ------------------------------------------------------------------------------------------

void TavexAssetraSVBController::openCollection(const TavexAssetraSVBItemIdentifierPtr& identifier,
                                               TavexAssetraSVBDataView& tapped) {
    // Cancelling comes first because it needs the tokens still in itemList_. The callers pass
    // their own local pointer as the identifier; a reference to an element of itemList_ would
    // dangle after clearListing(), yet it is used again below.
    tapped.CancelAllPendingTasks();
    collectionIDList_.push_back(identifier);
    clearListing();
    transionWithSlidingAnimation(false);
    // Shows the emptied collection at once; the members appear when
    // handleCollectionGetMembersListResult() reloads.
    tapped.reloadData();
    showTitleFor(*identifier, false);
    if (connection_) connection_->RequestCollectionGetMembers(cloud::CastToCollection(identifier->getItemPtr()));
}

void TavexAssetraSVBController::header_back_button_clicked(const ns::ObjectPtr&) {
    // The first path entry is the root, so with fewer than two there is nowhere to go back to.
    // From root, A, B the code drops B and lists A; from root, A it lists the root and shows the
    // title as root.
    if (collectionIDList_.size() < 2 || !dataView_) return;
    dataView_->CancelAllPendingTasks();
    collectionIDList_.pop_back();
    const auto target = collectionIDList_.back();
    clearListing();
    transionWithSlidingAnimation(true);
    dataView_->reloadData();
    showTitleFor(*target, collectionIDList_.size() < 2);
    if (connection_) connection_->RequestCollectionGetMembers(cloud::CastToCollection(target->getItemPtr()));
}

void TavexAssetraSVBController::clearListing() {
    // Both lists describe the same collection and have to be emptied together.
    itemList_.clear();
    hiddenMembers_.clear();
}

// Tells the caller through the completion handler that fits the mode, then asks the delegate to
// dismiss the browser. Without options there is no handler to call, but the dismissal is still
// requested.
void TavexAssetraSVBController::reportCancel() {
    if (dataView_) dataView_->CancelAllPendingTasks();
    if (uploadMode())
        Session::InvokeCompletionHandlerWithCancelForUpload(options_->upload_completion_handler());
    else if (options_)
        Session::InvokeCompletionHandlerWithCancel(options_->completion_handler());
    if (auto d = delegate()) d->DataSourceShouldBeDismissed(self());
}

void TavexAssetraSVBController::footer_cancel_button_clicked(const ns::ObjectPtr&) { reportCancel(); }

void TavexAssetraSVBController::endAsCancelled() {
    hideResolveUploadView();
    dismissRenditionSelectors();
    hideProgressView();
    resetRenditionProcessing();
    // Cancel() hands back the ids of the transfers it gives up, and these must also be cancelled
    // at the connection. This is done before reportCancel(), since dismissal drops the connection.
    const auto tasks = transfers_.Cancel();
    if (connection_)
        for (unsigned long task : tasks) connection_->Cancel(task);
    reportCancel();
}

// ---- Answers ---------------------------------------------------------------------------------------------

bool TavexAssetraSVBController::resultTypeSuccess(ResultType result) {
    // Zero is success. For other results one alert at most is shown per appearance, so several
    // requests failing together do not stack up dialogs; viewDidAppear() clears the flag.
    if (result == 0) return true;
    if (errorDialogShown_) return false;
    errorDialogShown_ = true;
    if (auto message = Session::GetAlertBoxMessage(Session::kServiceCloudStorage, static_cast<int>(result)))
        Session::Acquire().ShowAlertBox(*message, Session::kAlertButtonOK);
    return false;
}

void TavexAssetraSVBController::handleCollectionGetRootIdResult(std::shared_ptr<Collection>& root, ResultType result) {
    // An unauthorized answer closes the browser as cancelled, without an alert. Other failures
    // show the alert and leave the browser open with an empty path.
    if (result == cloud::NetworkTask::kResultUnauthorized) {
        reportCancel();
        return;
    }
    if (!resultTypeSuccess(result) || !root) return;
    // In upload mode the button does not depend on a selection: it is enabled as soon as there is
    // a root to copy into.
    if (uploadMode()) footerView()->add_button_setEnabled(true);
    auto identifier = std::make_shared<TavexAssetraSVBItemIdentifier>(root);
    // The root becomes the first path entry. The tests for fewer than two entries, which decide
    // the title and whether back works, rely on this.
    collectionIDList_.push_back(identifier);
    showTitleFor(*identifier, true);
    if (connection_) connection_->RequestCollectionGetMembers(root);
}

void TavexAssetraSVBController::handleCollectionGetMembersListResult(const cloud::Guid& collection,
                                                                     std::vector<std::shared_ptr<Item>>& members,
                                                                     ResultType result) {
    if (!resultTypeSuccess(result)) return;
    // A listing for a collection the user has already left would show under the wrong title.
    if (collectionIDList_.empty() || !(collectionIDList_.back()->getIdentifier() == collection)) return;
    clearListing();
    const assetra::mui::ItemFilter dropped(options_ ? options_->file_filter : nullptr);
    // Members the filter lets through are listed. Of those it drops, assets and collections are
    // kept in hiddenMembers_ and other kinds are discarded.
    for (const auto& member : members) {
        if (!dropped(member))
            itemList_.push_back(std::make_shared<TavexAssetraSVBItemIdentifier>(member));
        else if (cloud::CastToAsset(member) || cloud::CastToCollection(member))
            hiddenMembers_.push_back(std::make_shared<TavexAssetraSVBItemIdentifier>(member));
    }
    sortItems();
    if (dataView_) dataView_->reloadData();
}

TavexAssetraSVBItemIdentifierPtr TavexAssetraSVBController::listedIdentifierWithGuid(const std::string& guid) const {
    // HasIdentifier() is tested before the guid string is read. Null means the item is not in the
    // current listing, for instance because its answer arrived after the user moved to another
    // collection.
    for (const auto& identifier : itemList_)
        if (identifier->getItemPtr() && identifier->getIdentifier().HasIdentifier() && identifier->getGuidString() == guid)
            return identifier;
    return nullptr;
}

void TavexAssetraSVBController::handleGetThumbnailTaskIdImageResult(const cloud::Guid& item, unsigned long,
                                                                    const ui::ImagePtr&, ResultType result) {
    if (result != 0) return;
    const auto identifier = listedIdentifierWithGuid(item.GetGuidString());
    if (!identifier || !dataView_) return;
    identifier->thumbnailTask.state = DynamicTaskInfo::kAnswered;
    if (identifier->metadataTask.state == DynamicTaskInfo::kAnswered) dataView_->TaskCompleted(identifier->token());
    dataView_->setThumbnailFromItem(identifier);
}

void TavexAssetraSVBController::handleGetAssetMetadataResult(std::shared_ptr<Asset>& asset, ResultType result) {
    // While a pick is under way, metadata answers go to the pick, failures included, and do not
    // touch the listing.
    if (downloading_) {
        extendedMetadataAnswered(result);
        return;
    }
    if (result != 0 || !asset) return;
    const auto identifier = listedIdentifierWithGuid(asset->GetGuid().GetGuidString());
    if (!identifier || !dataView_) return;
    identifier->metadataTask.state = DynamicTaskInfo::kAnswered;
    dataView_->TaskCompleted(identifier->token());
    dataView_->setOverlayFromItem(identifier);
}

void TavexAssetraSVBController::handleNetworkActivityChanged(bool active) {
    if (headerView()) headerView()->animate_activity_indicator(active);
}

// ---- Requests --------------------------------------------------------------------------------------------

TavexAssetraSVBItemIdentifierPtr TavexAssetraSVBController::identifierForToken(std::uint32_t token) const {
    // A token from a listing that has since been cleared is not found, and the callers treat null
    // as nothing to do.
    for (const auto& identifier : itemList_)
        if (identifier->token() == token) return identifier;
    return nullptr;
}

// Returns 0 when no request can stand behind the cell: index out of range, no connection, or an
// item that is not an asset.
std::uint32_t TavexAssetraSVBController::CreateRequestIfNeededWithPriority(int index, int priority) {
    if (index < 0 || index >= static_cast<int>(itemList_.size())) return 0;
    return createAsyncTaskIfNeededWithPriority(itemList_[index], priority);
}

std::uint32_t TavexAssetraSVBController::createAsyncTaskIfNeededWithPriority(
    const TavexAssetraSVBItemIdentifierPtr& identifier, int priority) {
    if (!connection_ || !identifier) return 0;
    const auto asset = cloud::CastToAsset(identifier->getItemPtr());
    if (!asset) return 0;
    // Pending and answered tasks are not sent again, so the views may ask for the same item
    // repeatedly while scrolling. A cancelled task counts as needed once more.
    const auto needed = [](const DynamicTaskInfo& task) {
        return task.state == DynamicTaskInfo::kNeverRequested || task.state == DynamicTaskInfo::kCancelled;
    };
    if (needed(identifier->metadataTask) && !asset->GetMetadata().HasExtendedMetadata()) {
        const unsigned long id = connection_->RequestGetAssetMetadata(asset, -4);
        identifier->metadataTask = {id, DynamicTaskInfo::kPending};
    }
    if (needed(identifier->thumbnailTask) && !asset->IsThumbnailValid()) {
        // Without options JPEG is asked for. A type that has no MIME type is sent as an empty
        // string.
        const auto mime = getMimeTypeFromDownloadType(options_ ? options_->thumbnail_mimetype : 1);
        const unsigned long id = connection_->RequestGetThumbnail(asset, mime.value_or(std::string()), priority,
                                                                  cloud::Rendition::ClassKind(2));
        identifier->thumbnailTask = {id, DynamicTaskInfo::kPending};
    }
    // One token stands for both tasks of the item, and it is returned even when neither had to be
    // sent.
    return identifier->token();
}

void TavexAssetraSVBController::CancelRequest(std::uint32_t token) {
    const auto identifier = identifierForToken(token);
    if (!connection_ || !identifier) return;
    // Only pending tasks are cancelled. Marking them kCancelled lets
    // createAsyncTaskIfNeededWithPriority() request them again when the item comes back into view.
    for (DynamicTaskInfo* task : {&identifier->thumbnailTask, &identifier->metadataTask})
        if (task->state == DynamicTaskInfo::kPending) {
            connection_->Cancel(task->taskId);
            task->state = DynamicTaskInfo::kCancelled;
        }
}

void TavexAssetraSVBController::ChangePriorityPriority(std::uint32_t token, int priority) {
    const auto identifier = identifierForToken(token);
    if (!connection_ || !identifier) return;
    // Tasks already answered or cancelled have nothing left to reorder and are skipped.
    for (DynamicTaskInfo* task : {&identifier->thumbnailTask, &identifier->metadataTask})
        if (task->state == DynamicTaskInfo::kPending) connection_->ChangePriority(task->taskId, priority);
}

// ---- Helpers ---------------------------------------------------------------------------------------------

std::uint32_t TavexAssetraSVBController::firstSelectedItemInCollection() const {
    if (!dataView_ || itemList_.empty()) return kNotFound;
    // The selection is read once and searched for each item in listing order. With items a, b, c
    // and a selection of c then b, the result is 1, the position of b.
    const auto selected = dataView_->selectedItems();
    for (std::size_t i = 0; i < itemList_.size(); ++i)
        if (std::find(selected.begin(), selected.end(), ns::Variant(itemList_[i])) != selected.end())
            return static_cast<std::uint32_t>(i);
    return kNotFound;
}

std::shared_ptr<cloud::Item> TavexAssetraSVBController::GetItemForCell(int index) const {
    if (index < 0 || index >= static_cast<int>(itemList_.size())) return nullptr;
    return itemList_[index]->getItemPtr();
}

// Reorders itemList_ itself, so row and cell indexes obtained earlier no longer hold. The list is
// reloaded here; the grid is not, so callers that may be showing it reload through dataView_.
void TavexAssetraSVBController::sortItems() {
    assetra::mui::SortItemIdentifiers(Session::Acquire().GetLocalization(), itemList_, columnSort_);
    if (listView_) listView_->reloadData();
}

std::string TavexAssetraSVBController::iso8601DateToString(const std::string& text) const {
    return assetra::mui::CreationDateText(Session::Acquire().GetLocalization(), text);
}

// ---- List ------------------------------------------------------------------------------------------------

int TavexAssetraSVBController::numberOfRowsInListView(TavexAssetraMuiSortableListView&) {
    return listIsDataView() ? static_cast<int>(itemList_.size()) : 0;
}

TavexAssetraSortableListCellPtr TavexAssetraSVBController::listViewCellForRow(TavexAssetraMuiSortableListView& list,
                                                                              int row) {
    auto cell = std::dynamic_pointer_cast<TavexAssetraSVBTableViewCell>(
        list.dequeueReusableCellWithIdentifier(kCellReuseIdentifier));
    // Colours and font are the same for every row, so they are set once when the cell is made and
    // not on reuse.
    if (!cell) {
        cell = TavexAssetraSVBTableViewCell::initWithSortableListViewReuseIdentifier(listView_, kCellReuseIdentifier);
        if (auto background = gridView()->backgroundColor()) cell->setCommonBackgroundColor(*background);
        cell->setCommonTextColor(cg::Color::gray(1));
        cell->setCommonFont({"HelveticaNeue", 12});
    }
    // The list gets a cell back even for a row outside the listing; it is returned without being
    // filled from an item.
    if (itemList_.empty() || row < 0 || row >= static_cast<int>(itemList_.size())) return cell;
    const auto& identifier = itemList_[row];
    const auto& item = identifier->getItemPtr();
    const auto& localization = Session::Acquire().GetLocalization();
    cell->setIdentifier(ns::Variant(identifier));
    cell->name()->setText(identifier->getName());
    // Date and MIME type are read only from valid metadata; until then the date is blank and the
    // type lookup gets nullopt.
    const bool known = item && item->IsMetadataValid();
    cell->creationDateTime()->setText(known ? iso8601DateToString(item->GetMetadata().GetCreated()) : std::string());
    cell->type()->setText(
        assetra::mui::MimeTypeToCommonType(localization, known ? std::optional(item->GetMimeType()) : std::nullopt)
            .value_or(std::string()));
    if (identifier->isCollection()) {
        cell->size()->setText("-");
        cell->setThumbnail(keptImage("cell_tile_folder"));
    } else if (const auto asset = cloud::CastToAsset(item)) {
        cell->size()->setText(assetra::mui::FileSizeText(localization, asset->GetMetadata().GetSize()));
        cell->setThumbnail(cloud::GetThumbnail(item));
        if (auto overlay = assetra::mui::ListMultipageOverlay(*asset)) cell->setOverlay(overlay);
    }
    return cell;
}

std::uint32_t TavexAssetraSVBController::listViewRowForIdentifier(TavexAssetraMuiSortableListView&,
                                                                  const ns::Variant& identifier) {
    // Searches the current order, so the row found for an identifier changes after each sort.
    for (std::size_t i = 0; i < itemList_.size(); ++i)
        if (ns::Variant(itemList_[i]) == identifier) return static_cast<std::uint32_t>(i);
    return kNotFound;
}

void TavexAssetraSVBController::listViewShouldSortBy(TavexAssetraMuiSortableListView& list, ColumnSort sort) {
    // Keeping the choice makes later listings sort the same way as the user opens other
    // collections, until a new appearance or a rotation resets it.
    columnSort_ = sort;
    sortItems();
    const std::uint32_t first = firstSelectedItemInCollection();
    list.scrollToRowAnimated(first == kNotFound ? 0 : first, true);
}

bool TavexAssetraSVBController::listViewIsCellSelectable(TavexAssetraMuiSortableListView&,
                                                         TavexAssetraSortableListCell& cell) {
    // Applies the same rule as isTileSelectable(), so an item can be selected in both views or in
    // neither. The two should be changed together.
    if (uploadMode()) return false;
    const auto identifier = identifierOf(cell.identifier());
    return identifier && identifier->isAsset();
}

void TavexAssetraSVBController::listViewHandleNonSelectableCellTap(TavexAssetraMuiSortableListView&,
                                                                   TavexAssetraSortableListCell& cell) {
    const auto identifier = identifierOf(cell.identifier());
    // Passes the list's data view, since that is the one whose tasks must be cancelled and which
    // must be reloaded.
    if (identifier && identifier->isCollection() && listDataView_) openCollection(identifier, *listDataView_);
}

void TavexAssetraSVBController::countListSelection() {
    // Counts the list's whole selection instead of adding or subtracting one per tap, so single
    // and double taps can share this method and the button and the number agree.
    const auto count = static_cast<std::uint32_t>(listView_ ? listView_->selectionSet().size() : 0);
    footerView()->add_button_setEnabled(count > 0);
    footerView()->updateSelectionCount(count);
}

void TavexAssetraSVBController::listViewSingleTapOnCellAction(TavexAssetraMuiSortableListView&,
                                                              TavexAssetraSortableListCell&) {
    countListSelection();
}

void TavexAssetraSVBController::listViewDoubleTapOnCellAction(TavexAssetraMuiSortableListView&,
                                                              TavexAssetraSortableListCell&) {
    countListSelection();
}

void TavexAssetraSVBController::listViewSelectionClearedAction(TavexAssetraMuiSortableListView&) {
    // Sets the empty state directly, so the result does not depend on whether the list has already
    // emptied its selection set when it calls.
    footerView()->add_button_setEnabled(false);
    footerView()->updateSelectionCount(0);
}
