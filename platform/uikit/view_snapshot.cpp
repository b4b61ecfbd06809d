#include "platform/uikit/view_snapshot.h"

#include <cmath>

#include "platform/quartz/compositor.h"
#include "platform/quartz/tiled_layer.h"
#include "platform/uikit/screen.h"

namespace ui {

namespace {

// Whether a tiled layer of the tree still waits for tiles: the picture then shows stand-ins for them.
bool waitsForTiles(const ca::Layer& layer) {
    if (const auto* tiled = dynamic_cast<const ca::TiledLayer*>(&layer); tiled && tiled->pendingTileCount() > 0)
        return true;
    if (layer.mask() && waitsForTiles(*layer.mask())) return true;
    for (const auto& sublayer : layer.sublayers())
        if (sublayer && waitsForTiles(*sublayer)) return true;
    return false;
}

}  // namespace

ImagePtr snapshotView(const View& view, double scale) {
    if (!(scale > 0)) scale = Screen::mainScreen()->scale();
    const cg::Size size = view.bounds().size;
    if (!(size.width * scale >= 0.5) || !(size.height * scale >= 0.5)) return nullptr;
    ca::Compositor compositor;
    compositor.setSize(size, scale);
    compositor.setRootLayer(view.layer());
    compositor.render();
    // The first pass asked for the tiles it could see; once they are drawn, a full repaint shows them. A
    // picture that needed no tile it lacked is whole already.
    if (waitsForTiles(*view.layer())) {
        ca::TiledLayer::waitForAllTiles();
        compositor.invalidate();
        compositor.render();
    }
    cg::ImagePtr pixels = compositor.image();
    if (!pixels) return nullptr;
    return std::make_shared<Image>(std::move(pixels), scale);
}

}  // namespace ui
