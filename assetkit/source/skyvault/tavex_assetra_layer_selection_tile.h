#pragma once
// A full-width row of the layer chooser: a tick box, the layer's picture on a checkerboard inside a frame,
// and its name. Only taps on the box and the picture toggle it.
#include <memory>
#include <string>
#include "assetkit/source/views/tavex_assetra_mui_grid_view_tile.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

class TavexAssetraLayerSelectionTile : public TavexAssetraMuiGridViewTile {
public:
    static std::shared_ptr<TavexAssetraLayerSelectionTile> init();
    static const std::string& ReuseIdentifier();
    TavexAssetraLayerSelectionTile();

    ns::Variant identifier() const override { return identifier_; }
    void setIdentifier(ns::Variant identifier) { identifier_ = std::move(identifier); }
    ui::ImagePtr thumbnailImage() const { return thumbnail_->image(); }
    void setThumbnailImage(ui::ImagePtr image) { thumbnail_->setImage(std::move(image)); }
    std::string labelText() const { return tileLabel_->text(); }
    void setLabelText(const std::string& text) { tileLabel_->setText(text); }

    void setFrame(const cg::Rect& frame) override;
    void showTileAsSelected(bool animated) override;
    void showTileAsNormal(bool animated) override;
    // `location` in the tile's own coordinates.
    bool shouldProcessTapGesture(cg::Point location) const { return validTapArea_.contains(location); }

    const cg::Rect& validTapArea() const { return validTapArea_; }
    const ui::ImageViewPtr& background() const { return background_; }
    const ui::ImageViewPtr& thumbnail() const { return thumbnail_; }
    const ui::ImageViewPtr& tileBorder() const { return tileBorder_; }
    const ui::ImageViewPtr& checkboxNormal() const { return checkboxNormal_; }
    const ui::ImageViewPtr& checkboxSelected() const { return checkboxSelected_; }
    const ui::LabelPtr& tileLabel() const { return tileLabel_; }

private:
    // The parts; a tile is only whole once it is held by a shared pointer.
    void construct();

    ui::ImageViewPtr background_;
    ui::ImageViewPtr thumbnail_;
    ui::ImageViewPtr tileBorder_;
    ui::ImageViewPtr checkboxNormal_;
    ui::ImageViewPtr checkboxSelected_;
    ui::LabelPtr tileLabel_;
    cg::Rect validTapArea_;
    ns::Variant identifier_;
};
