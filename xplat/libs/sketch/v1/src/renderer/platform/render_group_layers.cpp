/*
 * Builds the layers that show a render group and carries repaint requests down to the ones that
 * paint. The unbounded layer holds one bounded canvas and four tiled margins; the bounded layer
 * holds simple tiles. A container paints nothing itself: it converts a dirty rect into each
 * sublayer's coordinates and hands it on, until a simple or tiled layer marks itself for display.
 * That layer later draws through the group's shared drawer under its own mark. Tiles are made in
 * layoutSublayers, so a bounded layer has nothing to repaint before its first layout.
 */
#include "xplat/libs/sketch/v1/src/renderer/platform/render_group_layers.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this many backing pixels a bounded layer is split, so that a small change repaints a
// sixth of the canvas and no single backing store grows huge.
constexpr float kSplitPixels = 153600;

// The margins of an unbounded group reach this many canvas widths across, centred on the canvas.
constexpr double kMarginSpan = 65;

constexpr double kTransformAnimationDuration = 0.1;

}  // namespace

// ca::Layer and RenderGroupLayer are unrelated bases that the concrete layers join, so it takes a
// dynamic_cast to cross between them. A null layer gives null, as does a layer of another kind.
RenderGroupLayer* asRenderGroupLayer(ca::Layer* layer) { return dynamic_cast<RenderGroupLayer*>(layer); }

// ---- simple

std::shared_ptr<SimpleRenderGroupLayer> SimpleRenderGroupLayer::make(const RenderGroupLayerDrawerPtr& drawer) {
    return std::make_shared<SimpleRenderGroupLayer>(drawer);
}

// The mark is taken through the member drawer_, since the parameter has been moved from by then.
// This relies on drawer_ being declared before mark_, and the drawer must not be null.
SimpleRenderGroupLayer::SimpleRenderGroupLayer(RenderGroupLayerDrawerPtr drawer)
    : drawer_(std::move(drawer)), mark_(drawer_->acquireMark()) {
    setAnchorPoint({0, 0});
}

// The body runs before drawer_ is destroyed, so the drawer can still take the mark back when this
// layer held the last reference to it.
SimpleRenderGroupLayer::~SimpleRenderGroupLayer() { drawer_->releaseMark(mark_); }

// The drawer is shared, so this changes the delegate for every layer of the group. It marks
// nothing for repainting.
void SimpleRenderGroupLayer::setDrawingDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) {
    drawer_->setDelegate(delegate);
}

void SimpleRenderGroupLayer::drawInContext(cg::Context& ctx) { drawer_->drawInContextWithMark(ctx, mark_); }

namespace {

// Paints `over` through the group's drawer, as the layer with that mark.
ca::Layer::Overdraw overdrawOf(const RenderGroupLayerDrawerPtr& drawer, unsigned mark,
                               const std::shared_ptr<renderer::RenderGroup::Delegate>& over) {
    // The closure shares ownership of the drawer and of `over`, so both last as long as the
    // closure does. The mark is a bare number: holding it does not keep it reserved once the layer
    // has returned it.
    return [drawer, mark, over](cg::Context& ctx) { drawer->drawInContextWithDelegate(ctx, mark, over); };
}

}  // namespace

void SimpleRenderGroupLayer::setNeedsUpdateOverInRect(const cg::Rect& rect,
                                                      const std::shared_ptr<renderer::RenderGroup::Delegate>& over) {
    setNeedsDisplayOverInRect(rect, overdrawOf(drawer_, mark_, over));
}

// ---- tiled

std::shared_ptr<TiledRenderGroupLayer> TiledRenderGroupLayer::make(const RenderGroupLayerDrawerPtr& drawer) {
    return std::make_shared<TiledRenderGroupLayer>(drawer);
}

TiledRenderGroupLayer::TiledRenderGroupLayer(RenderGroupLayerDrawerPtr drawer)
    : drawer_(std::move(drawer)), mark_(drawer_->acquireMark()) {
    setAnchorPoint({0, 0});
    // As in CATiledLayer, each level halves the resolution, and a bias of 0 sets none aside for
    // magnification: the eight levels run from full size down to 1/128, for zooming out.
    setLevelsOfDetail(8);
    setLevelsOfDetailBias(0);
}

