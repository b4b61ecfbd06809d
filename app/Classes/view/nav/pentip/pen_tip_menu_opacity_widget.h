#pragma once
// The pen-tip menu's opacity preview: the colour at the opacity being set, in a ringed disc over a dark
// pattern that shows through as much as the colour lets it. Display only. The widget keeps its own reference
// to the colour, so a caller that lets go of it leaves the preview intact.

#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/view.h"

class PenTipMenuOpacityWidget : public ui::View {
public:
    // Use make, which builds the subviews; the inner geometry is laid out for 80 × 80.
    explicit PenTipMenuOpacityWidget(const cg::Rect& frame);
    static std::shared_ptr<PenTipMenuOpacityWidget> make(const cg::Rect& frame);

    float opacity() const { return opacity_; }
    // Both setters recolour the disc from the two stored values; without a colour the disc stays empty.
    void setOpacity(float opacity);
    const KPXColorValuePtr& color() const { return color_; }
    void setColor(KPXColorValuePtr color);

    const ui::ViewPtr& whiteInnerBorder() const { return whiteInnerBorder_; }
    const ui::ViewPtr& opacityView() const { return opacityView_; }
    const std::shared_ptr<ui::ImageView>& backgroundImage() const { return backgroundImage_; }

private:
    void buildSubviews();
    void updateOpacityView();

    float opacity_ = 0;
    KPXColorValuePtr color_;
    ui::ViewPtr whiteInnerBorder_;
    ui::ViewPtr opacityView_;
    std::shared_ptr<ui::ImageView> backgroundImage_;
};
