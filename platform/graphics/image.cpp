#include "platform/graphics/image.h"
#include "platform/graphics/image_fitting.h"
#include "platform/graphics/qt_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/graphics/graphics_errors.h"

namespace cg {

struct Image::Impl {
    QImage image;
    ImageOrientation orientation = ImageOrientation::Up;
    // A crop's pixels lie inside another image's: that image's pixels are held for as long as the crop lives.
    QImage holder;
};

namespace {

QImage::Format qtFormat(PixelFormat f) {
    switch (f) {
        case PixelFormat::RGBAPremultiplied: return QImage::Format_RGBA8888_Premultiplied;
        case PixelFormat::XRGB: return QImage::Format_RGB32;
        case PixelFormat::ARGBPremultiplied: return QImage::Format_ARGB32_Premultiplied;
    }
    return QImage::Format_ARGB32_Premultiplied;
}

ImageOrientation orientationFromTransformation(QImageIOHandler::Transformations t) {
    // Qt reads the EXIF tag into these flags: 1 none, 2 mirror, 3 rotate 180, 4 flip, 5 flip and rotate 90,
    // 6 rotate 90, 7 mirror and rotate 90, 8 rotate 270.
    switch (static_cast<int>(t)) {
        case QImageIOHandler::TransformationNone: return orientationFromExif(1);
        case QImageIOHandler::TransformationMirror: return orientationFromExif(2);
        case QImageIOHandler::TransformationRotate180: return orientationFromExif(3);
        case QImageIOHandler::TransformationFlip: return orientationFromExif(4);
        case QImageIOHandler::TransformationFlipAndRotate90: return orientationFromExif(5);
        case QImageIOHandler::TransformationRotate90: return orientationFromExif(6);
        case QImageIOHandler::TransformationMirrorAndRotate90: return orientationFromExif(7);
        case QImageIOHandler::TransformationRotate270: return orientationFromExif(8);
    }
    return ImageOrientation::Up;
}

// Keeps the decoded pixels in the two layouts that paint fastest.
QImage normalized(QImage image) {
    QImage::Format target =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != target) image = image.convertToFormat(target);
    return image;
}

ImagePtr decode(QIODevice* device, const std::string& path, ns::ErrorPtr* error, cg::Size fit = {}) {
    QImageReader reader(device);
    reader.setAutoTransform(false);
    QSize reduced;
    if (fit.width > 0 && fit.height > 0) {
        // The size comes from the header.
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > fit.width || size.height() > fit.height)) {
            const double factor = std::min(fit.width / size.width(), fit.height / size.height());
            reduced = QSize(std::max(1, static_cast<int>(size.width() * factor)),
                            std::max(1, static_cast<int>(size.height() * factor)));
            // The JPEG reader decodes the picture at an eighth, a quarter or half its size when asked for
            // exactly that (and resamples any other size pixel by pixel, and smooths sharp edges into ripples
            // when the part it keeps is small): it is asked for the smallest of those that is still twice the
            // reduced size. Every other reader decodes the whole picture and then reduces it in the layout it
            // was stored in, which turns palette, one-bit and grey-with-alpha pictures into wrong colours or
            // noise. Either way the last reduction is made below, by averaging, once the pixels are
            // premultiplied colour.
            if (reader.format() == "jpeg") {
                int k = 1;
                const auto part = [&size](int d) { return QSize((size.width() + d - 1) / d, (size.height() + d - 1) / d); };
                while (k < 8 && part(2 * k).width() >= 2 * reduced.width() && part(2 * k).height() >= 2 * reduced.height())
                    k *= 2;
                if (k > 1) reader.setScaledSize(part(k));
            }
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        report(error, makeError(kFileReadCorruptFileError, "The file is not a readable image.", path));
        return nullptr;
    }
    auto impl = std::make_unique<Image::Impl>();
    impl->orientation = orientationFromTransformation(reader.transformation());
    impl->image = normalized(std::move(image));
    if (reduced.isValid() && impl->image.size() != reduced)
        impl->image = impl->image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Image::make(std::move(impl));
}

}  // namespace

ImageOrientation orientationFromExif(int exif) {
    switch (exif) {
        case 2: return ImageOrientation::UpMirrored;
        case 3: return ImageOrientation::Down;
        case 4: return ImageOrientation::DownMirrored;
        case 5: return ImageOrientation::LeftMirrored;
        case 6: return ImageOrientation::Right;
        case 7: return ImageOrientation::RightMirrored;
        case 8: return ImageOrientation::Left;
        default: return ImageOrientation::Up;
    }
}

Image::Image(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Image::~Image() = default;

ImagePtr Image::make(std::unique_ptr<Impl> impl) { return ImagePtr(new Image(std::move(impl))); }

ImagePtr Image::fromFile(const std::string& path, ns::ErrorPtr* error) { return imageFromFileFittingSize(path, {}, error); }

ImagePtr imageFromFileFittingSize(const std::string& path, Size fit, ns::ErrorPtr* error) {
    // Read the bytes ourselves so a missing or unreadable file is told apart from one that is not an image.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report(error, makeFileReadError(errno, path));
        return nullptr;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            report(error, makeFileReadError(err, path));
            return nullptr;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return decode(&device, path, error, fit);
}

ImagePtr Image::fromData(const ns::Data& data, ns::ErrorPtr* error) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return decode(&device, {}, error);
}

