#pragma once
// Renders a layer tree into one frame: opacity, transforms, clipping to bounds with rounded corners,
// backgrounds, borders, contents, drawn content and tiles. It lays out and draws what asks for it, then
// repaints only the part of the frame where something changed; unchanged layers are never drawn again.

#include <cstdint>
#include <memory>

#include "platform/graphics/image.h"
#include "platform/quartz/layer.h"

namespace ca {

class Compositor {
public:
    Compositor();
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    void setRootLayer(LayerPtr root);
    LayerPtr rootLayer() const;
    // The frame in points and its pixels per point. Changing it repaints everything.
    void setSize(cg::Size points, double scale);
    cg::Size size() const;
    double scale() const;

    // Brings the frame up to date at `time` (animations' presentation values). Returns the repainted area in
    // pixels (null when nothing changed).
    cg::Rect render(double time);
    cg::Rect render() { return render(mediaTime()); }
    // Forces a full repaint on the next render.
    void invalidate();
    // What shows where no layer paints: black (the default), or nothing, for a frame laid over others (a
    // window above other windows). Changing it repaints everything.
    void setClearsToTransparent(bool transparent);
    bool clearsToTransparent() const;

    // The frame: premultiplied ARGB words, rows top to bottom.
    int pixelWidth() const;
    int pixelHeight() const;
    const std::uint32_t* pixels() const;
    // The frame as an image. It shares the frame's pixels, not a copy of them: the next render that paints
    // anything paints on a copy of its own, so the image keeps showing this frame.
    cg::ImagePtr image() const;

    // Layers whose content was drawn (display) during the last render; for tests and measurements.
    std::size_t layersDrawnLastFrame() const;
    // True when a presentation value still moves (the host keeps ticking).
    bool isAnimating() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ca
