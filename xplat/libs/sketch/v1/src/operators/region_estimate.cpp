#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "platform/graphics/context.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_renderer.h"
#include "xplat/libs/sketch/v1/src/operators/raster_flood_fill.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_quartz_context.h"
#include "xplat/libs/sketch/v1/src/shapes/eraser_batch.h"
#include "xplat/libs/sketch/v1/src/shapes/parallel_jobs.h"

namespace operators {

namespace {

// Whether a visible image lies in the box: images are drawn by providers that one thread at a time may
// draw, so a raster holding one is drawn on one thread.
class VisibleImages : public graphics::ConstDFVisitor {
public:
    static bool inBox(const graphics::Group& group, const geom::Box<float>& box) {
        VisibleImages images;
        graphics::DFIsVisibleInBox predicate(box, 0);
        graphics::ConstDFEnumerator enumerator(predicate, images);
        group.visit(enumerator);
        return images.found_;
    }

    void beginGraphic(const graphics::Group&) override {}
    void endGraphic(const graphics::Group&) override {}
    void visitGraphic(const graphics::FigureGraphic&) override {}
    void visitGraphic(const graphics::ImageGraphic&) override { found_ = true; }

private:
    bool found_ = false;
};

}  // namespace

void RegionFill::Impl::Exact::estimateBounds(const graphics::Group& group, const geom::Vector<2, float>& point,
                                             float window, float scale, geom::Box<float>& box,
                                             ReachedCells* reached) {
    // The window is a whole number of pixels; the caller passes 1024. Without a positive scale
    // there is no raster to map back.
    if (!(window >= 1) || !(scale > 0)) return;
    const auto n = static_cast<unsigned>(window);
    std::vector<unsigned> pixels(std::size_t(n) * n);

    // A drawing point p lands at window/2 + scale * (p - point): the point sits at the raster's centre.
    // The raster is drawn in horizontal bands, each on a thread and into a context of its own over its
    // rows; a band's context sees the drawing moved down by the rows below it.
    const float half = window / 2;
    const float h = window / (2 * scale);
    const geom::Box<float> visible(point[0] - h, point[0] + h, point[1] - h, point[1] + h);
    const unsigned bands = VisibleImages::inBox(group, visible) ? 1 : std::min(shapes::eraserThreads(), n);
    shapes::runJobs(bands, bands, [&](std::size_t k) {
        const unsigned r0 = unsigned(std::size_t(n) * k / bands), r1 = unsigned(std::size_t(n) * (k + 1) / bands);
        auto bitmap = cg::BitmapContext::create(pixels.data() + std::size_t(r0) * n, n, r1 - r0,
                                                std::size_t(n) * sizeof(unsigned), cg::PixelFormat::XRGB);
        if (!bitmap) throw std::bad_alloc();
        // Antialiased edges would give boundary pixels colours of their own and leak the fill through
        // thin strokes' blends; hard edges keep the areas crisp.
        bitmap->setShouldAntialias(false);
        bitmap->setFillColor(cg::Color::rgb(1, 1, 1, 1));
        bitmap->fillRect(cg::Rect(0, 0, window, float(r1 - r0)));
        const float below = float(n - r1);
        bitmap->concatCTM(renderer::IOSQuartzContext::toCG(geom::Affinity<float>(
            scale, 0, 0, scale, half - scale * point[0], half - scale * point[1] - below)));
        renderer::IOSQuartzContext context(bitmap.get());
        // The band's rows in drawing units, a pixel wider either way so that no figure reaching into
        // it is passed over.
        const float y0 = point[1] + (below - 1 - half) / scale, y1 = point[1] + (float(n - r0) + 1 - half) / scale;
        graphics::VisibleInBoxGraphicsRenderer renderer(
            context, geom::Box<float>(visible.x0, visible.x1, std::max(visible.y0, y0), std::min(visible.y1, y1)), 0);
        renderer.draw(group);
    });

    const int w = static_cast<int>(n);
    const int c = static_cast<int>(half);
    RasterFloodFill32 fill(pixels.data(), w, w, w);
    // The raster's words all carry an opaque alpha byte, so no drawn pixel is 0.
    constexpr unsigned kFlooded = 0;
    const geom::Box<float> b = fill.fill(c, c, int(kFlooded));
    if (reached) *reached = ReachedCells(pixels.data(), w, w, w, kFlooded, point, scale);

    // Bitmap rows run against the drawing's y axis.
    box.x0 = point[0] + (b.x0 - half - 2) / scale;
    box.x1 = point[0] + (b.x1 - half + 2) / scale;
    box.y0 = point[1] - (b.y1 - half + 2) / scale;
    box.y1 = point[1] - (b.y0 - half - 2) / scale;
}

}  // namespace operators
