#pragma once
// One body downloaded into memory: its content type and either the decoded image (for image types) or
// a copy of its bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/core/network/http_response.h"
#include "platform/graphics/image.h"

namespace assetra::nimbo {

class Data {
public:
    // An image record; the image may be null when the body did not decode.
    static std::shared_ptr<const Data> Create(const std::string& contentType, const cg::ImagePtr& image);
    // A byte record with a copy of the bytes.
    static std::shared_ptr<const Data> Create(const std::string& contentType, const void* bytes,
                                              std::size_t length);

    const std::string& GetContentType() const { return mContentType; }
    bool IsImage() const { return mIsImage; }
    // Null for a byte record.
    cg::ImagePtr GetImage() const { return mIsImage ? mImage : nullptr; }
    // Empty for an image record.
    const std::vector<std::uint8_t>& GetBytes() const { return mBytes; }

private:
    Data(std::string contentType, bool isImage, cg::ImagePtr image, std::vector<std::uint8_t> bytes);

    const std::string mContentType;
    const bool mIsImage;
    const cg::ImagePtr mImage;
    const std::vector<std::uint8_t> mBytes;
};

// The response's body decoded as an image; null without a body or when it is no image.
cg::ImagePtr ImageFromResponse(const std::shared_ptr<const network::HttpResponse>& response);

}  // namespace assetra::nimbo
