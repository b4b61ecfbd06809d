#include "app/tests/journeys/kept_pages.h"

#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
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
    for (const auto& e : std::filesystem::directory_iterator(documentsStore(home) / "sync" / "files", ignored))
        names.insert(e.path().filename().string());
    return names;
}

std::vector<KeptDrawing> keptDrawings(const std::filesystem::path& home, int* unreadable) {
    std::vector<KeptDrawing> drawings;
    int bad = 0;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(documentsStore(home) / "data" / "files", ignored)) {
        try {
            artwork::Artwork drawing(artwork::Artwork::undoPolicyPerLayer);
            drawing.loadFromFXG((e.path() / "artwork.fxg").string());
            const auto bounds = drawing.tightBounds();
            KeptDrawing kept;
            if (!bounds.isEmpty()) kept = {bounds.width(), bounds.height()};
            for (const auto& layer : drawing.layers())
                if (auto* group = dynamic_cast<const graphics::Group*>(&layer)) kept.figures += group->numChildren();
            drawings.push_back(kept);
        } catch (...) {
            ++bad;
        }
    }
    if (unreadable) *unreadable = bad;
    return drawings;
}

int figuresOfTheOnlyPage(const std::filesystem::path& home) {
    int unreadable = 0;
    const auto drawings = keptDrawings(home, &unreadable);
    if (unreadable != 0 || drawings.size() != 1) return -1;
    return static_cast<int>(drawings.front().figures);
}

}  // namespace journeys
