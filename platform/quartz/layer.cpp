/*
 * Keeps a tree of layers with geometry, looks, drawn pixels and animations, and counts changes so
 * that a compositor can tell what to show again. The main setters store the model value, count a
 * real change and then offer the old value to an implicit animation. Drawing requests gather as a
 * dirty rect or as overdraws until display() turns them into backing-store pixels and records the
 * changed area under a new content version. Parents share ownership of their sublayers, which
 * point back with a raw pointer that must be cleared when they part. Animations leave the model
 * alone; presentationAt() lays their values over it.
 */
#include "platform/quartz/layer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/backing_store.h"
#include "platform/quartz/transaction.h"

namespace ca {

namespace detail {
// Kept per thread because a tiled layer draws on worker threads, and one thread's answer must not
// reach another's drawing.
thread_local bool drewNothing = false;
}

namespace {

// Stores a property's new value; true when it differs from the old one. Drawing code sets the same values
// again on every frame, and only a real change may count as one: the compositor repaints all a layer
// covers when its look changes.
template <class T>
bool assignChanged(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

// Reached only when a delegate does not override it, so the raised flag tells display() that the
// delegate has no drawing to offer.
void LayerDelegate::drawLayerInContext(Layer&, cg::Context&) { detail::drewNothing = true; }

Layer::Layer() = default;

Layer::~Layer() {
    // Sublayers may outlive this layer through shared pointers held elsewhere, and their raw back
    // pointer would then dangle.
    for (auto& s : sublayers_) s->superlayer_ = nullptr;
}

void Layer::setBounds(const cg::Rect& bounds) {
    cg::Rect old = bounds_;
    if (assignChanged(bounds_, bounds)) touch();
    // A move of the origin alone asks for no drawing or layout here. The next display() finds that
    // the kept pixels belong to another area and draws the whole of it again.
    if (old.size != bounds.size) {
        // displayWhenSized_ is left by a display() that had no pixels to draw into, so the first
        // non-empty size draws even a layer that does not redraw on resizing.
        if (needsDisplayOnBoundsChange_ || (displayWhenSized_ && !bounds.isEmpty())) setNeedsDisplay();
        setNeedsLayout();
    }
    if (!(old == bounds)) boundsDidChange(old);
    // Comes after the new value is stored: addAnimation() fills an empty toValue from the model,
    // while the old value passed here fills an empty fromValue.
    runActionForKey("bounds", old);
}

void Layer::setPosition(cg::Point position) {
    cg::Point old = position_;
    if (assignChanged(position_, position)) touch();
    runActionForKey("position", old);
}

void Layer::setAnchorPoint(cg::Point anchor) {
    if (assignChanged(anchorPoint_, anchor)) touch();
}

cg::Rect Layer::frame() const {
    cg::Rect local(bounds_.origin, bounds_.size);
    return cg::apply(transformToSuperlayer(), local);
}

void Layer::setFrame(const cg::Rect& frame) {
    cg::Rect f = frame.standardized();
    cg::Size size = f.size;
    if (!transform_.isIdentity()) {
        // The frame of a transformed layer sets the position only; the size keeps the bounds'.
        size = bounds_.size;
    }
    // The position is where the anchor point falls inside the frame. For a frame at (10, 20) of
    // size 100 by 50 and an anchor of (0.5, 0.5) it is (60, 45).
    setPosition({f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height});
    if (size != bounds_.size) setBounds(cg::Rect(bounds_.origin, size));
}

void Layer::setAffineTransform(const cg::AffineTransform& t) {
    cg::AffineTransform old = transform_;
    if (assignChanged(transform_, t)) touch();
    runActionForKey("transform", old);
}

void Layer::setOpacity(float opacity) {
    // Widened to double because presentationAt() looks for opacity as a double in the animation
    // value.
    double old = opacity_;
    if (assignChanged(opacity_, opacity)) touch();
    runActionForKey("opacity", old);
}

// Visibility, colours, borders and the other plain looks below are not offered to actionForKey(),
// so they change without an implicit animation.
void Layer::setHidden(bool hidden) {
    if (assignChanged(hidden_, hidden)) touch();
}
void Layer::setBackgroundColor(std::optional<cg::Color> color) {
    if (assignChanged(backgroundColor_, color)) touch();
}
void Layer::setBorderWidth(double width) {
    if (assignChanged(borderWidth_, width)) touch();
}
void Layer::setBorderColor(const cg::Color& color) {
    if (assignChanged(borderColor_, color)) touch();
}
void Layer::setCornerRadius(double radius) {
    if (assignChanged(cornerRadius_, radius)) touch();
}
void Layer::setMasksToBounds(bool masks) {
    if (assignChanged(masksToBounds_, masks)) touch();
}
void Layer::setOpaque(bool opaque) {
    if (assignChanged(opaque_, opaque)) touch();
}
// Nothing is compared here: setting the same image again still counts as wholly new content. The
// content version goes up, not the appearance count.
void Layer::setContents(cg::ImagePtr image) { contents_ = std::move(image); contentChanged(); }
void Layer::setContentsGravity(ContentsGravity g) {
    if (assignChanged(contentsGravity_, g)) touch();
}

void Layer::setMask(LayerPtr mask) {
    // A layer masking itself would hold a shared pointer to itself and could not be freed.
    if (mask.get() == this) return;
    if (mask && mask->superlayer_) mask->removeFromSuperlayer();
    mask_ = std::move(mask);
    touch();
}

void Layer::setContentsScale(double scale) {
    if (scale <= 0 || scale == contentsScale_) return;
    contentsScale_ = scale;
    touch();
    // Only a layer that has drawn pixels needs them made again at the new scale.
    if (backing_) setNeedsDisplay();
    // The bounds are unchanged; the call lets subclasses drop cached content that was made for the
    // old scale.
    boundsDidChange(bounds_);
}

void Layer::setDelegate(std::weak_ptr<LayerDelegate> delegate) { delegate_ = std::move(delegate); }

LayerDelegate* Layer::delegate() const {
    // The owner wins over the weakly held delegate. The pointer returned for the latter carries no
    // ownership, so a caller that needs it to stay alive must hold its own reference.
    if (ownerDelegate_) return ownerDelegate_;
    return delegate_.lock().get();
}

// The tree.

void Layer::insertAt(const LayerPtr& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    LayerPtr keep = layer;
    if (layer->superlayer_) layer->removeFromSuperlayer();
    // Clamped only now, because the removal above may have shortened this same list. Replacing B
    // by A in [A, B] arrives with index 1, finds the list empty and inserts at 0.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = this;
    touch();
    setNeedsLayout();
}

void Layer::addSublayer(const LayerPtr& layer) {
    if (layer && layer->superlayer_ == this) {
        // Re-adding moves it to the top.
        LayerPtr keep = layer;
        layer->removeFromSuperlayer();
    }
    insertAt(layer, sublayers_.size());
}

// The index counts places in the list after the layer has left it: moving A to index 2 in [A, B,
// C] gives [B, C, A].
void Layer::insertSublayerAtIndex(const LayerPtr& layer, std::size_t index) {
    if (layer && layer->superlayer_ == this) {
        LayerPtr keep = layer;
        layer->removeFromSuperlayer();
    }
    insertAt(layer, index);
}

namespace {
// Returns the size of the list when the layer is not in it; callers test for that value.
std::size_t indexOf(const std::vector<LayerPtr>& v, const Layer* l) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == l) return i;
    return v.size();
}
}  // namespace

void Layer::insertSublayerAbove(const LayerPtr& layer, const Layer* sibling) {
    LayerPtr keep = layer;
    if (layer && layer->superlayer_ == this) layer->removeFromSuperlayer();
    // Looked up after the removal, which may shift the sibling. Moving A above B in [A, B, C]
    // leaves [B, C] with B at 0, so A goes in at 1. With an unknown sibling the layer goes on top.
    std::size_t i = indexOf(sublayers_, sibling);
    insertAt(layer, i == sublayers_.size() ? i : i + 1);
}

void Layer::insertSublayerBelow(const LayerPtr& layer, const Layer* sibling) {
    LayerPtr keep = layer;
    if (layer && layer->superlayer_ == this) layer->removeFromSuperlayer();
    std::size_t i = indexOf(sublayers_, sibling);
    // With an unknown sibling the layer goes to the bottom, the opposite end from
    // insertSublayerAbove().
    insertAt(layer, i == sublayers_.size() ? 0 : i);
}

void Layer::replaceSublayer(const Layer* old, const LayerPtr& replacement) {
    std::size_t i = indexOf(sublayers_, old);
    if (i == sublayers_.size()) return;
    LayerPtr keep = sublayers_[i];
    keep->removeFromSuperlayer();
    insertAt(replacement, i);
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    auto it = std::find_if(parent->sublayers_.begin(), parent->sublayers_.end(),
                           [this](const LayerPtr& l) { return l.get() == this; });
    superlayer_ = nullptr;
    if (it != parent->sublayers_.end()) {
        // The parent's list may hold the last reference, and erasing it would destroy this layer
        // inside its own method. The copy puts that off until the parent is updated.
        LayerPtr keep = *it;
        parent->sublayers_.erase(it);
        parent->touch();
        parent->setNeedsLayout();
    }
}

void Layer::setSublayers(const std::vector<LayerPtr>& layers) {
    while (!sublayers_.empty()) sublayers_.back()->removeFromSuperlayer();
    for (auto& l : layers) addSublayer(l);
}

const Layer* Layer::rootLayer() const {
    const Layer* l = this;
    while (l->superlayer_) l = l->superlayer_;
    return l;
}

// A layer counts as its own descendant, since the walk starts at the layer itself.
bool Layer::isDescendantOf(const Layer* ancestor) const {
    for (const Layer* l = this; l; l = l->superlayer_)
        if (l == ancestor) return true;
    return false;
}

// Coordinates.

cg::AffineTransform Layer::transformToSuperlayer() const {
    // The anchor point, in bounds coordinates, is moved to zero, transformed there and then placed
    // at the position, so scaling and rotation leave it fixed. With bounds 100 by 50 at zero, a
    // centred anchor, a scale of 2 and position (60, 45), the corner (0, 0) goes to (-50, -25),
    // (-100, -50) and finally (-40, -5).
    double ax = bounds_.origin.x + anchorPoint_.x * bounds_.size.width;
    double ay = bounds_.origin.y + anchorPoint_.y * bounds_.size.height;
    return cg::concat(cg::concat(cg::AffineTransform::makeTranslation(-ax, -ay), transform_),
                      cg::AffineTransform::makeTranslation(position_.x, position_.y));
}

cg::AffineTransform Layer::transformToRoot() const {
    cg::AffineTransform t;
    // Stops before the root, whose own position and transform are left out; for the root itself
    // the result is the identity.
    for (const Layer* l = this; l->superlayer_; l = l->superlayer_) t = cg::concat(t, l->transformToSuperlayer());
    return t;
}

cg::Point Layer::convertPointToLayer(cg::Point p, const Layer* other) const {
    // Conversions go through the root's coordinates, so both layers have to be in one tree. They
    // use model values, not those of running animations.
    cg::Point inRoot = cg::apply(transformToRoot(), p);
    if (!other) return inRoot;
    return cg::apply(cg::invert(other->transformToRoot()), inRoot);
}

cg::Point Layer::convertPointFromLayer(cg::Point p, const Layer* other) const {
    cg::Point inRoot = other ? cg::apply(other->transformToRoot(), p) : p;
    return cg::apply(cg::invert(transformToRoot()), inRoot);
}

cg::Rect Layer::convertRectToLayer(const cg::Rect& r, const Layer* other) const {
    cg::AffineTransform t = transformToRoot();
    // Both transforms are joined before the rect is mapped, so its bounding box is taken once.
    // Boxing it at the root and again afterwards would enlarge it between rotated layers.
    if (other) t = cg::concat(t, cg::invert(other->transformToRoot()));
    return cg::apply(t, r);
}

cg::Rect Layer::convertRectFromLayer(const cg::Rect& r, const Layer* other) const {
    cg::AffineTransform t = other ? other->transformToRoot() : cg::AffineTransform();
    t = cg::concat(t, cg::invert(transformToRoot()));
    return cg::apply(t, r);
}

Layer* Layer::hitTest(cg::Point p) {
    if (hidden_ || opacity_ <= 0) return nullptr;
    cg::Point local = cg::apply(cg::invert(transformToSuperlayer()), p);
    bool inside = bounds_.contains(local);
    // Without masking, sublayers reaching outside the bounds can still be hit, so a miss here ends
    // the search only for a masking layer.
    if (masksToBounds_ && !inside) return nullptr;
    // Goes from last to first because later sublayers lie on top. The local point is already in
    // the superlayer coordinates that each sublayer expects.
    for (auto it = sublayers_.rbegin(); it != sublayers_.rend(); ++it)
        if (Layer* hit = (*it)->hitTest(local)) return hit;
    return inside ? this : nullptr;
}

// Drawing.

void Layer::setNeedsDisplay() { setNeedsDisplayInRect(bounds_); }

void Layer::setNeedsDisplayInRect(const cg::Rect& rect) {
    cg::Rect r = rect.intersection(bounds_);
    if (r.isNull() || r.isEmpty()) {
        if (!bounds_.isEmpty()) return;
        r = bounds_;  // an empty layer still remembers it wants drawing once it has a size
    }
    // The repaint draws what the pending overdraws would have added, from the current content.
    for (const auto& [area, over] : overdraws_) r = r.unionWith(area);
    overdraws_.clear();
    dirtyRect_ = dirtyRect_.unionWith(r);
    requestFrame();
}

void Layer::setNeedsDisplayOverInRect(const cg::Rect& rect, Overdraw over) {
    if (!over || !backing_ || !backingFitsBounds() || !dirtyRect_.isNull()) {
        // The closure is dropped on this path, so by the time of the repaint the layer's own
        // content must include what it would have painted.
        setNeedsDisplayInRect(rect);
        return;
    }
    cg::Rect r = rect.intersection(bounds_);
    if (r.isNull() || r.isEmpty()) return;
    overdraws_.emplace_back(r, std::move(over));
    requestFrame();
}

void Layer::contentChangedIn(const cg::Rect& rect) {
    ++contentVersion_;
    ++changeCount_;
    // A null rect stands for a change of everything, which makes the remembered partial areas
    // pointless.
    if (rect.isNull()) {
        wholeContentVersion_ = contentVersion_;
        partialContent_.clear();
        return;
    }
    constexpr std::size_t kRemembered = 8;
    // Dropping the oldest entry keeps the versions consecutive, and contentChangedSince() relies
    // on that to see whether the entries reach back far enough.
    if (partialContent_.size() == kRemembered) partialContent_.erase(partialContent_.begin());
    partialContent_.emplace_back(contentVersion_, rect);
}

cg::Rect Layer::contentChangedSince(std::uint64_t version) const {
    // An empty rect means that nothing changed; a null rect means that everything may have.
    if (version >= contentVersion_) return cg::Rect();
    if (wholeContentVersion_ > version) return cg::Rect::null();
    // After a whole change at version 5 and partial ones at 6 to 14, the entries left are 7 to 14.
    // Asked since 6, they cover every later change; asked since 5, version 6 is missing and the
    // answer is null.
    if (partialContent_.empty() || partialContent_.front().first > version + 1) return cg::Rect::null();
    cg::Rect area = cg::Rect::null();
    for (const auto& [v, rect] : partialContent_)
        if (v > version) area = area.unionWith(rect);
    return area;
}

void Layer::displayIfNeeded() {
    if (needsDisplay()) display();
}

namespace {

// Rounds up so that a partly covered pixel gets its place: 30.3 gives 31. The small allowance
// absorbs floating-point noise, so 100.0000000001 gives 100 and not 101.
int pixelsAcross(double points, double scale) { return static_cast<int>(std::ceil(points * scale - 1e-9)); }

// A context over a backing store whose coordinates are the layer's.
std::shared_ptr<cg::BitmapContext> backingContext(std::vector<std::uint32_t>& pixels, int w, int h, double scale,
                                                  const cg::Rect& bounds) {
    auto ctx = cg::BitmapContext::create(pixels.data(), w, h, static_cast<std::size_t>(w) * 4,
                                         cg::PixelFormat::ARGBPremultiplied);
    if (!ctx) return nullptr;
    // These steps reach a point in reverse order: the origin is subtracted, y is scaled and
    // flipped, then raised by the height. With an origin y of 10, scale 2 and 100 rows, y = 10
    // lands at 100, the top edge, and y = 60 at 0.
    ctx->translateCTM(0, h);
    ctx->scaleCTM(scale, -scale);
    ctx->translateCTM(-bounds.origin.x, -bounds.origin.y);
    return ctx;
}

}  // namespace

bool Layer::backingFitsBounds() const {
    const cg::Rect area = drawnArea();
    // The origin must match as well as the size and scale, since overdraws paint in layer
    // coordinates onto the pixels already there.
    return backing_ && backing_->width == pixelsAcross(area.size.width, contentsScale_) &&
           backing_->height == pixelsAcross(area.size.height, contentsScale_) &&
           backing_->scale == contentsScale_ && backing_->bounds == area;
}

void Layer::drawOverdraws(std::vector<std::pair<cg::Rect, Overdraw>> overdraws) {
    // Needs a backing store, which display() has checked along with its fit. The overdraws run in
    // the order they were asked for, each with its own clip and graphics state.
    auto ctx = backingContext(backing_->pixels, backing_->width, backing_->height, backing_->scale, backing_->bounds);
    if (!ctx) return;
    cg::Rect area = cg::Rect::null();
    for (auto& [rect, over] : overdraws) {
        ctx->saveGState();
        ctx->clipToRect(rect);
        over(*ctx);
        ctx->restoreGState();
        area = area.unionWith(rect);
    }
    ctx.reset();
    contentChangedIn(area);
}

void Layer::display() {
    // Taken out before anything draws, so requests made during drawing collect for the next
    // display instead of changing the list being walked.
    std::vector<std::pair<cg::Rect, Overdraw>> overdraws = std::move(overdraws_);
    overdraws_.clear();
    // Asked before any area is worked out, because drawnArea() depends on the answer. A changed
    // overflow also makes the kept pixels fail backingFitsBounds(), which forces a full repaint
    // below.
    const double overflow = delegate() ? std::max(0.0, delegate()->drawingOverflowForLayer(*this)) : 0.0;
    if (overflow != drawnOverflow_) {
        drawnOverflow_ = overflow;
        touch();
    }
    if (!overdraws.empty() && dirtyRect_.isNull() && backingFitsBounds()) {
        drawOverdraws(std::move(overdraws));
        return;
    }
    const cg::Rect drawn = drawnArea();
    cg::Rect dirty = dirtyRect_;
    // Cleared before drawing, so a repaint requested by the drawing code itself stays pending.
    dirtyRect_ = cg::Rect::null();
    // Overdraws that could not be painted onto kept pixels turn into plain areas to repaint.
    for (const auto& [area, over] : overdraws) dirty = dirty.unionWith(area);
    // Repaints ask for areas of the bounds; content reaching past them is drawn again with them.
    if (drawnOverflow_ > 0) dirty = drawn;
    int w = pixelsAcross(drawn.size.width, contentsScale_);
    int h = pixelsAcross(drawn.size.height, contentsScale_);
    if (w <= 0 || h <= 0) {
        // Nothing to draw into yet: draw once the layer has a size.
        backing_.reset();
        displayWhenSized_ = true;
        contentChanged();
        return;
    }
    displayWhenSized_ = false;
    // While the store is out, backing_ is null, so an overdraw requested by the drawing code
    // becomes a repaint. It goes back only if something was drawn.
    auto backing = std::move(backing_);
    bool partial = true;
    if (!backing || backing->width != w || backing->height != h || backing->scale != contentsScale_ ||
        !(backing->bounds == drawn)) {
        partial = false;
        backing = std::make_unique<Backing>();
        backing->width = w;
        backing->height = h;
        backing->scale = contentsScale_;
        backing->pixels.assign(static_cast<std::size_t>(w) * h, 0);
        // A new store starts out with zeroed pixels, so there is nothing to keep and the whole
        // area must be drawn.
        dirty = drawn;
    }
    backing->bounds = drawn;
    auto ctx = backingContext(backing->pixels, w, h, contentsScale_, drawn);
    if (!ctx) return;
    ctx->clipToRect(dirty);
    // The old pixels must go first, or translucent content would blend with its own earlier
    // drawing. The clip leaves the pixels outside the dirty area as they were.
    ctx->setBlendMode(cg::BlendMode::Clear);
    ctx->fillRect(dirty);
    ctx->setBlendMode(cg::BlendMode::Normal);
    // Lowered first because the flag belongs to the thread and could still hold the answer from
    // other drawing.
    detail::drewNothing = false;
    drawInContext(*ctx);
    bool nothing = detail::drewNothing;
    detail::drewNothing = false;
    ctx.reset();
    if (!nothing) backing_ = std::move(backing);
    // Only a repaint onto kept pixels can name a smaller area; a new store, or a layer that has
    // just lost its drawing, counts as changed everywhere.
    contentChangedIn(partial && !nothing ? dirty : cg::Rect::null());
}

void Layer::drawInContext(cg::Context& ctx) {
    if (LayerDelegate* d = delegate()) {
        // Keep a weakly held delegate alive while it draws.
        auto strong = delegate_.lock();
        d->drawLayerInContext(*this, ctx);
    } else {
        detail::drewNothing = true;
    }
}

cg::ImagePtr Layer::backingImage() const {
    if (!backing_) return nullptr;
    return cg::Image::fromPixels(backing_->pixels.data(), backing_->width, backing_->height,
                                 static_cast<std::size_t>(backing_->width) * 4, cg::PixelFormat::ARGBPremultiplied);
}

// Layout.

void Layer::setNeedsLayout() { needsLayout_ = true; touch(); }

void Layer::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the layout runs, so a request made during it stays set for the next call.
        needsLayout_ = false;
        layoutSublayers();
    }
    // Sublayers follow their parent, which may have just resized them. The index and the copied
    // pointer hold up when a sublayer's layout changes this list, where an iterator could be left
    // invalid.
    for (std::size_t i = 0; i < sublayers_.size(); ++i) {
        LayerPtr s = sublayers_[i];
        s->layoutIfNeeded();
    }
}

