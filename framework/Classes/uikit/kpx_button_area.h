#pragma once
// A control that changes its background while pressed and dims or covers its content while disabled.

#include <memory>
#include <optional>

#include "platform/graphics/color.h"
#include "platform/uikit/control.h"
#include "platform/uikit/image.h"

class KPXButtonArea : public ui::Control {
public:
    // Both colours start as the background colour the area was built with.
    explicit KPXButtonArea(const cg::Rect& frame = {}, std::optional<cg::Color> background = std::nullopt);

    void setHighlighted(bool highlighted) override;
    void setEnabled(bool enabled) override;

    std::optional<cg::Color> defaultColor() const { return defaultColor_; }
    void setDefaultColor(std::optional<cg::Color> c) { defaultColor_ = c; }
    std::optional<cg::Color> highlightedColor() const { return highlightedColor_; }
    void setHighlightedColor(std::optional<cg::Color> c) { highlightedColor_ = c; }
    float disabledAlpha() const { return disabledAlpha_; }
    void setDisabledAlpha(float alpha) { disabledAlpha_ = alpha; }
    const ui::ImagePtr& disabledPattern() const { return disabledPattern_; }
    void setDisabledPattern(ui::ImagePtr pattern) { disabledPattern_ = std::move(pattern); }
    // The cover, present only while disabled with a pattern.
    const ui::ViewPtr& disabledView() const { return disabledView_; }
    void setDisabledView(ui::ViewPtr view) { disabledView_ = std::move(view); }

private:
    std::optional<cg::Color> defaultColor_;
    std::optional<cg::Color> highlightedColor_;
    float disabledAlpha_ = 1;
    ui::ImagePtr disabledPattern_;
    ui::ViewPtr disabledView_;
};
