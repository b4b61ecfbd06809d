#include <cmath>
#include <new>

#include "platform/graphics/context.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_renderer.h"
#include "xplat/libs/sketch/v1/src/operators/raster_flood_fill.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_quartz_context.h"

namespace operators {

void RegionFill::Impl::Exact::estimateBounds(const graphics::Group& group, const geom::Vector<2, float>& point,
                                             float window, float scale, geom::Box<float>& box,
                                             ReachedCells* reached) {
    // The window is a whole number of pixels; the caller passes 1024. Without a positive scale
    // there is no raster to map back.
    if (!(window >= 1) || !(scale > 0)) return;
    const auto n = static_cast<unsigned>(window);
    auto bitmap = cg::BitmapContext::create(n, n, cg::PixelFormat::XRGB);
    if (!bitmap) throw std::bad_alloc();
    // Antialiased edges would give boundary pixels colours of their own and leak the fill through
    // thin strokes' blends; hard edges keep the areas crisp.
    bitmap->setShouldAntialias(false);
    bitmap->setFillColor(cg::Color::rgb(1, 1, 1, 1));
    bitmap->fillRect(cg::Rect(0, 0, window, window));

    // A drawing point p lands at window/2 + scale * (p - point): the point sits at the raster's centre.
    const float half = window / 2;
    bitmap->concatCTM(renderer::IOSQuartzContext::toCG(
        geom::Affinity<float>(scale, 0, 0, scale, half - scale * point[0], half - scale * point[1])));
    {
        renderer::IOSQuartzContext context(bitmap.get());
        const float h = window / (2 * scale);
        graphics::VisibleInBoxGraphicsRenderer renderer(
            context, geom::Box<float>(point[0] - h, point[0] + h, point[1] - h, point[1] + h), 0);
        renderer.draw(group);
    }

    const int w = static_cast<int>(n);
    const int c = static_cast<int>(half);
    RasterFloodFill32 fill(reinterpret_cast<unsigned*>(bitmap->data()), w, w, int(bitmap->bytesPerRow() / 4));
    // The raster's words all carry an opaque alpha byte, so no drawn pixel is 0.
    constexpr unsigned kFlooded = 0;
    const geom::Box<float> b = fill.fill(c, c, int(kFlooded));
    if (reached)
        *reached = ReachedCells(reinterpret_cast<const unsigned*>(bitmap->data()), w, w,
                                int(bitmap->bytesPerRow() / 4), kFlooded, point, scale);

    // Bitmap rows run against the drawing's y axis.
    box.x0 = point[0] + (b.x0 - half - 2) / scale;
    box.x1 = point[0] + (b.x1 - half + 2) / scale;
    box.y0 = point[1] - (b.y1 - half + 2) / scale;
    box.y1 = point[1] - (b.y0 - half - 2) / scale;
}

}  // namespace operators