void Layer::layoutSublayers() {
    if (LayerDelegate* d = delegate()) d->layoutSublayersOfLayer(*this);
}

// Animations.

AnimationPtr Layer::actionForKey(const std::string& key) {
    if (Transaction::disableActions()) return nullptr;
    if (LayerDelegate* d = delegate()) return d->actionForLayer(*this, key);
    return nullptr;
}

void Layer::runActionForKey(const std::string& key, const AnimationValue& oldValue) {
    AnimationPtr a = actionForKey(key);
    if (!a) return;
    // A starting value chosen by the delegate is kept; only an empty one takes the old value.
    if (std::holds_alternative<std::monostate>(a->fromValue)) a->fromValue = oldValue;
    addAnimation(a, key);
}

AnimationValue Layer::modelValueForKey(const std::string& key) const {
    if (key == "opacity") return static_cast<double>(opacity_);
    if (key == "position") return position_;
    if (key == "bounds") return bounds_;
    if (key == "transform") return transform_;
    // An unknown key gives an empty value, which addAnimation() then leaves in place of a missing
    // start or end.
    return {};
}

void Layer::addAnimation(const AnimationPtr& animation, const std::string& key) {
    if (!animation) return;
    std::string k = key.empty() ? animation->keyPath() : key;
    // Keeps keys unique in the list, so stopAnimation() can stop at the first match.
    removeAnimationForKey(k);
    animation->startTime_ = mediaTime();
    // Must follow the removal above, which sets the flag if this same object was already running
    // under the key.
    animation->stopped_ = false;
    AnimationValue model = modelValueForKey(animation->keyPath());
    if (std::holds_alternative<std::monostate>(animation->fromValue)) animation->fromValue = model;
    // Taking opacity from 1 to 0 with an empty action runs from 1, filled in by runActionForKey(),
    // to 0, the model value already stored.
    if (std::holds_alternative<std::monostate>(animation->toValue)) animation->toValue = model;
    animations_.emplace_back(k, animation);
    touch();
    Transaction::noteAnimationAdded(animation);
    if (auto d = animation->delegate()) d->animationDidStart(*animation);
    scheduleAnimationEnd(animation, k);
}

