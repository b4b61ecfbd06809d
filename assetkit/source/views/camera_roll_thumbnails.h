#pragma once
// Scaled copies of the photo library's pictures for the tiles. A camera-sized picture takes far longer to
// decode than a frame lasts, so copies are made on worker threads, reduced while they are decoded, and kept
// in a cache shared by every photo-library screen of the process; the main thread only ever looks them up.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/cache.h"
#include "platform/foundation/operation_queue.h"
#include "platform/uikit/assets_library.h"

class CameraRollThumbnails {
public:
    // Runs on the main thread; the image is null when the picture could not be read.
    using Delivery = std::function<void(std::uint32_t token, const ui::ImagePtr& image)>;

    // Copies fit `maxPoints` on their longer side at the main screen's scale.
    explicit CameraRollThumbnails(double maxPoints);
    // Withdraws what has not started; what runs finishes without being delivered.
    ~CameraRollThumbnails();
    CameraRollThumbnails(const CameraRollThumbnails&) = delete;
    CameraRollThumbnails& operator=(const CameraRollThumbnails&) = delete;

    // The copy made earlier, if the cache still holds it and the file has not changed since.
    ui::ImagePtr Cached(const ui::ALAsset& asset) const;
    // Starts making a copy at a queue priority; the token names the request (never 0).
    std::uint32_t Request(const ui::ALAssetPtr& asset, int priority, Delivery delivery);
    void ChangePriority(std::uint32_t token, int priority);
    // A cancelled request is never delivered.
    void Cancel(std::uint32_t token);
    void CancelAll();
    // Forgets every copy of every screen (a memory warning).
    static void ForgetCached();

    std::size_t PendingCount() const { return pending_.size(); }

private:
    std::string KeyFor(const ui::ALAsset& asset) const;

    double maxPixels_;
    double scale_;
    std::shared_ptr<ns::OperationQueue> queue_;
    std::map<std::uint32_t, std::shared_ptr<ns::Operation>> pending_;
    std::uint32_t lastToken_ = 0;
    // Tells deliveries that arrive after this object is gone to stay silent.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
