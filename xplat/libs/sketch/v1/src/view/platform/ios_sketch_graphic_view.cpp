/*
 * Connects a UIKit view to the strategy that paints its graphic. Each make() creates the view,
 * builds the strategy on the view's layer and then sets the starting transform. Changes the
 * strategy reports come back through listenerClosure to notifyTargetChanged, which queues one
 * delayed request; that request, or a direct scheduleUpdate, passes the update on to the strategy.
 * The transform is kept in the strategy, and the coordinate conversions ask for it on each call.
 * The basic view draws its frame itself in drawRect, while the composited view hands its frame to
 * the strategy.
 */
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

#include <stdexcept>

#include "platform/foundation/run_loop.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_cg_layer_render_group.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_quartz_context.h"

namespace {

// Registering, queueing and cancelling must all use this same name, or a queued request would not
// be found again.
const char* const kSchedulePendingUpdate = "schedulePendingUpdate";

using renderer::IOSQuartzContext;

// Computes in double and narrows only the result. With {1, 0, 0, -1, 100, 50}, the point (-80,
// -40) maps to (20, 90).
cg::Point mapPoint(const cg::AffineTransform& t, cg::Point p) {
    const double x = double(t.a) * p.x + double(t.c) * p.y + double(t.tx);
    const double y = double(t.b) * p.x + double(t.d) * p.y + double(t.ty);
    return {float(x), float(y)};
}

}  // namespace

// ---- base

// Answered from the start: a subclass's strategy may report a change while it is being set up.
IOSSketchGraphicView::IOSSketchGraphicView(const cg::Rect& frame) : ui::View(frame) {
    registerSelector(kSchedulePendingUpdate, [this] { schedulePendingUpdate(); });
}

// The base initSketchGraphicView reaches this through a virtual call, so it cannot run from the
// constructor: there the call would resolve to this version and throw.
view::GraphicViewStrategy* IOSSketchGraphicView::strategy() { throw std::logic_error("undefined"); }

void IOSSketchGraphicView::initSketchGraphicView() {
    layoutSize_ = {0, 0};
    schedulePending_ = false;
    const cg::Rect b = bounds();
    // Puts the target's origin at the middle of the view with y pointing up. A 200 by 100 view
    // starts with {1, 0, 0, -1, 100, 50}.
    setTargetToViewTransform({1, 0, 0, -1, b.size.width / 2, b.size.height / 2});
}

base::closure<view::GraphicViewStrategy> IOSSketchGraphicView::listenerClosure() {
    return base::closure<view::GraphicViewStrategy>(base::Closure<IOSSketchGraphicView, view::GraphicViewStrategy>(
        this, &IOSSketchGraphicView::notifyTargetChanged));
}

cg::AffineTransform IOSSketchGraphicView::targetToViewTransform() { return IOSQuartzContext::toCG(strategy()->transform()); }

void IOSSketchGraphicView::setTargetToViewTransform(const cg::AffineTransform& t) {
    strategy()->setTransform(IOSQuartzContext::fromCG(t));
}

// Needs an invertible transform; a scale of zero has no inverse.
cg::AffineTransform IOSSketchGraphicView::viewToTargetTransform() { return IOSQuartzContext::toCG(strategy()->transform().inverse()); }

cg::Point IOSSketchGraphicView::targetToView(cg::Point p) { return mapPoint(targetToViewTransform(), p); }
cg::Point IOSSketchGraphicView::viewToTarget(cg::Point p) { return mapPoint(viewToTargetTransform(), p); }

// Appends the step from view to centred coordinates to t. In a 200 by 100 view the starting
// transform {1, 0, 0, -1, 100, 50} becomes the identity, since the shift by 100 and the flip about
// 50 cancel out.
cg::AffineTransform IOSSketchGraphicView::centeredFromViewTransform(const cg::AffineTransform& t) const {
    const cg::Rect b = bounds();
    const cg::AffineTransform toCentred{1, 0, 0, -1, -b.midX(), b.midY()};
    return cg::concat(t, toCentred);
}

// Undoes centeredFromViewTransform: the identity gives back {1, 0, 0, -1, 100, 50} in a 200 by 100
// view.
cg::AffineTransform IOSSketchGraphicView::viewFromCenteredTransform(const cg::AffineTransform& t) const {
    const cg::Rect b = bounds();
    const cg::AffineTransform fromCentred{1, 0, 0, -1, b.midX(), b.midY()};
    return cg::concat(t, fromCentred);
}

// Further changes return early while a request is queued. shared_from_this() needs a view already
// owned by a shared_ptr.
void IOSSketchGraphicView::notifyTargetChanged(const view::GraphicViewStrategy&) {
    if (schedulePending_) return;
    ns::RunLoop::main().performAfterDelay(shared_from_this(), kSchedulePendingUpdate, 0);
    schedulePending_ = true;
}

void IOSSketchGraphicView::schedulePendingUpdate() {
    // Cleared before the update runs, so that a change reported during it queues a new request
    // instead of being dropped.
    schedulePending_ = false;
    strategy()->scheduleUpdate();
}

