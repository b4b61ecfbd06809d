#pragma once
// The editing view's strategy: the target group's children are shown through a sequence of render
// groups, one per run of adjacent children, so that the compositor stacks the runs and most of the
// drawing is not repainted while the user works. The active layer gets groups of its own (two while
// a stroke is drawn on it: the layer without the stroke, and the stroke); without an active layer
// the first run of changed children is isolated instead.

#include <memory>

#include "xplat/libs/sketch/v1/src/graphics/damage.h"
#include "xplat/libs/sketch/v1/src/graphics/handle.h"
#include "xplat/libs/sketch/v1/src/renderer/render_group.h"
#include "xplat/libs/sketch/v1/src/view/graphic_view_strategy.h"
#include "xplat/libs/sketch/v1/src/view/impl/partition.h"
#include "xplat/libs/sketch/v1/src/view/impl/partition_view.h"

namespace view {

class CompositedViewStrategy : public GraphicViewStrategy {
public:
    enum PartitionStrategy {
        partitionActive = 0,         // only the active child's drawables are isolated
        partitionActiveAndBase = 1,  // the first two drawables (background, bottom layer) too
    };

    class Impl;

    static CompositedViewStrategy create(const renderer::RenderGroup::Sequence& sequence);
    CompositedViewStrategy() = default;

    void setFrame(const geom::Box<float>& frame);
    geom::Box<float> frame() const;
    void setAnimateUpdates(bool animate);
    bool animateUpdates() const;
    void setActiveChild(const graphics::Graphic* child);
    const graphics::Graphic* activeChild() const;
    void setApplyTransforms(bool apply);
    bool applyTransforms() const;
    void setPartitionStrategy(PartitionStrategy strategy);
    void setIsStroking(bool stroking);
    bool isStroking() const;

private:
    explicit CompositedViewStrategy(Impl* impl);
    Impl* typed() const;
};

class CompositedViewStrategy::Impl : public GraphicViewStrategy::BaseImpl {
public:
    explicit Impl(const renderer::RenderGroup::Sequence& sequence);

    void setListener(const base::closure<GraphicViewStrategy>& listener) override { listener_ = listener; }
    void scheduleUpdate() override;
    void setTarget(const graphics::Graphic* target) override;
    const graphics::Graphic* target() const override { return collector_.listener().root(); }
    void setTransform(const geom::Affinity<float>& m) override;
    geom::Affinity<float> transform() const override { return transform_; }

    void setFrame(const geom::Box<float>& frame);
    geom::Box<float> frame() const { return frame_; }
    void setAnimateUpdates(bool animate) { animateUpdates_ = animate; }
    bool animateUpdates() const { return animateUpdates_; }
    void setActiveChild(const graphics::Graphic* child);
    const graphics::Graphic* activeChild() const { return activeChild_.get(); }
    void setApplyTransforms(bool apply);
    bool applyTransforms() const { return applyTransforms_; }
    void setPartitionStrategy(PartitionStrategy strategy);
    void setIsStroking(bool stroking) { isStroking_ = stroking; }
    bool isStroking() const { return isStroking_; }

    void handleTargetChanged(const graphics::Damage::BaseCollector&);
    void handleAnimation(const renderer::RenderGroup::ObserverMsg& msg);

    // The partition shown, for tests and tools; null before the first update.
    const impl::Partition* currentPartition() const { return partition_.get(); }

private:
    void notify();
    void redisplay();
    void cut(impl::Partition& partition);

    base::closure<GraphicViewStrategy> listener_;
    graphics::Damage::ChildCollector collector_;
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    geom::Box<float> frame_;
    graphics::Handle<const graphics::Graphic> activeChild_;
    graphics::Handle<const graphics::Graphic> previousActiveChild_;
    // Compared after the graphic is gone, never dereferenced.
    const graphics::Graphic* activeAddress_ = nullptr;
    bool animateUpdates_ = false;
    bool applyTransforms_ = true;
    PartitionStrategy strategy_ = partitionActive;
    std::unique_ptr<impl::Partition> partition_;
    impl::PartitionView partitionView_;
    int animationCount_ = 0;
    bool updateDeferred_ = false;
    bool isStroking_ = false;
};

}  // namespace view
