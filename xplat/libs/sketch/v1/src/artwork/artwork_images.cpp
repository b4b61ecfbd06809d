// The document's picture operations: each draws the root group of layers through the renderer.

#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork_rendering.h"

namespace artwork {

// Width and height are in units before scaling, so 200 by 100 at scale 2 gives a bitmap of 400 by
// 200 pixels.
cg::ImagePtr Artwork::newImage(const geom::Affinity<float>& m, unsigned long width, unsigned long height,
                               float scale) const {
    return ArtworkRendering::newImage(layers(), m, width, height, scale);
}

// Both sizes are the side of a square; their ratio sets the drawing scale, down to a lower limit.
cg::ImagePtr Artwork::newThumbnailImage(const geom::Affinity<float>& m, unsigned long canvasSize,
                                        unsigned long thumbnailSize) const {
    return ArtworkRendering::newThumbnailImage(layers(), m, canvasSize, thumbnailSize);
}

cg::ImagePtr Artwork::newEmptyThumbnailImage(unsigned long size) { return ArtworkRendering::newEmptyThumbnailImage(size); }

// A base::Fault from the renderer passes straight through to the caller, who must be ready for a
// PDF that could not be opened or closed.
void Artwork::createPDF(const geom::Affinity<float>& m, const std::string& path, const std::string& creator) const {
    ArtworkRendering::createPDF(layers(), m, path, creator);
}

}  // namespace artwork
