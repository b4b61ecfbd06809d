#include "framework/Classes/uikit/kpx_button_area.h"

#include "platform/graphics/context.h"

namespace {

// A view painted with an image repeated from its top-left corner, as a pattern colour fills.
class PatternView : public ui::View {
public:
    PatternView(const cg::Rect& frame, ui::ImagePtr pattern) : View(frame), pattern_(std::move(pattern)) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    void drawRect(const cg::Rect&) override {
        cg::Context* ctx = currentContext();
        const cg::Size tile = pattern_ ? pattern_->size() : cg::Size{};
        if (!ctx || tile.width <= 0 || tile.height <= 0) return;
        const cg::Rect area = bounds();
        for (cg::Float y = area.minY(); y < area.maxY(); y += tile.height) {
            for (cg::Float x = area.minX(); x < area.maxX(); x += tile.width) {
                pattern_->drawInRect(*ctx, {x, y, tile.width, tile.height});
            }
        }
    }

private:
    ui::ImagePtr pattern_;
};

}  // namespace

KPXButtonArea::KPXButtonArea(const cg::Rect& frame, std::optional<cg::Color> background)
    : Control(frame), defaultColor_(background), highlightedColor_(background) {
    setBackgroundColor(background);
}

void KPXButtonArea::setHighlighted(bool highlighted) {
    const bool changed = highlighted != isHighlighted();
    ui::Control::setHighlighted(highlighted);
    if (changed) setBackgroundColor(highlighted ? highlightedColor_ : defaultColor_);
}

void KPXButtonArea::setEnabled(bool enabled) {
    const bool changed = enabled != isEnabled();
    ui::Control::setEnabled(enabled);
    if (!changed) return;
    if (disabledAlpha_ != 1) {
        for (const ui::ViewPtr& sub : subviews()) {
            if (sub != disabledView_) sub->setAlpha(enabled ? 1 : disabledAlpha_);
        }
    }
    if (!disabledPattern_) return;
    if (!enabled && !disabledView_) {
        disabledView_ = std::make_shared<PatternView>(bounds(), disabledPattern_);
        addSubview(disabledView_);
    } else if (enabled && disabledView_) {
        disabledView_->removeFromSuperview();
        disabledView_.reset();
    }
}
