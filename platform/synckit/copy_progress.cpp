/*
 * Default answers for a running transfer: it continues until a stop is requested, and a stop
 * ignored for now takes effect once ignoring ends.
 */
#include "platform/synckit/copy_progress.h"

namespace synckit {

bool ICopyProgress::cbCopyProgress(std::int64_t, std::int64_t) { return !cbShouldStop(nullptr, nullptr); }

bool ICopyProgress::cbShouldStop(SibTermErr* error, std::string* text) const {
    if (!stop_ || ignoreStop_) return false;
    if (error) error->set(kSibErrStopped, "Stopped by user");
    if (text) *text = "Stopped by user";
    return true;
}

}  // namespace synckit
