#pragma once
// Render groups and sequences over the render-group layers: each group operation becomes one message
// to the group's top layer. The graphic views make their groups and sequences here.

#include <memory>
#include <vector>

#include "platform/quartz/layer.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/render_group_layers.h"
#include "xplat/libs/sketch/v1/src/renderer/render_group.h"

namespace renderer {

class IOSCGLayerRenderGroup {
public:
    class Impl;
    class SequenceImpl;

    class Factory {
    public:
        // A new group of that kind. With a parent, the group's layer takes the parent's bounds and
        // contents scale, sits at (0, 0) and goes on top of the parent's sublayers.
        static RenderGroup createGroup(const ca::LayerPtr& parent, bool bounded);
        // An empty sequence over parent whose groups are of that kind.
        static RenderGroup::Sequence createSequence(const ca::LayerPtr& parent, bool bounded);
    };

    // The top layer of a group made here, or null for any other group.
    static ca::LayerPtr layerOf(const RenderGroup& group);
};

class IOSCGLayerRenderGroup::Impl : public RenderGroup::Impl {
public:
    explicit Impl(bool bounded);
    // Silences the layer's observer; the layer stays on its parent until taken off.
    ~Impl() override;

    void lock(bool animate) override { group_->lock(animate); }
    void unlock() override { group_->unlock(); }
    void setObserver(const base::closure<RenderGroup::ObserverMsg>& observer) override {
        group_->setObserver(observer);
    }
    void setDelegate(const std::shared_ptr<RenderGroup::Delegate>& delegate) override {
        group_->setDrawingDelegate(delegate);
    }
    void setNeedsUpdate() override { group_->setNeedsUpdate(); }
    // Clipped to the layer's bounds, rounded outwards and grown by one unit, so that antialiased
    // edges are repainted too; only a whole update reaches far into an unbounded group's margins.
    void setNeedsUpdate(const geom::Box<float>& box) override;
    // The same area as setNeedsUpdate(box), painted with `over` onto the kept pixels.
    void setNeedsUpdateOver(const geom::Box<float>& box, const std::shared_ptr<RenderGroup::Delegate>& over) override;
    bool needsUpdate() const override { return group_->hasPendingUpdates(); }
    void setOpaque(bool opaque, const geom::Vector<4, float>& colour) override;
    bool opaque() const override { return layer_->isOpaque(); }
    void setVisible(bool visible) override { layer_->setHidden(!visible); }
    bool visible() const override { return !layer_->isHidden(); }
    void setAlpha(float alpha) override { layer_->setOpacity(alpha); }
    float alpha() const override { return layer_->opacity(); }
    void setTransform(const geom::Affinity<float>& m) override;
    geom::Affinity<float> transform() const override;

    const ca::LayerPtr& layer() const { return layer_; }

private:
    // The layer area a damaged box repaints, or an empty rectangle.
    cg::Rect dirtyRectOf(const geom::Box<float>& box) const;

    ca::LayerPtr layer_;
    RenderGroupLayer* group_;
};

class IOSCGLayerRenderGroup::SequenceImpl : public RenderGroup::Sequence::Impl {
public:
    SequenceImpl(ca::LayerPtr parent, bool bounded) : parent_(std::move(parent)), bounded_(bounded) {}

    void setNeedsUpdate() override;
    void setNeedsUpdate(const geom::Box<float>& box) override;
    // Not attached to any layer and not in the sequence until appended.
    RenderGroup createGroup() override;
    int count() const override { return int(groups_.size()); }
    RenderGroup groupAt(int index) override { return groups_.at(std::size_t(index)); }
    int indexOf(const RenderGroup& group) const override;
    void append(RenderGroup& group) override;
    void erase(int index) override;
    // The parent is expected to hold only this sequence's layers, in the sequence's order.
    void move(int from, int to) override;

private:
    ca::LayerPtr parent_;
    bool bounded_;
    std::vector<RenderGroup> groups_;
};

}  // namespace renderer
