/*
 * Lets the user choose the layers for a rendition of each requested asset, one asset at a time.
 * setRequestedAssets picks an unresolved layered asset, lists its layers and selects the visible
 * ones; a tap on a layer updates the preview and the Add button. Add stores the selection in the
 * asset's downloadInfo and moves on to the next asset, telling the delegate when none is left. The
 * grid holds the selection, and the other methods read it from there. The view must be loaded
 * before assets are set, and Dismiss empties the controller for its next use.
 */
#include "assetkit/source/skyvault/tavex_assetra_layer_selection_controller.h"

#include <cmath>

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/skyvault/tavex_assetra_layer_selection_tile.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_controller.h"
#include "assetkit/source/views/side_slide.h"
#include "assetkit/source/views/tavex_assetra_browser_footer.h"
#include "platform/foundation/format.h"

using assetra::mui::Session;
namespace cloud = assetra::mui::cloud;

namespace {

// Scaled by the session's animation multiplier when the fold runs.
constexpr double kFoldSeconds = 0.3;
// The shadow under the preview pane, which stays in view with the title bar when the pane is folded.
constexpr double kShadowHeight = 3;

// Gives null when the variant holds no layer, so callers test the result.
TavexAssetraLayerSelectionItemIdentifierPtr LayerOf(const ns::Variant& value) {
    return value.objectAs<TavexAssetraLayerSelectionItemIdentifier>();
}

std::string Translated(const char* zstring) { return Session::Acquire().GetLocalization().TranslateZString(zstring); }

ui::LabelPtr PaneTitle(const cg::Rect& frame, bool pad) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTextColor(cg::Color::gray(1));
    label->setBackgroundColor(cg::Color::clear());
    label->setFont({"HelveticaNeue-Bold", pad ? 17.0 : 14.0});
    // Cutting the middle of a long title keeps both its start and its end readable.
    label->setLineBreakMode(cg::LineBreakMode::TruncateMiddle);
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    return label;
}

ui::ViewPtr TitleBar(double width, double height) {
    auto bar = ui::View::make({0, 0, width, height});
    bar->setBackgroundColor(cg::Color::gray(0.22));
    bar->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    return bar;
}

}  // namespace

std::shared_ptr<TavexAssetraLayerSelectionController> TavexAssetraLayerSelectionController::init() {
    return std::make_shared<TavexAssetraLayerSelectionController>();
}

double TavexAssetraLayerSelectionController::thumbnailSize() { return assetra::mui::IsPadIdiom() ? 145 : 85; }

std::optional<std::string> TavexAssetraLayerSelectionController::getMimeTypeFromDownloadType(int type) {
    // Shares the browser controller's mapping, so both screens name a type alike.
    return TavexAssetraSVBController::getMimeTypeFromDownloadType(type);
}

cg::Size TavexAssetraLayerSelectionController::getButtonLabelSize(const ui::Button& button) {
    return TavexAssetraBrowserFooter::getButtonLabelSize(button);
}

unsigned TavexAssetraLayerSelectionController::supportedInterfaceOrientations() const {
    return Session::Acquire().SupportedInterfaceOrientations();
}

bool TavexAssetraLayerSelectionController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return Session::Acquire().ShouldAutorotateToInterfaceOrientation(static_cast<int>(o));
}

// ---- Interface --------------------------------------------------------------------------------------------

