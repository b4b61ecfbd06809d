/*
 * Works out what to download for one picked asset: a type, a wanted size and whether the user must
 * still choose pages or layers. The caller's download-options block is asked if there is one, else
 * its download-type block; with neither, the type stays 0 and the request is resolved at once.
 */
#include "assetkit/source/skyvault/svb_download_decision.h"

#include "assetkit/source/skyvault/tavex_assetra_svb_asset.h"

namespace assetra::mui {

std::uint32_t RenditionEdgeBucket(float maxEdge) {
    // Rounds the edge up to the next step, limits included: 800 and 1200 both give 1200, and 31
    // gives 120.
    if (maxEdge > 1200) return 0;
    if (maxEdge > 500) return 1200;
    if (maxEdge > 120) return 500;
    if (maxEdge > 30) return 120;
    return 30;
}

void DecideDownload(const TavexAssetraSVBOptions& options, const RenditionFacts& facts, float maxEdge,
                    DownloadInfo& info) {
    // The sizes are not reset with these fields, so values already in `info` stay unless set
    // below.
    info.requestedDownloadType = 0;
    info.resultType = 0;
    info.requestResolved = false;
    std::uint32_t edge = 0;
    if (options.download_options) {
        const auto asset = TavexAssetraSVBAsset::initWithNameMeta_dataTypeWidthHeightAspect_ratio(
            facts.name, facts.metadata, facts.mimeType, facts.width, facts.height, facts.aspectRatio);
        const auto answer = options.download_options(asset);
        info.requestedDownloadType = answer ? answer->type : 0;
        if (answer && info.requestedDownloadType != 0) {
            // A longest edge wins over a width and height given in the same answer.
            if (answer->preferredLongestEdge != 0) {
                edge = answer->preferredLongestEdge;
            } else {
                info.preferredRenditionWidth = answer->preferredWidth;
                info.preferredRenditionHeight = answer->preferredHeight;
            }
        }
    } else if (options.download_type) {
        info.requestedDownloadType = options.download_type(facts.name, facts.mimeType, facts.metadata);
        edge = RenditionEdgeBucket(maxEdge);
    }
    if (info.requestedDownloadType != 0 && edge != 0) {
        double ratio = facts.aspectRatio;
        // Whole numbers, as the service's sizes are: a portrait page gives 0 and so both sides.
        if (ratio < 0.001 && facts.width != 0 && facts.height != 0) ratio = facts.width / facts.height;
        // The edge goes to the longer side only: a ratio of 1.5 sets the width and 0.75 the
        // height. With no ratio, 1600 by 1200 divides to 1 and sets the width, while 1200 by 1600
        // divides to 0 and sets both.
        if (ratio >= 1) {
            info.preferredRenditionWidth = edge;
        } else if (ratio > 0) {
            info.preferredRenditionHeight = edge;
        } else {
            info.preferredRenditionWidth = edge;
            info.preferredRenditionHeight = edge;
        }
    }
    // Type 0 needs no chooser, however many pages or layers there are.
    info.requestResolved = info.requestedDownloadType == 0 || (!HasSeveralPages(facts) && !facts.hasLayers);
}

}  // namespace assetra::mui
