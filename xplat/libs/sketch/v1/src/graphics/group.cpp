/*
 * Keeps the child list and each child's parent pointer in step, and announces membership changes
 * before making them. Adding, removing and splicing raise their events first, then change the
 * list, then set the parent. Opacity and isolation go through aboutToTouch instead, and are saved
 * and restored by the memento, which leaves the children out.
 */
#include "xplat/libs/sketch/v1/src/graphics/group.h"

#include <algorithm>
#include <utility>

namespace graphics {

// The constructor is protected, so std::make_shared could not reach it.
std::shared_ptr<Group> Group::create(Collective* collective) { return std::shared_ptr<Group>(new Group(collective)); }

Group::Group(Collective* collective) : Graphic(collective) {}

Group::~Group() {
    // Children that outlive the group (held by undo, a caller or a handle lock) must not keep a
    // pointer to it: their next event would bubble into freed memory.
    for (const auto& child : children_)
        if (child && child->parent() == this) child->setParent(nullptr);
}

Group::generic_iterator Group::addChild(Graphic& child) { return insertChild(end(), child); }

Group::generic_iterator Group::insertChild(generic_iterator position, Graphic& child) {
    // Kept as an index because inserting may reallocate the list and invalidate the iterator.
    const auto index = position - begin();
    dispatchEvent(Adding(*this, child));
    auto it = children_.insert(children_.begin() + index, child.shared_from_this());
    child.setParent(this);
    return generic_iterator(it);
}

Group::generic_iterator Group::removeChild(generic_iterator position) {
    const auto index = position - begin();
    // Holds the child through the erase, which may drop the last other reference, so that its
    // parent can still be cleared.
    std::shared_ptr<Graphic> child = position.shared();
    dispatchEvent(Removing(*this, *child));
    auto it = children_.erase(children_.begin() + index);
    child->setParent(nullptr);
    return generic_iterator(it);
}

void Group::removeLastChild() {
    if (!children_.empty()) removeChild(end() - 1);
}

Group::generic_iterator Group::splice(generic_iterator position, Group& source, generic_iterator& first,
                                      generic_iterator& last) {
    const bool same = &source == this;
    const std::ptrdiff_t n = first - source.begin();
    const std::ptrdiff_t k = last - first;
    const std::ptrdiff_t p = position - begin();
    // Moving a range to a place inside it or at either edge changes nothing, so no events are
    // raised.
    if (same && n <= p && p <= n + k) return last;

    // Every event before anything moves, so listeners see the old membership.
    for (std::ptrdiff_t i = 0; i < k; ++i) {
        Graphic& child = *source.children_[n + i];
        source.dispatchEvent(Removing(source, child));
        dispatchEvent(Adding(*this, child));
    }

    // Empty slots are made first, so the only allocation happens before any child moves. Moving A
    // in A B C D to position 3 gives A B C _ D, then _ B C A D after the swap and B C A D after
    // the erase, so q is 3 - 1 = 2. Moving backwards, the new slots push the source range up by k
    // instead, hence s.
    children_.insert(children_.begin() + p, std::size_t(k), nullptr);
    const std::ptrdiff_t s = (same && p < n) ? n + k : n;
    std::swap_ranges(source.children_.begin() + s, source.children_.begin() + s + k, children_.begin() + p);
    source.children_.erase(source.children_.begin() + s, source.children_.begin() + s + k);
    const std::ptrdiff_t q = (same && s < p) ? p - k : p;
    for (std::ptrdiff_t i = q; i < q + k; ++i) children_[i]->setParent(this);

    first = begin() + q;
    last = begin() + q + k;
    return source.begin() + s;
}

void Group::setIsolated(bool isolated) {
    if (isolated == isolated_) return;
    // Called while the old value is still in place, and not at all when nothing changes.
    aboutToTouch();
    isolated_ = isolated;
}

void Group::setOpacity(float opacity) {
    if (opacity == opacity_) return;
    aboutToTouch();
    opacity_ = opacity;
}

void Group::visitChildrenBackToFront(Visitor& visitor) {
    for (const auto& child : children_) child->visit(visitor);
}

void Group::visitChildrenBackToFront(ConstVisitor& visitor) const {
    // The pointer gives a non-const child; the cast selects the const overload of visit.
    for (const auto& child : children_) static_cast<const Graphic&>(*child).visit(visitor);
}

void Group::bubbleEvent(const base::Event& event) const {
    // The qualified call delivers to one group's own listeners, leaving the climb to this loop.
    for (const Group* group = this; group; group = group->parent()) group->Dispatcher::dispatchEvent(event);
}

std::unique_ptr<Group::MembersMemento> Group::getMembershipState() const {
    return std::make_unique<MembersMemento>(*this);
}

std::unique_ptr<Graphic::Memento> Group::getState() const { return std::make_unique<Memento>(*this); }

void Group::visit(Visitor& visitor) { visitor.visitGraphic(*this); }

void Group::visit(ConstVisitor& visitor) const { visitor.visitGraphic(*this); }

Group::Memento::Memento(const Group& group)
    : Graphic::Memento(group), isolated_(group.isolated_), opacity_(group.opacity_) {}

// Exchanges rather than copies, so the memento then holds the replaced values and a second call
// brings them back.
void Group::Memento::swapState(Graphic& graphic) {
    Graphic::Memento::swapState(graphic);
    auto& group = static_cast<Group&>(graphic);
    std::swap(isolated_, group.isolated_);
    std::swap(opacity_, group.opacity_);
}

}  // namespace graphics
