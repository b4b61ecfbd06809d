#pragma once
// A saturation-and-brightness field for one hue, as an HSB picker shows it: saturation from left to right,
// brightness from bottom to top. It renders the field itself into a buffer made once at its first size
// (later sizes stretch that picture) and maps points to saturation and brightness and back. Nothing places
// it yet; a host sets the hue and translates touches with the two mappings. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/graphics/image.h"
#include "platform/uikit/view.h"

// Fills one row of `count` pixels (4 bytes each: red, green, blue and a fourth byte left untouched) for the
// hue and brightness, saturation rising from 1/count at the first pixel to 1 at the last, with
// incremental arithmetic and no conversion per pixel. Channels are truncated to bytes.
void KPXHSBMarkPixelLine(float hue, float brightness, std::uint8_t* row, unsigned long count);

class KPXColorPickerSBView : public ui::View {
public:
    explicit KPXColorPickerSBView(const cg::Rect& frame) : ui::View(frame) {}

    // Renders for the hue and redraws the whole view.
    void setHueValue(float hue);
    float hueValue() const { return hueValue_; }

    // No clamping: points outside the view give values outside 0..1.
    void valueAtPosition(const cg::Point& position, float* saturation, float* brightness) const;
    cg::Point positionForSaturationBrightness(float saturation, float brightness) const;

    // The view's bounds in window coordinates.
    cg::Rect getPixelBounds() const;
    // Renders the buffer and the image for the current hue. A field of fewer than two rows or columns, or
    // a buffer that cannot be had, renders nothing (and the view draws nothing).
    void doUpdate();
    void drawRect(const cg::Rect& rect) override;

    const cg::ImagePtr& image() const { return image_; }
    const std::uint8_t* bitmapData() const { return bitmapData_.get(); }
    unsigned long xDim() const { return xDim_; }
    unsigned long yDim() const { return yDim_; }
    unsigned long bytesPerLine() const { return bytesPerLine_; }

private:
    bool allocateBuffer();

    cg::ImagePtr image_;
    float hueValue_ = 0;
    std::unique_ptr<std::uint8_t[]> bitmapData_;
    unsigned long xDim_ = 0;
    unsigned long yDim_ = 0;
    unsigned long bytesPerLine_ = 0;
};
