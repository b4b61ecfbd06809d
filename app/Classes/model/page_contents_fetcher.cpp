/*
 * Picks one drawing file from a page's folder, loads it into a drawing of its own and later moves
 * that drawing into the page's contents. The constructor copies the folder's path, so
 * fetchContents needs neither the page nor the contents. A load that throws comes back as an error
 * value, while finding no file is a quiet success; in both cases artwork_ stays null and
 * finishFetch does nothing.
 */
#include "app/Classes/model/page_contents_fetcher.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "app/Classes/model/page_contents.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace fs = std::filesystem;

namespace {

struct DrawingFile {
    fs::path path;
    bool isFXG;
};

bool entryExists(const fs::path& path) {
    // With the error code overload a lookup that fails counts as a missing entry instead of
    // throwing.
    std::error_code ec;
    return fs::exists(path, ec);
}

// Some other legacy drawing of the folder: the first top-level ".xml" file by name (so that the
// choice does not depend on the file system's listing order), "page.xml" aside.
std::optional<fs::path> otherXMLFile(const fs::path& folder) {
    std::vector<fs::path> candidates;
    std::error_code ec;
    // A listing error, on opening the folder or on a later step, ends the loop; the candidates
    // found until then still count.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        std::error_code typeError;
        // A folder named "old.xml" is passed over; an entry whose type cannot be read stays a
        // candidate.
        if (it->is_directory(typeError)) continue;
        if (path.extension() == ".xml" && path.filename() != "page.xml") candidates.push_back(path);
    }
    if (candidates.empty()) return std::nullopt;
    return *std::min_element(candidates.begin(), candidates.end());
}

std::optional<DrawingFile> chooseDrawingFile(const fs::path& folder) {
    if (entryExists(folder / "artwork.fxg")) return DrawingFile{folder / "artwork.fxg", true};
    if (entryExists(folder / "artwork.xml")) return DrawingFile{folder / "artwork.xml", false};
    if (auto other = otherXMLFile(folder)) return DrawingFile{*other, false};
    return std::nullopt;
}

}  // namespace

PageContentsFetcher::PageContentsFetcher(std::shared_ptr<PageContents> target) : target_(std::move(target)) {
    if (target_) {
        if (auto page = target_->page()) dirPath_ = page->dirPath();
    }
}

std::shared_ptr<PageContentsFetcher> PageContentsFetcher::fetcherFor(std::shared_ptr<PageContents> target) {
    return std::make_shared<PageContentsFetcher>(std::move(target));
}

ns::ErrorPtr PageContentsFetcher::fetchContents() {
    if (dirPath_.empty() || !entryExists(dirPath_)) return nullptr;
    try {
        const auto file = chooseDrawingFile(fs::path(dirPath_));
        // Leaving before artwork_ is made keeps finishFetch from replacing the page's drawing with
        // an empty one.
        if (!file) return nullptr;
        artwork_ = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
        if (file->isFXG) {
            artwork_->loadFromFXG(file->path.string());
        } else {
            artwork_->load(file->path.string());
        }
    } catch (const std::exception& e) {
        // Nothing half-read may reach the page, even if finishFetch is called after all.
        artwork_.reset();
        return base::NSErrorWithException(e);
    }
    return nullptr;
}

void PageContentsFetcher::finishFetch() {
    // The move leaves artwork_ null, so a second call hands over nothing.
    if (artwork_ && target_) target_->setArtwork(std::move(artwork_));
}
