/*
 * Loads pictures from files or the main bundle, derives new images from old ones, and draws them
 * whole or as nine slices. The resizable and stretchable variants pass on the same decoded picture
 * and differ in caps alone, while tinting builds a fresh pixel buffer. Sizes and caps are in
 * points, pixels divided by scale, so the drawing code compares slices with the destination
 * without looking at pixels. Lookups by name share one table of live images, guarded by a mutex.
 */
#include "platform/uikit/image.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/uikit/screen.h"

namespace ui {

// A scale of zero or less becomes 1, because size() divides by it.
Image::Image(cg::ImagePtr image, double scale, EdgeInsets capInsets, bool resizable)
    : image_(std::move(image)), scale_(scale > 0 ? scale : 1), capInsets_(capInsets), resizable_(resizable) {}

ImagePtr Image::imageWithContentsOfFile(const std::string& path) {
    auto image = cg::Image::fromFile(path);
    if (!image) return nullptr;
    double scale = path.find("@2x.") != std::string::npos ? 2 : 1;
    return std::make_shared<Image>(std::move(image), scale);
}

ImagePtr Image::imageNamed(const std::string& name) {
    auto bundle = ns::Bundle::main();
    if (!bundle || name.empty()) return nullptr;
    std::string base = name;
    std::string type = "png";
    // The last dot splits the name: "photo.v2.jpg" gives "photo.v2" and "jpg". A dot in first
    // place does not count, so the base is never empty.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        base = name.substr(0, dot);
        type = name.substr(dot + 1);
    }
    // The variant drawn for the main screen's pixels first: a 1x screen decodes a quarter of the pixels.
    const bool doubleScale = Screen::mainScreen()->scale() > 1;
    // For "icon", a 2x screen tries "icon@2x" and then "icon"; a 1x screen tries them the other
    // way round. Either file alone is enough.
    const std::string variants[] = {doubleScale ? base + "@2x" : base, doubleScale ? base : base + "@2x"};
    // One decoded picture per file while anything shows it.
    static std::mutex mutex;
    // Weak pointers, so the table keeps no pixels alive. An expired entry stays until the same
    // path is loaded again and overwrites it.
    static std::map<std::string, std::weak_ptr<const Image>> shown;
    for (const std::string& candidate : variants) {
        std::string path = bundle->pathForResource(candidate, type);
        if (path.empty()) continue;
        {
            // The lock covers the lookup and the store but not the decoding, so a slow file does
            // not hold up other threads. Two threads that miss together both decode, and the later
            // store stays in the table. A path seen for the first time gets an empty entry here,
            // whose lock() is null.
            std::lock_guard lock(mutex);
            if (auto image = shown[path].lock()) return image;
        }
        // A file that is found but cannot be decoded is passed over, and the next variant gets its
        // turn.
        if (auto image = imageWithContentsOfFile(path)) {
            std::lock_guard lock(mutex);
            shown[path] = image;
            return image;
        }
    }
    return nullptr;
}

cg::Size Image::size() const {
    if (!image_) return {};
    return {static_cast<cg::Float>(image_->width() / scale_), static_cast<cg::Float>(image_->height() / scale_)};
}

ImagePtr Image::resizableImageWithCapInsets(const EdgeInsets& insets) const {
    return std::make_shared<Image>(image_, scale_, insets, true);
}

ImagePtr Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    cg::Size s = size();
    EdgeInsets insets;
    insets.left = leftCapWidth;
    insets.top = topCapHeight;
    // Leaves one point between the caps to stretch: 21 points wide with a left cap of 10 gives a
    // right cap of 21 - 10 - 1 = 10. A cap of 0 leaves that axis without caps, so it stretches as
    // a whole.
    insets.right = leftCapWidth > 0 ? std::max<cg::Float>(0, s.width - leftCapWidth - 1) : 0;
    insets.bottom = topCapHeight > 0 ? std::max<cg::Float>(0, s.height - topCapHeight - 1) : 0;
    return std::make_shared<Image>(image_, scale_, insets, leftCapWidth > 0 || topCapHeight > 0);
}