TiledRenderGroupLayer::~TiledRenderGroupLayer() { drawer_->releaseMark(mark_); }

void TiledRenderGroupLayer::setDrawingDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) {
    drawer_->setDelegate(delegate);
}

void TiledRenderGroupLayer::setNeedsUpdate() {
    setContents(nullptr);
    setNeedsDisplay();
}

void TiledRenderGroupLayer::setOpaqueColor(bool opaque, const cg::Color& colour) {
    setOpaque(opaque);
    // Passing nullopt takes away a colour set while the layer was opaque, which would otherwise
    // stay behind transparent drawing.
    setBackgroundColor(opaque ? std::optional<cg::Color>(colour) : std::nullopt);
}

void TiledRenderGroupLayer::drawInContext(cg::Context& ctx) { drawer_->drawInContextWithMark(ctx, mark_); }

void TiledRenderGroupLayer::setNeedsUpdateOverInRect(const cg::Rect& rect,
                                                     const std::shared_ptr<renderer::RenderGroup::Delegate>& over) {
    setNeedsDisplayOverInRect(rect, overdrawOf(drawer_, mark_, over));
}

// ---- bounded

std::shared_ptr<BoundedRenderGroupLayer> BoundedRenderGroupLayer::make(const RenderGroupLayerDrawerPtr& drawer) {
    return std::make_shared<BoundedRenderGroupLayer>(drawer);
}

BoundedRenderGroupLayer::BoundedRenderGroupLayer(RenderGroupLayerDrawerPtr drawer) : drawer_(std::move(drawer)) {
    setAnchorPoint({0, 0});
    // The tiles wait for the first layout because their number depends on the bounds and scale,
    // which are set later.
    setNeedsLayout();
}

void BoundedRenderGroupLayer::layoutSublayers() {
    const cg::Rect b = bounds();
    const double w = b.size.width, h = b.size.height, s = contentsScale();
    int columns = 1, rows = 1;
    // At scale 1, 480 x 320 is exactly 153600 and stays whole, while 600 x 400 is split into 3 x 2
    // tiles of 200 x 200. The longer side gets three parts; a square counts as tall, with 2
    // columns and 3 rows.
    if (float(w * h * s) > kSplitPixels) {
        columns = w > h ? 3 : 2;
        rows = w > h ? 2 : 3;
    }
    const std::size_t count = std::size_t(columns * rows);
    if (laidOut_ && laidOutBounds_ == b && laidOutScale_ == s && sublayers().size() == count) return;
    laidOut_ = true;
    laidOutBounds_ = b;
    laidOutScale_ = s;
    while (sublayers().size() < count) addSublayer(SimpleRenderGroupLayer::make(drawer_));
    while (sublayers().size() > count) {
        // The local reference keeps the tile alive while it is unlinked from its parent; its mark
        // goes back to the drawer when the last reference is dropped.
        ca::LayerPtr last = sublayers().back();
        last->removeFromSuperlayer();
    }
    // Rounding up keeps tile edges on whole units, and the intersection below trims the excess.
    // For 1000 x 500 in 3 columns tw is 334: the offsets are 0, 334 and 668, the last tile is 332
    // wide, and the next offset, 1002, passes w and starts a new row.
    const double tw = std::ceil(w / columns), th = std::ceil(h / rows);
    double ox = 0, oy = 0;
    const std::vector<ca::LayerPtr> tiles = sublayers();
    for (const ca::LayerPtr& tile : tiles) {
        tile->setContentsScale(s);
        const cg::Rect frame = cg::Rect(b.origin.x + ox, b.origin.y + oy, tw, th).intersection(b);
        tile->setFrame(frame);
        // Giving the bounds the frame's origin makes a tile's own coordinates those of the group,
        // so the clip box the drawer reads needs no shift. It does not move the tile, whose anchor
        // point is (0, 0).
        tile->setBounds(frame);
        tile->setOpaque(isOpaque());
        // The tile may now cover another part of the group, so its old pixels cannot be kept.
        if (RenderGroupLayer* r = asRenderGroupLayer(tile.get())) r->setNeedsUpdate();
        ox += tw;
        if (ox >= w) {
            oy += th;
            ox = 0;
        }
    }
}