void IOSSketchGraphicView::scheduleUpdate() {
    // The queued request would only repeat the update made below, so it is withdrawn and the flag
    // cleared with it.
    if (schedulePending_) {
        ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this(), kSchedulePendingUpdate);
        schedulePending_ = false;
    }
    strategy()->scheduleUpdate();
}

void IOSSketchGraphicView::layoutSubviews() {
    const cg::Rect b = layer()->bounds();
    // Only a change of size passes. layoutSize_ starts at zero, so the first layout with a real
    // size reaches the sublayers.
    if (b.size == layoutSize_) return;
    layoutSize_ = b.size;
    for (const ca::LayerPtr& sub : layer()->sublayers()) sub->setBounds(b);
}

// ---- basic

std::shared_ptr<IOSBasicGraphicView> IOSBasicGraphicView::make(const cg::Rect& frame) {
    // Two steps, because the strategy's listener calls shared_from_this(), which works only once
    // the shared_ptr exists.
    auto v = std::make_shared<IOSBasicGraphicView>(frame);
    v->initSketchGraphicView();
    return v;
}

void IOSBasicGraphicView::initSketchGraphicView() {
    renderer::RenderGroup group = renderer::IOSCGLayerRenderGroup::Factory::createGroup(layer(), true);
    strategy_ = view::BasicViewStrategy::create(group);
    strategy_.setListener(listenerClosure());
    // Comes last because the base sets the starting transform through strategy(), which must be in
    // place by then.
    IOSSketchGraphicView::initSketchGraphicView();
}

// Drops the strategy, whose listener was built from a plain this pointer, before the rest of the
// view is torn down.
IOSBasicGraphicView::~IOSBasicGraphicView() { strategy_ = view::BasicViewStrategy(); }

void IOSBasicGraphicView::setFrameRect(const cg::Rect& r) {
    if (r == frameRect_) return;
    frameRect_ = r;
    setNeedsDisplay();
}

void IOSBasicGraphicView::drawRect(const cg::Rect& dirty) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    // The frame starts out null, so until one is set an opaque view is filled with white and any
    // other is cleared.
    if (frameRect_.isEmpty()) {
        if (isOpaque()) {
            ctx->setFillColor(cg::Color::rgb(1, 1, 1, 1));
            ctx->fillRect(dirty);
        } else {
            ctx->clearRect(dirty);
        }
        return;
    }
    const cg::Rect r = cg::apply(targetToViewTransform(), frameRect_);
    ctx->setFillColor(cg::Color::rgb(1, 1, 1, 1));
    // Shortcut for a dirty area inside the page, where white is enough. A frame of {-90, -45, 180,
    // 90} under {1, 0, 0, -1, 100, 50} covers x 10 to 190 and y 5 to 95.
    if (r.contains(dirty)) {
        ctx->fillRect(dirty);
        return;
    }
    // The order matters, as each step paints over the last: grey surroundings, white page, then
    // the black outline.
    ctx->setFillColor(cg::Color::rgb(0.75, 0.75, 0.75, 1));
    ctx->fillRect(dirty);
    ctx->setFillColor(cg::Color::rgb(1, 1, 1, 1));
    ctx->fillRect(r);
    ctx->setStrokeColor(cg::Color::rgb(0, 0, 0, 1));
    ctx->setLineWidth(1);
    ctx->strokeRect(r);
}

// ---- composited

std::shared_ptr<IOSCompositedGraphicView> IOSCompositedGraphicView::make(const cg::Rect& frame) {
    auto v = std::make_shared<IOSCompositedGraphicView>(frame);
    v->initSketchGraphicView();
    return v;
}

void IOSCompositedGraphicView::initSketchGraphicView() {
    // Clips the render groups' layers to the view, since sublayers may otherwise show beyond its
    // bounds.
    layer()->setMasksToBounds(true);
    renderer::RenderGroup::Sequence sequence = renderer::IOSCGLayerRenderGroup::Factory::createSequence(layer(), false);
    strategy_ = view::CompositedViewStrategy::create(sequence);
    strategy_.setListener(listenerClosure());
    strategy_.setPartitionStrategy(view::CompositedViewStrategy::partitionActiveAndBase);
    IOSSketchGraphicView::initSketchGraphicView();
}

IOSCompositedGraphicView::~IOSCompositedGraphicView() { strategy_ = view::CompositedViewStrategy(); }

cg::Rect IOSCompositedGraphicView::frameRect() const {
    const geom::Box<float> f = strategy_.frame();
    // The box stores edges and the rectangle a size, so x from -90 to 90 becomes origin -90 and
    // width 180.
    return cg::Rect(f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0);
}

void IOSCompositedGraphicView::setFrameRect(const cg::Rect& r) {
    // A null rectangle has no meaningful edges to convert, so it is passed on as the empty box.
    if (r.isNull()) {
        strategy_.setFrame(geom::Box<float>::empty());
        return;
    }
    strategy_.setFrame(geom::Box<float>(float(r.origin.x), float(r.origin.x + r.size.width), float(r.origin.y),
                                        float(r.origin.y + r.size.height)));
}