ImagePtr Image::colorizedImage(const cg::Color& color) const {
    if (!image_) return nullptr;
    const std::size_t w = image_->width(), h = image_->height();
    const auto [r, g, b, a] = color.rgba();
    std::vector<std::uint8_t> bytes(w * h * 4);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            // Only the source's alpha is read; its colours are dropped. The colour is multiplied
            // by the combined alpha because the buffer is premultiplied. Source alpha 128 under
            // red at alpha 0.5 gives about 0.251, stored as 64 in both the red and the alpha byte;
            // adding 0.5 makes the cast round to nearest.
            double alpha = image_->pixel(x, y)[3] / 255.0 * a;
            std::uint8_t* p = &bytes[(y * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(r * alpha, 0.0, 1.0) * 255 + 0.5);
            p[1] = static_cast<std::uint8_t>(std::clamp(g * alpha, 0.0, 1.0) * 255 + 0.5);
            p[2] = static_cast<std::uint8_t>(std::clamp(b * alpha, 0.0, 1.0) * 255 + 0.5);
            p[3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5);
        }
    }
    auto tinted = cg::Image::fromPixels(bytes.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied);
    return std::make_shared<Image>(std::move(tinted), scale_, capInsets_, resizable_);
}

namespace {

// Images are laid down upright in y-up space; a view's context is y-down, so flip around the rectangle.
void drawUpright(cg::Context& ctx, const cg::Rect& rect, const cg::Image& image) {
    ctx.saveGState();
    // Together these map y to minY + maxY - y: in a rectangle from 10 to 30, 10 and 30 change
    // places, so the picture turns over without leaving it. The translation has to come before the
    // scale.
    ctx.translateCTM(0, rect.minY() + rect.maxY());
    ctx.scaleCTM(1, -1);
    ctx.drawImage(rect, image);
    ctx.restoreGState();
}

}  // namespace

void Image::drawInRect(cg::Context& ctx, const cg::Rect& rect, double alpha) const {
    if (!image_ || rect.isEmpty()) return;
    // Keeps the alpha change from reaching the caller's later drawing; both ways out below restore
    // it.
    ctx.saveGState();
    if (alpha < 1) ctx.setAlpha(alpha);
    const EdgeInsets in = capInsets_;
    if (!resizable_ || in == EdgeInsets{}) {
        drawUpright(ctx, rect, *image_);
        ctx.restoreGState();
        return;
    }
    const cg::Size s = size();
    // Caps never take more than the destination has room for.
    cg::Float left = std::min(in.left, rect.width() / 2), right = std::min(in.right, rect.width() / 2);
    cg::Float top = std::min(in.top, rect.height() / 2), bottom = std::min(in.bottom, rect.height() / 2);
    const cg::Float srcX[4] = {0, in.left, s.width - in.right, s.width};
    const cg::Float srcY[4] = {0, in.top, s.height - in.bottom, s.height};
    const cg::Float dstX[4] = {rect.minX(), rect.minX() + left, rect.maxX() - right, rect.maxX()};
    const cg::Float dstY[4] = {rect.minY(), rect.minY() + top, rect.maxY() - bottom, rect.maxY()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            cg::Float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
            cg::Float dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
            // Skips empty slices and those turned negative by overlapping caps, which also keeps
            // the divisions below away from zero.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            cg::Float kx = dw / sw, ky = dh / sh;
            // The whole image, scaled and placed so that this slice lands on its destination, clipped to it.
            cg::Rect whole{dstX[col] - srcX[col] * kx, dstY[row] - srcY[row] * ky, s.width * kx, s.height * ky};
            ctx.saveGState();
            ctx.clipToRect({dstX[col], dstY[row], dw, dh});
            drawUpright(ctx, whole, *image_);
            ctx.restoreGState();
        }
    }
    ctx.restoreGState();
}

std::optional<ns::Data> imagePNGRepresentation(const ImagePtr& image) {
    if (!image || !image->cgImage()) return std::nullopt;
    return image->cgImage()->pngData();
}

std::optional<ns::Data> imageJPEGRepresentation(const ImagePtr& image, double compressionQuality) {
    if (!image || !image->cgImage()) return std::nullopt;
    return image->cgImage()->jpegData(std::clamp(compressionQuality, 0.0, 1.0));
}

}  // namespace ui
