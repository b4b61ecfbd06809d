#pragma once
// What the application keeps on disk, read as the drawing core reads it: the pages the organizer
// lists (by file name) and each page's drawing.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace artwork {
class Layer;
}

namespace journeys {

// The names of the page files the organizer's store holds ("Harbour.dorvo"...).
std::set<std::string> keptPageNames(const std::filesystem::path& home);

// One page's drawing as the drawing core loads it from its drawing file: the bounds of its ink.
struct KeptDrawing {
    double width = 0;
    double height = 0;
    // Figures on its drawing layers.
    std::size_t figures = 0;
    // The middle height of each drawing layer's ink, bottom layer first (NaN for a layer without ink): where
    // each layer holds a stroke of its own, the layers' order.
    std::vector<double> layerInkMiddles;
};

// The middle height of a layer's ink in drawing coordinates; NaN when it holds none.
double inkMiddleOf(const artwork::Layer& layer);
// Every page's drawing that loads; a page whose drawing file is missing or does not load is left out
// and counted in `unreadable`.
std::vector<KeptDrawing> keptDrawings(const std::filesystem::path& home, int* unreadable = nullptr);

// The figures of the one page the store holds, read back by the drawing core; -1 when there is not
// exactly one page or its drawing does not load.
int figuresOfTheOnlyPage(const std::filesystem::path& home);

}  // namespace journeys
