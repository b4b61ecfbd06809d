/*
 * Builds the slider's views and converts between values and dragger heights in both directions. A
 * value set by code enters through moveDraggerMaxValueUpdateModel, a finger through the touch
 * handlers and placeDraggerAt; both routes meet in moveSliderIndicatorUpdateModel, which hands the
 * height to the subclass hook. The parts must be in place before awakeFromNib runs, because it
 * reads the track length that both conversions depend on.
 */
#include "app/Classes/view/nav/sliders/base_slider.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/window.h"

namespace {

// The track runs from just below the slider's top to just above its bottom, so that a dragger centred on
// either end stays whole inside the slider.
constexpr cg::Float kTrackX = 10;
constexpr cg::Float kTrackWidth = 24;
constexpr cg::Float kMarkerX = 36;
constexpr cg::Float kMarkerWidth = 8;
constexpr cg::Float kDraggerWidth = 36;
constexpr cg::Float kDraggerHeight = 30;
// The columns sit side by side: the track ends at 34, the marker covers 36 to 44, and the
// indicator fills 44 to 80. The label is centred in the indicator, with 4 points at each side and
// 12 above and below.
const cg::Rect kIndicatorFrame{44, 0, 36, 40};
const cg::Rect kLabelFrame{4, 12, 28, 16};

}  // namespace

BaseSlider::BaseSlider(const cg::Rect& frame) : ui::View(frame) {}

void BaseSlider::buildParts(BaseSlider& slider, const Parts& parts) {
    const cg::Float w = slider.bounds().width(), h = slider.bounds().height();
    // One dragger height shorter than the slider: 320 - 30 = 290 for a slider 320 high.
    const cg::Float trackLength = h - kDraggerHeight;
    slider.setBackgroundColor(cg::Color::clear());

    slider.clippingView_ = ui::View::make({0, 0, w, h});
    slider.clippingView_->setClipsToBounds(true);
    slider.addSubview(slider.clippingView_);
    slider.sliderContainer_ = ui::View::make({0, 0, w, h});
    slider.clippingView_->addSubview(slider.sliderContainer_);

    slider.bgSlider_ = std::make_shared<ui::ImageView>(cg::Rect{kTrackX, kDraggerHeight / 2, kTrackWidth, trackLength});
    slider.bgSlider_->setImage(ui::Image::imageNamed(parts.leftTrackImage));
    // Only the name is kept, as a string of its own; the image is loaded if positionSlider is
    // called for the right-hand side.
    slider.rightTrackImage_ = parts.rightTrackImage;
    slider.sliderContainer_->addSubview(slider.bgSlider_);
    auto marker = std::make_shared<ui::ImageView>(cg::Rect{kMarkerX, kDraggerHeight / 2, kMarkerWidth, trackLength});
    marker->setImage(ui::Image::imageNamed("slider_indicator_left.png"));
    slider.sliderContainer_->addSubview(marker);
    slider.sliderMarker_ = marker;

    slider.sliderIndicator_ = ui::View::make(kIndicatorFrame);
    slider.sliderIndicator_->setBackgroundColor(cg::Color::gray(0.15, 0.9));
    slider.sliderIndicator_->layer()->setCornerRadius(6);
    // The readout takes no touches, so it can't catch a finger meant for the slider.
    slider.sliderIndicator_->setUserInteractionEnabled(false);
    slider.sliderIndicator_->setAlpha(0);
    slider.sliderLabel_ = std::make_shared<ui::Label>(kLabelFrame);
    slider.sliderLabel_->setFont(ViewConstants::uiBoldFontWithSize(11));
    slider.sliderLabel_->setTextColor(cg::Color::gray(1));
    slider.sliderLabel_->setBackgroundColor(cg::Color::clear());
    slider.sliderLabel_->setTextAlignment(cg::TextAlignment::Center);
    slider.sliderIndicator_->addSubview(slider.sliderLabel_);
    slider.sliderContainer_->addSubview(slider.sliderIndicator_);

    auto dragger = std::make_shared<Dragger>(ui::Image::imageNamed("slider_dragger.png"));
    // Centres the dragger on the track: 10 + 12 - 18 = 4, so both have their middle at 22. At y 0
    // its centre is 15, the height that stands for the maximum.
    dragger->setFrame({kTrackX + kTrackWidth / 2 - kDraggerWidth / 2, 0, kDraggerWidth, kDraggerHeight});
    slider.sliderContainer_->addSubview(dragger);
    // The member is a weak pointer, as is the marker's, so the container's subview list is what
    // keeps the view alive.
    slider.dragger_ = dragger;
}

void BaseSlider::awakeFromNib() {
    cg::Rect f = frame();
    // Starts the slider one full width to the left of its parent's origin.
    f.origin.x = -f.width();
    setFrame(f);
    sliderDistance_ = bgSlider_ ? static_cast<float>(bgSlider_->frame().height()) : 0.0f;
    setUserInteractionEnabled(true);
}

void BaseSlider::moveDraggerMaxValueUpdateModel(float value, float maxValue, bool updateModel) {
    auto handle = dragger();
    if (!handle) return;
    const cg::Float d = sliderDistance_;
    const cg::Float h = handle->frame().height();
    // With a track of 290 and a dragger of 30, the value 25 of 100 gives 290 - 72.5 + 15 = 232.5.
    // A maximum of 0 or less avoids the division and puts the dragger at the bottom, 305. The
    // value isn't limited here, so callers must keep it between 0 and the maximum.
    const cg::Float y = maxValue > 0 ? d - value * d / maxValue + h / 2 : d + h / 2;
    handle->setCenter({handle->center().x, y});
    moveSliderIndicatorUpdateModel(handle->center(), updateModel);
}

