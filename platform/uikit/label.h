#pragma once
// A label: read-only text in one font and colour, on one line or several, wrapped and truncated.

#include <optional>
#include <string>

#include "platform/graphics/text.h"
#include "platform/uikit/view.h"

namespace ui {

class Label : public View {
public:
    explicit Label(const cg::Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const cg::Font& font() const { return font_; }
    void setFont(const cg::Font& font);
    const cg::Color& textColor() const { return textColor_; }
    void setTextColor(const cg::Color& color);
    std::optional<cg::Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<cg::Color> color);
    std::optional<cg::Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<cg::Color> color);
    cg::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(cg::Size offset);
    cg::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(cg::TextAlignment alignment);
    cg::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(cg::LineBreakMode mode);
    // 0 means as many lines as it takes.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // Shrinks the font, down to the minimum, until one line fits the width.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool b);
    cg::Float minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(cg::Float size);

    // Where the text goes within the bounds for the given line limit (top-aligned size of the text).
    virtual cg::Rect textRectForBounds(const cg::Rect& bounds, int numberOfLines) const;
    // Draws the text vertically centred in the rectangle.
    virtual void drawTextInRect(const cg::Rect& rect);
    // The font actually drawn with (smaller when adjusting to the width).
    cg::Font effectiveFont() const;

    cg::Size sizeThatFits(cg::Size size) const override;
    void drawRect(const cg::Rect& rect) override;
    // A label lower than its first line of text still shows that line whole, centred on the label and
    // reaching above and below it.
    double drawingOverflowForLayer(const ca::Layer& layer) const override;

private:
    void changed();
    // The height of the text block drawn in `rect`: what fits, but never less than its first line.
    cg::Float shownTextHeight(const cg::Rect& rect) const;

    std::string text_;
    cg::Font font_ = cg::Font::systemFont(17);
    cg::Color textColor_ = cg::Color::gray(0);
    std::optional<cg::Color> highlightedTextColor_;
    std::optional<cg::Color> shadowColor_;
    cg::Size shadowOffset_{0, -1};
    cg::TextAlignment alignment_ = cg::TextAlignment::Left;
    cg::LineBreakMode lineBreakMode_ = cg::LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool adjustsFontSize_ = false;
    cg::Float minimumFontSize_ = 0;
};

using LabelPtr = std::shared_ptr<Label>;

}  // namespace ui
