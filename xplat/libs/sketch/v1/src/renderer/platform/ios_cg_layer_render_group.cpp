/*
 * Turns group operations into calls on a layer, and keeps a sequence of groups in step with the
 * sublayers of one parent. A group reaches its top layer through two pointers to the same object,
 * an owning one for layer properties and a plain one for drawing. Damage boxes are turned into
 * layer rectangles first, and sequence edits change the group list and the layer tree together.
 */
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_cg_layer_render_group.h"

#include "xplat/libs/sketch/v1/src/renderer/platform/ios_quartz_context.h"

namespace renderer {

namespace {

// Bounds and scale are copied once; a later change to the parent's is not passed on from here.
void attach(const ca::LayerPtr& layer, const ca::LayerPtr& parent) {
    layer->setBounds(parent->bounds());
    layer->setPosition({0, 0});
    layer->setContentsScale(parent->contentsScale());
    parent->addSublayer(layer);
}

}  // namespace

IOSCGLayerRenderGroup::Impl::Impl(bool bounded) {
    auto drawer = std::make_shared<RenderGroupLayerDrawer>();
    if (bounded) {
        auto layer = BoundedRenderGroupLayer::make(drawer);
        // Taken before the move empties the local pointer; it stays valid as long as layer_ holds
        // the object.
        group_ = layer.get();
        layer_ = std::move(layer);
    } else {
        auto layer = UnboundedRenderGroupLayer::make(drawer);
        group_ = layer.get();
        layer_ = std::move(layer);
    }
}

IOSCGLayerRenderGroup::Impl::~Impl() { group_->setObserver(base::closure<RenderGroup::ObserverMsg>()); }

// Inside the bounds, x from 10.2 to 20.5 rounds to 10 to 21 and grows to 9 to 22. Growing comes
// after clipping, so the result may reach one unit past the bounds.
cg::Rect IOSCGLayerRenderGroup::Impl::dirtyRectOf(const geom::Box<float>& box) const {
    if (box.isEmpty()) return cg::Rect();
    cg::Rect r = layer_->bounds().intersection(cg::Rect(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0));
    if (r.isNull()) return cg::Rect();
    return r.integral().insetBy(-1, -1);
}

void IOSCGLayerRenderGroup::Impl::setNeedsUpdate(const geom::Box<float>& box) {
    const cg::Rect r = dirtyRectOf(box);
    if (!r.isEmpty()) group_->setNeedsUpdateInRect(r);
}

void IOSCGLayerRenderGroup::Impl::setNeedsUpdateOver(const geom::Box<float>& box,
                                                     const std::shared_ptr<RenderGroup::Delegate>& over) {
    const cg::Rect r = dirtyRectOf(box);
    // With nothing to repaint, `over` is dropped, not kept for a later update.
    if (!r.isEmpty()) group_->setNeedsUpdateOverInRect(r, over);
}

void IOSCGLayerRenderGroup::Impl::setOpaque(bool opaque, const geom::Vector<4, float>& colour) {
    group_->setOpaqueColor(opaque, cg::Color::rgb(colour[0], colour[1], colour[2], colour[3]));
}

void IOSCGLayerRenderGroup::Impl::setTransform(const geom::Affinity<float>& m) {
    layer_->setAffineTransform(IOSQuartzContext::toCG(m));
}

geom::Affinity<float> IOSCGLayerRenderGroup::Impl::transform() const {
    return IOSQuartzContext::fromCG(layer_->affineTransform());
}

RenderGroup IOSCGLayerRenderGroup::Factory::createGroup(const ca::LayerPtr& parent, bool bounded) {
    auto impl = std::make_shared<Impl>(bounded);
    if (parent) attach(impl->layer(), parent);
    return RenderGroup(impl.get());
}

RenderGroup::Sequence IOSCGLayerRenderGroup::Factory::createSequence(const ca::LayerPtr& parent, bool bounded) {
    auto impl = std::make_shared<SequenceImpl>(parent, bounded);
    return RenderGroup::Sequence(impl.get());
}

ca::LayerPtr IOSCGLayerRenderGroup::layerOf(const RenderGroup& group) {
    auto* impl = dynamic_cast<Impl*>(group.impl());
    return impl ? impl->layer() : nullptr;
}

void IOSCGLayerRenderGroup::SequenceImpl::setNeedsUpdate() {
    for (RenderGroup& g : groups_) g.setNeedsUpdate();
}

void IOSCGLayerRenderGroup::SequenceImpl::setNeedsUpdate(const geom::Box<float>& box) {
    for (RenderGroup& g : groups_) g.setNeedsUpdate(box);
}

RenderGroup IOSCGLayerRenderGroup::SequenceImpl::createGroup() { return Factory::createGroup(nullptr, bounded_); }

int IOSCGLayerRenderGroup::SequenceImpl::indexOf(const RenderGroup& group) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i] == group) return int(i);
    // A group that is not in the list gives count(), not -1.
    return count();
}

// A group of another kind has no layer here, so it joins the list but not the layer tree.
void IOSCGLayerRenderGroup::SequenceImpl::append(RenderGroup& group) {
    groups_.push_back(group);
    if (ca::LayerPtr layer = layerOf(group)) attach(layer, parent_);
}

void IOSCGLayerRenderGroup::SequenceImpl::erase(int index) {
    // A bad index, negative ones included, throws here before the list or the layers change.
    RenderGroup group = groups_.at(std::size_t(index));
    if (ca::LayerPtr layer = layerOf(group)) layer->removeFromSuperlayer();
    groups_.erase(groups_.begin() + index);
}

void IOSCGLayerRenderGroup::SequenceImpl::move(int from, int to) {
    // Copied first, since `from` may name another group once the list is reordered.
    RenderGroup group = groups_.at(std::size_t(from));
    moveInSequence(groups_, from, to);
    if (ca::LayerPtr layer = layerOf(group)) {
        layer->removeFromSuperlayer();
        // The index counts the layers left after the removal: with A, B, C, move(0, 2) takes out A
        // and inserts it at 1, giving B, A, C.
        parent_->insertSublayerAtIndex(layer, std::size_t(from < to ? to - 1 : to));
    }
}

}  // namespace renderer
