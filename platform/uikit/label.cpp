/*
 * Holds a label's text and style, measures the text and draws it centred vertically. Each setter
 * stores its value and asks for a redraw; the frame is left for the caller to adjust. Measuring
 * and drawing both take their font from effectiveFont(), and drawing and the reported overflow
 * both take their height from shownTextHeight(), so the layer's extra room matches what is
 * painted.
 */
#include "platform/uikit/label.h"

#include <algorithm>
#include <cmath>

namespace ui {

Label::Label(const cg::Rect& frame) : View(frame) {
    // Labels let touches through, as on the platform.
    setUserInteractionEnabled(false);
    // Wrapping, truncation and centring depend on the bounds, so an old drawing stretched to a new
    // size would be wrong.
    setContentMode(ViewContentMode::Redraw);
}

void Label::changed() { setNeedsDisplay(); }

void Label::setText(const std::string& text) { text_ = text; changed(); }
void Label::setFont(const cg::Font& font) { font_ = font; changed(); }
void Label::setTextColor(const cg::Color& color) { textColor_ = color; changed(); }
void Label::setHighlightedTextColor(std::optional<cg::Color> color) { highlightedTextColor_ = color; changed(); }
void Label::setShadowColor(std::optional<cg::Color> color) { shadowColor_ = color; changed(); }
void Label::setShadowOffset(cg::Size offset) { shadowOffset_ = offset; changed(); }
void Label::setTextAlignment(cg::TextAlignment alignment) { alignment_ = alignment; changed(); }
void Label::setLineBreakMode(cg::LineBreakMode mode) { lineBreakMode_ = mode; changed(); }
// A negative count becomes 0, which means no limit.
void Label::setNumberOfLines(int lines) { numberOfLines_ = std::max(0, lines); changed(); }
void Label::setEnabled(bool enabled) { enabled_ = enabled; changed(); }
void Label::setHighlighted(bool highlighted) { highlighted_ = highlighted; changed(); }
void Label::setAdjustsFontSizeToFitWidth(bool b) { adjustsFontSize_ = b; changed(); }
void Label::setMinimumFontSize(cg::Float size) { minimumFontSize_ = size; changed(); }

cg::Font Label::effectiveFont() const {
    cg::Font font = font_;
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty()) return font;
    const cg::Float width = bounds().width();
    if (width <= 0) return font;
    const cg::Float minimum = std::max<cg::Float>(1, minimumFontSize_);
    // Goes down a point at a time and ends exactly on the minimum: from 17 with a minimum of 10.5
    // it tries 16, 15 and so on to 11, then 10.5. Text still too wide there is left to the line
    // break mode. The minimum is at least 1, so the loop ends, and a font already below it is not
    // enlarged.
    while (font.size > minimum && cg::measureText(text_, font).width > width) {
        font.size = std::max(minimum, font.size - 1);
    }
    return font;
}

cg::Rect Label::textRectForBounds(const cg::Rect& bounds, int lines) const {
    if (text_.empty()) return {bounds.origin, {0, 0}};
    const cg::Font font = effectiveFont();
    const cg::Float lineHeight = cg::fontMetrics(font).lineHeight;
    cg::Float maxHeight = bounds.height();
    // With 0 lines the height of the bounds is the one limit.
    if (lines > 0) maxHeight = std::min(maxHeight, lineHeight * lines);
    cg::Size size;
    if (lines == 1) {
        size = cg::measureText(text_, font);
        // One line: explicit breaks do not start new lines in a one-line label.
        size.height = std::min(size.height, lineHeight);
    } else {
        size = cg::measureText(text_, font, {bounds.width(), 0}, lineBreakMode_);
    }
    size.width = std::min(size.width, bounds.width());
    size.height = std::min(size.height, maxHeight);
    // Rounded up so that a fraction does not cut the text: 41.2 becomes 42, which can pass the
    // bounds by less than a point.
    return {bounds.origin, {std::ceil(size.width), std::ceil(size.height)}};
}

cg::Size Label::sizeThatFits(cg::Size size) const {
    // A side of zero or less counts as unlimited, with 1e6 standing for that.
    cg::Rect limit{0, 0, size.width > 0 ? size.width : 1e6, size.height > 0 ? size.height : 1e6};
    // One line does not wrap, so the result may be wider than the size offered.
    if (numberOfLines_ == 1) limit.size.width = 1e6;
    return textRectForBounds(limit, numberOfLines_).size;
}

cg::Float Label::shownTextHeight(const cg::Rect& rect) const {
    const cg::Float fitting = textRectForBounds(rect, numberOfLines_).height();
    const cg::Float whole = textRectForBounds({rect.origin, {rect.width(), 1e6}}, numberOfLines_).height();
    const cg::Float firstLine = std::ceil(cg::fontMetrics(effectiveFont()).lineHeight);
    // A label 15 high with a line height of 21 fits 15, but the whole line needs 21, so 21 is
    // returned. If it is 50 high with three lines of 20, the 50 that fit already exceed the first
    // line and stay.
    return std::max(fitting, std::min(whole, firstLine));
}

double Label::drawingOverflowForLayer(const ca::Layer&) const {
    if (text_.empty()) return 0;
    const cg::Rect b = bounds();
    // The excess is split between top and bottom: text of 22 in a height of 15 gives 3.5, rounded
    // up to 4, matching the floor in drawTextInRect that starts it at -4.
    return std::max<cg::Float>(0, std::ceil((shownTextHeight(b) - b.height()) / 2));
}

void Label::drawTextInRect(const cg::Rect& rect) {
    cg::Context* ctx = currentContext();
    if (!ctx || text_.empty()) return;
    const cg::Float height = shownTextHeight(rect);
    // The text block is centred vertically; horizontally the alignment places each line within the width.
    cg::Rect drawRect{rect.minX(), rect.minY() + std::floor((rect.height() - height) / 2), rect.width(), height};
    const cg::Font font = effectiveFont();
    // Word wrap in a one-line label would carry on below the line, so the text is clipped instead.
    const cg::LineBreakMode mode = numberOfLines_ == 1 && lineBreakMode_ == cg::LineBreakMode::WordWrap
                                       ? cg::LineBreakMode::Clip
                                       : lineBreakMode_;
    // Drawn first so that the text lies over its shadow.
    if (shadowColor_) {
        ctx->setFillColor(*shadowColor_);
        ctx->drawText(text_, drawRect.offsetBy(shadowOffset_.width, shadowOffset_.height), font, alignment_, mode);
    }
    cg::Color color = textColor_;
    if (highlighted_ && highlightedTextColor_) color = *highlightedTextColor_;
    // Applied after the highlight choice, so a disabled label dims either colour: alpha 0.8
    // becomes 0.4. The shadow keeps its own alpha.
    if (!enabled_) color = color.withAlpha(color.alpha() * 0.5);
    ctx->setFillColor(color);
    ctx->drawText(text_, drawRect, font, alignment_, mode);
}

void Label::drawRect(const cg::Rect&) { drawTextInRect(bounds()); }

}  // namespace ui
