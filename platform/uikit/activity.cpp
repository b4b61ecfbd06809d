/*
 * Turns several picture writes into one report: prepare gathers the images, perform starts a write
 * for each, and the last callback to arrive calls activityDidFinish, which passes the result to
 * the sheet's handler.
 */
#include "platform/uikit/activity.h"

#include "platform/uikit/photo_library.h"

namespace ui {

void Activity::activityDidFinish(bool completed) {
    // Keeps the activity alive while the handler runs, as that may drop the last other reference.
    auto keep = shared_from_this();
    // Once per run: a second report would dismiss and complete a sheet twice.
    if (auto handler = std::move(finished_)) {
        finished_ = nullptr;
        handler(completed);
    }
}

bool SaveToPicturesActivity::canPerformWithActivityItems(const std::vector<ActivityItem>& items) const {
    for (const auto& i : items) {
        if (i.isImage() && i.imageValue()) return true;
    }
    return false;
}

void SaveToPicturesActivity::prepareWithActivityItems(const std::vector<ActivityItem>& items) {
    images_.clear();
    for (const auto& i : items) {
        if (i.isImage() && i.imageValue()) images_.push_back(i.imageValue());
    }
}

void SaveToPicturesActivity::performActivity() {
    saved_.clear();
    // Without images no callback would come to report the end.
    if (images_.empty()) {
        activityDidFinish(false);
        return;
    }
    auto self = std::static_pointer_cast<SaveToPicturesActivity>(shared_from_this());
    // Shared by the callbacks, which may outlive this call. One failure makes the whole result
    // false, but the other pictures are still written and listed.
    auto remaining = std::make_shared<std::size_t>(images_.size());
    auto ok = std::make_shared<bool>(true);
    for (const auto& image : images_) {
        imageWriteToSavedPhotosAlbum(image, [self, remaining, ok](const std::string& path, ns::ErrorPtr error) {
            if (error) *ok = false;
            else self->saved_.push_back(path);
            if (--*remaining == 0) self->activityDidFinish(*ok);
        });
    }
}

}  // namespace ui
