/*
 * Cuts the drawables of a target group into runs and passes them, with the gathered damage, to the
 * partition view. Changes only mark damage and tell the listener; scheduleUpdate then builds a
 * fresh partition, cuts it around the active child or the first changed run, and keeps it for
 * setActiveChild to consult. While animations run, updates are put off, and a single one follows
 * when the last ends.
 */
#include "xplat/libs/sketch/v1/src/view/composited_view_strategy.h"

#include "xplat/libs/sketch/v1/src/graphics/graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace view {

CompositedViewStrategy CompositedViewStrategy::create(const renderer::RenderGroup::Sequence& sequence) {
    auto impl = std::make_shared<Impl>(sequence);
    return CompositedViewStrategy(impl.get());
}

CompositedViewStrategy::CompositedViewStrategy(Impl* impl) : GraphicViewStrategy(impl) {}
CompositedViewStrategy::Impl* CompositedViewStrategy::typed() const { return static_cast<Impl*>(impl_.get()); }

void CompositedViewStrategy::setFrame(const geom::Box<float>& frame) { typed()->setFrame(frame); }
geom::Box<float> CompositedViewStrategy::frame() const { return typed()->frame(); }
void CompositedViewStrategy::setAnimateUpdates(bool animate) { typed()->setAnimateUpdates(animate); }
bool CompositedViewStrategy::animateUpdates() const { return typed()->animateUpdates(); }
void CompositedViewStrategy::setActiveChild(const graphics::Graphic* child) { typed()->setActiveChild(child); }
const graphics::Graphic* CompositedViewStrategy::activeChild() const { return typed()->activeChild(); }
void CompositedViewStrategy::setApplyTransforms(bool apply) { typed()->setApplyTransforms(apply); }
bool CompositedViewStrategy::applyTransforms() const { return typed()->applyTransforms(); }
void CompositedViewStrategy::setPartitionStrategy(PartitionStrategy s) { typed()->setPartitionStrategy(s); }
void CompositedViewStrategy::setIsStroking(bool stroking) { typed()->setIsStroking(stroking); }
bool CompositedViewStrategy::isStroking() const { return typed()->isStroking(); }

CompositedViewStrategy::Impl::Impl(const renderer::RenderGroup::Sequence& sequence)
    : partitionView_(sequence, base::closure<renderer::RenderGroup::ObserverMsg>(
                                   base::Closure<Impl, renderer::RenderGroup::ObserverMsg>(this, &Impl::handleAnimation))) {
    collector_.setDelegate(graphics::Damage::BaseCollector::Delegate(
        base::Closure<Impl, graphics::Damage::BaseCollector>(this, &Impl::handleTargetChanged)));
}

void CompositedViewStrategy::Impl::notify() {
    if (!listener_.empty()) (*listener_)(GraphicViewStrategy(this));
}

void CompositedViewStrategy::Impl::redisplay() {
    collector_.listener().reset();
    collector_.apply(geom::Box<float>::plane());
    notify();
}

void CompositedViewStrategy::Impl::setTarget(const graphics::Graphic* target) {
    if (target == this->target()) return;
    collector_.listener().setRoot(target);
    redisplay();
}

// Adds no damage, unlike setFrame: the partition view is given the transform at every update.
void CompositedViewStrategy::Impl::setTransform(const geom::Affinity<float>& m) {
    if (m == transform_) return;
    transform_ = m;
    notify();
}

void CompositedViewStrategy::Impl::setFrame(const geom::Box<float>& frame) {
    if (frame == frame_) return;
    frame_ = frame;
    redisplay();
}

void CompositedViewStrategy::Impl::setApplyTransforms(bool apply) {
    applyTransforms_ = apply;
    notify();
}

void CompositedViewStrategy::Impl::setPartitionStrategy(PartitionStrategy strategy) {
    strategy_ = strategy;
    notify();
    redisplay();
}

void CompositedViewStrategy::Impl::handleTargetChanged(const graphics::Damage::BaseCollector&) { notify(); }

