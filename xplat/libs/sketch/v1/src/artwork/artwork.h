#pragma once
// The drawing of one page: a root group of layers (the image layer at the bottom, then the drawing
// layers), the undo partitions that go with them, a changed flag, and loading and saving of the
// drawing file. Every change below the root sets the flag and sends one Touched, before the
// change is made.

#include <memory>
#include <string>

#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/artwork/partition.h"
#include "xplat/libs/sketch/v1/src/base/event_dispatcher.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"

namespace cg {
class Image;
}

namespace artwork {

// Something in the artwork is about to change.
struct Touched : base::Event {};

class Artwork : public base::MultiEventDispatcher<Touched, base::NullEvent2, base::NullEvent3, base::NullEvent4,
                                                  base::NullEvent5, base::NullEvent6> {
public:
    // Told apart by address: undoPolicyPerLayer gives every layer its own journal; any other
    // policy object means one journal for the whole artwork.
    struct UndoPolicy {};
    static const UndoPolicy undoPolicyPerLayer;

    // Two empty layers; changed() is true.
    explicit Artwork(const UndoPolicy& policy);
    ~Artwork() override;

    // A new isolated layer, not yet placed: the caller inserts it into layers().
    std::shared_ptr<Layer> createLayer();
    Layers& layers() { return *layers_; }
    const Layers& layers() const { return *layers_; }
    Partition& partition() { return partition_; }

    bool changed() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

    // Replace the content by the legacy drawing file, or by the drawing file, at path. Both are
    // all or nothing: on failure (base::Fault) the artwork is left as it was.
    void load(const std::string& path);
    void loadFromFXG(const std::string& path);
    // Writes the drawing file; orientation is the page view's quarter turns, 0 to 3. The file
    // keeps its old content unless the whole new one is written.
    void saveAsFXG(const std::string& path, int orientation) const;
    // The same for a root of layers that belongs to no artwork (a snapshot's); no changed flag is cleared.
    static void saveLayersAsFXG(const Layers& layers, const std::string& path, int orientation);
    // The drawing's bounds, strokes' widths included: what a saved file's view box holds.
    geom::Box<float> tightBounds() const;

    static void updateFXG(const std::string& in, const std::string& out, int orientation);
    static void convertXMLToFXG(const std::string& xml, const std::string& fxg, int orientation);
    // The version in the drawing file's root element, "" when none; no graphics are built.
    static std::string parseVersionFromFXG(const std::string& path);

    // Pictures of the visible drawing, m mapping the root's space into the output's; nothing in
    // the document changes (artwork_rendering.h).
    std::shared_ptr<const cg::Image> newImage(const geom::Affinity<float>& m, unsigned long width,
                                              unsigned long height, float scale) const;
    std::shared_ptr<const cg::Image> newThumbnailImage(const geom::Affinity<float>& m, unsigned long canvasSize,
                                                       unsigned long thumbnailSize) const;
    static std::shared_ptr<const cg::Image> newEmptyThumbnailImage(unsigned long size);
    void createPDF(const geom::Affinity<float>& m, const std::string& path, const std::string& creator) const;

private:
    template <class Reader>
    void loadWith(const std::string& path);
    // Exchanges the layers of two artworks of the same policy; the partitions go with the layers.
    void swapContent(Artwork& other);

    void handleAdding(const graphics::Adding& event);
    void handleRemoving(const graphics::Removing& event);
    void handleChanging(const graphics::Changing& event);
    void touch();

    const UndoPolicy* policy_;
    Partition partition_;
    std::shared_ptr<Layers> layers_;
    mutable bool changed_ = true;
};

}  // namespace artwork
