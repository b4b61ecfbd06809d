/*
 * Builds and paints one tool tile from three layers: a background colour set on selection, a touch
 * button with a tinted icon view above it, and a swatch and divider painted directly in drawRect.
 * Setters that affect the painting store a value and ask for a redraw, and the icon view is
 * created during the first draw that has a name. Selection bypasses drawing and recolours the
 * background and icon at once.
 */
#include "app/Classes/view/nav/drawing_tools/drawing_tool_button.h"

#include <cmath>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "platform/graphics/path.h"
#include "platform/uikit/image.h"

// Tiles have to come from here and not from the bare constructor, because setSelected uses the
// button without checking that it exists.
DrawingToolButtonPtr DrawingToolButton::make(const cg::Rect& frame, bool isPad, bool isMenuButton) {
    auto tile = std::make_shared<DrawingToolButton>(frame, isPad, isMenuButton);
    // A view takes subviews only once it is held.
    tile->createButton({0, 0, frame.width(), frame.height()});
    return tile;
}

// The background starts clear; the look's own background colour appears only with the first
// setSelected call.
DrawingToolButton::DrawingToolButton(const cg::Rect& frame, bool isPad, bool isMenuButton) : ui::View(frame) {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
    isPad_ = isPad;
    iconSize_ = isPad ? cg::Size{40, 40} : cg::Size{30, 30};
    // The menu look sets no border colour, and without one the divider is not drawn even when the
    // border is switched on.
    if (isMenuButton) {
        bgColor_ = kpx::UIColorWithHex(0xFFFFFF, 1);
        bgColorSelected_ = kpx::UIColorWithHex(0xFFFFFF, 1);
        iconColor_ = kpx::UIColorWithHex(0x484848, 1);
        iconColorSelected_ = kpx::UIColorWithHex(0x0386CD, 1);
        showColorSwatch_ = false;
    } else {
        // Both icon colours are white in this look, so selection shows only as the background
        // going from 0.8 to full opacity.
        bgColor_ = kpx::UIColorWithHex(0x262626, 0.8f);
        bgColorSelected_ = kpx::UIColorWithHex(0x262626, 1);
        iconColor_ = kpx::UIColorWithHex(0xFFFFFF, 1);
        iconColorSelected_ = kpx::UIColorWithHex(0xFFFFFF, 1);
        borderColor_ = kpx::UIColorWithHex(0x262626, 1);
        showColorSwatch_ = true;
    }
}

void DrawingToolButton::createButton(const cg::Rect& frame) {
    button_ = std::make_shared<ui::Button>(frame);
    addSubview(button_);
}

void DrawingToolButton::setSelected(bool selected) {
    selected_ = selected;
    button_->setSelected(selected);
    // Before the first draw there is no icon view to tint; drawIcon then picks the colour from the
    // stored state.
    if (colorizedImage_) colorizedImage_->setColor(selected ? iconColorSelected_ : iconColor_);
    setBackgroundColor(selected ? bgColorSelected_ : bgColor_);
}

void DrawingToolButton::setShowColorSwatch(bool show) {
    showColorSwatch_ = show;
    setNeedsDisplay();
}

void DrawingToolButton::setToolColor(KPXColorValuePtr color) {
    toolColor_ = std::move(color);
    setNeedsDisplay();
}

void DrawingToolButton::setIconName(std::string name) {
    iconName_ = std::move(name);
    setNeedsDisplay();
}

void DrawingToolButton::drawRect(const cg::Rect&) {
    if (!iconName_.empty()) drawIcon();
    cg::Context* ctx = currentContext();
    // The icon is a subview and needs no context, so it is handled before this exit; the swatch
    // and divider paint into the context.
    if (!ctx) return;
    if (toolColor_ && showColorSwatch_) drawColorSwatch(*ctx);
    if (showBorder_) drawButtonDivider(*ctx);
}

void DrawingToolButton::drawIcon() {
    if (iconName_.empty()) return;
    if (!colorizedImage_) {
        const cg::Rect b = bounds();
        // Rounded to whole points: a 30-point icon in a 41-point tile would start at 5.5 and is
        // placed at 6. The frame is worked out only when the view is created; later draws just
        // change the mask.
        const cg::Rect frame{std::round((b.width() - iconSize_.width) / 2), std::round((b.height() - iconSize_.height) / 2),
                             iconSize_.width, iconSize_.height};
        colorizedImage_ = std::make_shared<KPXColorizedImage>(frame);
        // The icon is added after the button and lies above it, so it must let touches through.
        colorizedImage_->setUserInteractionEnabled(false);
        colorizedImage_->setColor(selected_ ? iconColorSelected_ : iconColor_);
        addSubview(colorizedImage_);
    }
    colorizedImage_->setMaskImage(ui::Image::imageNamed(iconName_));
}

void DrawingToolButton::drawColorSwatch(cg::Context& ctx) {
    const cg::Size strip = isPad_ ? cg::Size{60, 10} : cg::Size{21, 5};
    const cg::Rect b = bounds();
    // Two points past the bottom edge, so only the upper corners show rounded.
    cg::Path path;
    path.addRoundedRect({(b.width() - strip.width) / 2, b.height() - strip.height, strip.width, strip.height + 2},
                        1.5, 1.5);
    ctx.saveGState();
    // Opacity is forced to 1, so a tool with a faint colour still gets a solid swatch.
    ctx.setFillColor(toolColor_->asUIColorWithOpacity(1.0f));
    ctx.addPath(path);
    ctx.fillPath();
    ctx.restoreGState();
}

void DrawingToolButton::drawButtonDivider(cg::Context& ctx) {
    if (!borderColor_) return;
    const cg::Rect b = bounds();
    // The line runs along the edge facing the toolbar. The stroke is centred on that edge, so half
    // its width falls outside the bounds.
    const cg::Float x = isToolbarPositionLeft_ ? 0 : b.width();
    ctx.saveGState();
    ctx.setStrokeColor(*borderColor_);
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.moveToPoint(x, 0);
    ctx.addLineToPoint(x, b.height());
    ctx.strokePath();
    ctx.restoreGState();
}
