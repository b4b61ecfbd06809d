#pragma once
// The import menu's rules that depend on nothing but their inputs: which MIME types the cloud source lists
// by default, and how a cloud asset is to be downloaded.

#include <optional>
#include <set>
#include <string>

namespace kpx::file_import {

std::set<std::string> imageMimeTypes();
std::set<std::string> fennixSuiteMimeTypes();
std::set<std::string> touchToolingMimeTypes();
// The union of the three.
std::set<std::string> defaultAcceptableMimeTypes();

inline constexpr int kDefaultCloudImageEdge = 1200;

// What to fetch of one cloud asset: the file itself (0), a JPEG rendition (1) or a PNG rendition (2), the
// rendition's longest edge, and, for an original, the name it is delivered under.
struct DownloadChoice {
    int type = 1;
    int preferredLongestEdge = kDefaultCloudImageEdge;
    std::optional<std::string> originalAssetName;
    friend bool operator==(const DownloadChoice&, const DownloadChoice&) = default;
};

// A PNG is always fetched as a PNG rendition, even when PNG is the original type.
DownloadChoice chooseDownload(const std::string& assetType, const std::string& assetName,
                              const std::string& originalMimeType, std::optional<int> delegateEdge);

// The name less its last extension ("a.b.dorvo" gives "a.b"; a leading dot is not an extension).
std::string nameWithoutExtension(const std::string& name);

}  // namespace kpx::file_import
