/*
 * Decides from plain values which MIME types the cloud source accepts when the caller names none,
 * and in what form a cloud asset is fetched. Nothing here keeps state, so the menu can ask again
 * for each asset.
 */
#include "framework/Classes/view/assetpicker/kpx_file_import_choices.h"

namespace kpx::file_import {

std::set<std::string> imageMimeTypes() { return {"image/jpeg", "image/png", "image/gif", "image/pjpeg"}; }

std::set<std::string> fennixSuiteMimeTypes() {
    return {"application/pdf",          "application/postscript",         "application/vectrane",
            "application/x-rastelle",   "image/vnd.tavex.rastelle",       "application/vnd.tavex.rastelle",
            "application/x-paginor"};
}

std::set<std::string> touchToolingMimeTypes() { return {"application/vnd.tavex.dorvo", "application/vnd.tavex.vellosa"}; }

std::set<std::string> defaultAcceptableMimeTypes() {
    auto all = imageMimeTypes();
    all.merge(fennixSuiteMimeTypes());
    all.merge(touchToolingMimeTypes());
    return all;
}

std::string nameWithoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    // A dot that starts the last path part, or sits in a folder name, cuts nothing: "a/.b" has
    // slash 1 and dot 2, and 2 <= 1 + 1 returns it whole.
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1)) return name;
    return name.substr(0, dot);
}

DownloadChoice chooseDownload(const std::string& assetType, const std::string& assetName,
                              const std::string& originalMimeType, std::optional<int> delegateEdge) {
    DownloadChoice choice;
    // Tested before the original type, so a PNG original gets no originalAssetName.
    if (assetType == "image/png") {
        choice.type = 2;
    } else if (!originalMimeType.empty() && assetType == originalMimeType) {
        choice.type = 0;
        choice.originalAssetName = nameWithoutExtension(assetName);
    }
    choice.preferredLongestEdge = delegateEdge.value_or(kDefaultCloudImageEdge);
    return choice;
}

}  // namespace kpx::file_import
