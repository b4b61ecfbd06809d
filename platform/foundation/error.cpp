/*
 * Builds errors from errno values and turns an error into text for the user, preferring what its
 * user info says over wording made here.
 */
#include "platform/foundation/error.h"

#include <cstring>

namespace ns {

ErrorPtr Error::posix(int err, const std::string& path) {
    Dictionary info;
    info[NSLocalizedDescriptionKey] = std::string(std::strerror(err));
    if (!path.empty()) info[NSFilePathErrorKey] = path;
    return make(NSPOSIXErrorDomain, err, std::move(info));
}

std::string Error::localizedDescription() const {
    // A description that is present but not a string is passed over like a missing one; domain D
    // with code 7 then reads "(D error 7.)".
    if (auto* text = userInfo_.count(NSLocalizedDescriptionKey) ? &userInfo_.at(NSLocalizedDescriptionKey) : nullptr;
        text && text->isString()) {
        return text->stringValue();
    }
    return "The operation couldn\u2019t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string Error::localizedFailureReason() const {
    auto it = userInfo_.find(NSLocalizedFailureReasonErrorKey);
    return it != userInfo_.end() ? it->second.stringValue() : std::string();
}

}  // namespace ns
