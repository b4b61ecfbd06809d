#pragma once
// A layer drawn in tiles on worker threads. The compositor asks for the tiles covering what is visible at the
// level of detail the current magnification needs; each tile is drawn by drawInContext (so by the delegate)
// on a worker thread, several at once for one layer, and shows from the next frame after it is done. A
// delegate that is not thread-safe takes its own lock. Tiles of other levels stand in until a level's tiles
// are ready.

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/quartz/layer.h"

namespace ca {

class TiledLayer : public Layer {
public:
    static std::shared_ptr<TiledLayer> make() { return std::make_shared<TiledLayer>(); }
    TiledLayer();
    ~TiledLayer() override;

    // Tile size in pixels; 256 × 256 by default.
    cg::Size tileSize() const { return tileSize_; }
    void setTileSize(cg::Size size);
    // Levels of detail below full resolution, each half the resolution of the previous; the bias counts how
    // many of them are magnified levels (2×, 4×, ...) instead.
    std::size_t levelsOfDetail() const { return levelsOfDetail_; }
    void setLevelsOfDetail(std::size_t levels);
    std::size_t levelsOfDetailBias() const { return levelsOfDetailBias_; }
    void setLevelsOfDetailBias(std::size_t bias);
    // New tiles appear without fading.
    static double fadeDuration() { return 0; }

    void setNeedsDisplayInRect(const cg::Rect& rect) override;
    // Tiles are drawn on demand; there is no single backing store.
    void display() override;

    // Dropping the contents (setContents(nullptr)) also forgets every tile.
    void dropTiles();

    // The pixels-per-point of the level chosen for a magnification (pixels per layer point on screen).
    double levelScaleFor(double pixelsPerPoint) const;
    // Asks for the tiles covering `visible` (layer coordinates) at that level; missing or stale ones are
    // queued. Main thread (the compositor).
    void requestTiles(const cg::Rect& visible, double pixelsPerPoint);

    struct TileView {
        cg::Rect rect;  // layer coordinates
        const std::uint32_t* pixels;
        int width, height;
    };
    // The drawn tiles that intersect `area`, coarsest level first so that finer ones paint over them.
    template <class F>
    void forEachTile(const cg::Rect& area, F&& f) const {
        for (auto it = tiles_.rbegin(); it != tiles_.rend(); ++it) {
            const Tile& t = it->second;
            if (t.pixels.empty() || !t.rect.intersects(area)) continue;
            f(TileView{t.rect, t.pixels.data(), t.width, t.height});
        }
    }
    std::size_t pendingTileCount() const { return inFlight_; }
    std::size_t tileCount() const;

    // Waits until every queued tile of every tiled layer is drawn, then installs them (main thread; tests).
    static void waitForAllTiles();

protected:
    void boundsDidChange(const cg::Rect& old) override;

private:
    struct Tile {
        cg::Rect rect;
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        std::uint64_t drawnGeneration = 0;   // the generation the pixels show
        std::uint64_t wantedGeneration = 1;  // bumped by setNeedsDisplay
        bool queued = false;
    };
    using Key = std::tuple<int, int, int>;  // level (0 finest), column, row
    void queueTile(const Key& key, Tile& tile, double levelScale);
    void installTile(const Key& key, std::uint64_t generation, std::uint64_t epoch, std::vector<std::uint32_t> px,
                     int w, int h);
    int levelIndexFor(double pixelsPerPoint) const;

    cg::Size tileSize_{256, 256};
    std::size_t levelsOfDetail_ = 1;
    std::size_t levelsOfDetailBias_ = 0;
    std::map<Key, Tile> tiles_;  // ordered: finest level first
    std::size_t inFlight_ = 0;
    // Bumped when all tiles are dropped, so that late results of older tiles are thrown away.
    std::uint64_t epoch_ = 1;
};

}  // namespace ca