void Layer::scheduleAnimationEnd(const AnimationPtr& animation, const std::string& key) {
    // Weak pointers let the layer and the animation go away before the timer fires; it then does
    // nothing.
    std::weak_ptr<Object> weakLayer = weak_from_this();
    std::weak_ptr<Animation> weakAnimation = animation;
    auto end = [weakLayer, weakAnimation] {
        auto layer = std::static_pointer_cast<Layer>(weakLayer.lock());
        auto a = weakAnimation.lock();
        // Passes the computed end rather than the current time, so a timer that fires slightly
        // early does not find the animation unfinished.
        if (layer && a) layer->finishAnimationsDueAt(a->startTime() + a->delay + a->activeDuration());
    };
    if (weakLayer.expired()) return;  // a layer not held by a shared pointer ends its animations on ticks only
    if (std::isinf(animation->activeDuration())) return;  // runs until removed
    ns::Timer::scheduledTimer(std::max(0.0, animation->delay + animation->activeDuration()), false,
                              [end](ns::Timer&) { end(); });
}

void Layer::finishAnimationsDueAt(double time) {
    // Keys are collected first because stopping erases from animations_, and the callbacks may add
    // to it.
    std::vector<std::string> done;
    for (auto& [k, a] : animations_)
        if (a->isFinishedAt(time) && a->removedOnCompletion) done.push_back(k);
    for (auto& k : done) stopAnimation(k, true);
}

