#include "assetkit/source/views/tavex_assetra_progress_bar.h"

#include <algorithm>

void TavexAssetraProgressBar::drawRect(const cg::Rect& rect) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    // A fraction out of range (a NaN included) never draws outside the bar.
    const double done = progress_ > 0 ? std::min(1.0, static_cast<double>(progress_)) : 0.0;
    ctx->setFillColor(cg::Color::rgb(49 / 255.0, 173 / 255.0, 242 / 255.0, 1));
    ctx->fillRect({rect.origin.x, rect.origin.y, rect.size.width * done, rect.size.height});
}
