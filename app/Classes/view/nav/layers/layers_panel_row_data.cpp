/*
 * Gives layer rows their heights, cells, thumbnails and reordering. Making a cell runs in a fixed
 * order: a cell is reused or loaded, the row's thumbnail is created from that cell's checker frame
 * if the row has none yet, and then the cell receives a weak link to the panel and a shared link
 * to the row. The thumbnail stays with the row, so it outlives the cell that happens to show it.
 * Questions about the page go through the layers_panel functions, so they are answered from the
 * page open at that moment.
 */
#include "app/Classes/view/nav/layers/layers_panel_row_data.h"

#include <sstream>

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/view/nav/layers/draw_layer_view.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_page.h"
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"
#include "app/Classes/view/nav/layers/layers_panel_table_view.h"
#include "app/Classes/view/nav/layers/photo_layer_view.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace {

// Heights in points, phone and pad.
float byDevice(float phone, float pad) { return layers_panel::isPad() ? pad : phone; }

// A reused cell of the table, or a new one from the cell's interface file.
template <class Cell>
std::shared_ptr<Cell> dequeueOrLoad(LayersPanel& panel) {
    std::shared_ptr<Cell> cell;
    if (auto table = panel.tableView())
        cell = std::dynamic_pointer_cast<Cell>(table->dequeueReusableCellWithIdentifier(Cell::kInterfaceFile));
    // Reached when there is no table, no cell to reuse, or a reused cell of another class, which
    // the dynamic cast turns into null.
    if (!cell) {
        // The interface files are registered the first time one is found missing, since the load
        // below depends on them. The load can still give null, so both callers test for it.
        if (!kpx::UIViewHasNib(Cell::kInterfaceFile)) LayersPanel::registerInterfaceFiles();
        cell = std::dynamic_pointer_cast<Cell>(kpx::UIViewLoadFromNibNamed(Cell::kInterfaceFile));
    }
    return cell;
}

std::weak_ptr<LayersPanel> weakPanel(LayersPanel& panel) {
    // shared_from_this needs a panel already owned by a shared_ptr. Cells get a weak pointer so
    // that they don't keep the panel alive.
    return std::static_pointer_cast<LayersPanel>(panel.shared_from_this());
}

}  // namespace

std::shared_ptr<IOSBasicGraphicView> makeLayerThumbnailView(const cg::Rect& frame, const artwork::Layer* layer) {
    auto view = IOSBasicGraphicView::make(frame);
    view->setOpaque(false);
    view->setBackgroundColor(cg::Color::clear());
    // Touches pass through the thumbnail to the views around it.
    view->setUserInteractionEnabled(false);
    // A hidden or transparent layer still shows what it holds.
    view->setIgnoresRootProperties(true);
    view->setTarget(layer);
    return view;
}

// --- Base -----------------------------------------------------------------------------------------------

float LayersPanelRowData::collapsedHeight() { return byDevice(37, 45); }

float LayersPanelRowData::cellHeight() const { return collapsedHeight(); }

float LayersPanelRowData::deleteModeCellHeight() const { return collapsedHeight(); }

bool LayersPanelRowData::layerExistsBesideAnotherDrawingLayer() const {
    // The count includes the photo layer, so 2 means a photo layer and a single drawing layer,
    // which must stay. With 3 there is another drawing layer left, and the row may be deleted or
    // moved.
    return layer() && layers_panel::pageLayers() && layers_panel::layerCount() > 2;
}

std::string LayersPanelRowData::description() const {
    std::ostringstream text;
    text << className() << " " << std::hex << reinterpret_cast<std::uintptr_t>(this)
         << " layer=" << reinterpret_cast<std::uintptr_t>(layer());
    return text.str();
}

// --- Drawing rows ---------------------------------------------------------------------------------------

