#pragma once
// Five colours drawn as stacked bands, top to bottom in theme order. Band edges are rounded to whole
// points so that neighbouring bands meet without gaps or overlaps at any height.

#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/uikit/view.h"

class KPXColorThemeView : public ui::View {
public:
    explicit KPXColorThemeView(const cg::Rect& frame = {}) : ui::View(frame) {}

    // An empty theme clears the bands; at most five colours are taken.
    void setFromTheme(const std::vector<KPXColorValuePtr>& theme);
    const std::vector<cg::Color>& colors() const { return colors_; }

    // The band of colour i; the zero rectangle for an index out of range.
    cg::Rect frameForColor(int i) const;
    // The band under a point; points outside the view give indexes outside the bands.
    int indexOfColorAtPoint(cg::Point p) const;

    void layoutSubviews() override { setNeedsDisplay(); }
    void drawRect(const cg::Rect& rect) override;

private:
    std::vector<cg::Color> colors_;
};
