#pragma once
// What a save reads of a drawing, copied on the thread that owns the drawing so that the drawing file and
// the thumbnail can be written on another thread while the drawing goes on changing. The layers and groups
// are copied; the figures and pictures in them are shared values (a figure copies its record only when one
// side changes it), so taking a snapshot costs a node per graphic and no stroke is copied. Nothing changes
// a snapshot once it is taken, so any thread may read it.

#include <memory>
#include <string>

#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"

namespace artwork {

class Artwork;

class Snapshot {
public:
    // The drawing as it is now, without `leaveOut` (a graphic of the drawing, such as the preview of a
    // stroke still being drawn) and everything below it.
    explicit Snapshot(const Artwork& artwork, const graphics::Graphic* leaveOut = nullptr);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    const Layers& layers() const { return *layers_; }

    // As Artwork::saveAsFXG and Artwork::newThumbnailImage do with the drawing itself.
    void saveAsFXG(const std::string& path, int orientation) const;
    cg::ImagePtr newThumbnailImage(const geom::Affinity<float>& m, unsigned long canvasSize,
                                   unsigned long thumbnailSize) const;

private:
    std::shared_ptr<Layers> layers_;
};

}  // namespace artwork
