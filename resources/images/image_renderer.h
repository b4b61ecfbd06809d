#pragma once
// Turns rows of the image table into pixels and PNG files.

#include <string>

#include "platform/foundation/error.h"
#include "platform/graphics/image.h"
#include "resources/images/image_table.h"

namespace resources {

// The entry drawn at `scale` (1 or 2) pixels per point: premultiplied RGBA, transparent where nothing is drawn.
cg::ImagePtr renderImage(const ImageEntry& entry, int scale, ns::ErrorPtr* error = nullptr);

// The file name of the entry at a scale: "name.png" or "name@2x.png".
std::string imageFileName(const ImageEntry& entry, int scale);

// Writes every entry of the table at 1x and 2x into `folder` (created when missing), each file replaced
// whole. Stops at the first failure with its error.
bool writeImageTable(const std::string& folder, ns::ErrorPtr* error = nullptr);

}  // namespace resources
