/*
 * Shows pressed and disabled states by recolouring the control, dimming its subviews and laying a
 * patterned cover over them. The state overrides act only on a real change, so colours, alpha or
 * pattern set in between wait for the next one.
 */
#include "framework/Classes/uikit/kpx_button_area.h"

#include "framework/Classes/iosplus/kpx_pattern_drawing.h"

namespace {

// A view painted with an image repeated from its top-left corner, as a pattern colour fills.
class PatternView : public ui::View {
public:
    PatternView(const cg::Rect& frame, ui::ImagePtr pattern) : View(frame), pattern_(std::move(pattern)) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    void drawRect(const cg::Rect&) override {
        if (cg::Context* ctx = currentContext(); ctx && pattern_) kpx::DrawImagePattern(*ctx, *pattern_, bounds());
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
    // Compared before the base call, which is expected to change what isHighlighted() returns.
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
            // The cover is itself a subview, so it is skipped to keep its own alpha.
            if (sub != disabledView_) sub->setAlpha(enabled ? 1 : disabledAlpha_);
        }
    }
    if (!disabledPattern_) return;
    if (!enabled && !disabledView_) {
        // Added last, the cover lies above the dimmed content, at the size the area has at this
        // moment.
        disabledView_ = std::make_shared<PatternView>(bounds(), disabledPattern_);
        addSubview(disabledView_);
    } else if (enabled && disabledView_) {
        disabledView_->removeFromSuperview();
        disabledView_.reset();
    }
}
