#pragma once
// Raised when an image file cannot be loaded: missing, unreadable or not an image we can decode.
// It carries its own error ("SketchError", "The image could not be read.") with the file path
// and, underneath, the platform's reason, so the boundary reports what happened instead of a
// shortage of memory.

#include <string>

#include "platform/foundation/error.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"

namespace shapes {

inline constexpr long kUnreadableImageErrorCode = 2;

class ImageReadFault : public base::Fault {
public:
    ImageReadFault(const std::string& path, ns::ErrorPtr cause);

    const char* what() const noexcept override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace shapes
