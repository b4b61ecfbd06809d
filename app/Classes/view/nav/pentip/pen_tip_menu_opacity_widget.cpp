/*
 * Builds a round preview from three stacked layers, a patterned image, a colour disc and a white
 * ring, and recolours the disc whenever the opacity or the colour changes. Both setters store
 * their value and go through one update, so they can be called in either order.
 */
#include "app/Classes/view/nav/pentip/pen_tip_menu_opacity_widget.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/bezier_path.h"
#include "platform/uikit/image.h"

PenTipMenuOpacityWidget::PenTipMenuOpacityWidget(const cg::Rect& frame) : ui::View(frame) {}

// The subviews are built here and not in the constructor; the setters dereference the disc, so
// they need a widget that came through this call.
std::shared_ptr<PenTipMenuOpacityWidget> PenTipMenuOpacityWidget::make(const cg::Rect& frame) {
    auto widget = std::make_shared<PenTipMenuOpacityWidget>(frame);
    widget->buildSubviews();
    return widget;
}

void PenTipMenuOpacityWidget::buildSubviews() {
    setBackgroundColor(cg::Color::clear());
    // Each corner radius is half its square's side (40 of 80, 35 of 70, 30 of 60), which makes
    // concentric circles around (40, 40).
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*this, 40, KPXViewConstants::panelBorderColor(), 5);

    backgroundImage_ = std::make_shared<ui::ImageView>(cg::Rect{10, 10, 60, 60});
    backgroundImage_->setBackgroundColor(kpx::UIColorWithHex(0x343434, 1));
    backgroundImage_->setImage(ui::Image::imageNamed("opacity_bg.png"));
    kpx::UIViewApplyRoundedCornerMask(*backgroundImage_, ui::RectCornerAllCorners, 30);
    addSubview(backgroundImage_);

    opacityView_ = ui::View::make({10, 10, 60, 60});
    opacityView_->setBackgroundColor(cg::Color::clear());
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*opacityView_, 30, kpx::UIColorWithHex(0, 0.1f), 1);
    addSubview(opacityView_);

    // Added last so that the ring lies over the colour's edge.
    whiteInnerBorder_ = ui::View::make({5, 5, 70, 70});
    whiteInnerBorder_->setUserInteractionEnabled(false);
    whiteInnerBorder_->setBackgroundColor(cg::Color::clear());
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*whiteInnerBorder_, 35, cg::Color::gray(1), 5);
    addSubview(whiteInnerBorder_);
}

void PenTipMenuOpacityWidget::setOpacity(float opacity) {
    opacity_ = opacity;
    updateOpacityView();
}

void PenTipMenuOpacityWidget::setColor(KPXColorValuePtr color) {
    color_ = std::move(color);
    updateOpacityView();
}

void PenTipMenuOpacityWidget::updateOpacityView() {
    // The opacity goes into the background colour and not the view's alpha, so the disc's thin
    // border does not fade with it.
    opacityView_->setBackgroundColor(color_ ? color_->asUIColorWithOpacity(opacity_) : cg::Color::clear());
}
