#pragma once
// Draws the colour that was active before the last colour change as the triangle below the diagonal of a
// colour button, the same area its touch area reports as the previous-colour zone. Setting the colour does
// not redraw: the owner asks for that.

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/uikit/view.h"

class PreviousColorIndicator : public ui::View {
public:
    explicit PreviousColorIndicator(const cg::Rect& frame);

    const KPXColorValuePtr& color() const { return color_; }
    void setColor(KPXColorValuePtr color) { color_ = std::move(color); }

    void drawRect(const cg::Rect& rect) override;

private:
    KPXColorValuePtr color_;
};
