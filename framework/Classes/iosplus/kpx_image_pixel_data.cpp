/*
 * Draws an image over white into a plain RGBA buffer and reads colours back from it by position. A
 * request first looks among the two copies last made; when neither matches, the buffer's sides are
 * worked out, its memory allocated and the image drawn, and the result is remembered. The short
 * list of copies is the state shared between threads and is touched only under its mutex. A
 * finished buffer is not written again, so sampling takes no lock.
 */
#include "framework/Classes/iosplus/kpx_image_pixel_data.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

#include "framework/Classes/iosplus/kpx_image_functions.h"
#include "platform/graphics/context.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/view_snapshot.h"

namespace {

// A bitmap context addresses its rows with signed 32-bit byte offsets; nothing larger can be drawn.
constexpr std::uint64_t kLargestBuffer = std::numeric_limits<std::int32_t>::max();

// The pixels along one side, or nothing when the side cannot be a buffer's.
bool bufferSide(double points, float factor, std::uint64_t* side) {
    // The division is done in single precision and then rounded up: 100 points at factor 3 give
    // 33.33, so 34 pixels.
    const double pixels = std::ceil(static_cast<double>(static_cast<float>(points) / factor));
    // A factor of zero ends here too, as infinity or as not a number. The test has to come before
    // the conversion, which is undefined for values outside the integer's range.
    if (!std::isfinite(pixels) || pixels < 0 || pixels > static_cast<double>(kLargestBuffer)) return false;
    *side = static_cast<std::uint64_t>(pixels);
    return true;
}

// The size must be at least 1, since size - 1 would wrap at zero; the sampling method returns
// early for such buffers.
std::uint32_t nearestIndex(double coordinate, std::uint32_t size) {
    float c = static_cast<float>(coordinate);
    const float last = static_cast<float>(size - 1);
    // The order of the comparison matters: one with a value that is not a number is false, so such
    // a coordinate becomes the last index and never reaches the integer conversion.
    c = c < last ? c : last;
    c = c > 0 ? c : 0;
    return static_cast<std::uint32_t>(std::round(c));
}

}  // namespace

namespace {

// The copies last made, by picture and reduction. The capture screen's loupe and its theme capture both read
// the picture just taken at the same reduction: the second finds the first's copy instead of making another
// (on the main thread, or beside the main thread's own, a whole pass over the picture). Held weakly: a copy
// lives as long as its users do.
struct RecentCopy {
    // A weak pointer and not a bare address: a new image placed where a released one stood cannot
    // be taken for it.
    std::weak_ptr<const ui::Image> image;
    float reductionFactor = 0;
    std::weak_ptr<KPXImagePixelData> copy;
};

// Guards both the slots and the index of the slot to be written next.
std::mutex recentCopiesMutex;
std::array<RecentCopy, 2> recentCopies;
std::size_t nextRecentCopy = 0;

std::shared_ptr<KPXImagePixelData> recentCopyOf(const ui::ImagePtr& image, float reductionFactor) {
    std::lock_guard lock(recentCopiesMutex);
    for (const RecentCopy& recent : recentCopies) {
        if (recent.reductionFactor != reductionFactor) continue;
        const auto picture = recent.image.lock();
        // An unused or expired slot locks to null and so matches nothing. The comparison is by
        // identity: an equal picture in another object gets its own copy.
        if (picture && picture == image)
            if (auto copy = recent.copy.lock()) return copy;
    }
    return nullptr;
}

void rememberCopy(const ui::ImagePtr& image, float reductionFactor, const std::shared_ptr<KPXImagePixelData>& copy) {
    std::lock_guard lock(recentCopiesMutex);
    // The slots are overwritten in turn. A copy pushed out while still in use stays valid for its
    // holders but is no longer found here.
    recentCopies[nextRecentCopy] = {image, reductionFactor, copy};
    nextRecentCopy = (nextRecentCopy + 1) % recentCopies.size();
}

}  // namespace

// The mutex is held for the lookup and for the store, not while drawing. Two threads asking at
// once for a new picture may therefore each make a copy. Failures are not remembered, so a later
// request tries again.
std::shared_ptr<KPXImagePixelData> KPXImagePixelData::createFromImageReductionFactor(const ui::ImagePtr& image,
                                                                                    float reductionFactor) {
    if (!image) return makeFromImageReductionFactor(image, reductionFactor);
    if (auto copy = recentCopyOf(image, reductionFactor)) return copy;
    auto copy = makeFromImageReductionFactor(image, reductionFactor);
    if (copy) rememberCopy(image, reductionFactor, copy);
    return copy;
}

