/*
 * Holds the construction code for an asset description and for the options of a download. The
 * asset's factory passes its arguments straight to the constructor, which stores them without
 * checking. The option factories all go through one helper, so each result has every field set,
 * with zero for any size its caller did not give.
 */
#include "assetkit/source/skyvault/tavex_assetra_svb_asset.h"

TavexAssetraSVBAsset::TavexAssetraSVBAsset(std::string name, ns::Value meta_data, std::string type,
                                           std::uint32_t width, std::uint32_t height, float aspect_ratio)
    : name_(std::move(name)),
      meta_data_(std::move(meta_data)),
      type_(std::move(type)),
      width_(width),
      height_(height),
      aspect_ratio_(aspect_ratio) {}

// Strings and metadata are taken by value and moved on, so a caller that passes temporaries pays
// for no extra copy.
std::shared_ptr<TavexAssetraSVBAsset> TavexAssetraSVBAsset::initWithNameMeta_dataTypeWidthHeightAspect_ratio(
    std::string name, ns::Value meta_data, std::string type, std::uint32_t width, std::uint32_t height,
    float aspect_ratio) {
    return std::make_shared<TavexAssetraSVBAsset>(std::move(name), std::move(meta_data), std::move(type), width,
                                                  height, aspect_ratio);
}

namespace {
// The three sizes share one type, so swapped arguments would still compile; keep the order width,
// height, edge.
std::shared_ptr<TavexAssetraSVBDownloadOptions> MakeOptions(int type, std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t edge) {
    auto options = std::make_shared<TavexAssetraSVBDownloadOptions>();
    options->type = type;
    options->preferredWidth = width;
    options->preferredHeight = height;
    options->preferredLongestEdge = edge;
    return options;
}
}  // namespace

std::shared_ptr<TavexAssetraSVBDownloadOptions> TavexAssetraSVBDownloadOptions::optionsWithTypePreferredWidthPreferredHeight(
    int type, std::uint32_t width, std::uint32_t height) {
    return MakeOptions(type, width, height, 0);
}
// With all three sizes zero, the type is the only thing this request expresses.
std::shared_ptr<TavexAssetraSVBDownloadOptions> TavexAssetraSVBDownloadOptions::optionsWithType(int type) {
    return MakeOptions(type, 0, 0, 0);
}
std::shared_ptr<TavexAssetraSVBDownloadOptions> TavexAssetraSVBDownloadOptions::optionsWithTypePreferredWidth(
    int type, std::uint32_t width) {
    return MakeOptions(type, width, 0, 0);
}
std::shared_ptr<TavexAssetraSVBDownloadOptions> TavexAssetraSVBDownloadOptions::optionsWithTypePreferredHeight(
    int type, std::uint32_t height) {
    return MakeOptions(type, 0, height, 0);
}
// The edge has its own field and is not turned into a width or height: an edge of 1024 gives width
// 0, height 0 and longest edge 1024.
std::shared_ptr<TavexAssetraSVBDownloadOptions> TavexAssetraSVBDownloadOptions::optionsWithTypePreferredLongestEdge(
    int type, std::uint32_t edge) {
    return MakeOptions(type, 0, 0, edge);
}