void CompositedViewStrategy::Impl::setActiveChild(const graphics::Graphic* child) {
    if (child == activeChild_.get()) return;
    bool repaint = true;
    const graphics::Graphic* old = activeChild_.get();
    // In this strategy the base drawable at index 1 already has a run of its own, so switching to
    // it needs no new cuts. Neither does going back to the child that was left for it: from A to
    // the base and back to A repaints nothing, but from the base on to C does.
    if (old && strategy_ == partitionActiveAndBase && partition_ && partition_->size() > 1) {
        const graphics::Graphic* b = (*(partition_->begin() + 1))->graphic();
        if (child == b)
            repaint = false;
        else if (old == b)
            repaint = child != previousActiveChild_.get();
        previousActiveChild_ = activeChild_;
    }
    activeChild_ = graphics::Handle<const graphics::Graphic>(child);
    activeAddress_ = child;
    if (repaint) redisplay();
}

// Value 0 counts an animation in and value 1 counts it out; other values change nothing.
void CompositedViewStrategy::Impl::handleAnimation(const renderer::RenderGroup::ObserverMsg& msg) {
    if (msg.value() == 0) {
        ++animationCount_;
    } else if (msg.value() == 1) {
        const int was = animationCount_;
        if (animationCount_ > 0) --animationCount_;
        // Testing the count from before the decrement fires only on the step from 1 to 0. With two
        // animations running, the first to end leaves the update waiting, and an end without a
        // start does nothing.
        if (was == 1 && updateDeferred_) {
            updateDeferred_ = false;
            scheduleUpdate();
        }
    }
}

void CompositedViewStrategy::Impl::cut(impl::Partition& partition) {
    const graphics::Graphic* active = activeChild_.get();
    const std::size_t n = partition.size();
    if (active) {
        // The active child may own several drawables, and each is cut off on both sides. With 6
        // drawables and the active one at 3, the cuts at 3 and 4 give runs 0-2, 3 and 4-5;
        // partitionActiveAndBase adds cuts at 1 and 2.
        for (std::size_t i = 0; i < n; ++i) {
            if ((*(partition.begin() + std::ptrdiff_t(i)))->graphic() == active) {
                partition.split(i);
                partition.split(i + 1);
            } else if (i < 2 && strategy_ == partitionActiveAndBase) {
                partition.split(i + 1);
            }
        }
        // Changed drawables are not looked for when there is an active child, even if no drawable
        // belongs to it.
        return;
    }
    // Isolates only the first changed run: with changes at 2, 3 and 5 of 6 drawables, the cuts
    // fall at 2 and 4, and 5 stays in the last run with 4.
    std::size_t i = 0;
    while (i < n && !(*(partition.begin() + std::ptrdiff_t(i)))->changed(collector_)) ++i;
    if (i == n) return;
    partition.split(i);
    while (i < n && (*(partition.begin() + std::ptrdiff_t(i)))->changed(collector_)) ++i;
    partition.split(i);
}

void CompositedViewStrategy::Impl::scheduleUpdate() {
    // Returning before the collector is updated or reset leaves the damage in place for the
    // deferred call.
    if (animationCount_ != 0) {
        updateDeferred_ = true;
        return;
    }
    // Has to come before cut, which asks the drawables about changes held in the collector.
    collector_.listener().update();
    auto partition = std::make_unique<impl::Partition>();
    // Added first, the background takes index 0 and the bottom layer index 1, where cut and
    // setActiveChild expect the base.
    if (!frame_.isEmpty()) partition->add(impl::DrawableBackground(frame_));
    // A null target or one that is not a group adds no drawables, so at most the background is
    // shown.
    if (const auto* group = dynamic_cast<const graphics::Group*>(target()))
        partition->add(*group, activeChild_, isStroking_);
    partition->finish();
    cut(*partition);
    partitionView_.update(*partition, collector_, transform_, applyTransforms_, animateUpdates_);
    // The old partition is freed only here, after the view has taken the new one, and moving the
    // pointer leaves the new partition at the same address.
    partition_ = std::move(partition);
    collector_.listener().reset();
}

}  // namespace view
