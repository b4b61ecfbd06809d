/*
 * Draws a graphic and what lies below it into a bitmap or a one-page PDF. The bitmap methods work
 * out a scale and a pixel size and share render(), which sets up a fresh image context for each
 * call. The PDF method first measures the visible graphics, because the page box must be known
 * when the context is opened, then draws and closes. Its platform errors become base::Fault.
 */
#include "xplat/libs/sketch/v1/src/artwork/artwork_rendering.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_renderer.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_image_context.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_pdf_context.h"

namespace artwork {

namespace {

// Drawing size and output size are separate, so a caller can draw larger than the bitmap it wants
// and have newImage() resize the result. A null root skips the drawing and leaves the blank
// background.
cg::ImagePtr render(const graphics::Graphic* root, const geom::Affinity<float>& m, unsigned long width,
                    unsigned long height, float scale, unsigned long outWidth, unsigned long outHeight) {
    renderer::IOSImageContext context;
    graphics::VisibleGraphicsRenderer renderer(context, nullptr, 0, graphics::NoFigureFilter);
    context.initialize(m, width, height, scale);
    if (root) renderer.draw(*root);
    return context.newImage(outWidth, outHeight);
}

// Every edge a finite coordinate short of the largest float: the empty box, and the whole plane
// that an image graphic without an image stands for, are not.
bool isBounded(const geom::Box<float>& b) {
    if (b.isEmpty()) return false;
    // FLT_MAX is itself finite, so isfinite() alone would let a box for the whole plane through.
    for (float v : {b.x0, b.x1, b.y0, b.y1})
        if (!std::isfinite(v) || std::fabs(v) >= FLT_MAX) return false;
    return true;
}

}  // namespace

cg::ImagePtr ArtworkRendering::newImage(const graphics::Graphic& root, const geom::Affinity<float>& m,
                                        unsigned long width, unsigned long height, float scale) {
    // The cast drops the fraction: a width of 101 at scale 0.5 is 50.5 and gives 50 pixels.
    const auto w = static_cast<unsigned long>(float(width) * scale);
    const auto h = static_cast<unsigned long>(float(height) * scale);
    return render(&root, m, width, height, scale, w, h);
}

cg::ImagePtr ArtworkRendering::newThumbnailImage(const graphics::Graphic& root, const geom::Affinity<float>& m,
                                                 unsigned long canvasSize, unsigned long thumbnailSize) {
    // From canvas 1000 to thumbnail 500 the scale is 0.5 and no resize is needed. To thumbnail 100
    // it would be 0.1, so it is held at 0.25: the drawing is made 250 pixels wide and then reduced
    // to 100.
    const float scale = std::max(float(thumbnailSize) / float(canvasSize), 0.25f);
    return render(&root, m, canvasSize, canvasSize, scale, thumbnailSize, thumbnailSize);
}

cg::ImagePtr ArtworkRendering::newEmptyThumbnailImage(unsigned long size) {
    return render(nullptr, geom::Affinity<float>::identity(), size, size, 1.0f, size, size);
}

geom::Box<float> ArtworkRendering::pdfPageBox(const graphics::Graphic& root, const geom::Affinity<float>& m) {
    geom::Box<float> bounds;
    graphics::VisibleGraphicsTightBounds(bounds).add(root);
    // The empty box does not stay empty under a transform: it would become an endless page.
    if (!isBounded(bounds)) bounds = drawingSpace();
    // The fallback drawing space is mapped by m too, so both cases give a page in output
    // coordinates.
    return m.transform(bounds);
}

void ArtworkRendering::createPDF(const graphics::Graphic& root, const geom::Affinity<float>& m,
                                 const std::string& path, const std::string& creator) {
    const geom::Box<float> page = pdfPageBox(root, m);
    renderer::IOSPDFContext context;
    graphics::VisibleGraphicsRenderer renderer(context, nullptr, 0, graphics::NoFigureFilter);
    context.open(m, page, path, creator);
    // A failed open is reported through the context's state, so it must be checked before drawing.
    if (!context.isOpen()) throw base::Fault(context.error());
    try {
        renderer.draw(root);
    } catch (...) {
        // A page drawn halfway must not replace the old file.
        context.discard();
        throw;
    }
    // Drawing without an exception is not yet success: closing can still fail, and the caller has
    // to hear of it.
    if (!context.close()) throw base::Fault(context.error());
}

}  // namespace artwork