void BoundedRenderGroupLayer::setDrawingDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) {
    drawer_->setDelegate(delegate);
}

namespace {

// Sublayers that are not render-group layers are passed over, and an empty list gives false.
bool anyPending(const std::vector<ca::LayerPtr>& layers) {
    for (const ca::LayerPtr& l : layers)
        if (RenderGroupLayer* r = asRenderGroupLayer(l.get()); r && r->hasPendingUpdates()) return true;
    return false;
}

void updateAll(const std::vector<ca::LayerPtr>& layers) {
    for (const ca::LayerPtr& l : layers)
        if (RenderGroupLayer* r = asRenderGroupLayer(l.get())) r->setNeedsUpdate();
}

// Calls update(sublayer, rect in its coordinates) for each render-group sublayer that rect meets.
template <class Update>
void updateWithin(const ca::Layer& parent, const cg::Rect& rect, Update&& update) {
    for (const ca::LayerPtr& l : parent.sublayers()) {
        RenderGroupLayer* r = asRenderGroupLayer(l.get());
        if (!r) continue;
        const cg::Rect local = parent.convertRectToLayer(rect, l.get());
        // A rect across a tile edge reaches both neighbours: in the 600 x 400 case, x from 190 to
        // 210 meets the first two columns. The rect is passed on unclipped. One that meets no
        // sublayer leaves nothing pending.
        if (local.intersects(l->bounds())) update(*r, local);
    }
}

void updateWithin(const ca::Layer& parent, const cg::Rect& rect) {
    updateWithin(parent, rect, [](RenderGroupLayer& r, const cg::Rect& local) { r.setNeedsUpdateInRect(local); });
}

void updateOverWithin(const ca::Layer& parent, const cg::Rect& rect,
                      const std::shared_ptr<renderer::RenderGroup::Delegate>& over) {
    updateWithin(parent, rect,
                 [&](RenderGroupLayer& r, const cg::Rect& local) { r.setNeedsUpdateOverInRect(local, over); });
}

}  // namespace

bool BoundedRenderGroupLayer::hasPendingUpdates() const { return anyPending(sublayers()); }
// Before the first layout there are no tiles and this does nothing; the layout marks the tiles it
// makes.
void BoundedRenderGroupLayer::setNeedsUpdate() { updateAll(sublayers()); }
void BoundedRenderGroupLayer::setNeedsUpdateInRect(const cg::Rect& rect) { updateWithin(*this, rect); }
void BoundedRenderGroupLayer::setNeedsUpdateOverInRect(const cg::Rect& rect,
                                                       const std::shared_ptr<renderer::RenderGroup::Delegate>& over) {
    updateOverWithin(*this, rect, over);
}

void BoundedRenderGroupLayer::setOpaqueColor(bool opaque, const cg::Color&) {
    setOpaque(opaque);
    // The sublayers are simple layers, which have no use for the colour, so the flag alone is
    // passed on. Tiles made later read it from isOpaque() during layout.
    for (const ca::LayerPtr& l : sublayers()) l->setOpaque(opaque);
}

// ---- unbounded

std::shared_ptr<UnboundedRenderGroupLayer> UnboundedRenderGroupLayer::make(const RenderGroupLayerDrawerPtr& drawer) {
    return std::make_shared<UnboundedRenderGroupLayer>(drawer);
}

UnboundedRenderGroupLayer::UnboundedRenderGroupLayer(RenderGroupLayerDrawerPtr drawer) : drawer_(std::move(drawer)) {
    setAnchorPoint({0, 0});
    // The order matters: layoutSublayers takes index 0 for the canvas and 1 to 4 for the margins.
    addSublayer(BoundedRenderGroupLayer::make(drawer_));
    while (sublayers().size() < 5) addSublayer(TiledRenderGroupLayer::make(drawer_));
}

