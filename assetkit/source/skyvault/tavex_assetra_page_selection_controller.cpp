/*
 * Walks the requested assets from last to first, shows the pages of one multi-page asset at a
 * time, and stores the ticked pages in that asset's download information. setRequestedAssets picks
 * the first asset; Add marks it resolved and picks the next, until none is left and the delegate
 * is told. itemList_ feeds both the grid and the thumbnail requests, whose replies arrive in
 * handleGetPageThumbnail. Thumbnails are requested only while a connection is set, and Dismiss
 * drops it with the rest of the state.
 */
#include "assetkit/source/skyvault/tavex_assetra_page_selection_controller.h"

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/skyvault/multipage_overlay.h"
#include "assetkit/source/skyvault/tavex_assetra_page_selection_tile.h"
#include "assetkit/source/views/side_slide.h"
#include "platform/foundation/format.h"

using assetra::mui::Session;
namespace cloud = assetra::mui::cloud;

namespace {

struct PageGridRow {
    std::int32_t columns;
    std::int32_t sideBorder;
    std::int32_t endBorder;
    double columnExtra;
    double rowExtra;
};

// By device, then portrait or landscape.
PageGridRow PageGridRowFor(bool pad, bool portrait) {
    if (pad) return portrait ? PageGridRow{4, 34, 42, 40, 64} : PageGridRow{5, 42, 42, 53, 64};
    return portrait ? PageGridRow{3, 16, 12, 16, 34} : PageGridRow{4, 17, 12, 29, 34};
}

TavexAssetraPageSelectionItemIdentifierPtr PageOf(const ns::Variant& value) {
    return value.objectAs<TavexAssetraPageSelectionItemIdentifier>();
}

}  // namespace

std::shared_ptr<TavexAssetraPageSelectionController> TavexAssetraPageSelectionController::initWithMimeType(
    std::string mimeType) {
    return std::make_shared<TavexAssetraPageSelectionController>(std::move(mimeType));
}

TavexAssetraPageSelectionController::TavexAssetraPageSelectionController(std::string mimeType)
    : TavexAssetraBrowserController(kPadInterface, kPhoneInterface), thumbnailMimeType_(std::move(mimeType)) {}

double TavexAssetraPageSelectionController::thumbnailSize() { return assetra::mui::IsPadIdiom() ? 145 : 85; }

void TavexAssetraPageSelectionController::viewDidLoad() {
    TavexAssetraBrowserController::viewDidLoad();
    // The grid gets weak pointers, so it does not keep its controller alive. shared_from_this
    // needs a shared owner, which initWithMimeType provides.
    auto self = std::static_pointer_cast<TavexAssetraPageSelectionController>(shared_from_this());
    gridView()->setDataSource(std::weak_ptr<TavexAssetraMuiGridViewDelegate>(self));
    gridView()->setAsync_delegate(std::weak_ptr<TavexAssetraMuiAsyncDataView>(self));
    setGridMetrics();
}

void TavexAssetraPageSelectionController::didReceiveMemoryWarning() {
    if (connection_) connection_->HandleMemoryWarning();
}

void TavexAssetraPageSelectionController::setRequestedAssets(std::vector<TavexAssetraSVBItemIdentifierPtr> assets) {
    requestedAssets_ = std::move(assets);
    // The asset is chosen first because the header is built from it. Before the view is loaded the
    // next two calls return at once, and viewDidLoad sets the metrics later.
    updateCurrentAsset();
    updateHeaderLabel();
    setGridMetrics();
}

