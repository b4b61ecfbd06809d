#pragma once
// The thumbnail sizes of this device and the centre-square crop that the organizer's thumbnails and
// the saved small thumbnail share. Any thread.

#include "platform/graphics/image.h"

namespace page_thumbnails {

// The sized thumbnail the device wants: 768 on a tablet, 320 on a phone.
int wantedSize();
// The largest thumbnail the organizer shows: 290 on a tablet, 172 on a phone.
int largestSize();
// The centre square of side width × wanted / size when wanted < size (the part of a `size` thumbnail
// that a `wanted` one shows); the image itself otherwise.
cg::ImagePtr cropToCentre(const cg::ImagePtr& image, int wanted, int size);

}  // namespace page_thumbnails
