/*
 * Builds, places and paints three small widgets that stand over the canvas while a brush value
 * changes. Each comes from its make(), which constructs the view and then runs build(), so the
 * child views exist before a setter or a draw needs them; setters dereference those children
 * unchecked. A setter stores its value and passes it straight on to the child that displays it.
 * The backgrounds are painted in drawRect as nested filled shapes, largest first, with the child
 * views lying above them.
 */
#include "app/Classes/view/sketch/hud/brush_hud_widgets.h"

#include <cmath>

#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/nav/sliders/size_indicator.h"
#include "platform/graphics/context.h"
#include "platform/graphics/path.h"
#include "platform/uikit/image.h"

namespace {

constexpr double kArrowFadeOut = 1.0 / 3;

// Rounds the origin but keeps the size, so an image starts on a whole point even when centring
// gave a fraction. The parent keeps the view alive; the result matters only to callers that fade
// it later.
std::shared_ptr<ui::ImageView> addImageView(ui::View& parent, const cg::Rect& frame, const char* name) {
    auto view = std::make_shared<ui::ImageView>(ui::Image::imageNamed(name));
    view->setFrame({std::round(frame.origin.x), std::round(frame.origin.y), frame.size.width, frame.size.height});
    parent.addSubview(view);
    return view;
}

// Leaves its colour set in the context, so whatever is drawn next must set its own.
void fillRoundedRect(cg::Context& ctx, const cg::Rect& rect, double radius, const cg::Color& colour) {
    cg::Path path;
    path.addRoundedRect(rect, radius, radius);
    ctx.setFillColor(colour);
    ctx.addPath(path);
    ctx.fillPath();
}

}  // namespace

// Goes through the centre because a view's frame is not dependable under a scaling transform,
// while its bounds stay unscaled. A 70 by 70 view sent to (100.4, 200.6) gets the centre (135,
// 236), hence the origin (100, 201).
void placeBrushHUDWidget(ui::View& view, cg::Point location) {
    const cg::Size size = view.bounds().size;
    view.setCenter({std::round(location.x) + size.width / 2, std::round(location.y) + size.height / 2});
}

void showBrushHUDArrows(const std::shared_ptr<ui::ImageView>& first, const std::shared_ptr<ui::ImageView>& second,
                        bool show) {
    const double alpha = show ? 1 : 0;
    // The block holds its own references, so both arrows outlive a fade that is still running.
    ui::View::animateWithDuration(show ? 0 : kArrowFadeOut, 0, 0, [first, second, alpha] {
        first->setAlpha(alpha);
        second->setAlpha(alpha);
    });
}

// --- SizeWidget -------------------------------------------------------------------------------------

std::shared_ptr<SizeWidget> SizeWidget::make(const cg::Rect& frame) {
    auto widget = std::make_shared<SizeWidget>(frame);
    widget->build();
    return widget;
}

SizeWidget::SizeWidget(const cg::Rect& frame) : ui::View(frame) {
    setBackgroundColor(cg::Color::clear());
    // The arrows lie above and below the bounds, so clipping would cut them off.
    setClipsToBounds(false);
}

void SizeWidget::build() {
    const cg::Size s = bounds().size;
    sizeIndicator_ = SizeIndicator::make(bounds());
    sizeIndicator_->setBackgroundColor(cg::Color::clear());
    sizeIndicator_->setAutoSize(false);
    sizeIndicator_->setShowActualBrush(false);
    sizeIndicator_->setDisplayGrayShape(true);
    sizeIndicator_->setScaleAdjust(1.0f);
    addSubview(sizeIndicator_);
    // The 9 is half of kArrowSide and must change with it. In a 70 by 70 widget the arrows start
    // at x 26 and cover y -28 to -10 and 80 to 98, ten points clear of the disc on either side.
    upArrow_ = addImageView(*this, {s.width / 2 - 9, -28, kArrowSide, kArrowSide}, "ic_node_arrow_up.png");
    downArrow_ = addImageView(*this, {s.width / 2 - 9, s.height + 10, kArrowSide, kArrowSide}, "ic_node_arrow_down.png");
}

void SizeWidget::setLocation(cg::Point location) {
    // Keeps the point as given, while the view itself goes to the rounded one.
    location_ = location;
    placeBrushHUDWidget(*this, location);
}

void SizeWidget::setBrushSize(float size) {
    brushSize_ = size;
    sizeIndicator_->setBrushSize(size);
}

void SizeWidget::setShowArrows(bool show) {
    showArrows_ = show;
    showBrushHUDArrows(upArrow_, downArrow_, show);
}

