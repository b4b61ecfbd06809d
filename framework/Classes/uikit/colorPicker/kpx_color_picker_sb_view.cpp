#include "framework/Classes/uikit/colorPicker/kpx_color_picker_sb_view.h"

#include <cstring>
#include <new>

#include "platform/graphics/context.h"

namespace {

// Truncated, not rounded; a brightness beyond 0..1 from a caller stays within a byte.
std::uint8_t channelByte(float channel) {
    const float scaled = channel * 255;
    if (!(scaled > 0)) return 0;
    return scaled >= 255 ? 255 : static_cast<std::uint8_t>(scaled);
}

}  // namespace

void KPXHSBMarkPixelLine(float hue, float brightness, std::uint8_t* row, unsigned long count) {
    if (!row || count == 0) return;
    const float v = brightness;
    const float step = 1.0f / static_cast<float>(count);
    // A hue of (almost) 1 draws as 0.
    const float h6 = static_cast<double>(hue) > 0.99999 ? 0.0f : 6 * hue;
    const int sector = static_cast<int>(h6);
    const float f = h6 - static_cast<float>(sector);
    if (sector < 0 || sector > 5) return;

    // p, q and t start at their values for s = step and fall by a fixed amount per pixel.
    float p = v * (1 - step);
    float q = v * (1 - step * f);
    float t = v * (1 - step * (1 - f));
    const float dp = v * step, dq = v * step * f, dt = v * step * (1 - f);
    const std::uint8_t vb = channelByte(v);
    for (unsigned long k = 0; k < count; ++k) {
        std::uint8_t* px = row + 4 * k;
        const std::uint8_t pb = channelByte(p), qb = channelByte(q), tb = channelByte(t);
        switch (sector) {
        case 0: px[0] = vb; px[1] = tb; px[2] = pb; break;
        case 1: px[0] = qb; px[1] = vb; px[2] = pb; break;
        case 2: px[0] = pb; px[1] = vb; px[2] = tb; break;
        case 3: px[0] = pb; px[1] = qb; px[2] = vb; break;
        case 4: px[0] = tb; px[1] = pb; px[2] = vb; break;
        default: px[0] = vb; px[1] = pb; px[2] = qb; break;
        }
        p -= dp;
        q -= dq;
        t -= dt;
    }
}

void KPXColorPickerSBView::setHueValue(float hue) {
    hueValue_ = hue;
    doUpdate();
    setNeedsDisplay();
}

void KPXColorPickerSBView::valueAtPosition(const cg::Point& position, float* saturation, float* brightness) const {
    const cg::Rect b = bounds();
    if (saturation) *saturation = static_cast<float>(position.x / b.width());
    if (brightness) *brightness = static_cast<float>(1 - position.y / b.height());
}

cg::Point KPXColorPickerSBView::positionForSaturationBrightness(float saturation, float brightness) const {
    const cg::Rect b = bounds();
    return {saturation * b.width(), (1 - brightness) * b.height()};
}

cg::Rect KPXColorPickerSBView::getPixelBounds() const { return convertRectToView(bounds(), nullptr); }

bool KPXColorPickerSBView::allocateBuffer() {
    if (bitmapData_) return true;
    const cg::Rect pixels = getPixelBounds();
    const double w = pixels.width(), h = pixels.height();
    if (!(w >= 1) || !(h >= 1)) return false;
    const auto x = static_cast<unsigned long>(w), y = static_cast<unsigned long>(h);
    if (x > (1ul << 15) || y > (1ul << 15)) return false;
    bitmapData_.reset(new (std::nothrow) std::uint8_t[y * 4 * x]);
    if (!bitmapData_) return false;
    // The drawing layer reads the fourth byte as opacity; the rows never write it, so it is made opaque once.
    std::memset(bitmapData_.get(), 0xFF, y * 4 * x);
    xDim_ = x;
    yDim_ = y;
    bytesPerLine_ = 4 * x;
    return true;
}

void KPXColorPickerSBView::doUpdate() {
    // A single row would divide by zero in its brightness; such a field and a missing buffer draw nothing.
    if (!allocateBuffer() || yDim_ < 2) {
        image_.reset();
        return;
    }
    for (unsigned long i = 0; i < yDim_; ++i) {
        const float brightness = static_cast<float>(i) / static_cast<float>(yDim_ - 1);
        KPXHSBMarkPixelLine(hueValue_, brightness, bitmapData_.get() + i * bytesPerLine_, xDim_);
    }
    auto context = cg::BitmapContext::create(bitmapData_.get(), xDim_, yDim_, bytesPerLine_,
                                             cg::PixelFormat::RGBAPremultiplied);
    image_ = context ? context->makeImage() : nullptr;
}

void KPXColorPickerSBView::drawRect(const cg::Rect& rect) {
    doUpdate();
    cg::Context* ctx = currentContext();
    // The first row (brightness 0) lands along the rectangle's bottom edge.
    if (ctx && image_) ctx->drawImage(rect, *image_);
    image_.reset();
}
