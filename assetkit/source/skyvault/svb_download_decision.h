#pragma once
// What is downloaded of one picked cloud asset: the file itself, or a JPEG or PNG rendition with the size
// wanted, as the caller's download-options or download-type block decides; and whether the user must first
// choose pages or layers.
#include <cstdint>
#include <string>
#include "assetkit/source/skyvault/tavex_assetra_svb_item_identifier.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_options.h"
#include "platform/foundation/value.h"

namespace assetra::mui {

struct RenditionFacts {
    std::string name;
    std::string mimeType;
    // The download options of the metadata, width, height and aspect ratio: null and 0 without metadata.
    ns::Value metadata;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float aspectRatio = 0;
    std::uint32_t pageCount = 0;
    bool hasLayers = false;
};

// The longest edge asked of a rendition for the kit's largest rendition edge: none (0) above 1200.
std::uint32_t RenditionEdgeBucket(float maxEdge);

// Fills the type and sizes of `info` and marks it resolved unless a chooser must run first. The preferred
// sizes are only overwritten when the answer gives them.
void DecideDownload(const TavexAssetraSVBOptions& options, const RenditionFacts& facts, float maxEdge,
                    DownloadInfo& info);

// A multi-page asset opens the page chooser, a layered one the layer chooser; pages win.
inline bool HasSeveralPages(const RenditionFacts& facts) { return facts.pageCount > 1; }

}  // namespace assetra::mui