void SizeWidget::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    ctx->setFillColor(ViewConstants::panelBorderColor());
    // The second, smaller disc covers all but a rim of 5 points, so the border colour has to go
    // first.
    ctx->fillEllipseInRect(bounds());
    ctx->setFillColor(cg::Color::gray(1));
    ctx->fillEllipseInRect(bounds().insetBy(5, 5));
}

// --- OpacityWidget ----------------------------------------------------------------------------------

std::shared_ptr<OpacityWidget> OpacityWidget::make(const cg::Rect& frame) {
    auto widget = std::make_shared<OpacityWidget>(
        cg::Rect{std::round(frame.origin.x), std::round(frame.origin.y), frame.size.width, frame.size.height});
    widget->build();
    return widget;
}

OpacityWidget::OpacityWidget(const cg::Rect& frame) : ui::View(frame) { setBackgroundColor(cg::Color::clear()); }

void OpacityWidget::build() {
    const cg::Size s = bounds().size;
    // Reserves a strip on each side for an arrow. At 154 by 72 the base is 98 wide from x 28, and
    // the chip is 78 by 52 at (38, 10).
    baseFrame_ = {kArrowSpaceSize, 0, s.width - 2 * kArrowSpaceSize, s.height};
    const cg::Rect chip = baseFrame_.insetBy(10, 10);
    // Added before the chip so that it lies underneath and shows through as the opacity falls.
    addImageView(*this, chip, "opacity_background.png");
    opacityChip_ = ui::View::make(chip);
    opacityChip_->layer()->setCornerRadius(1);
    addSubview(opacityChip_);
    leftArrow_ = addImageView(*this, {0, s.height / 2 - 9, 18, 18}, "ic_node_arrow_left.png");
    rightArrow_ = addImageView(*this, {s.width - 18, s.height / 2 - 9, 18, 18}, "ic_node_arrow_right.png");
}

void OpacityWidget::setLocation(cg::Point location) {
    location_ = location;
    placeBrushHUDWidget(*this, location);
}

void OpacityWidget::setOpacity(float opacity) {
    opacity_ = opacity;
    updateChip();
}

void OpacityWidget::setColor(const KPXColorValuePtr& color) {
    color_ = color;
    updateChip();
}

// Runs after either setter, so colour and opacity may arrive in any order. The colour is held
// weakly: if it is unset or already gone, the chip keeps its last background.
void OpacityWidget::updateChip() {
    if (auto color = color_.lock()) opacityChip_->setBackgroundColor(color->asUIColorWithOpacity(opacity_));
}

void OpacityWidget::setShowArrows(bool show) {
    showArrows_ = show;
    showBrushHUDArrows(leftArrow_, rightArrow_, show);
}

void OpacityWidget::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    // Paints only the base, leaving the arrow strips clear. The inner radius is the outer 10 less
    // the inset of 5, which keeps the rim even round the corners.
    fillRoundedRect(*ctx, baseFrame_, 10, ViewConstants::panelBorderColor());
    fillRoundedRect(*ctx, baseFrame_.insetBy(5, 5), 5, cg::Color::gray(1));
}

// --- ReadoutWidget ----------------------------------------------------------------------------------

std::shared_ptr<ReadoutWidget> ReadoutWidget::make(const cg::Rect& frame) {
    auto widget = std::make_shared<ReadoutWidget>(frame);
    widget->build();
    return widget;
}

ReadoutWidget::ReadoutWidget(const cg::Rect& frame) : ui::View(frame) { setBackgroundColor(cg::Color::clear()); }

void ReadoutWidget::build() {
    const cg::Rect inset = bounds().insetBy(10, 2);
    readoutLabel_ = std::make_shared<ui::Label>(
        cg::Rect{std::round(inset.origin.x), std::round(inset.origin.y), inset.size.width, inset.size.height});
    readoutLabel_->setFont(ViewConstants::uiBoldFontWithSize(13));
    readoutLabel_->setTextColor(cg::Color::gray(240.0 / 255, 1));
    readoutLabel_->setBackgroundColor(cg::Color::clear());
    addSubview(readoutLabel_);
}

void ReadoutWidget::setLocation(cg::Point location) {
    location_ = location;
    placeBrushHUDWidget(*this, location);
}

void ReadoutWidget::setReadoutValue(const std::string& value) {
    readoutValue_ = value;
    readoutLabel_->setText(value);
}

void ReadoutWidget::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    const cg::Rect r = bounds();
    // Three layers leave a border of 2 points, a white ring of 2 and a black centre, against which
    // the light label text stands out. At 48 by 29 the centre is 40 by 21.
    fillRoundedRect(*ctx, r, 10, ViewConstants::panelBorderColor());
    fillRoundedRect(*ctx, r.insetBy(2, 2), 5, cg::Color::gray(1));
    fillRoundedRect(*ctx, r.insetBy(4, 4), 5, cg::Color::gray(0));
}
