/*
 * Matches the parts of a new partition with the part views already shown, then brings each view's
 * render group up to date. The list of views and the sequence of groups are kept in the same
 * order, so every insertion or removal is made in both. For each part, update gathers damage,
 * splits the transform between painted pixels and the group, and installs a new snapshot only if
 * something must be painted. What was painted last stays in the view, as the base for the next
 * comparison.
 */
#include "xplat/libs/sketch/v1/src/view/impl/partition_view.h"

#include <cfloat>

#include "xplat/libs/sketch/v1/src/renderer/filter_context.h"

namespace view::impl {

namespace {

// Doubles as the mark for repainting a whole group: update assigns it and later tests for equality
// with it.
const geom::Box<float> kInfinite = geom::Box<float>::plane();

bool isInfinite(const geom::Box<float>& b) { return b == kInfinite; }

}  // namespace

// ---- snapshot

PartitionView::PartSnapshot::PartSnapshot(const Partition::Part& part, const geom::Affinity<float>& T, bool single)
    : T_(T), single_(single) {
    // The live drawables are read here, bottom first; painting later uses only the snapshots.
    for (auto it = part.begin(); it != part.end(); ++it) snapshots_.emplace_back((*it)->snap(single));
}

PartitionView::PartSnapshot::PartSnapshot(std::unique_ptr<Snapshot> snapshot, const geom::Affinity<float>& T,
                                          bool single)
    : T_(T), single_(single) {
    snapshots_.push_back(std::move(snapshot));
}

std::shared_ptr<PartitionView::PartSnapshot> PartitionView::PartSnapshot::over(const PartSnapshot& earlier) const {
    // The kept pixels were painted with the earlier transform, so drawing added under another one
    // would not line up with them.
    if (!single_ || !earlier.single_ || snapshots_.size() != 1 || earlier.snapshots_.size() != 1 ||
        T_ != earlier.T_)
        return nullptr;
    std::unique_ptr<Snapshot> added = snapshots_.front()->over(*earlier.snapshots_.front());
    if (!added) return nullptr;
    return std::shared_ptr<PartSnapshot>(new PartSnapshot(std::move(added), T_, single_));
}

void PartitionView::PartSnapshot::handleUpdateGroup(const renderer::RenderGroup::UpdateMsg& msg) {
    const geom::Box<float> bounds = msg.bounds();
    const geom::Affinity<float> inverseT = T_.inverse();
    const geom::Box<float> box = inverseT.transform(bounds);
    renderer::ClippingBoxFilterContext context(msg.context(), bounds);
    // A part without drawables still has to fill its dirty area, and does so with the grey used
    // outside the canvas.
    if (snapshots_.empty()) {
        context.fillRect(bounds.x0, bounds.y0, bounds.width(), bounds.height(),
                         geom::Vector<4, float>(0.75, 0.75, 0.75, 1));
        return;
    }
    for (const auto& snapshot : snapshots_) snapshot->draw(context, single_, T_, inverseT, box, bounds);
}

// ---- part view

void PartitionView::PartView::create(renderer::RenderGroup::Sequence& sequence,
                                     const base::closure<renderer::RenderGroup::ObserverMsg>& observer) {
    group_ = sequence.createGroup();
    // A new group goes to the end of the sequence; a view inserted in the middle must be followed
    // by moveBelow to bring both orders together again.
    sequence.append(group_);
    group_.setObserver(observer);
    group_.setNeedsUpdate();
}

void PartitionView::PartView::dispose(renderer::RenderGroup::Sequence& sequence) {
    const int index = sequence.indexOf(group_);
    // An index not below count means the group is not in the sequence, and there is nothing to
    // erase.
    if (index < sequence.count()) sequence.erase(index);
    group_ = renderer::RenderGroup();
}

void PartitionView::PartView::moveBelow(renderer::RenderGroup::Sequence& sequence, const PartView& other) {
    // With groups at 0 and 1 and a new one appended at 2, placing it below the second one calls
    // move(2, 1).
    const int a = sequence.indexOf(group_), b = sequence.indexOf(other.group_);
    if (a != b) sequence.move(a, b);
}

bool PartitionView::PartView::shows(const Partition::Part& part) const {
    // Tells a view that was never updated from one showing an empty part, which would otherwise
    // match by size.
    if (!hasPart_) return false;
    if (part_.size() != part.size()) return false;
    std::size_t i = 0;
    for (auto it = part.begin(); it != part.end(); ++it, ++i)
        if (!(part_[i] == *it)) return false;
    return true;
}

void PartitionView::PartView::update(const Partition::Part& part, graphics::Damage::ChildCollector& collector,
                                     const geom::Affinity<float>& T, bool applyTransforms, bool animate, int index) {
    geom::Box<float> damage;
    if (!hasPart_ || !shows(part)) damage = kInfinite;

    bool opaque = false, visible = true;
    float alpha = 1;
    geom::Affinity<float> local = geom::Affinity<float>::identity();
    // A drawable alone hands its alpha, visibility and transform to the group, so changing them
    // needs no repaint. In a larger part the group keeps the defaults, and such changes must
    // arrive as damage.
    if (part.size() == 1) {
        const Drawable& d = **part.begin();
        d.addDamage(collector, true, damage);
        alpha = d.alpha();
        visible = d.visible();
        local = d.transform();
        opaque = d.opaque();
    } else {
        for (auto it = part.begin(); it != part.end(); ++it) {
            (*it)->addDamage(collector, false, damage);
            opaque = opaque || (*it)->opaque();
        }
    }

    geom::Affinity<float> painted, groupTransform;
    // Either way groupTransform * painted equals T * local. If transform_ is the identity, local
    // too, and T pans by 30 without being applied, the pixels stay as painted and the group moves
    // by 30.
    if (applyTransforms) {
        painted = T * local;
        groupTransform = geom::Affinity<float>::identity();
    } else {
        painted = transform_;
        groupTransform = (T * local) * transform_.inverse();
    }
    // Pixels painted with another transform than the one they are now shown with are in the wrong place,
    // damaged or not: the end of a gesture (applying again after a pan) must repaint, or the drawing is
    // shown where it was painted. Returning to applied transforms also widens any damage to the group.
    if (painted != transform_ || (!lastApply_ && applyTransforms && !damage.isEmpty()))
        damage = kInfinite;

    group_.lock(animate);
    // Only the lowest group is ever declared opaque, whatever the drawables of a higher one say.
    group_.setOpaque(opaque && index == 0);
    group_.setAlpha(alpha);
    group_.setVisible(visible);
    group_.setTransform(groupTransform);
    // Without damage the old snapshot and pixels stay, and only the properties set above change.
    if (!damage.isEmpty()) {
        auto snapshot = std::make_shared<PartSnapshot>(part, painted, part.size() == 1);
        group_.setDelegate(snapshot);
        if (isInfinite(damage)) {
            group_.setNeedsUpdate();
        } else {
            // Damage is in target coordinates, which already include local, so local is taken out
            // before painted is applied. When transforms are applied this leaves T: scaled by 2,
            // damage of 0..10 becomes 0..20.
            const geom::Box<float> area = (painted * local.inverse()).transform(damage);
            // A stroke added on top of the layer is painted over the kept pixels, not the whole
            // area again from every figure under it.
            std::shared_ptr<PartSnapshot> over = snapshot_ ? snapshot->over(*snapshot_) : nullptr;
            if (over)
                group_.setNeedsUpdateOver(area, over);
            else
                group_.setNeedsUpdate(area);
        }
        // Replaced only after the comparison above, which needs the snapshot that the kept pixels
        // show.
        snapshot_ = std::move(snapshot);
    }
    group_.unlock();

    hasPart_ = true;
    part_.assign(part.begin(), part.end());
    // Keeps the transform of the pixels, not T, because the next update measures the group
    // transform from it.
    transform_ = painted;
    lastApply_ = applyTransforms;
}

// ---- partition view

PartitionView::PartitionView(const renderer::RenderGroup::Sequence& sequence,
                             const base::closure<renderer::RenderGroup::ObserverMsg>& observer)
    : sequence_(sequence), observer_(observer) {}

PartitionView::~PartitionView() {
    for (auto& v : views_) v->dispose(sequence_);
    views_.clear();
}

void PartitionView::update(Partition& partition, graphics::Damage::ChildCollector& collector,
                           const geom::Affinity<float>& T, bool applyTransforms, bool animate) {
    const Partition::Parts& parts = partition.parts();
    auto p = parts.begin();
    auto v = views_.begin();
    int i = 0;
    // Looks one step ahead on each side. Shown A, B and new A, N, B inserts a view for N; shown A,
    // X, B and new A, B drops X. Larger changes reuse groups in place: shown A, B and new N, M, A,
    // B repaints both groups as N and M and appends two more, which costs painting but still ends
    // in the right order.
    while (true) {
        if (p == parts.end() && v == views_.end()) break;
        if (p == parts.end()) {
            (*v)->dispose(sequence_);
            v = views_.erase(v);
            continue;
        }
        if (v == views_.end()) {
            v = views_.insert(views_.end(), std::make_unique<PartView>());
            (*v)->create(sequence_, observer_);
        } else if ((*v)->shows(*p)) {
            // kept
        } else if (std::next(p) != parts.end() && (*v)->shows(*std::next(p))) {
            auto old = v;
            v = views_.insert(v, std::make_unique<PartView>());
            (*v)->create(sequence_, observer_);
            (*v)->moveBelow(sequence_, **old);
        } else if (std::next(v) == views_.end() || !(*std::next(v))->shows(*p)) {
            // changed in place
        } else {
            (*v)->dispose(sequence_);
            // The view now at v is the one just found to show this part, so it can be updated
            // without another check.
            v = views_.erase(v);
        }
        (*v)->update(*p, collector, T, applyTransforms, animate, i);
        ++p;
        ++v;
        ++i;
    }
}

}  // namespace view::impl
