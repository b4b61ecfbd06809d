/*
 * Changes a button's images in place, reading each picture back from the button by control state
 * and setting the result for the same or other states. Both functions take the normal state as
 * their source. The light look is drawn from whatever the button holds at the time of the call, so
 * later changes to its images, title or size do not reach it.
 */
#include "app/Classes/view/components/button_extensions.h"

#include <cmath>

#include "framework/Classes/iosplus/kpx_pattern_drawing.h"
#include "platform/graphics/context.h"

namespace {

ui::ImagePtr stretchable(const ui::ImagePtr& image, int leftCap, int topCap) {
    return image ? image->stretchableImage(leftCap, topCap) : nullptr;
}

}  // namespace

void makeBackgoundStretchableWithCapSize(ui::Button& button, cg::Size capSize) {
    const int leftCap = static_cast<int>(capSize.width);
    const int topCap = static_cast<int>(capSize.height);
    const ui::ImagePtr normal = button.backgroundImageForState(ui::ControlStateNormal);
    // A state without its own background answers with the normal one, so equality with `normal`
    // means there is nothing to convert. The normal state must therefore be replaced last: done
    // first, the fallback would return the new image, differ from `normal` and be stored as the
    // state's own.
    for (unsigned state : {ui::ControlStateHighlighted, ui::ControlStateDisabled, ui::ControlStateSelected}) {
        ui::ImagePtr own = button.backgroundImageForState(state);
        if (own && own != normal) button.setBackgroundImage(stretchable(own, leftCap, topCap), state);
    }
    button.setBackgroundImage(stretchable(normal, leftCap, topCap), ui::ControlStateNormal);
}

void synthesizeLightDisabledImage(ui::Button& button, const ui::ImagePtr& pattern, float alpha) {
    const cg::Rect bounds = button.bounds();
    const cg::Rect content = button.contentRectForBounds(bounds);
    const cg::Rect background = button.backgroundRectForBounds(bounds);
    const cg::Rect imageRect = button.imageRectForContentRect(content);
    // Rounded up so that a fractional size such as 40.5 gets 41 pixels and loses no edge.
    const auto width = static_cast<std::size_t>(std::ceil(background.width()));
    const auto height = static_cast<std::size_t>(std::ceil(background.height()));
    if (width == 0 || height == 0) return;
    auto ctx = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBAPremultiplied);
    if (!ctx) return;
    // Draw in the button's own y-down coordinates.
    ctx->translateCTM(0, static_cast<cg::Float>(height));
    ctx->scaleCTM(1, -1);
    ctx->setFillColor(cg::Color::gray(1));
    ctx->fillRect(background);
    if (auto image = button.backgroundImageForState(ui::ControlStateNormal)) image->drawInRect(*ctx, background, 0.5);
    if (auto image = button.imageForState(ui::ControlStateNormal)) image->drawInRect(*ctx, imageRect, 0.5);
    if (pattern) {
        // Set only now, so `alpha` affects the pattern and not the half-strength drawing before
        // it.
        ctx->setAlpha(alpha);
        kpx::DrawImagePattern(*ctx, *pattern, bounds);
    }
    auto light = std::make_shared<ui::Image>(ctx->makeImage());
    button.setImage(light, ui::ControlStateDisabled);
    // A disabled button that is also highlighted is a state of its own and needs the image too.
    button.setImage(light, ui::ControlStateDisabled | ui::ControlStateHighlighted);
}