// The screen's interface, pad or phone: the main view with the preview and selection panes over a footer
// of Cancel and Add.
void TavexAssetraLayerSelectionController::loadView() {
    const bool pad = assetra::mui::IsPadIdiom();
    // These are only starting sizes. The resizing masks and viewIsLayingOut fit the views to the
    // real screen later.
    const double W = pad ? 768 : 320, H = pad ? 1004 : 460;
    const double footerHeight = pad ? 60 : 50, barHeight = pad ? 44 : 34;
    const auto flexible = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;

    auto root = std::make_shared<TavexAssetraContentView>(cg::Rect(0, 0, W, H));
    root->setBackgroundColor(cg::Color::gray(0.15));
    root->setAutoresizingMask(flexible);

    mainView_ = ui::View::make({0, 0, W, H - footerHeight});
    mainView_->setAutoresizingMask(flexible);
    mainView_->setClipsToBounds(true);

    // The panes start as equal halves of what the footer leaves: on a phone (460 - 50) / 2 = 205
    // points each.
    const double paneHeight = (H - footerHeight) / 2;
    previewPane_ = ui::View::make({0, 0, W, paneHeight});
    previewPane_->setClipsToBounds(true);
    previewTitleView_ = TitleBar(W, barHeight);
    // Leaves 12 points at either end and room for the square fold button: 320 - 24 - 34 = 262 on a
    // phone.
    previewPaneTitle_ = PaneTitle({12, 0, W - 24 - barHeight, barHeight}, pad);
    previewTitleView_->addSubview(previewPaneTitle_);
    showHidePreviewButton_ = std::make_shared<ui::Button>(cg::Rect(W - barHeight, 0, barHeight, barHeight));
    showHidePreviewButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    showHidePreviewButton_->setFont({"HelveticaNeue-Bold", pad ? 17.0 : 14.0});
    // Open: the fold arrow points up; folded: down.
    showHidePreviewButton_->setTitle("\u25B2", ui::ControlStateNormal);
    showHidePreviewButton_->setTitle("\u25BC", ui::ControlStateSelected);
    showHidePreviewButton_->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    previewTitleView_->addSubview(showHidePreviewButton_);
    preview_ = std::make_shared<ui::ImageView>(ui::ImagePtr());
    // Fills the pane between the title bar and the shadow: 205 - 34 - 3 = 168 points high on a
    // phone.
    preview_->setFrame({0, barHeight, W, paneHeight - barHeight - kShadowHeight});
    preview_->setAutoresizingMask(flexible);
    preview_->setBackgroundColor(cg::Color::gray(0.1));
    activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    // Needs the preview's frame, so it comes after that is set; the four flexible margins below
    // then keep the indicator centred.
    activityIndicator_->setCenter(preview_->center());
    activityIndicator_->setAutoresizingMask(
        ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
        ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    activityIndicator_->setHidesWhenStopped(true);
    shadowView_ = ui::View::make({0, paneHeight - kShadowHeight, W, kShadowHeight});
    shadowView_->setBackgroundColor(cg::Color::gray(0.05));
    // The flexible top margin ties the shadow to the pane's lower edge, so it moves up with that
    // edge when the pane folds.
    shadowView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    previewPane_->addSubview(preview_);
    previewPane_->addSubview(activityIndicator_);
    previewPane_->addSubview(shadowView_);
    // Added last so that the title bar and its fold button lie above the preview and stay
    // reachable while the pane shrinks.
    previewPane_->addSubview(previewTitleView_);

    selectionPane_ = ui::View::make({0, paneHeight, W, paneHeight});
    auto layersBar = TitleBar(W, barHeight);
    layersPaneTitle_ = PaneTitle({12, 0, W - 24, barHeight}, pad);
    layersBar->addSubview(layersPaneTitle_);
    gridView_ = TavexAssetraAsyncGridView::make({0, barHeight, W, paneHeight - barHeight});
    gridView_->setAutoresizingMask(flexible);
    gridView_->setBackgroundColor(cg::Color::gray(0.15));
    selectionPane_->addSubview(gridView_);
    // Added after the grid, so the bar lies above any tiles that scroll beneath it.
    selectionPane_->addSubview(layersBar);

    mainView_->addSubview(previewPane_);
    mainView_->addSubview(selectionPane_);

    footerView_ = ui::View::make({0, H - footerHeight, W, footerHeight});
    footerView_->setBackgroundColor(cg::Color::gray(0.18));
    footerView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    cancelButton_ = TavexAssetraBrowserFooter::makeFooterButton(pad);
    addCompButton_ = TavexAssetraBrowserFooter::makeFooterButton(pad);
    footerView_->addSubview(cancelButton_);
    footerView_->addSubview(addCompButton_);

    root->addSubview(mainView_);
    root->addSubview(footerView_);
    setView(root);
}

void TavexAssetraLayerSelectionController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The views are given weak references only. Strong ones would form a cycle, as the controller
    // owns these views.
    auto self = std::static_pointer_cast<TavexAssetraLayerSelectionController>(shared_from_this());
    if (auto content = std::dynamic_pointer_cast<TavexAssetraContentView>(view()))
        content->setDelegate(std::weak_ptr<TavexAssetraContentViewDelegate>(self));
    gridView_->setDataSource(std::weak_ptr<TavexAssetraMuiGridViewDelegate>(self));
    gridView_->setAsync_delegate(std::weak_ptr<TavexAssetraMuiAsyncDataView>(self));
    // A composition can take several layers, so tiles are selected independently of each other.
    gridView_->setMultiSelect(true);
    // A stray tap between the rows must not throw away the user's choice of layers.
    gridView_->setTappingOffTileClearsSelection(false);
    preview_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    // The buttons find their actions by these strings, so each name registered here must match the
    // one given to addTarget below exactly.
    registerSelector("cancelButtonClicked:", [this](const ns::Variant& s) { cancelButtonClicked(s.object()); });
    registerSelector("addCompButtonClicked:", [this](const ns::Variant& s) { addCompButtonClicked(s.object()); });
    registerSelector("showHidePreviewPaneClicked:",
                     [this](const ns::Variant& s) { showHidePreviewPaneClicked(s.object()); });
    cancelButton_->addTarget(weakSelf(), "cancelButtonClicked:", ui::ControlEventTouchUpInside);
    addCompButton_->addTarget(weakSelf(), "addCompButtonClicked:", ui::ControlEventTouchUpInside);
    showHidePreviewButton_->addTarget(weakSelf(), "showHidePreviewPaneClicked:", ui::ControlEventTouchUpInside);
    // Reads the selection pane's frame, so it can run only once loadView has built the panes.
    setGridMetrics();
}

