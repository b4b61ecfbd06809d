/*
 * Turns a theme into opaque colours and answers two questions about them: where a band lies and
 * which band a point hits. The bands share the view's height equally, so both answers follow the
 * current bounds and colour count.
 */
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_color_theme_view.h"

#include <climits>
#include <cmath>

void KPXColorThemeView::setFromTheme(const std::vector<KPXColorValuePtr>& theme) {
    colors_.clear();
    for (std::size_t i = 0; i < theme.size() && i < 5; ++i) {
        // A null entry is skipped yet still counts towards the five, so later colours move up a
        // band.
        if (theme[i]) colors_.push_back(theme[i]->asUIColorWithOpacity(1));
    }
    setNeedsLayout();
    setNeedsDisplay();
}

cg::Rect KPXColorThemeView::frameForColor(int i) const {
    const int n = static_cast<int>(colors_.size());
    // Returning here also keeps an empty list from reaching the divisions by n.
    if (i < 0 || i >= n) return {0, 0, 0, 0};
    const cg::Rect b = bounds();
    const double h = b.size.height;
    const double y = std::round(i * h / n);
    const double bottom = std::round(h / n * (i + 1));
    return {b.origin.x, y, b.size.width, bottom - y};
}

int KPXColorThemeView::indexOfColorAtPoint(cg::Point p) const {
    const double h = bounds().size.height;
    if (!(h > 0)) return -1;
    // With five colours and a height of 200, y = 90 gives 2.25, so band 2.
    const double index = std::floor(p.y * static_cast<double>(colors_.size()) / h);
    // Converting a double outside int's range is undefined, so such values, and NaN, become -1
    // first.
    if (!(index >= INT_MIN && index <= INT_MAX)) return -1;
    return static_cast<int>(index);
}

void KPXColorThemeView::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        ctx->setFillColor(colors_[i]);
        ctx->fillRect(frameForColor(static_cast<int>(i)));
    }
}