void Layer::stopAnimation(const std::string& key, bool finished) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& p) { return p.first == key; });
    if (it == animations_.end()) return;
    AnimationPtr a = it->second;
    // Erased before anyone is told, so a callback finds the key free and may start a new animation
    // under it.
    animations_.erase(it);
    touch();
    // An animation added under two keys is told of its end once, at the first stop.
    if (a->stopped_) return;
    a->stopped_ = true;
    auto tell = [a, finished] {
        if (auto d = a->delegate()) d->animationDidStop(*a, finished);
        if (a->stopCallback) a->stopCallback(finished);
        Transaction::noteAnimationStopped(a);
    };
    if (finished) {
        tell();
    } else {
        // An animation cut short hears of it on a later pass, never inside the call that replaced it.
        ns::RunLoop::main().post(tell);
    }
}

void Layer::removeAnimationForKey(const std::string& key) { stopAnimation(key, false); }

// The loop ends because stopping unfinished animations posts their callbacks for later, so none
// can add an animation in between.
void Layer::removeAllAnimations() {
    while (!animations_.empty()) stopAnimation(animations_.front().first, false);
}

AnimationPtr Layer::animationForKey(const std::string& key) const {
    for (auto& [k, a] : animations_)
        if (k == key) return a;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, a] : animations_) keys.push_back(k);
    return keys;
}

PresentationState Layer::presentationAt(double time) const {
    PresentationState s{bounds_, position_, transform_, opacity_};
    // Animations apply in the order they were added; where two drive the same key path, the later
    // one wins.
    for (auto& [k, a] : animations_) {
        AnimationValue v = a->valueAt(time);
        // One that is over but not yet removed is skipped, so the model value shows at once. Those
        // that stay after completion still supply their value.
        if (a->isFinishedAt(time) && a->removedOnCompletion) continue;
        const std::string& path = a->keyPath();
        // A value that is empty or of another type leaves the model value in place.
        if (path == "opacity") { if (auto d = std::get_if<double>(&v)) s.opacity = *d; }
        else if (path == "position") { if (auto p = std::get_if<cg::Point>(&v)) s.position = *p; }
        else if (path == "bounds") { if (auto r = std::get_if<cg::Rect>(&v)) s.bounds = *r; }
        else if (path == "transform") { if (auto t = std::get_if<cg::AffineTransform>(&v)) s.transform = *t; }
    }
    return s;
}

}  // namespace ca
