/*
 * Builds a bordered box with an arrow around a controller's view and places it beside a rectangle
 * in the visible screen. Presenting turns the arrow, computes both frames in the coordinates of
 * the caller's view, converts the box to the host view and then shifts it sideways onto the
 * screen. Alpha doubles as the visible state: presenting sets it to 1, dismissing to 0, and the
 * touch handling and the fade's completion go by it. Later offsets build on the frames presenting
 * leaves, so they belong after it.
 */
#include "framework/Classes/uikit/kpx_any_popover_view.h"

#include <cmath>
#include <numbers>

#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace {

const cg::Float kPopoverBorder = KPXViewConstants::panelBorderPadding();

// A quarter turn leaves rounding noise in a frame's size; whole points must stay whole.
cg::Float snapped(cg::Float v) {
    // Noise matters because integral() rounds outwards: a width of 30.0000001 would become 31. A
    // true fraction such as 30.5 is returned unchanged.
    const cg::Float r = std::round(v);
    return std::abs(v - r) < 1e-6 ? r : v;
}

}  // namespace

std::shared_ptr<KPXAnyPopoverView> KPXAnyPopoverView::makeWithContentViewController(
    const ui::ViewControllerPtr& controller) {
    const ui::ViewPtr content = controller ? controller->view() : nullptr;
    const cg::Rect b = content ? content->bounds() : cg::Rect{};
    auto popover = std::make_shared<KPXAnyPopoverView>(
        cg::Rect{b.minX(), b.minY(), b.width() + 2 * kPopoverBorder, b.height() + 2 * kPopoverBorder});
    popover->setBackgroundColor(KPXViewConstants::panelBorderColor());

    auto arrow = std::make_shared<ui::ImageView>(ui::Image::imageNamed("kpx_popover_bg_arrow.png"));
    arrow->setBackgroundColor(cg::Color::clear());
    const cg::Rect pf = popover->frame();
    const cg::Rect af = arrow->frame();
    // The arrow starts out pointing down, overlapping the bottom border so that no gap shows
    // between them.
    arrow->setFrame({pf.width() / 2 - af.width() / 2, pf.height() - kPopoverBorder, af.width(), af.height()});
    popover->addSubview(arrow);
    popover->arrowView_ = arrow;

    if (content) {
        content->setFrame({kPopoverBorder, kPopoverBorder, b.width(), b.height()});
        popover->addSubview(content);
    }
    popover->contentView_ = content;
    return popover;
}

KPXAnyPopoverView::KPXAnyPopoverView(const cg::Rect& frame) : ui::View(frame) {}

ui::ViewPtr KPXAnyPopoverView::hostView() {
    auto window = ui::Application::sharedApplication()->keyWindow();
    if (!window) return nullptr;
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    if (!navigation) return nullptr;
    auto visible = navigation->visibleViewController();
    return visible ? visible->view() : nullptr;
}

