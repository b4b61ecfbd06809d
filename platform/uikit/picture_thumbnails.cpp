/*
 * Decodes picture files into reduced images on an operation queue and shares the results through
 * one cache for the process. A request is entered in pending_ under its token; the operation fills
 * a shared slot, and its completion block removes the entry, caches the image and hands it over. A
 * token missing from pending_ therefore means the request was cancelled, and its result is
 * dropped.
 */
#include "platform/uikit/picture_thumbnails.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/cache.h"
#include "platform/foundation/processors.h"
#include "platform/graphics/image_fitting.h"
#include "platform/uikit/screen.h"

namespace ui {

namespace {

// A few hundred tile-sized copies are a few tens of megabytes.
constexpr std::size_t kCachedCopies = 600;

// Allocated on first use and never deleted, so no destructor runs on it at process exit.
ns::Cache<std::string, const Image>& sharedCache() {
    static ns::Cache<std::string, const Image>* cache = [] {
        auto* made = new ns::Cache<std::string, const Image>();
        made->setCountLimit(kCachedCopies);
        return made;
    }();
    return *cache;
}

// Half the machine: the rest stays free for the main thread and the application's own work.
int workerCount() { return static_cast<int>(std::max(2u, ns::activeProcessorCount() / 2)); }

}  // namespace

ImagePtr pictureThumbnail(const std::string& path, double maxPixels, double scale) {
    cg::ImagePtr reduced = cg::imageFromFileFittingSize(path, {maxPixels, maxPixels});
    if (!reduced) return nullptr;
    // A picture already smaller than the copy keeps its size in points up to the copy's size in points.
    const double longest = static_cast<double>(std::max(reduced->width(), reduced->height()));
    // With maxPixels 220 and scale 2, a 220-pixel result gets scale 2 and a 150-pixel one about
    // 1.36, so both are 110 points long; an 80-pixel one is held at 1 and is 80 points long.
    const double pointScale = std::clamp(longest * scale / maxPixels, 1.0, std::max(1.0, scale));
    return std::make_shared<Image>(std::move(reduced), pointScale);
}

PictureThumbnails::PictureThumbnails(double maxPoints) : queue_(ns::OperationQueue::make()) {
    auto screen = Screen::mainScreen();
    scale_ = screen ? std::max(1.0, screen->scale()) : 1.0;
    maxPixels_ = maxPoints * scale_;
    queue_->setName("PictureThumbnails");
    queue_->setMaxConcurrentOperationCount(workerCount());
}

PictureThumbnails::~PictureThumbnails() {
    *alive_ = false;
    cancelAll();
}

std::string PictureThumbnails::keyFor(const std::string& path) const {
    // The error code keeps a missing file from throwing; its time then counts as 0.
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(path, ec);
    const auto ticks = ec ? 0 : static_cast<long long>(stamp.time_since_epoch().count());
    return path + '\n' + std::to_string(static_cast<long long>(maxPixels_)) + '\n' + std::to_string(ticks);
}

ImagePtr PictureThumbnails::cached(const std::string& path) const { return sharedCache().objectForKey(keyFor(path)); }

std::uint32_t PictureThumbnails::request(const std::string& path, int priority, Delivery delivery) {
    // Skips 0 when the counter wraps around.
    if (++lastToken_ == 0) ++lastToken_;
    const std::uint32_t token = lastToken_;
    const std::string key = keyFor(path);
    auto made = std::make_shared<ImagePtr>();
    auto operation = ns::BlockOperation::make(
        [path, made, maxPixels = maxPixels_, scale = scale_] { *made = pictureThumbnail(path, maxPixels, scale); });
    // Weak, because the operation holds the block that captures this: a strong pointer would keep
    // the operation alive through itself.
    std::weak_ptr<ns::Operation> weakOperation = operation;
    operation->setCompletionBlock([this, alive = alive_, weakOperation, token, key, made, delivery] {
        // Must come before any use of a member, since the object may be gone; the captured pointer
        // keeps the flag itself alive.
        if (!*alive) return;
        auto finished = weakOperation.lock();
        auto at = pending_.find(token);
        // Cancelled (or already forgotten): the requester has moved on.
        if (at == pending_.end() || (finished && finished->isCancelled())) return;
        // Removed before delivery, so the callback no longer sees this request as pending and may
        // make new ones.
        pending_.erase(at);
        // A failed decode is not cached, so a later request tries the file again.
        if (*made) sharedCache().setObjectForKey(*made, key);
        if (delivery) delivery(token, *made);
    });
    operation->setQueuePriority(priority);
    // Entered before the operation is queued, or a quick completion would find no entry and drop
    // its image.
    pending_[token] = operation;
    queue_->addOperation(operation);
    return token;
}

void PictureThumbnails::changePriority(std::uint32_t token, int priority) {
    if (auto at = pending_.find(token); at != pending_.end()) at->second->setQueuePriority(priority);
}

void PictureThumbnails::cancel(std::uint32_t token) {
    auto at = pending_.find(token);
    if (at == pending_.end()) return;
    at->second->cancel();
    pending_.erase(at);
}

void PictureThumbnails::cancelAll() {
    for (auto& [token, operation] : pending_) operation->cancel();
    pending_.clear();
}

void PictureThumbnails::forgetCached() { sharedCache().removeAllObjects(); }

}  // namespace ui
