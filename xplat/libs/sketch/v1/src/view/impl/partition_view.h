#pragma once
// Keeps one render group per part of the composited view's partition, bottom part lowest. Each update
// matches the new parts against those shown, so that a part still there keeps its group and pixels;
// only new or changed parts, and changed areas, are repainted. It also decides whether a change of
// the view transform is painted again or only applied by the compositor.

#include <list>
#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/renderer/render_group.h"
#include "xplat/libs/sketch/v1/src/view/impl/partition.h"

namespace view::impl {

class PartitionView {
public:
    // What a group paints: the snapshots of its part's drawables, made when it was last damaged.
    class PartSnapshot : public renderer::RenderGroup::Delegate {
    public:
        PartSnapshot(const Partition::Part& part, const geom::Affinity<float>& T, bool single);
        void handleUpdateGroup(const renderer::RenderGroup::UpdateMsg& msg) override;
        // What this snapshot paints on top of `earlier`, when both are of one drawable alone,
        // painted with the same transform, and this one is earlier with drawing added on top;
        // null otherwise.
        std::shared_ptr<PartSnapshot> over(const PartSnapshot& earlier) const;

    private:
        PartSnapshot(std::unique_ptr<Snapshot> snapshot, const geom::Affinity<float>& T, bool single);

        std::vector<std::unique_ptr<Snapshot>> snapshots_;
        geom::Affinity<float> T_;
        bool single_;
    };

    class PartView {
    public:
        void create(renderer::RenderGroup::Sequence& sequence,
                    const base::closure<renderer::RenderGroup::ObserverMsg>& observer);
        void dispose(renderer::RenderGroup::Sequence& sequence);
        void moveBelow(renderer::RenderGroup::Sequence& sequence, const PartView& other);
        void update(const Partition::Part& part, graphics::Damage::ChildCollector& collector,
                    const geom::Affinity<float>& T, bool applyTransforms, bool animate, int index);

        // The part shown at the last update equals this one.
        bool shows(const Partition::Part& part) const;
        const renderer::RenderGroup& group() const { return group_; }
        const geom::Affinity<float>& transform() const { return transform_; }

    private:
        renderer::RenderGroup group_;
        // A copy of the drawables of the part last shown: the partition it came from is replaced by
        // the next update, so the view keeps its own.
        bool hasPart_ = false;
        std::vector<AnyDrawable> part_;
        geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
        bool lastApply_ = true;
        // The delegate last installed on the group: what its kept pixels show.
        std::shared_ptr<PartSnapshot> snapshot_;
    };

    PartitionView(const renderer::RenderGroup::Sequence& sequence,
                  const base::closure<renderer::RenderGroup::ObserverMsg>& observer);
    ~PartitionView();
    PartitionView(const PartitionView&) = delete;
    PartitionView& operator=(const PartitionView&) = delete;

    void update(Partition& partition, graphics::Damage::ChildCollector& collector, const geom::Affinity<float>& T,
                bool applyTransforms, bool animate);

    const std::list<std::unique_ptr<PartView>>& partViews() const { return views_; }

private:
    renderer::RenderGroup::Sequence sequence_;
    base::closure<renderer::RenderGroup::ObserverMsg> observer_;
    std::list<std::unique_ptr<PartView>> views_;
};

}  // namespace view::impl
