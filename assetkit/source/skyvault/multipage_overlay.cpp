/*
 * Picks the stacked-pages image for a multi-page asset: none without page information or with a
 * single page, otherwise one chosen by the picture's orientation and, in the grid, by the device.
 * Both pickers take their images from one cache shared by the whole process.
 */
#include "assetkit/source/skyvault/multipage_overlay.h"

#include <map>
#include <string>

#include "assetkit/source/core/device_idiom.h"

namespace assetra::mui {

namespace {

const ui::ImagePtr& kept(const char* name) {
    // Each name is loaded once; the map's nodes stay where they are.
    static std::map<std::string, ui::ImagePtr> images;
    auto at = images.find(name);
    if (at == images.end()) at = images.emplace(name, ui::Image::imageNamed(name)).first;
    // The reference outlives the call because the map is static and no entry is erased.
    return at->second;
}

}  // namespace

bool HasMultiplePages(cloud::Asset& asset) { return asset.HasPageInfo() && asset.GetPageInfo() > 1; }

bool IsPortrait(const cloud::Asset& asset) {
    // A valid thumbnail may still hold no image; the metadata then decides.
    const ui::ImagePtr thumbnail = asset.IsThumbnailValid() ? asset.GetThumbnailRendition().GetImage() : nullptr;
    if (thumbnail) {
        const cg::Size size = thumbnail->size();
        // A square picture counts as upright, here and in the ratio test below.
        return size.width <= size.height;
    }
    return asset.GetMetadata().GetAspectRatio() <= 1.0;
}

ui::ImagePtr GridMultipageOverlay(cloud::Asset& asset) {
    if (!HasMultiplePages(asset)) return nullptr;
    const bool portrait = IsPortrait(asset);
    if (IsPadIdiom()) return kept(portrait ? "multipage_vert_ipad" : "multipage_horiz_ipad");
    return kept(portrait ? "multipage_vert_iphone" : "multipage_horiz_iphone");
}

ui::ImagePtr ListMultipageOverlay(cloud::Asset& asset) {
    if (!HasMultiplePages(asset)) return nullptr;
    // The list uses the phone-sized mark on a pad too.
    return kept(IsPortrait(asset) ? "multipage_vert_iphone" : "multipage_horiz_iphone");
}

}  // namespace assetra::mui
