#pragma once
// Decoding a picture from outside at a bounded size.

#include <string>

#include "platform/foundation/error.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace cg {

// As Image::fromFile, reduced (keeping its proportions) to fit `fit` when larger: the size is read from the
// file's header first and only the reduced pixels are decoded, so a huge picture cannot exhaust memory.
ImagePtr imageFromFileFittingSize(const std::string& path, Size fit, ns::ErrorPtr* error = nullptr);

}  // namespace cg
