#pragma once
// The rows of the layers panel: each holds a weak handle to one layer of the page's drawing, decides the
// row's heights and what may be done with the layer, and makes the row's cell. A drawing row per drawing
// layer, one photo row at the bottom. Rows store no layer index: commands look the layer up anew.

#include <memory>
#include <string>

#include "platform/uikit/table_view_cell.h"
#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/graphics/handle.h"

class IOSBasicGraphicView;
class LayersPanel;

class LayersPanelRowData : public std::enable_shared_from_this<LayersPanelRowData> {
public:
    explicit LayersPanelRowData(graphics::Handle<artwork::Layer> layer) : layerHandle_(std::move(layer)) {}
    virtual ~LayersPanelRowData() = default;

    // Null once the layer no longer exists.
    artwork::Layer* layer() const { return layerHandle_.get(); }
    bool expanded() const { return expanded_; }
    // Only the panel sets it, for the active layer's row.
    void setExpanded(bool expanded) { expanded_ = expanded; }

    // Points, in normal mode and in delete or merge mode.
    virtual float cellHeight() const;
    virtual float deleteModeCellHeight() const;
    virtual bool canDelete() const { return false; }
    virtual bool canReorder() const { return false; }
    bool canBeDragged() const { return canReorder(); }
    virtual ui::TableViewCellPtr createCellFor(LayersPanel& panel) { return nullptr; }
    virtual void performReorderOfRowTo(LayersPanel& panel, const LayersPanelRowData& target) {}
    // The thumbnail of the row's layer; null until the first cell.
    virtual std::shared_ptr<IOSBasicGraphicView> thumbnailView() const { return nullptr; }
    // Debug text: the class name, the row's address and the layer's address.
    std::string description() const;

protected:
    virtual const char* className() const { return "LayersPanelRowData"; }
    // The row unit: 45 on the pad, 37 on the phone.
    static float collapsedHeight();
    // The page open for editing has more than two layers in all, and this row's layer still exists.
    bool layerExistsBesideAnotherDrawingLayer() const;

private:
    graphics::Handle<artwork::Layer> layerHandle_;
    bool expanded_ = false;
};

class DrawLayerRowData : public LayersPanelRowData {
public:
    using LayersPanelRowData::LayersPanelRowData;
    static std::shared_ptr<DrawLayerRowData> createDrawLayerFor(graphics::Handle<artwork::Layer> layer);

    float cellHeight() const override;
    float deleteModeCellHeight() const override;
    bool canDelete() const override { return layerExistsBesideAnotherDrawingLayer(); }
    bool canReorder() const override { return layerExistsBesideAnotherDrawingLayer(); }
    ui::TableViewCellPtr createCellFor(LayersPanel& panel) override;
    void performReorderOfRowTo(LayersPanel& panel, const LayersPanelRowData& target) override;
    std::shared_ptr<IOSBasicGraphicView> thumbnailView() const override { return thumbnailView_; }
    // Made the first time a cell is made, with the frame of that cell's checker view.
    std::shared_ptr<IOSBasicGraphicView> thumbnailViewForFrame(const cg::Rect& frame);

protected:
    const char* className() const override { return "DrawLayerRowData"; }

private:
    std::shared_ptr<IOSBasicGraphicView> thumbnailView_;
};

class PhotoLayerRowData : public LayersPanelRowData {
public:
    using LayersPanelRowData::LayersPanelRowData;
    static std::shared_ptr<PhotoLayerRowData> createPhotoLayerFor(graphics::Handle<artwork::Layer> layer);

    float cellHeight() const override;
    float deleteModeCellHeight() const override;
    bool canDelete() const override { return hasImage(); }
    // The row's layer is the image layer and holds a picture.
    bool hasImage() const;
    ui::TableViewCellPtr createCellFor(LayersPanel& panel) override;
    std::shared_ptr<IOSBasicGraphicView> thumbnailView() const override { return thumbnailView_; }
    std::shared_ptr<IOSBasicGraphicView> thumbnailViewForFrame(const cg::Rect& frame);

protected:
    const char* className() const override { return "PhotoLayerRowData"; }

private:
    std::shared_ptr<IOSBasicGraphicView> thumbnailView_;
};

// A thumbnail view for a layer: transparent, drawing the layer's content without its own visibility,
// opacity and transform.
std::shared_ptr<IOSBasicGraphicView> makeLayerThumbnailView(const cg::Rect& frame, const artwork::Layer* layer);