void TavexAssetraLayerSelectionController::didReceiveMemoryWarning() {
    // The connection is null after Dismiss, hence the test here and in the other methods that use
    // it.
    if (connection_) connection_->HandleMemoryWarning();
}

// ---- Layout -----------------------------------------------------------------------------------------------

cg::Rect TavexAssetraLayerSelectionController::portraitPreviewFrame(double width, double height) const {
    // A folded pane keeps its title bar and shadow: 34 + 3 = 37 points on a phone, 44 + 3 = 47 on
    // a pad. Unfolded, it takes half the height. Layout and the fold animation both use this
    // frame, so they end at the same place.
    if (previewPaneHidden_) return {0, 0, width, previewTitleView_->frame().size.height + kShadowHeight};
    return {0, 0, width, height / 2};
}

// Stacks the panes when the main view is higher than wide and sets them side by side otherwise, a
// square view included. It runs again on later layouts, so whatever it sets must follow from the
// current size and fold state alone.
void TavexAssetraLayerSelectionController::viewIsLayingOut() {
    const cg::Size size = mainView_ ? mainView_->bounds().size : cg::Size();
    const double W = size.width, H = size.height;
    if (mainView_ && W < H) {
        showHidePreviewButton_->setHidden(false);
        shadowView_->setHidden(false);
        preview_->setHidden(previewPaneHidden_);
        const cg::Rect previewFrame = portraitPreviewFrame(W, H);
        const double P = previewFrame.size.height;
        previewPane_->setFrame(previewFrame);
        // The selection pane takes what the preview leaves: of 410 points, 205 with the preview
        // open and 373 with it folded.
        selectionPane_->setFrame({0, P, W, H - P});
    } else {
        showHidePreviewButton_->setHidden(true);
        shadowView_->setHidden(true);
        // Side by side, the preview shows even if it was folded. previewPaneHidden_ is left alone,
        // so the fold returns with the upright layout.
        preview_->setHidden(false);
        previewPane_->setFrame({0, 0, W / 2, H});
        selectionPane_->setFrame({W / 2, 0, W / 2, H});
    }
    addCompButton_->setTitle(Translated("$$$/AssetraMui/Button/Title/Add=Add"), ui::ControlStateNormal);
    cancelButton_->setTitle(Translated("$$$/AssetraMui/Button/Title/Cancel=Cancel"), ui::ControlStateNormal);
    // The buttons meet around the footer's middle with a gap of 10 points, Cancel to the left and
    // Add to the right. Each keeps its own width, so titles of unequal length do not shift the
    // gap.
    const double mx = footerView_->frame().size.width / 2, my = footerView_->frame().size.height / 2;
    const cg::Size add = addCompButton_->frame().size, cancel = cancelButton_->frame().size;
    const double y = my - cancel.height / 2;
    addCompButton_->setFrame({mx + 5, y, add.width, add.height});
    cancelButton_->setFrame({mx - 5 - cancel.width, y, cancel.width, cancel.height});
    // Comes after the panes are placed, because the tile width follows from the selection pane's
    // new width.
    setGridMetrics();
}

