#pragma once
// What a download asks for: the file as stored, a rendition of a format and size, or a rendition of
// one page.

#include <cstdint>
#include <memory>
#include <string>

namespace assetra::nimbo {

class DownloadOptions {
public:
    enum Type : std::int32_t {
        kTypeFile = 0,
        kTypeRendition = 1,
        kTypePage = 2,
    };

    DownloadOptions() : DownloadOptions(kTypeFile) {}
    virtual ~DownloadOptions() = default;
    std::int32_t GetType() const { return mType; }

protected:
    explicit DownloadOptions(std::int32_t type) : mType(type) {}

private:
    std::int32_t mType;
};

class RenditionDownload : public DownloadOptions {
public:
    // A length that is not given.
    static constexpr std::uint32_t kNoLength = 0xffffffffu;

    // A format other than "jpg", "png" or "pdf" asks for no rendition.
    RenditionDownload(const std::string& format, std::uint32_t width, std::uint32_t height)
        : RenditionDownload(kTypeRendition, format, width, height) {}

    const std::string& GetFormat() const { return mFormat; }
    std::uint32_t GetWidth() const { return mWidth; }
    std::uint32_t GetHeight() const { return mHeight; }

protected:
    RenditionDownload(std::int32_t type, const std::string& format, std::uint32_t width, std::uint32_t height)
        : DownloadOptions(type), mFormat(format), mWidth(width), mHeight(height) {}

private:
    std::string mFormat;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
};

class PageDownload : public RenditionDownload {
public:
    // A negative page selects no page.
    PageDownload(const std::string& format, std::uint32_t width, std::uint32_t height, std::int32_t page)
        : RenditionDownload(kTypePage, format, width, height), mPage(page) {}

    std::int32_t GetPage() const { return mPage; }

private:
    std::int32_t mPage;
};

// A copy of the same class; options whose type and class disagree copy as the whole file.
std::unique_ptr<DownloadOptions> Copy(const DownloadOptions& options);

}  // namespace assetra::nimbo
