#pragma once
// Scaled copies of picture files for tiles. A camera-sized picture takes far longer to decode than a frame
// lasts, so copies are made on worker threads, reduced while they are decoded, and kept in a cache shared by
// every screen of the process; the main thread only ever looks them up.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/operation_queue.h"
#include "platform/uikit/image.h"

namespace ui {

// The picture reduced to fit `maxPixels` on its longer side, keeping its proportions, for a screen of `scale`
// (a smaller picture is not enlarged, and is never more than maxPixels / scale points long); only the reduced
// pixels are decoded. Null when unreadable. Safe from any thread.
ImagePtr pictureThumbnail(const std::string& path, double maxPixels, double scale = 1);

class PictureThumbnails {
public:
    // Runs on the main thread; the image is null when the picture could not be read.
    using Delivery = std::function<void(std::uint32_t token, const ImagePtr& image)>;

    // Copies fit `maxPoints` on their longer side at the main screen's scale.
    explicit PictureThumbnails(double maxPoints);
    // Withdraws what has not started; what runs finishes without being delivered.
    ~PictureThumbnails();
    PictureThumbnails(const PictureThumbnails&) = delete;
    PictureThumbnails& operator=(const PictureThumbnails&) = delete;

    // The copy made earlier, if the cache still holds it and the file has not changed since.
    ImagePtr cached(const std::string& path) const;
    // Starts making a copy at a queue priority; the token names the request (never 0).
    std::uint32_t request(const std::string& path, int priority, Delivery delivery);
    void changePriority(std::uint32_t token, int priority);
    // A cancelled request is never delivered.
    void cancel(std::uint32_t token);
    void cancelAll();
    // Forgets every copy of every screen (a memory warning).
    static void forgetCached();

    std::size_t pendingCount() const { return pending_.size(); }

private:
    std::string keyFor(const std::string& path) const;

    double maxPixels_;
    double scale_;
    std::shared_ptr<ns::OperationQueue> queue_;
    std::map<std::uint32_t, std::shared_ptr<ns::Operation>> pending_;
    std::uint32_t lastToken_ = 0;
    // Tells deliveries that arrive after this object is gone to stay silent.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
