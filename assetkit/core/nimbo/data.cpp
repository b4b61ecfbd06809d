/*
 * Builds the immutable record of a body held in memory and turns response bodies into images. Both
 * factories use new because the constructor is private, out of reach of std::make_shared, and the
 * flag they pass decides whether GetImage answers with the stored image.
 */
#include "assetkit/core/nimbo/data.h"

namespace assetra::nimbo {

Data::Data(std::string contentType, bool isImage, cg::ImagePtr image, std::vector<std::uint8_t> bytes)
    : mContentType(std::move(contentType)), mIsImage(isImage), mImage(std::move(image)), mBytes(std::move(bytes)) {}

std::shared_ptr<const Data> Data::Create(const std::string& contentType, const cg::ImagePtr& image) {
    return std::shared_ptr<const Data>(new Data(contentType, true, image, {}));
}

std::shared_ptr<const Data> Data::Create(const std::string& contentType, const void* bytes, std::size_t length) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    std::vector<std::uint8_t> copy;
    // A null pointer or a zero length leaves the copy empty, so the record then has a content type
    // but no bytes.
    if (first && length > 0) copy.assign(first, first + length);
    return std::shared_ptr<const Data>(new Data(contentType, false, nullptr, std::move(copy)));
}

cg::ImagePtr ImageFromResponse(const std::shared_ptr<const network::HttpResponse>& response) {
    if (!response) return nullptr;
    if (std::shared_ptr<const network::BodyData> body = response->GetBodyNSData()) {
        return body->empty() ? nullptr : cg::Image::fromData(*body);
    }
    unsigned long size = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(response->GetBodyData(size));
    if (!bytes || size == 0) return nullptr;
    return cg::Image::fromData(ns::Data(bytes, bytes + size));
}

}  // namespace assetra::nimbo
