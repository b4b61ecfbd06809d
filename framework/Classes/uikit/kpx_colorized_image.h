#pragma once
// A view that paints a mask image in one colour: the mask's shape and alpha decide where paint lands.

#include "platform/graphics/color.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view.h"

class KPXColorizedImage : public ui::View {
public:
    explicit KPXColorizedImage(const cg::Rect& frame = {});

    const ui::ImagePtr& maskImage() const { return maskImage_; }
    void setMaskImage(ui::ImagePtr image);
    const cg::Color& color() const { return color_; }
    void setColor(const cg::Color& color);

    void drawRect(const cg::Rect& rect) override;

private:
    ui::ImagePtr maskImage_;
    cg::Color color_ = cg::Color::gray(1);
};
