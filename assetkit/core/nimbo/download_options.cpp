/*
 * Clones options by type value and dynamic class together, so a copy keeps its format, lengths and
 * page.
 */
#include "assetkit/core/nimbo/download_options.h"

namespace assetra::nimbo {

std::unique_ptr<DownloadOptions> Copy(const DownloadOptions& options) {
    switch (options.GetType()) {
        case DownloadOptions::kTypeRendition:
            // A PageDownload passes the first cast too; the second test keeps it from being sliced
            // to a rendition without its page.
            if (const auto* rendition = dynamic_cast<const RenditionDownload*>(&options);
                rendition && !dynamic_cast<const PageDownload*>(&options)) {
                return std::make_unique<RenditionDownload>(*rendition);
            }
            break;
        case DownloadOptions::kTypePage:
            if (const auto* page = dynamic_cast<const PageDownload*>(&options)) {
                return std::make_unique<PageDownload>(*page);
            }
            break;
        default:
            break;
    }
    return std::make_unique<DownloadOptions>();
}

}  // namespace assetra::nimbo