void UnboundedRenderGroupLayer::layoutSublayers() {
    const cg::Rect b = bounds();
    const double w = b.size.width, h = b.size.height;
    const std::vector<ca::LayerPtr> layers = sublayers();
    if (layers.size() < 5) return;
    layers[0]->setContentsScale(contentsScale());
    layers[0]->setBounds(b);
    // With bounds and position sharing one origin, a point has the same coordinates in the canvas
    // as in this layer.
    layers[0]->setPosition(b.origin);
    // Margins are measured from the origin (0, 0), not from the bounds' origin.
    const double e = kMarginSpan * w, f = (e - h) / 2, g = (e - w) / 2;
    // The strips lie above, left, right and below. For a 100 x 50 canvas e is 6500, f 3225 and g
    // 3200: the outer strips span x from -3200 to 3300, and the side ones fill only the canvas
    // height, so none overlap. Together with the canvas they form a 6500 x 6500 square.
    const cg::Rect margins[4] = {{-g, -f, e, f}, {-g, 0, g, h}, {w, 0, g, h}, {-g, h, e, f}};
    for (int i = 0; i < 4; ++i) {
        const ca::LayerPtr& m = layers[i + 1];
        m->setContentsScale(1);
        m->setBounds(margins[i]);
        m->setPosition(margins[i].origin);
    }
}

// The observer hears 0 from unlock() and 1 when an animation stops. Without an observer the
// message is dropped.
void UnboundedRenderGroupLayer::tell(int value) {
    if (!observer_.empty()) (*observer_)(renderer::RenderGroup::ObserverMsg(value));
}

void UnboundedRenderGroupLayer::unlock() {
    // Cleared first, so that transform changes after the unlock apply at once. If no transform
    // animation is attached by now, the observer is told nothing.
    animate_ = false;
    if (animationForKey("transform")) tell(0);
}

// Returning null lets a property change take effect without animation. The transform alone is
// animated, and only between lock(true) and unlock().
ca::AnimationPtr UnboundedRenderGroupLayer::actionForKey(const std::string& key) {
    if (!animate_ || key != "transform") return nullptr;
    auto animation = ca::Animation::animationWithKeyPath(key);
    animation->duration = kTransformAnimationDuration;
    // The layer must be owned by a shared_ptr, as make() arranges. The delegate pointer shares
    // that ownership while pointing at the AnimationDelegate base, so whoever holds it keeps the
    // layer alive.
    if (auto self = std::dynamic_pointer_cast<UnboundedRenderGroupLayer>(shared_from_this()))
        animation->setDelegate(std::shared_ptr<ca::AnimationDelegate>(self, static_cast<ca::AnimationDelegate*>(self.get())));
    return animation;
}

// Heard whether the animation ran to its end or was cut short.
void UnboundedRenderGroupLayer::animationDidStop(ca::Animation&, bool) { tell(1); }

void UnboundedRenderGroupLayer::setDrawingDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) {
    drawer_->setDelegate(delegate);
}

bool UnboundedRenderGroupLayer::hasPendingUpdates() const { return anyPending(sublayers()); }
void UnboundedRenderGroupLayer::setNeedsUpdate() { updateAll(sublayers()); }
void UnboundedRenderGroupLayer::setNeedsUpdateInRect(const cg::Rect& rect) { updateWithin(*this, rect); }
void UnboundedRenderGroupLayer::setNeedsUpdateOverInRect(
    const cg::Rect& rect, const std::shared_ptr<renderer::RenderGroup::Delegate>& over) {
    updateOverWithin(*this, rect, over);
}

void UnboundedRenderGroupLayer::setOpaqueColor(bool opaque, const cg::Color& colour) {
    setOpaque(opaque);
    // Going through RenderGroupLayer, unlike in the bounded layer, lets the margins receive the
    // colour for their background.
    for (const ca::LayerPtr& l : sublayers())
        if (RenderGroupLayer* r = asRenderGroupLayer(l.get())) r->setOpaqueColor(opaque, colour);
}
