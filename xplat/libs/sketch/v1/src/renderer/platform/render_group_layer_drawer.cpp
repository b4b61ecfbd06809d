#include "xplat/libs/sketch/v1/src/renderer/platform/render_group_layer_drawer.h"

void RenderGroupLayerDrawer::setDelegate(const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) {
    std::shared_ptr<renderer::RenderGroup::Delegate> old;
    {
        std::lock_guard<std::mutex> lock(objectLock_);
        old = std::move(delegate_);
        delegate_ = delegate;
    }
    // The old delegate goes outside the lock: its destructor may be arbitrary work.
}

std::shared_ptr<renderer::RenderGroup::Delegate> RenderGroupLayerDrawer::delegate() const {
    std::lock_guard<std::mutex> lock(objectLock_);
    return delegate_;
}

// The set of free marks is the only part of the cache these touch; paints never do.
unsigned RenderGroupLayerDrawer::acquireMark() {
    std::lock_guard<std::mutex> lock(marksLock_);
    return cache_.acquireMark();
}

void RenderGroupLayerDrawer::releaseMark(unsigned mark) {
    std::lock_guard<std::mutex> lock(marksLock_);
    cache_.releaseMark(mark);
}

void RenderGroupLayerDrawer::drawInContextWithMark(cg::Context& ctx, unsigned mark) {
    drawInContextWithDelegate(ctx, mark, delegate());
}

void RenderGroupLayerDrawer::drawInContextWithDelegate(
    cg::Context& ctx, unsigned mark, const std::shared_ptr<renderer::RenderGroup::Delegate>& delegate) {
    std::lock_guard<std::mutex> lock(renderLock_);
    const cg::Rect clip = ctx.clipBoundingBox();
    geom::Box<float> box;  // empty when the clips are disjoint
    if (!clip.isNull()) {
        box = geom::Box<float>(float(clip.origin.x), float(clip.origin.x + clip.size.width), float(clip.origin.y),
                               float(clip.origin.y + clip.size.height));
    }
    renderer::IOSQuartzContext context(&ctx, &cache_);
    cache_.beginMarking(mark);
    if (delegate) delegate->handleUpdateGroup(renderer::RenderGroup::UpdateMsg(context, box));
    cache_.endMarking();
}
