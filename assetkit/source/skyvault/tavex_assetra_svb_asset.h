#pragma once
// What the caller's download-options block is shown of a picked cloud asset, and what it answers: the file
// itself or a JPEG or PNG rendition, with the size wanted.
#include <cstdint>
#include <memory>
#include <string>
#include "platform/foundation/value.h"

class TavexAssetraSVBAsset {
public:
    TavexAssetraSVBAsset(std::string name, ns::Value meta_data, std::string type, std::uint32_t width,
                         std::uint32_t height, float aspect_ratio);
    static std::shared_ptr<TavexAssetraSVBAsset> initWithNameMeta_dataTypeWidthHeightAspect_ratio(
        std::string name, ns::Value meta_data, std::string type, std::uint32_t width, std::uint32_t height,
        float aspect_ratio);

    // Empty when the asset has no name.
    const std::string& name() const { return name_; }
    // The download options of the metadata; null when the item carries no metadata.
    const ns::Value& meta_data() const { return meta_data_; }
    const std::string& type() const { return type_; }
    // From the metadata; 0 when the item carries none.
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    float aspect_ratio() const { return aspect_ratio_; }

private:
    std::string name_;
    ns::Value meta_data_;
    std::string type_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    float aspect_ratio_ = 0;
};

class TavexAssetraSVBDownloadOptions {
public:
    // 0 the file itself, 1 a JPEG rendition, 2 a PNG rendition.
    int type = 0;
    // 0 means not given.
    std::uint32_t preferredWidth = 0;
    std::uint32_t preferredHeight = 0;
    std::uint32_t preferredLongestEdge = 0;

    static std::shared_ptr<TavexAssetraSVBDownloadOptions> optionsWithTypePreferredWidthPreferredHeight(
        int type, std::uint32_t width, std::uint32_t height);
    static std::shared_ptr<TavexAssetraSVBDownloadOptions> optionsWithType(int type);
    static std::shared_ptr<TavexAssetraSVBDownloadOptions> optionsWithTypePreferredWidth(int type, std::uint32_t width);
    static std::shared_ptr<TavexAssetraSVBDownloadOptions> optionsWithTypePreferredHeight(int type,
                                                                                         std::uint32_t height);
    static std::shared_ptr<TavexAssetraSVBDownloadOptions> optionsWithTypePreferredLongestEdge(int type,
                                                                                              std::uint32_t edge);
};