// Lays the layers out in a single column, each row as wide as the pane less its borders. A phone
// pane of 320 points gives tiles of 280 by 85 in rows of 105, the border of 20 being added as
// spacing; a pad pane of 768 gives 688 by 145 in rows of 185.
void TavexAssetraLayerSelectionController::setGridMetrics() {
    // Layout may ask for this before the grid exists.
    if (!gridView_) return;
    const double t = thumbnailSize();
    const std::int32_t b = assetra::mui::IsPadIdiom() ? 40 : 20;
    TavexAssetraMuiGridViewMetrics m;
    m.variableRows = true;
    m.gridRows = 0;
    m.gridColumns = 1;
    m.SetHorizontalBorder(b);
    m.SetVerticalBorder(b);
    m.tileWidth = static_cast<std::int32_t>(std::lround(selectionPane_->frame().size.width - 2 * b));
    m.tileHeight = static_cast<std::int32_t>(t);
    m.columnWidth = static_cast<float>(m.tileWidth);
    m.rowHeight = static_cast<float>(t + b);
    gridView_->setGridMetrics(m);
}

// Folds or unfolds the preview with an animation. The button's selected state is turned first and
// previewPaneHidden_ copied from it; the two must agree, as one picks the arrow and the other the
// layout.
void TavexAssetraLayerSelectionController::showHidePreviewPaneClicked(const ns::ObjectPtr&) {
    showHidePreviewButton_->setSelected(!showHidePreviewButton_->isSelected());
    previewPaneHidden_ = showHidePreviewButton_->isSelected();
    const cg::Size size = mainView_->bounds().size;
    // Must follow the change of the flag, since portraitPreviewFrame reads it to give the frame
    // the pane is moving to.
    const cg::Rect previewFrame = portraitPreviewFrame(size.width, size.height);
    const double P = previewFrame.size.height;
    const cg::Rect selectionFrame(0, P, size.width, size.height - P);
    // When unfolding, the picture has to be visible before the pane grows; when folding, it is
    // hidden only after the pane has closed.
    if (!previewPaneHidden_) preview_->setHidden(false);
    auto previewPane = previewPane_, selectionPane = selectionPane_;
    // The completion block holds the controller weakly, so a running animation does not keep it
    // alive.
    std::weak_ptr<TavexAssetraLayerSelectionController> weak =
        std::static_pointer_cast<TavexAssetraLayerSelectionController>(shared_from_this());
    ui::View::animateWithDuration(
        kFoldSeconds * Session::Acquire().AnimationTimeMultiplier(), 0, ui::ViewAnimationOptionCurveEaseIn,
        [previewPane, selectionPane, previewFrame, selectionFrame] {
            previewPane->setFrame(previewFrame);
            selectionPane->setFrame(selectionFrame);
        },
        [weak](bool) {
            auto self = weak.lock();
            // The flag is read again because another tap during the animation may have unfolded
            // the pane, and the picture must then stay visible.
            if (self && self->previewPaneHidden_) self->preview_->setHidden(true);
        });
}

