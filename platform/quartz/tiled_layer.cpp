/*
 * Draws a layer's content in tiles on background threads, at a level of detail chosen from the
 * zoom. requestTiles finds the tiles a visible area needs and queues the missing or outdated ones.
 * Each is drawn into its own buffer and posted to the main run loop, where installTile stores it
 * and reports its area as changed. Generations tell whether a tile's pixels are outdated, and the
 * epoch rejects results begun before all tiles were dropped.
 */
#include "platform/quartz/tiled_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/operation_queue.h"
#include "platform/foundation/processors.h"
#include "platform/foundation/run_loop.h"

namespace ca {

namespace {

ns::OperationQueue& tileQueue() {
    static std::shared_ptr<ns::OperationQueue> queue = [] {
        auto q = ns::OperationQueue::make();
        // Between 2 and 8 tiles are drawn at once, so drawInContext must cope with parallel calls
        // on one layer.
        q->setMaxConcurrentOperationCount(static_cast<int>(std::max(2u, std::min(8u, ns::activeProcessorCount()))));
        return q;
    }();
    return *queue;
}

}  // namespace

TiledLayer::TiledLayer() = default;
TiledLayer::~TiledLayer() = default;

void TiledLayer::setTileSize(cg::Size size) {
    if (size.width < 1 || size.height < 1) return;
    tileSize_ = size;
    dropTiles();
}

void TiledLayer::setLevelsOfDetail(std::size_t levels) {
    // Tiles survive this change: a level's scale depends on the bias and the contents scale, not
    // on how many levels there are.
    levelsOfDetail_ = std::max<std::size_t>(1, levels);
    touch();
}

void TiledLayer::setLevelsOfDetailBias(std::size_t bias) {
    levelsOfDetailBias_ = bias;
    dropTiles();
}

void TiledLayer::dropTiles() {
    tiles_.clear();
    // Clearing the map is not enough, as a tile still being drawn could return under a key that
    // has been created anew.
    ++epoch_;
    contentChanged();
}

void TiledLayer::boundsDidChange(const cg::Rect& old) {
    // The tile grid starts at the bounds' origin, so moving the origin alone also invalidates
    // every tile.
    if (old.size != bounds().size || old.origin != bounds().origin) dropTiles();
}

void TiledLayer::setNeedsDisplayInRect(const cg::Rect& rect) {
    for (auto& [key, tile] : tiles_)
        if (tile.rect.intersects(rect)) ++tile.wantedGeneration;
    requestFrame();
}

void TiledLayer::display() {}

std::size_t TiledLayer::tileCount() const {
    std::size_t n = 0;
    for (auto& [k, t] : tiles_)
        if (!t.pixels.empty()) ++n;
    return n;
}

int TiledLayer::levelIndexFor(double pixelsPerPoint) const {
    // Level l draws at contentsScale × 2^(bias − l); take the coarsest level still at least as fine as needed.
    int levels = static_cast<int>(levelsOfDetail_);
    // With scales 4, 2 and 1, a need of 1.5 picks level 1; a need of 5 is met by none and falls
    // back to level 0, the finest.
    int best = 0;
    for (int l = 0; l < levels; ++l) {
        double s = contentsScale() * std::ldexp(1.0, static_cast<int>(levelsOfDetailBias_) - l);
        if (s + 1e-9 >= pixelsPerPoint) best = l;
    }
    return best;
}

double TiledLayer::levelScaleFor(double pixelsPerPoint) const {
    return contentsScale() * std::ldexp(1.0, static_cast<int>(levelsOfDetailBias_) - levelIndexFor(pixelsPerPoint));
}

void TiledLayer::requestTiles(const cg::Rect& visible, double pixelsPerPoint) {
    cg::Rect area = visible.intersection(bounds());
    if (area.isNull() || area.isEmpty()) return;
    ++requests_;
    int level = levelIndexFor(pixelsPerPoint);
    double scale = levelScaleFor(pixelsPerPoint);
    // Tile sizes are in pixels: 256 at scale 2 spans 128 points.
    double tw = tileSize_.width / scale, th = tileSize_.height / scale;
    cg::Rect b = bounds();
    int c0 = static_cast<int>(std::floor((area.minX() - b.minX()) / tw));
    int c1 = static_cast<int>(std::ceil((area.maxX() - b.minX()) / tw));
    int r0 = static_cast<int>(std::floor((area.minY() - b.minY()) / th));
    int r1 = static_cast<int>(std::ceil((area.maxY() - b.minY()) / th));
    for (int r = std::max(0, r0); r < r1; ++r) {
        for (int c = std::max(0, c0); c < c1; ++c) {
            Key key{level, c, r};
            Tile& tile = tiles_[key];
            // Stamped before eviction, which spares tiles wanted by the current request.
            tile.lastWanted = requests_;
            if (tile.width == 0) {
                tile.rect = cg::Rect(b.minX() + c * tw, b.minY() + r * th, tw, th).intersection(b);
            }
            // One job per tile at a time; changes made meanwhile wait for a later request.
            if (!tile.queued && tile.drawnGeneration != tile.wantedGeneration) queueTile(key, tile, scale);
        }
    }
    if (tiles_.size() > kMaxTiles) evictTiles();
}

void TiledLayer::evictTiles() {
    // Panning over a large layer would otherwise keep every tile it ever showed.
    std::vector<std::pair<std::uint64_t, Key>> candidates;
    for (auto& [key, tile] : tiles_)
        if (!tile.queued && tile.lastWanted != requests_) candidates.emplace_back(tile.lastWanted, key);
    std::sort(candidates.begin(), candidates.end());
    // Callers must have checked that the map is over the limit, or this unsigned subtraction
    // wraps. Tiles in use are not candidates, so the map may stay above it.
    std::size_t excess = tiles_.size() - kMaxTiles;
    for (std::size_t i = 0; i < candidates.size() && i < excess; ++i) tiles_.erase(candidates[i].second);
    touch();
}

void TiledLayer::queueTile(const Key& key, Tile& tile, double scale) {
    // The small subtraction keeps a rounding error from adding a pixel: 256.0000000001 gives 256.
    int w = std::max(1, static_cast<int>(std::ceil(tile.rect.size.width * scale - 1e-9)));
    int h = std::max(1, static_cast<int>(std::ceil(tile.rect.size.height * scale - 1e-9)));
    tile.queued = true;
    tile.width = tile.width ? tile.width : w;
    tile.height = tile.height ? tile.height : h;
    ++inFlight_;
    std::weak_ptr<TiledLayer> weak = std::static_pointer_cast<TiledLayer>(shared_from_this());
    cg::Rect rect = tile.rect;
    // Taken when queued, so an invalidation during drawing leaves the finished tile still
    // outdated.
    std::uint64_t generation = tile.wantedGeneration;
    std::uint64_t epoch = epoch_;
    tileQueue().addOperationWithBlock([weak, key, rect, scale, w, h, generation, epoch] {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, 0);
        {
            auto layer = weak.lock();
            if (!layer) return;
            auto ctx = cg::BitmapContext::create(px.data(), w, h, static_cast<std::size_t>(w) * 4,
                                                 cg::PixelFormat::ARGBPremultiplied);
            if (ctx) {
                // Flips the axis so that the tile's top edge lands on the buffer's first row.
                ctx->translateCTM(0, h);
                ctx->scaleCTM(scale, -scale);
                ctx->translateCTM(-rect.origin.x, -rect.origin.y);
                ctx->clipToRect(rect);
                detail::drewNothing = false;
                layer->drawInContext(*ctx);
                detail::drewNothing = false;
            }
            // The layer's last reference must go on the main thread, never here.
            ns::RunLoop::main().post([layer] {});
        }
        ns::RunLoop::main().post([weak, key, generation, epoch, px = std::move(px), w, h]() mutable {
            if (auto layer = weak.lock()) layer->installTile(key, generation, epoch, std::move(px), w, h);
        });
    });
}

void TiledLayer::installTile(const Key& key, std::uint64_t generation, std::uint64_t epoch,
                             std::vector<std::uint32_t> px, int w, int h) {
    // Counted down before the checks, since rejected results were counted too.
    if (inFlight_ > 0) --inFlight_;
    if (epoch != epoch_) return;
    // Looks up without inserting, so a late result cannot bring back a removed tile.
    auto it = tiles_.find(key);
    if (it == tiles_.end()) return;
    Tile& tile = it->second;
    tile.queued = false;
    tile.pixels = std::move(px);
    tile.width = w;
    tile.height = h;
    tile.drawnGeneration = generation;
    contentChangedIn(tile.rect);
}

void TiledLayer::waitForAllTiles() {
    // The queue is shared, so this waits for other layers' tiles too; only then does the loop
    // install what was posted.
    tileQueue().waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
}

}  // namespace ca