void BaseSlider::moveSliderIndicatorUpdateModel(cg::Point point, bool updateModel) {
    // Only the indicator is rounded, to 233 for a height of 232.5; the value is still worked out
    // from the exact height.
    if (sliderIndicator_) sliderIndicator_->setCenter({sliderIndicator_->center().x, std::round(point.y)});
    setIndicatorAndSizeUpdateModel(static_cast<float>(point.y), updateModel);
}

float BaseSlider::calculateSliderValueMaxValueMinValue(float y, float maxValue, float minValue) const {
    auto handle = dragger();
    const float h = handle ? static_cast<float>(handle->frame().height()) : 0.0f;
    const float d = sliderDistance_;
    // The distance is 0 until awakeFromNib has measured the track, and dividing by it would give
    // no usable value.
    if (!(d > 0)) return minValue;
    // The reverse of the placement: a height of 232.5 gives 100 / 290 * (290 - 217.5) = 25. The
    // scale runs from 0, not from the minimum, so with a minimum of 10 the heights from 276 down
    // to 305 all give 10. The clamp needs a minimum no greater than the maximum.
    const float value = maxValue / d * (d - (y - h / 2));
    return std::clamp(value, minValue, maxValue);
}

void BaseSlider::positionSlider(int position) {
    if (!sliderLabel_) return;
    cg::Rect f = sliderLabel_->frame();
    if (position == 1) f.origin.x = 6.0;
    if (kpx::CurrentOSVersionIs7_0OrLater()) f.origin.y = 12.0;
    sliderLabel_->setFrame(f);
    if (position != 1) return;
    if (bgSlider_) bgSlider_->setImage(ui::Image::imageNamed(rightTrackImage_));
    if (auto marker = sliderMarker()) marker->setImage(ui::Image::imageNamed("slider_indicator_right.png"));
}

void BaseSlider::vernierAdjust(cg::Point* offset) {
    if (!offset) return;
    const cg::Float width = getScreenSize().width;
    if (!(width > 0)) return;
    // On a screen 1000 wide, a finger 500 to the side gives 1 - 0.495 = 0.505, so 40 points of
    // vertical travel count as 20.2.
    const cg::Float factor = std::clamp(1 - 0.99 * std::fabs(offset->x) / width, 0.01, 1.0);
    offset->y *= factor;
}

cg::Size BaseSlider::getScreenSize() {
    auto window = ui::Application::sharedApplication()->keyWindow();
    if (!window) return {};
    cg::Size size = window->frame().size;
    // A window kept in portrait measures (a device's) is turned for a landscape interface; a desktop window
    // already has the measures of its orientation.
    if (ui::isLandscape(ui::statusBarOrientation()) && size.height > size.width) std::swap(size.width, size.height);
    return size;
}

cg::Float BaseSlider::limitedDraggerHeight(cg::Float y) const {
    auto handle = dragger();
    const cg::Float m = handle ? handle->bounds().height() / 2 : 0;
    const cg::Float limit = bounds().height() - m;
    // For a slider 320 high and a dragger of 30 this allows 15 to 305, the same heights that stand
    // for the maximum and for 0.
    return std::min(limit, std::max(m, y));
}

void BaseSlider::placeDraggerAt(cg::Float y) {
    auto handle = dragger();
    if (!handle) return;
    handle->setCenter({handle->center().x, y});
    // A finger's move always asks for a model update. The delegate is told afterwards, when the
    // subclass has already handled the new height.
    moveSliderIndicatorUpdateModel(handle->center(), true);
    if (auto delegate = sliderDelegate()) delegate->sliderTouchesBeganMoved();
}

void BaseSlider::touchesBegan(const ui::TouchSet& touches, ui::Event*) {
    if (!isUserInteractionEnabled() || touches.empty()) return;
    const cg::Point p = touches.front()->locationInView(this);
    dragStartPt_ = p;
    cg::Float y = limitedDraggerHeight(p.y);
    if (auto handle = dragger()) {
        // A touch on the indicator's tip takes the dragger where it is.
        const cg::Float y0 = handle->center().y;
        const cg::Float halfTip = NavConstants::kIndicatorTipHeight() / 2;
        // The limits are exclusive. With the dragger at 100 and a half tip of 20, a touch between
        // 80 and 120 leaves it at 100 and doesn't make it jump to the finger.
        if (y0 - halfTip < y && y < y0 + halfTip) y = y0;
    }
    placeDraggerAt(y);
}

void BaseSlider::touchesMoved(const ui::TouchSet& touches, ui::Event*) {
    if (!isUserInteractionEnabled() || touches.empty()) return;
    const cg::Point p = touches.front()->locationInView(this);
    // Measured from where the touch began, not from the last move, so the whole travel is rescaled
    // by the current sideways distance. Moving sideways alone can therefore shift the dragger. The
    // sideways part is made positive because only its size matters.
    cg::Point offset{std::fabs(p.x - dragStartPt_.x), p.y - dragStartPt_.y};
    vernierAdjust(&offset);
    placeDraggerAt(limitedDraggerHeight(dragStartPt_.y + offset.y));
}

// The last placement has already passed its value on, so lifting the finger only clears the start
// point.
void BaseSlider::touchesEnded(const ui::TouchSet&, ui::Event*) { dragStartPt_ = {}; }

// A cancelled touch keeps the value reached so far; nothing is rolled back.
void BaseSlider::touchesCancelled(const ui::TouchSet&, ui::Event*) { dragStartPt_ = {}; }
