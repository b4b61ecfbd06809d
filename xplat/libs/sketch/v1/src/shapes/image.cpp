/*
 * Holds the process-wide uid counter that providers draw from and passes file loading to
 * IOSUIImageProvider.
 */
#include "xplat/libs/sketch/v1/src/shapes/image.h"

#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

namespace shapes {

std::atomic<int> ImageProvider::_nextUid{0};

Image Image::createFromFile(const std::string& path) { return IOSUIImageProvider::createFromFile(path); }

}  // namespace shapes