void TavexAssetraPageSelectionController::updateCurrentAsset() {
    itemList_.clear();
    currentAsset_.reset();
    // The browser opens this chooser only for more than one page; a single page waits for the layer chooser.
    for (auto it = requestedAssets_.rbegin(); it != requestedAssets_.rend(); ++it) {
        // Passing over resolved assets is what moves the chooser on after Add. With A of 3 pages,
        // B of 1 and C of 5, C comes first, then A, and B is never shown.
        const auto asset = cloud::CastToAsset((*it)->getItemPtr());
        if (!(*it)->downloadInfo.requestResolved && asset && assetra::mui::HasMultiplePages(*asset)) {
            currentAsset_ = *it;
            break;
        }
    }
    if (!currentAsset_) return;
    const auto asset = cloud::CastToAsset(currentAsset_->getItemPtr());
    // Pages count from 0: a 3-page asset gives entries for 0, 1 and 2.
    const int pages = static_cast<int>(asset->GetPageInfo());
    for (int page = 0; page < pages; ++page)
        itemList_.push_back(std::make_shared<TavexAssetraPageSelectionItemIdentifier>(asset, page));
}

void TavexAssetraPageSelectionController::updateHeaderLabel() {
    if (!currentAsset_ || !isViewLoaded() || !headerView()) return;
    const auto& localization = Session::Acquire().GetLocalization();
    const auto& item = currentAsset_->getItemPtr();
    const std::string title =
        ns::format(localization.TranslateZString("$$$/AssetraMui/PageSelector/Title=Choose %@ from %@"),
                   assetra::mui::GetAssetTypeLabel(*item), item->GetName());
    headerView()->UpdateWithTitleIs_root(title, true);
}

void TavexAssetraPageSelectionController::setGridMetrics() {
    if (!isViewLoaded() || !gridView()) return;
    const double t = thumbnailSize();
    const cg::Size size = view()->bounds().size;
    // A square view counts as landscape. On a phone in portrait the cells are 85 + 16 = 101 wide
    // and 85 + 34 = 119 high.
    const PageGridRow row = PageGridRowFor(assetra::mui::IsPadIdiom(), size.height > size.width);
    TavexAssetraMuiGridViewMetrics m;
    m.variableRows = true;
    m.gridRows = 0;
    m.gridColumns = row.columns;
    m.tileWidth = m.tileHeight = static_cast<std::int32_t>(t);
    m.SetHorizontalBorder(row.sideBorder);
    m.SetVerticalBorder(row.endBorder);
    m.columnWidth = static_cast<float>(t + row.columnExtra);
    m.rowHeight = static_cast<float>(t + row.rowExtra);
    gridView()->setGridMetrics(m);
}

void TavexAssetraPageSelectionController::Show() {
    // Counted at every showing, so Add starts disabled when nothing is ticked; the view must be
    // loaded by now.
    const auto n = static_cast<std::uint32_t>(gridView()->selectedTiles().size());
    footerView()->add_button_setEnabled(n > 0);
    footerView()->updateSelectionCount(n);
    assetra::mui::SlideInFromRight(view());
}

void TavexAssetraPageSelectionController::Dismiss() {
    assetra::mui::SlideOutToRight(view());
    connection_ = nullptr;
    // Emptied before reloadData, so that getNumberOfTiles answers 0 by then.
    itemList_.clear();
    requestedAssets_.clear();
    currentAsset_.reset();
    gridView()->CancelAllPendingTasks();
    gridView()->clearTileSelectionSet();
    gridView()->reloadData();
    selectionClearedAction();
}

// ---- Tiles and thumbnails ---------------------------------------------------------------------------------

int TavexAssetraPageSelectionController::getNumberOfTiles(TavexAssetraMuiGridView&) {
    return static_cast<int>(itemList_.size());
}

TavexAssetraMuiGridViewTilePtr TavexAssetraPageSelectionController::getTileViewTileForCell(TavexAssetraMuiGridView& grid,
                                                                                          int cell) {
    if (cell < 0 || cell >= static_cast<int>(itemList_.size())) return nullptr;
    const auto& page = itemList_[cell];
    auto tile = std::dynamic_pointer_cast<TavexAssetraPageSelectionTile>(
        grid.dequeueReusableTileWithIdentifier(TavexAssetraPageSelectionTile::ReuseIdentifier()));
    if (!tile) tile = TavexAssetraPageSelectionTile::init();
    // A reused tile still carries its former page, so all three are set; a null thumbnail clears
    // the old picture.
    tile->setIdentifier(ns::Variant(page));
    tile->setLabelText(page->getName());
    tile->setThumbnailImage(page->thumbnail);
    return tile;
}

