/*
 * Builds the fault for an unreadable image: an error in the sketch domain whose dictionary holds
 * the description and the file path, with the platform's own error as its cause.
 */
#include "xplat/libs/sketch/v1/src/shapes/platform/image_read_fault.h"

#include <utility>

#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace shapes {

namespace {

constexpr const char* kDescription = "The image could not be read.";

ns::ErrorPtr makeError(const std::string& path, ns::ErrorPtr cause) {
    ns::Dictionary info;
    info[ns::NSLocalizedDescriptionKey] = std::string(kDescription);
    info[ns::NSFilePathErrorKey] = path;
    return ns::Error::make(base::kSketchErrorDomain, kUnreadableImageErrorCode, std::move(info), std::move(cause));
}

}  // namespace

ImageReadFault::ImageReadFault(const std::string& path, ns::ErrorPtr cause)
    : base::Fault(makeError(path, std::move(cause))), path_(path) {}

// Returns a string constant, so nothing is allocated and the pointer stays valid after the fault
// is gone.
const char* ImageReadFault::what() const noexcept { return kDescription; }

}  // namespace shapes