std::shared_ptr<KPXImagePixelData> KPXImagePixelData::makeFromImageReductionFactor(const ui::ImagePtr& image,
                                                                                  float reductionFactor) {
    const cg::ImagePtr bitmap = image ? image->cgImage() : nullptr;
    cg::Size points;
    if (bitmap) {
        const cg::Size pixels = kpx::UIImageSize(*bitmap);
        points = {pixels.width / image->scale(), pixels.height / image->scale()};
    }
    std::uint64_t width = 0, height = 0;
    if (!bufferSide(points.width, reductionFactor, &width) || !bufferSide(points.height, reductionFactor, &height))
        return nullptr;
    const std::uint64_t bytes = width * height * 4;  // both sides below 2^31: no overflow
    // For example, 30000 x 20000 pixels need 2.4 billion bytes, above the limit of 2147483647,
    // although each side passes on its own.
    if (bytes > kLargestBuffer) return nullptr;
    cg::PixelMemory data = cg::allocatePixelMemory(static_cast<std::size_t>(bytes));
    if (!data) return nullptr;
    // One side may still be non-zero here. Returning early also avoids the division by a zero
    // point size further down.
    if (bytes == 0) {
        return std::make_shared<KPXImagePixelData>(nullptr, static_cast<std::uint32_t>(width),
                                                   static_cast<std::uint32_t>(height));
    }
    std::memset(data.get(), 0, bytes);
    {
        // The context draws straight into the buffer, so it is confined to this block and gone
        // before the memory changes owner.
        auto context = cg::BitmapContext::create(data.get(), width, height, width * 4,
                                                 cg::PixelFormat::RGBAPremultiplied);
        if (!context) return nullptr;
        const cg::Rect whole(0, 0, cg::Float(width), cg::Float(height));
        context->clearRect(whole);
        // The opaque white base turns transparent parts white and leaves alpha at 255.
        context->setRGBFillColor(1, 1, 1, 1);
        context->fillRect(whole);
        // Nearest pixels: a picture that is only turned or mirrored is copied exactly.
        context->setInterpolationQuality(cg::InterpolationQuality::None);
        context->scaleCTM(cg::Float(width) / points.width, cg::Float(height) / points.height);
        context->concatCTM(kpx::UIImageOrientationTransform(*bitmap));
        context->drawImage(cg::Rect(0, 0, cg::Float(bitmap->width()), cg::Float(bitmap->height())), *bitmap);
        context->flush();
    }
    return std::make_shared<KPXImagePixelData>(std::move(data), static_cast<std::uint32_t>(width),
                                               static_cast<std::uint32_t>(height));
}

ui::ImagePtr KPXImagePixelData::createSourceImageWithView(const ui::ViewPtr& view) {
    if (!view) return nullptr;
    ui::ImagePtr image = ui::snapshotView(*view, ui::Screen::mainScreen()->scale());
    // At scale 1, points and pixels already agree. Otherwise the same bitmap is wrapped anew, so a
    // 40 x 30 view on a scale 2 screen becomes an 80 x 60 image.
    if (!image || image->scale() == 1) return image;
    return std::make_shared<ui::Image>(image->cgImage(), 1.0);
}

KPXImagePixelData::KPXImagePixelData(cg::PixelMemory data, std::uint32_t xsize, std::uint32_t ysize)
    : data_(std::move(data)), xsize_(xsize), ysize_(ysize), ystep_(xsize * 4) {}

KPXColorValuePtr KPXImagePixelData::pointSampleColorAtXY(cg::Point point) const {
    if (!data_ || xsize_ == 0 || ysize_ == 0) return nullptr;
    const std::uint32_t x = nearestIndex(point.x, xsize_);
    const std::uint32_t y = nearestIndex(point.y, ysize_);
    // The column and row are widened to size_t before they are multiplied into a byte offset.
    const std::uint8_t* pixel = data_.get() + std::size_t(x) * xstep_ + std::size_t(y) * ystep_;
    return KPXColorValue::colorWithRedGreenBlue(static_cast<float>(pixel[0] / 255.0),
                                                static_cast<float>(pixel[1] / 255.0),
                                                static_cast<float>(pixel[2] / 255.0));
}

KPXColorValuePtr KPXImagePixelData::pointSampleColorAtUV(cg::Point uv) const {
    // A u of 1 in a buffer 10 wide gives x = 10, which the clamp brings back to column 9.
    return pointSampleColorAtXY({uv.x * xsize_, uv.y * ysize_});
}