// ---- Use ----------------------------------------------------------------------------------------------------

void TavexAssetraLayerSelectionController::Show() {
    // Only brings the view in and titles the layer pane; the assets and the preview's title come
    // through setRequestedAssets.
    assetra::mui::SlideInFromRight(view());
    layersPaneTitle_->setText(Translated("$$$/AssetraMui/LayerSelector/LayersTitle=Visible Layers"));
}

// Slides the view out and returns the controller to its empty state.
void TavexAssetraLayerSelectionController::Dismiss() {
    assetra::mui::SlideOutToRight(view());
    connection_ = nullptr;
    // The data is cleared before the reload at the end, so that the grid then counts no tiles and
    // asks for none of the old layers.
    itemList_.clear();
    requestedAssets_.clear();
    currentAsset_.reset();
    previewTaskID_ = 0;
    previewPaneHidden_ = false;
    // Set together with the flag above, or the arrow would show a folded pane where the layout
    // opens it.
    showHidePreviewButton_->setSelected(false);
    // The next use opens with the preview unfolded.
    view()->setNeedsLayout();
    gridView_->CancelAllPendingTasks();
    gridView_->clearTileSelectionSet();
    gridView_->reloadData();
}

// Replaces the whole list and starts with its first asset in need of a choice. If there is none,
// no asset is current and the grid has no tiles; the delegate is not told here, only from the
// buttons.
void TavexAssetraLayerSelectionController::setRequestedAssets(std::vector<TavexAssetraSVBItemIdentifierPtr> assets) {
    requestedAssets_ = std::move(assets);
    updateCurrentAsset();
    updateHeaderLabel();
    setGridMetrics();
}

// Finds the next asset that still needs a choice of layers and fills the grid's data from it. With
// no such asset, currentAsset_ stays empty, which addCompButtonClicked takes as the end of the
// work.
void TavexAssetraLayerSelectionController::updateCurrentAsset() {
    itemList_.clear();
    currentAsset_.reset();
    // Goes from the last request to the first: of A, B and C with only A and C layered, C comes
    // first, then A once C is resolved.
    for (auto it = requestedAssets_.rbegin(); it != requestedAssets_.rend(); ++it) {
        const auto asset = cloud::CastToAsset((*it)->getItemPtr());
        // The cast gives null for an item that is no asset, so it is tested before the layer list
        // is asked for.
        if (!(*it)->downloadInfo.requestResolved && asset && asset->HasLayerInfoList()) {
            currentAsset_ = *it;
            break;
        }
    }
    if (currentAsset_) {
        const auto asset = cloud::CastToAsset(currentAsset_->getItemPtr());
        const int count = static_cast<int>(asset->GetLayerInfoList().size());
        for (int i = 0; i < count; ++i) {
            auto layer = std::make_shared<TavexAssetraLayerSelectionItemIdentifier>(asset, i);
            itemList_.push_back(layer);
            // Starts from the layers visible in the file. Selections are added to those already in
            // the grid, so the previous asset's must have been cleared first.
            if (layer->getIsVisible()) gridView_->select(ns::Variant(layer));
        }
        // Reads the grid's selection, so it has to follow the loop that fills it.
        queryForNewComp();
    }
    // Runs without a current asset too, so that the button matches whatever selection is left.
    refreshAddButton();
}

