#pragma once
// A picture of a view as it shows: its layer and every sublayer drawn by the compositor into an opaque
// bitmap, in the view's own coordinates (its bounds), at a given number of pixels per point. Tiled
// layers are waited for, so the picture holds every tile, not only those drawn so far. Main thread.

#include "platform/uikit/image.h"
#include "platform/uikit/view.h"

namespace ui {

// An image of the view's bounds at `scale` (the main screen's when 0 or less); where nothing paints
// it is black. Null for a view without area.
ImagePtr snapshotView(const View& view, double scale = 0);

}  // namespace ui