ImagePtr Image::fromPixels(const void* bytes, std::size_t width, std::size_t height, std::size_t bytesPerRow,
                           PixelFormat format, ImageOrientation orientation) {
    QImage view(static_cast<const uchar*>(bytes), static_cast<int>(width), static_cast<int>(height),
                static_cast<qsizetype>(bytesPerRow), qtFormat(format));
    auto impl = std::make_unique<Impl>();
    impl->image = view.copy();
    impl->orientation = orientation;
    return make(std::move(impl));
}

std::size_t Image::width() const { return static_cast<std::size_t>(impl_->image.width()); }
std::size_t Image::height() const { return static_cast<std::size_t>(impl_->image.height()); }
std::size_t Image::bytesPerRow() const { return static_cast<std::size_t>(impl_->image.bytesPerLine()); }
bool Image::isOpaque() const { return !impl_->image.hasAlphaChannel(); }
ImageOrientation Image::orientation() const { return impl_->orientation; }
const std::uint8_t* Image::bytes() const { return impl_->image.constBits(); }

PixelFormat Image::pixelFormat() const {
    switch (impl_->image.format()) {
        case QImage::Format_RGBA8888_Premultiplied: return PixelFormat::RGBAPremultiplied;
        case QImage::Format_RGB32: return PixelFormat::XRGB;
        default: return PixelFormat::ARGBPremultiplied;
    }
}

std::array<std::uint8_t, 4> Image::pixel(std::size_t x, std::size_t y) const {
    const QImage& image = impl_->image;
    if (x >= width() || y >= height()) return {0, 0, 0, 0};
    const uchar* row = image.constScanLine(static_cast<int>(y));
    if (image.format() == QImage::Format_RGBA8888_Premultiplied) {
        const uchar* p = row + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    std::uint32_t word;
    std::memcpy(&word, row + x * 4, 4);
    std::uint8_t alpha = image.format() == QImage::Format_RGB32 ? 255 : static_cast<std::uint8_t>(word >> 24);
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word), alpha};
}

ImagePtr Image::scaled(std::size_t width, std::size_t height) const {
    auto impl = std::make_unique<Impl>();
    impl->image = impl_->image.scaled(static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    impl->orientation = impl_->orientation;
    return make(std::move(impl));
}

ImagePtr Image::withOrientation(ImageOrientation orientation) const {
    auto impl = std::make_unique<Impl>();
    impl->image = impl_->image;  // implicitly shared
    impl->holder = impl_->holder;
    impl->orientation = orientation;
    return make(std::move(impl));
}

ImagePtr Image::cropped(std::size_t x, std::size_t y, std::size_t width, std::size_t height) const {
    if (x >= this->width() || y >= this->height()) return nullptr;
    width = std::min(width, this->width() - x);
    height = std::min(height, this->height() - y);
    if (width == 0 || height == 0) return nullptr;
    // The rows of the part are read in place: only the reference to the whole is new.
    auto impl = std::make_unique<Impl>();
    impl->holder = impl_->holder.isNull() ? impl_->image : impl_->holder;
    impl->image = QImage(impl_->image.constBits() + y * bytesPerRow() + x * 4, static_cast<int>(width),
                         static_cast<int>(height), impl_->image.bytesPerLine(), impl_->image.format());
    impl->orientation = impl_->orientation;
    return make(std::move(impl));
}

ImagePtr imageSharingPixels(const QImage& image, ImageOrientation orientation) {
    if (image.isNull()) return nullptr;
    switch (image.format()) {
        case QImage::Format_RGBA8888_Premultiplied:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied: break;
        default: return nullptr;
    }
    auto impl = std::make_unique<Image::Impl>();
    impl->image = image;
    impl->orientation = orientation;
    return Image::make(std::move(impl));
}

namespace {

std::optional<ns::Data> encode(const QImage& image, const char* format, int quality, ns::ErrorPtr* error) {
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    QImageWriter writer(&device, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        report(error, makeError(kFileWriteUnknownError,
                                "The image couldn't be encoded: " + writer.errorString().toStdString()));
        return std::nullopt;
    }
    return ns::Data(bytes.begin(), bytes.end());
}

}  // namespace

std::optional<ns::Data> Image::pngData(ns::ErrorPtr* error) const {
    return encode(impl_->image, "png", -1, error);
}

std::optional<ns::Data> Image::jpegData(double quality, ns::ErrorPtr* error) const {
    int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    // JPEG has no alpha: what is transparent comes out black, as on the platform.
    return encode(impl_->image.convertToFormat(QImage::Format_RGB32), "jpeg", q, error);
}

}  // namespace cg