void TavexAssetraLayerSelectionController::updateHeaderLabel() {
    // Without a current asset the old title stays.
    if (!currentAsset_) return;
    previewPaneTitle_->setText(
        ns::format(Translated("$$$/AssetraMui/LayerSelector/PreviewTitle=Preview Comp of %@ "),
                   currentAsset_->getItemPtr()->GetName()));
}

void TavexAssetraLayerSelectionController::refreshAddButton() {
    // At least one layer must be selected before Add can be used.
    addCompButton_->setEnabled(!gridView_->selectedTiles().empty());
}

// Turns the grid's selected identifiers back into layer numbers, in the order the grid gives them.
// Entries that hold no layer are skipped.
std::vector<unsigned> TavexAssetraLayerSelectionController::selectedLayerIndices() const {
    std::vector<unsigned> indices;
    for (const auto& selected : gridView_->selectedTiles())
        if (const auto layer = LayerOf(selected)) indices.push_back(layer->getLayerIndex());
    return indices;
}

void TavexAssetraLayerSelectionController::queryForNewComp() {
    if (previewTaskID_ != 0) {
        if (connection_) connection_->Cancel(previewTaskID_);
        previewTaskID_ = 0;
    }
    const auto item = currentAsset_ ? currentAsset_->getItemPtr() : nullptr;
    // With no current asset, item is null here.
    const auto layers = assetra::mui::GetRenditionLayerListForAsset(item, selectedLayerIndices());
    // The service renders no composition of chosen layers: the asset's own thumbnail stands for it.
    updatePreview(layers.empty() ? nullptr : cloud::GetThumbnail(item));
    // The picture was set directly above, so there is nothing left to wait for.
    activityIndicator_->stopAnimating();
}

void TavexAssetraLayerSelectionController::updatePreview(ui::ImagePtr image) { preview_->setImage(std::move(image)); }

// ---- Grid ---------------------------------------------------------------------------------------------------

int TavexAssetraLayerSelectionController::getNumberOfTiles(TavexAssetraMuiGridView&) {
    // The grid may ask while no asset is current, as it does after Dismiss.
    if (!currentAsset_) return 0;
    return static_cast<int>(currentAsset_->getLayerCount());
}

TavexAssetraMuiGridViewTilePtr TavexAssetraLayerSelectionController::dequeueReusableTileWithIdentifier(
    const std::string& identifier) {
    auto tile = std::dynamic_pointer_cast<TavexAssetraLayerSelectionTile>(
        gridView_->dequeueReusableTileWithIdentifier(identifier));
    // A reused tile still carries the picture of the layer it showed before, which must not appear
    // under another layer's name.
    if (tile) tile->setThumbnailImage(nullptr);
    return tile;
}

TavexAssetraMuiGridViewTilePtr TavexAssetraLayerSelectionController::getTileViewTileForCell(TavexAssetraMuiGridView&,
                                                                                           int cell) {
    // The tile count comes from the asset and the tiles from itemList_, so a cell outside the list
    // is answered with no tile.
    if (cell < 0 || cell >= static_cast<int>(itemList_.size())) return nullptr;
    const auto& layer = itemList_[cell];
    auto tile = std::dynamic_pointer_cast<TavexAssetraLayerSelectionTile>(
        dequeueReusableTileWithIdentifier(TavexAssetraLayerSelectionTile::ReuseIdentifier()));
    // Nothing to reuse, or a tile of another class: a new one is made.
    if (!tile) tile = TavexAssetraLayerSelectionTile::init();
    // This identifier is what the selection is made of; selectedLayerIndices later reads the layer
    // back out of it.
    tile->setIdentifier(ns::Variant(layer));
    tile->setLabelText(layer->getName());
    // May still be null; handleGetLayerThumbnail reloads the grid when the picture arrives.
    tile->setThumbnailImage(layer->thumbnail);
    return tile;
}