void KPXAnyPopoverView::presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(const cg::Rect& r,
                                                                                   const ui::View* view,
                                                                                   unsigned directions, bool) {
    setAlpha(1);
    const cg::Float pw = frame().width();
    const cg::Float ph = frame().height();
    auto& arrow = *arrowView_;
    // Built from identity on every call, so a turn from an earlier presentation does not add up.
    cg::AffineTransform t = cg::AffineTransform::identity();
    if (directions == KPXPopoverArrowDirectionLeft) {
        t = cg::AffineTransform::makeRotation(std::numbers::pi / 2);
    } else if (directions == KPXPopoverArrowDirectionUp) {
        t = cg::AffineTransform::makeScale(1, -1);
    } else if (directions == KPXPopoverArrowDirectionRight) {
        t = cg::AffineTransform::makeRotation(-std::numbers::pi / 2);
    }
    arrow.setTransform(t);
    // Read after the transform: a quarter turn swaps the sides, so an arrow 30 wide and 20 high
    // now counts as 20 wide and 30 high.
    const cg::Float aw = snapped(arrow.frame().width());
    const cg::Float ah = snapped(arrow.frame().height());
    cg::Point origin;
    cg::Point arrowOrigin;
    if (directions == KPXPopoverArrowDirectionLeft) {
        // The tip touches the rectangle's right edge. With maxX 100, an arrow 20 wide and a border
        // of 5, the box starts at 115 and the arrow at -15 inside it, which is 100 again; its last
        // 5 points cover the border.
        origin = {r.maxX() + aw - kPopoverBorder, r.midY() - ph / 2};
        arrowOrigin = {kPopoverBorder - aw, ph / 2 - ah / 2};
    } else if (directions == KPXPopoverArrowDirectionUp) {
        // Here the tip reaches one border into the rectangle: the box starts at maxY + ah - 2
        // borders, the arrow ah - 1 border above that.
        origin = {r.midX() - pw / 2, r.maxY() + ah - 2 * kPopoverBorder};
        arrowOrigin = {pw / 2 - aw / 2, kPopoverBorder - ah};
    } else if (directions == KPXPopoverArrowDirectionRight) {
        origin = {r.minX() - pw - aw + kPopoverBorder, r.midY() - ph / 2};
        arrowOrigin = {pw - kPopoverBorder, ph / 2 - ah / 2};
    } else {
        // The box keeps two borders of distance from the rectangle, whatever the arrow's height.
        origin = {r.midX() - pw / 2, r.minY() - ph - 2 * kPopoverBorder};
        arrowOrigin = {pw / 2 - aw / 2, ph - kPopoverBorder};
    }
    const cg::Rect popoverFrame = cg::Rect{origin.x, origin.y, pw, ph}.integral();
    arrow.setFrame(cg::Rect{arrowOrigin.x, arrowOrigin.y, aw, ah}.integral());

    auto host = hostView();
    if (!host) return;
    setFrame(host->convertRectFromView(popoverFrame, view));
    host->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));

    const auto orientation = ui::statusBarOrientation();
    const cg::Rect app = ui::Screen::mainScreen()->applicationFrame();
    const bool portrait = orientation == ui::InterfaceOrientation::Portrait ||
                          orientation == ui::InterfaceOrientation::PortraitUpsideDown;
    // The application frame is taken as portrait-based, so in landscape its height is the width
    // across the screen.
    const cg::Float screenWidth = portrait ? app.width() : app.height();
    const cg::Rect f = frame();
    // Negative when the right edge sticks out: x 250 and width 100 on a 320 wide screen give -30,
    // which moves the box to 220. The left edge is looked at only when the right one fits.
    const cg::Float overhang = screenWidth - (f.minX() + f.width());
    if (overhang < 0) {
        offsetByX(overhang);
    } else if (f.minX() < 0) {
        offsetByX(-f.minX());
    }
}

void KPXAnyPopoverView::offsetByX(cg::Float dx) {
    setFrame(frame().offsetBy(dx, 0));
    // The opposite shift keeps the arrow pointing at the rectangle while the box moves.
    arrowView_->setFrame(arrowView_->frame().offsetBy(-dx, 0));
}

void KPXAnyPopoverView::dismissPopoverAnimated(bool animated) {
    // Holds the popover until the delegate has been told, even if the superview had the last
    // reference.
    auto self = std::static_pointer_cast<KPXAnyPopoverView>(shared_from_this());
    if (animated) {
        ui::View::animateWithDuration(
            kFadeDuration, 0, ui::ViewAnimationOptionCurveEaseIn, [self] { self->setAlpha(0); },
            [weak = std::weak_ptr<KPXAnyPopoverView>(self)](bool) {
                // Presented again meanwhile: it stays.
                if (auto p = weak.lock(); p && !p->isPopoverVisible()) p->removeFromSuperview();
            });
    } else {
        // Needed besides the removal, because isPopoverVisible looks at alpha and not at the
        // superview.
        setAlpha(0);
        removeFromSuperview();
    }
    if (auto d = delegate()) d->popoverDismissed();
}

void KPXAnyPopoverView::setPopoverHorizontalOffset(float offset) {
    // Relative to the arrow's present place, so calls add up until the next presentation sets the
    // frame afresh.
    arrowView_->setFrame(arrowView_->frame().offsetBy(offset, 0));
}

void KPXAnyPopoverView::setAdjustForUiPopoverConsistency(bool adjust) {
    adjustForUiPopoverConsistency_ = adjust;
    if (adjust) setFrame(frame().offsetBy(0, 5));
}

float KPXAnyPopoverView::arrowTipSize() const {
    // The part of the arrow beyond the box, for one pointing up or down: height 20 with a border
    // of 5 gives 15.
    return static_cast<float>(arrowView_->frame().height() - kPopoverBorder);
}

ui::ViewPtr KPXAnyPopoverView::hitTest(cg::Point point, ui::Event* event) {
    ui::ViewPtr hit = ui::View::hitTest(point, event);
    // Once dismissed, alpha is no longer 1 and touches go through to the views below.
    if (!hit && isPopoverVisible() && !isHidden()) return std::static_pointer_cast<ui::View>(shared_from_this());
    return hit;
}

void KPXAnyPopoverView::touchesEnded(const ui::TouchSet&, ui::Event*) {
    if (isPopoverVisible()) dismissPopoverAnimated(true);
}