// 0 means that no request was made: the index is out of range, there is no connection or asset, or
// the page already has its picture.
std::uint32_t TavexAssetraPageSelectionController::CreateRequestIfNeededWithPriority(int index, int priority) {
    if (index < 0 || index >= static_cast<int>(itemList_.size()) || !connection_ || !currentAsset_) return 0;
    const auto& page = itemList_[index];
    if (page->thumbnail) return 0;
    return static_cast<std::uint32_t>(connection_->RequestGetPageThumbnail(
        currentAsset_->getItemPtr(), static_cast<unsigned long>(page->pageNumber), thumbnailMimeType_, priority,
        cloud::Rendition::ClassKind(kPageThumbnailClass)));
}

void TavexAssetraPageSelectionController::CancelRequest(std::uint32_t token) {
    if (connection_) connection_->Cancel(token);
}

void TavexAssetraPageSelectionController::ChangePriorityPriority(std::uint32_t token, int priority) {
    if (connection_) connection_->ChangePriority(token, priority);
}

void TavexAssetraPageSelectionController::handleGetPageThumbnail(unsigned long taskId, int,
                                                                 const std::shared_ptr<cloud::Item>&,
                                                                 unsigned long pageNumber, int,
                                                                 const ui::ImagePtr& image) {
    // Reported before the search, so the grid hears of the finished task even if no page matches.
    // The ID is narrowed to 32 bits just as CreateRequestIfNeededWithPriority narrows its token,
    // so the two agree.
    gridView()->TaskCompleted(static_cast<std::uint32_t>(taskId));
    for (const auto& page : itemList_) {
        if (static_cast<unsigned long>(page->pageNumber) != pageNumber) continue;
        // Kept on the page too, so that getTileViewTileForCell can use it if the page has no tile
        // now. A null image leaves the page open to another request.
        page->thumbnail = image;
        if (auto tile = std::dynamic_pointer_cast<TavexAssetraPageSelectionTile>(
                gridView()->getTileForIdentifier(ns::Variant(page))))
            tile->setThumbnailImage(image);
        return;
    }
}

// ---- Footer -----------------------------------------------------------------------------------------------

void TavexAssetraPageSelectionController::footer_add_button_clicked(const ns::ObjectPtr&) {
    gridView()->CancelAllPendingTasks();
    if (!currentAsset_) return;
    auto& info = currentAsset_->downloadInfo;
    // Cleared first so that the new choice replaces an earlier one instead of adding to it.
    info.renditionSelection.clear();
    for (const auto& selected : gridView()->selectedTiles())
        if (const auto page = PageOf(selected)) info.renditionSelection.push_back(static_cast<unsigned>(page->pageNumber));
    // Must be set before updateCurrentAsset, which would otherwise pick the same asset again.
    info.requestResolved = true;
    info.resultType = 2;
    updateCurrentAsset();
    if (currentAsset_) {
        updateHeaderLabel();
        // The selection still holds the previous asset's pages, so it is cleared before the grid
        // loads the new ones.
        gridView()->clearTileSelectionSet();
        gridView()->reloadData();
        selectionClearedAction();
        return;
    }
    if (auto d = delegate()) d->renditionSelectorSucceeded(*this);
}

void TavexAssetraPageSelectionController::footer_cancel_button_clicked(const ns::ObjectPtr&) {
    gridView()->CancelAllPendingTasks();
    // Nothing is undone here: choices stored by earlier presses of Add stay in their assets'
    // download information.
    if (auto d = delegate()) d->renditionSelectorWasCancelled(*this);
}
