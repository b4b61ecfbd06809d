#pragma once
// The pictures of a drawing: a bitmap image, the page thumbnail, a blank thumbnail and a one-page
// PDF. Each sets up one rendering context, draws the visible graphics below the root group once,
// and hands back the result; the drawing is not changed. The document's own operations
// (Artwork::newImage, newThumbnailImage, newEmptyThumbnailImage, createPDF) come here.
//
// In every case m maps the drawing's coordinates (the root group's space) into the output's
// coordinates before the context's own set-up: an image puts what m maps to (0, 0) at its centre;
// a PDF page is the visible drawing's box mapped by m.

#include <string>

#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"

namespace graphics {
class Graphic;
}

namespace artwork {

struct ArtworkRendering {
    // (width x scale) by (height x scale) pixels, each truncated, opaque on white.
    static cg::ImagePtr newImage(const graphics::Graphic& root, const geom::Affinity<float>& m, unsigned long width,
                                 unsigned long height, float scale);
    // thumbnailSize x thumbnailSize pixels: drawn at scale thumbnailSize / canvasSize, but never below
    // 0.25, and resized down when the scale was held there.
    static cg::ImagePtr newThumbnailImage(const graphics::Graphic& root, const geom::Affinity<float>& m,
                                          unsigned long canvasSize, unsigned long thumbnailSize);
    // An opaque white square.
    static cg::ImagePtr newEmptyThumbnailImage(unsigned long size);

    // The page of the PDF export in output coordinates: the visible graphics' tight bounds mapped
    // by m. A drawing with nothing visible (or with unbounded content) gets the whole drawing space
    // instead, so that the page is always defined.
    static geom::Box<float> pdfPageBox(const graphics::Graphic& root, const geom::Affinity<float>& m);
    // Writes the one-page PDF at path with creator as the document's creator. The old file at path
    // is replaced only by a complete new one; a failure throws base::Fault with the platform's
    // error and leaves the old file as it was.
    static void createPDF(const graphics::Graphic& root, const geom::Affinity<float>& m, const std::string& path,
                          const std::string& creator);

    // The page's drawing space, 3600 x 3600 centred on the origin.
    static geom::Box<float> drawingSpace() { return geom::Box<float>(-1800, 1800, -1800, 1800); }
};

}  // namespace artwork
