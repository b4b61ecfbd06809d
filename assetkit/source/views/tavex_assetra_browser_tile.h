#pragma once
// The thumbnail tile the kit's grids show: a picture on a background inside a border, a caption under it, an
// overlay laid exactly over the visible picture, an optional info badge under its left corner and a
// selection mark that fades in and out.

#include <functional>
#include <memory>
#include <string>

#include "assetkit/source/views/tavex_assetra_mui_grid_view_tile.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

class TavexAssetraBrowserTile : public TavexAssetraMuiGridViewTile {
public:
    using InfoClickAction = std::function<void(TavexAssetraBrowserTile&)>;

    static std::shared_ptr<TavexAssetraBrowserTile> initWithThumbnailSize(cg::Size size);
    static std::shared_ptr<TavexAssetraBrowserTile> initInfoTileWithThumbnailSize(cg::Size size);
    static std::shared_ptr<TavexAssetraBrowserTile> initWithThumbnailSizeAddInfo(cg::Size size, bool addInfo);
    TavexAssetraBrowserTile();

    void setThumbnailImage(ui::ImagePtr image);
    void setOverlayImage(ui::ImagePtr image);
    void setLabelText(const std::string& text);

    ns::Variant identifier() const override { return identifier_; }
    void setIdentifier(ns::Variant identifier) { identifier_ = std::move(identifier); }
    const InfoClickAction& info_click_action() const { return infoClickAction_; }
    void setInfo_click_action(InfoClickAction action) { infoClickAction_ = std::move(action); }

    void showTileAsSelected(bool animated) override;
    void showTileAsNormal(bool animated) override;
    void Update(bool immediate);
    void AnimationEnded(bool finished);
    bool isSelectedLook() const { return isSelected_; }

    // Where an aspect-fit image shows inside an image view, in the view's own coordinates.
    static cg::Rect frameForImageInImageViewAspectFit(const ui::ImagePtr& image, const ui::ImageView& view);
    void sizeOptionalOverlay();
    void InfoBadgeClick();

    void layoutSubviews() override;
    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;

    // The parts, for the screens that dress a tile and for tests.
    const ui::ImageViewPtr& background() const { return background_; }
    const ui::ImageViewPtr& thumbnail() const { return thumbnail_; }
    const ui::ImageViewPtr& optionalOverlay() const { return optionalOverlay_; }
    const ui::ImageViewPtr& tileBorder() const { return tileBorder_; }
    const ui::ImageViewPtr& tileSelection() const { return tileSelection_; }
    const ui::LabelPtr& tileLabel() const { return tileLabel_; }
    const ui::ButtonPtr& infoBadge() const { return infoBadge_; }

    static constexpr double kSelectionFadeDuration = 0.15;

protected:
    void construct(cg::Size thumbnailSize, bool addInfo);

private:
    ui::ImageViewPtr background_;
    ui::ImageViewPtr thumbnail_;
    ui::ImageViewPtr optionalOverlay_;
    ui::ImageViewPtr tileBorder_;
    ui::ImageViewPtr tileSelection_;
    ui::LabelPtr tileLabel_;
    ui::ButtonPtr infoBadge_;
    bool isSelected_ = false;
    ns::Variant identifier_;
    InfoClickAction infoClickAction_;
};

using TavexAssetraBrowserTilePtr = std::shared_ptr<TavexAssetraBrowserTile>;
