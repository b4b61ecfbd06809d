/*
 * Makes reduced copies of library pictures on a background queue and hands each to its requester
 * by token. A request goes into the pending map, is decoded by a worker, and is then removed,
 * cached and delivered by its completion block. Cancelling takes the token out of the map, and
 * that absence is what keeps a late completion silent.
 */
#include "assetkit/source/views/camera_roll_thumbnails.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/uikit/screen.h"

namespace {

// A few hundred tile-sized copies are a few tens of megabytes.
constexpr std::size_t kCachedCopies = 600;

// The cache is allocated once and never destroyed, so it stays usable while other static objects
// are torn down at exit.
ns::Cache<std::string, const ui::Image>& SharedCache() {
    static ns::Cache<std::string, const ui::Image>* cache = [] {
        auto* made = new ns::Cache<std::string, const ui::Image>();
        made->setCountLimit(kCachedCopies);
        return made;
    }();
    return *cache;
}

// Half the machine: the rest stays free for the main thread and the application's own work.
int WorkerCount() { return static_cast<int>(std::max(2u, std::thread::hardware_concurrency() / 2)); }

}  // namespace

CameraRollThumbnails::CameraRollThumbnails(double maxPoints) : queue_(ns::OperationQueue::make()) {
    auto screen = ui::Screen::mainScreen();
    scale_ = screen ? std::max(1.0, screen->scale()) : 1.0;
    maxPixels_ = maxPoints * scale_;
    queue_->setName("CameraRollThumbnails");
    // With 16 hardware threads this is 8; with an unknown count, reported as 0, it is 2.
    queue_->setMaxConcurrentOperationCount(WorkerCount());
}

CameraRollThumbnails::~CameraRollThumbnails() {
    *alive_ = false;
    CancelAll();
}

// The key joins path, pixel limit and modification time, so an edited file or another size misses
// the old copy. An unreadable time counts as 0.
std::string CameraRollThumbnails::KeyFor(const ui::ALAsset& asset) const {
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(asset.path(), ec);
    const auto ticks = ec ? 0 : static_cast<long long>(stamp.time_since_epoch().count());
    return asset.path() + '\n' + std::to_string(static_cast<long long>(maxPixels_)) + '\n' + std::to_string(ticks);
}

ui::ImagePtr CameraRollThumbnails::Cached(const ui::ALAsset& asset) const {
    return SharedCache().objectForKey(KeyFor(asset));
}

std::uint32_t CameraRollThumbnails::Request(const ui::ALAssetPtr& asset, int priority, Delivery delivery) {
    if (!asset) return 0;
    // After 4294967295 the counter wraps to 0, which means "no request", so it steps on to 1.
    if (++lastToken_ == 0) ++lastToken_;
    const std::uint32_t token = lastToken_;
    const std::string key = KeyFor(*asset);
    auto made = std::make_shared<ui::ImagePtr>();
    auto operation = ns::BlockOperation::make(
        [asset, made, maxPixels = maxPixels_, scale = scale_] { *made = asset->aspectRatioThumbnail(maxPixels, scale); });
    // The operation holds its completion block; a strong pointer back would keep both alive
    // forever.
    std::weak_ptr<ns::Operation> weakOperation = operation;
    operation->setCompletionBlock([this, alive = alive_, weakOperation, token, key, made, delivery] {
        if (!*alive) return;
        auto finished = weakOperation.lock();
        auto at = pending_.find(token);
        // Cancelled (or already forgotten): the requester has moved on.
        if (at == pending_.end() || (finished && finished->isCancelled())) return;
        pending_.erase(at);
        // A null result is not cached, so a later request tries the file again.
        if (*made) SharedCache().setObjectForKey(*made, key);
        if (delivery) delivery(token, *made);
    });
    operation->setQueuePriority(priority);
    // Registered before queueing, because the completion block drops tokens it cannot find.
    pending_[token] = operation;
    queue_->addOperation(operation);
    return token;
}

void CameraRollThumbnails::ChangePriority(std::uint32_t token, int priority) {
    if (auto at = pending_.find(token); at != pending_.end()) at->second->setQueuePriority(priority);
}

void CameraRollThumbnails::Cancel(std::uint32_t token) {
    auto at = pending_.find(token);
    if (at == pending_.end()) return;
    at->second->cancel();
    pending_.erase(at);
}

void CameraRollThumbnails::CancelAll() {
    for (auto& [token, operation] : pending_) operation->cancel();
    pending_.clear();
}

void CameraRollThumbnails::ForgetCached() { SharedCache().removeAllObjects(); }