// The tile's number is not needed, since the new selection is read from the grid as a whole.
void TavexAssetraLayerSelectionController::singleTapOnTileAction(int) {
    refreshAddButton();
    activityIndicator_->startAnimating();
    queryForNewComp();
}

void TavexAssetraLayerSelectionController::selectionClearedAction() { addCompButton_->setEnabled(false); }

bool TavexAssetraLayerSelectionController::shouldProcessTapGestureLocation(TavexAssetraMuiGridViewTile& tile,
                                                                          cg::Point location) {
    // A layer row decides for itself which spots react to a tap; a tile of another class takes
    // them all.
    if (auto* row = dynamic_cast<TavexAssetraLayerSelectionTile*>(&tile)) return row->shouldProcessTapGesture(location);
    return true;
}

void TavexAssetraLayerSelectionController::CancelRequest(std::uint32_t token) {
    if (connection_) connection_->Cancel(token);
}

void TavexAssetraLayerSelectionController::ChangePriorityPriority(std::uint32_t token, int priority) {
    if (connection_) connection_->ChangePriority(token, priority);
}

// Sorts an answer by its task id alone: it belongs either to the preview or to one layer of the
// list. The result code is not looked at, so the image is stored as it comes.
void TavexAssetraLayerSelectionController::handleGetLayerThumbnail(unsigned long taskId, int,
                                                                   const std::shared_ptr<cloud::Item>&, int,
                                                                   const ui::ImagePtr& image) {
    if (taskId == previewTaskID_) {
        activityIndicator_->stopAnimating();
        updatePreview(image);
        previewTaskID_ = 0;
        return;
    }
    // The grid is told even if no layer matches below, so that it does not go on counting the task
    // as pending.
    gridView_->TaskCompleted(static_cast<std::uint32_t>(taskId));
    for (const auto& layer : itemList_) {
        if (layer->taskID != taskId) continue;
        layer->thumbnail = image;
        // Cleared so that the layer no longer counts as waiting for this task.
        layer->taskID = 0;
        // The reload makes the grid ask for its tiles again, and getTileViewTileForCell then hands
        // out the new picture.
        gridView_->reloadData();
        return;
    }
}

// ---- Buttons ------------------------------------------------------------------------------------------------

void TavexAssetraLayerSelectionController::addCompButtonClicked(const ns::ObjectPtr&) {
    activityIndicator_->stopAnimating();
    gridView_->CancelAllPendingTasks();
    if (!currentAsset_) return;
    auto& info = currentAsset_->downloadInfo;
    // Has to be read before the selection is cleared below, or the list would be built from no
    // layers.
    info.renditionSelection = assetra::mui::GetRenditionLayerListForAsset(currentAsset_->getItemPtr(), selectedLayerIndices());
    // updateCurrentAsset passes over resolved requests; without this mark it would offer the same
    // asset again.
    info.requestResolved = true;
    info.resultType = 1;
    // Emptied before the next asset selects its visible layers, so that the two choices do not
    // mix.
    gridView_->clearTileSelectionSet();
    updatePreview(nullptr);
    updateCurrentAsset();
    // Another asset is waiting: the screen stays open with its title and layers, and the delegate
    // is not called yet.
    if (currentAsset_) {
        updateHeaderLabel();
        gridView_->reloadData();
        return;
    }
    // The delegate may be gone, so it is tested before the call.
    if (auto d = delegate()) d->renditionSelectorSucceeded(*this);
}

// Stops the pending work and leaves the rest to the delegate. Assets already settled with Add keep
// their stored choice and stay marked as resolved, and the list is kept until Dismiss clears it.
void TavexAssetraLayerSelectionController::cancelButtonClicked(const ns::ObjectPtr&) {
    gridView_->CancelAllPendingTasks();
    updatePreview(nullptr);
    activityIndicator_->stopAnimating();
    if (auto d = delegate()) d->renditionSelectorWasCancelled(*this);
}