std::shared_ptr<DrawLayerRowData> DrawLayerRowData::createDrawLayerFor(graphics::Handle<artwork::Layer> layer) {
    return std::make_shared<DrawLayerRowData>(std::move(layer));
}

float DrawLayerRowData::cellHeight() const { return expanded() ? byDevice(75, 105) : collapsedHeight(); }

// An expanded row grows in delete mode on the phone, from 75 to 97; on the pad it is 105 in both
// modes.
float DrawLayerRowData::deleteModeCellHeight() const { return expanded() ? byDevice(97, 105) : collapsedHeight(); }

std::shared_ptr<IOSBasicGraphicView> DrawLayerRowData::thumbnailViewForFrame(const cg::Rect& frame) {
    // The frame counts only on the first call; later calls return the same view and ignore the
    // argument.
    if (!thumbnailView_) thumbnailView_ = makeLayerThumbnailView(frame, layer());
    return thumbnailView_;
}

ui::TableViewCellPtr DrawLayerRowData::createCellFor(LayersPanel& panel) {
    auto cell = dequeueOrLoad<DrawLayerView>(panel);
    if (!cell) return nullptr;
    const auto& checker = cell->outlets().checkerView;
    // Called for its effect: it fills thumbnailView_, which thumbnailView() hands out later.
    // Without a checker view the thumbnail starts with an empty frame.
    thumbnailViewForFrame(checker ? checker->frame() : cg::Rect{});
    cell->setLayersPanel(weakPanel(panel));
    cell->setRowData(std::static_pointer_cast<DrawLayerRowData>(shared_from_this()));
    return cell;
}

void DrawLayerRowData::performReorderOfRowTo(LayersPanel& panel, const LayersPanelRowData& target) {
    if (!layers_panel::pageLayers() || !layer() || !target.layer()) return;
    // Both indices are looked up now, because rows store none and earlier commands may have
    // shifted the layers.
    ReorderSketchLayerCommand::performWithSrcIndexDstIndex(layers_panel::indexOfLayer(layer()),
                                                           layers_panel::indexOfLayer(target.layer()));
    if (auto header = panel.tableHeader()) header->updateHeaderState(false);
}

// --- The photo row --------------------------------------------------------------------------------------

std::shared_ptr<PhotoLayerRowData> PhotoLayerRowData::createPhotoLayerFor(graphics::Handle<artwork::Layer> layer) {
    return std::make_shared<PhotoLayerRowData>(std::move(layer));
}

bool PhotoLayerRowData::hasImage() const {
    artwork::Layer* photo = layer();
    return photo && photo->isImageLayer() && photo->hasLayerImage();
}

float PhotoLayerRowData::cellHeight() const {
    // A row without a picture keeps the row unit, 37 or 45, even when expanded. With a picture it
    // is 40 or 50 collapsed and 75 or 105 expanded.
    if (!hasImage()) return collapsedHeight();
    return expanded() ? byDevice(75, 105) : byDevice(40, 50);
}

float PhotoLayerRowData::deleteModeCellHeight() const { return expanded() ? byDevice(97, 105) : collapsedHeight(); }

std::shared_ptr<IOSBasicGraphicView> PhotoLayerRowData::thumbnailViewForFrame(const cg::Rect& frame) {
    if (!thumbnailView_) thumbnailView_ = makeLayerThumbnailView(frame, layer());
    return thumbnailView_;
}

ui::TableViewCellPtr PhotoLayerRowData::createCellFor(LayersPanel& panel) {
    auto cell = dequeueOrLoad<PhotoLayerView>(panel);
    if (!cell) return nullptr;
    const auto& checker = cell->outlets().checkerViewSet;
    // As for drawing rows, the thumbnail is made before the row is handed to the cell.
    thumbnailViewForFrame(checker ? checker->frame() : cg::Rect{});
    cell->setLayersPanel(weakPanel(panel));
    cell->setRowData(std::static_pointer_cast<PhotoLayerRowData>(shared_from_this()));
    return cell;
}
