/*
 * Reads back what the application saved under a data root, so that a test can compare the files
 * with what the screen showed. Page names come from one folder of the documents store and drawings
 * from another, each drawing being loaded by the drawing core itself. figuresOfTheOnlyPage builds
 * on keptDrawings and its count of unreadable pages.
 */
#include "app/tests/journeys/kept_pages.h"

#include <cmath>
#include <limits>
#include <utility>

#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace journeys {

namespace {

std::filesystem::path documentsStore(const std::filesystem::path& home) {
    return home / "Library" / "Private Documents" / "documents";
}

}  // namespace

std::set<std::string> keptPageNames(const std::filesystem::path& home) {
    std::set<std::string> names;
    std::error_code ignored;
    // With the error code, a store that does not exist yet gives an empty set instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(documentsStore(home) / "sync" / "files", ignored))
        names.insert(e.path().filename().string());
    return names;
}

// Halfway between the box's edges: ink from 100 to 140 gives 120. NaN equals nothing, itself
// included, so callers must test for it with isnan.
double inkMiddleOf(const artwork::Layer& layer) {
    geom::Box<float> bounds = geom::Box<float>::empty();
    graphics::AllGraphicsTightBounds(bounds).add(layer);
    if (bounds.isEmpty()) return std::numeric_limits<double>::quiet_NaN();
    return (double(bounds.y0) + double(bounds.y1)) / 2;
}

std::vector<KeptDrawing> keptDrawings(const std::filesystem::path& home, int* unreadable) {
    std::vector<KeptDrawing> drawings;
    int bad = 0;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(documentsStore(home) / "data" / "files", ignored)) {
        // Each page is tried on its own, so one that throws is counted and the rest are still
        // read. The push comes last, which keeps a half-read drawing out of the result.
        try {
            artwork::Artwork drawing(artwork::Artwork::undoPolicyPerLayer);
            drawing.loadFromFXG((e.path() / "artwork.fxg").string());
            const auto bounds = drawing.tightBounds();
            KeptDrawing kept;
            if (!bounds.isEmpty()) {
                kept.width = bounds.width();
                kept.height = bounds.height();
            }
            for (const auto& layer : drawing.layers())
                if (auto* group = dynamic_cast<const graphics::Group*>(&layer)) kept.figures += group->numChildren();
            // Bottom first; the first layer is the photo layer.
            bool photo = true;
            for (const auto& graphic : drawing.layers()) {
                // exchange yields true just once, so the first layer alone is skipped: a photo
                // layer and three drawing layers give three middles.
                if (std::exchange(photo, false)) continue;
                if (auto* layer = dynamic_cast<const artwork::Layer*>(&graphic)) kept.layerInkMiddles.push_back(inkMiddleOf(*layer));
            }
            drawings.push_back(kept);
        } catch (...) {
            ++bad;
        }
    }
    if (unreadable) *unreadable = bad;
    return drawings;
}

// A single page without figures gives 0, which stays distinct from the -1 of a failed reading.
int figuresOfTheOnlyPage(const std::filesystem::path& home) {
    int unreadable = 0;
    const auto drawings = keptDrawings(home, &unreadable);
    if (unreadable != 0 || drawings.size() != 1) return -1;
    return static_cast<int>(drawings.front().figures);
}

}  // namespace journeys
