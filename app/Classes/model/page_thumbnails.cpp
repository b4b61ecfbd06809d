/*
 * Picks thumbnail sizes for the device and cuts the middle square out of a larger image.
 */
#include "app/Classes/model/page_thumbnails.h"

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/iosplus/kpx_image_functions.h"

namespace page_thumbnails {

int wantedSize() { return kpx::UIDeviceCurrentDeviceIsPad() ? 768 : 320; }

int largestSize() { return kpx::UIDeviceCurrentDeviceIsPad() ? 290 : 172; }

cg::ImagePtr cropToCentre(const cg::ImagePtr& image, int wanted, int size) {
    if (!image || wanted >= size || size <= 0) return image;
    const cg::Float width = kpx::UIImageSize(*image).width;
    // Scaled by the image's own width: at width 384, size 768 and wanted 320, the side is 160 and
    // the origin 112.
    const cg::Float side = width * static_cast<cg::Float>(wanted) / static_cast<cg::Float>(size);
    const cg::Float origin = (width - side) / 2;
    return kpx::UIImageCreateSubImage(image, cg::Rect{{origin, origin}, {side, side}});
}

}  // namespace page_thumbnails
