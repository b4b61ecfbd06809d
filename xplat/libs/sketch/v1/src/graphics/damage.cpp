/*
 * Turns change events, which arrive before the change they announce, into damaged boxes. The
 * handlers mostly mark a graphic's entry and bump the pending count; update() later measures the
 * marked graphics in their new state and adds old and new bounds to their sets. Listener and
 * collector lean on each other: the listener acquires sets and gives them back when their use
 * count reaches zero, while ChildCollector finds a parent's set through the listener's entries.
 * Call update() before reading a set, or it may lack pending changes.
 */
#include "xplat/libs/sketch/v1/src/graphics/damage.h"

#include <stdexcept>

#include "xplat/libs/sketch/v1/src/graphics/graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace graphics {

void Damage::Set::notice(const Graphic& about, const geom::Box<float>& a, const geom::Box<float>& b) {
    bounds.add(a);
    bounds.add(b);
    ++count;
    if (&about == graphic) ++ownCount;
}

// ---- Listener ----

Damage::Listener::~Listener() { removeHandlers(); }

void Damage::Listener::removeHandlers() {
    if (std::shared_ptr<const Graphic> old = root_.lock()) {
        old->removeEventListener(*this, &Listener::handleAdding);
        old->removeEventListener(*this, &Listener::handleRemoving);
        old->removeEventListener(*this, &Listener::handleChanging);
    }
}

// Entries and sets go together because entries hold raw pointers to sets. Use counts need no
// unwinding here, since clearSets drops them all.
void Damage::Listener::forget() {
    root_.reset();
    rootAddress_ = nullptr;
    infos_.clear();
    collector_.clearSets();
}

void Damage::Listener::setRoot(const Graphic* root) {
    // The address alone is not enough: a new graphic may occupy the address of a destroyed root,
    // and then it must be entered afresh.
    if (root && root == rootAddress_ && !root_.expired()) return;
    if (!root && !rootAddress_) return;
    removeHandlers();
    forget();
    pending_ = 0;
    if (!root) return;
    root_ = root->weak_from_this();
    rootAddress_ = root;
    root->addEventListener(*this, &Listener::handleAdding);
    root->addEventListener(*this, &Listener::handleRemoving);
    root->addEventListener(*this, &Listener::handleChanging);
    // The root fields must be set by now, because ChildCollector::acquireSet compares each parent
    // with root().
    enter(*root, nullptr);
    // The first update damages the whole subtree; the collector is not told, the caller knows.
    pending_ = 1;
}

const Graphic* Damage::Listener::root() const { return root_.expired() ? nullptr : rootAddress_; }

Damage::Set* Damage::Listener::damageSet(const Graphic& graphic) const {
    // Once the root is gone the entries may name destroyed graphics and linger until update() or
    // setRoot() drops them.
    if (root_.expired()) return nullptr;
    auto it = infos_.find(&graphic);
    return it == infos_.end() ? nullptr : it->second.set;
}

void Damage::Listener::enter(const Graphic& graphic, const Group* parent) {
    // Acquire before letting go of an earlier entry, so a set shared with it is not released.
    Set* set = collector_.acquireSet(graphic, parent);
    ++set->useCount;
    auto [it, inserted] = infos_.try_emplace(&graphic);
    if (!inserted) {
        // Entered again without leaving (the scene graph never does this): take the new entry and
        // damage where the graphic was.
        Set* old = it->second.set;
        old->notice(graphic, it->second.bounds, geom::Box<float>::empty());
        if (--old->useCount == 0) collector_.releaseSet(*old);
    }
    // State 1 with empty bounds makes the next update() measure the graphic. Its parent is entered
    // before its children, so acquireSet can find the parent's set.
    it->second = Info{set, 1, geom::Box<float>::empty()};
    if (const auto* group = dynamic_cast<const Group*>(&graphic))
        for (const Graphic& child : *group) enter(child, group);
}

void Damage::Listener::leave(const Graphic& graphic) {
    auto it = infos_.find(&graphic);
    if (it != infos_.end()) {
        Set* set = it->second.set;
        // No later update() will see this graphic, so the place where it was last measured becomes
        // damage now.
        set->notice(graphic, it->second.bounds, geom::Box<float>::empty());
        infos_.erase(it);
        if (--set->useCount == 0) collector_.releaseSet(*set);
    }
    if (const auto* group = dynamic_cast<const Group*>(&graphic))
        for (const Graphic& child : *group) leave(child);
}

void Damage::Listener::bump() {
    // Only the step from 0 to 1 notifies. Three changes in a row leave pending_ at 3 after one
    // notice, and the next notice needs an update() in between.
    if (pending_++ == 0) collector_.notify();
}

void Damage::Listener::handleAdding(const Adding& event) {
    enter(event.graphic, &event.group);
    bump();
}

void Damage::Listener::handleRemoving(const Removing& event) {
    leave(event.graphic);
    bump();
}

void Damage::Listener::handleChanging(const Changing& event) {
    auto it = infos_.find(&event.graphic);
    if (it == infos_.end()) return;
    Info& info = it->second;
    // A whole change (state 1) already covers later boxes, so those are skipped. A box change
    // followed by a whole one moves the state from 2 to 1.
    if (info.state != 1) {
        if (event.bounds.isEmpty()) {
            info.state = 1;
        } else {
            const geom::Box<float> box = event.graphic.globalTransform(nullptr).transform(event.bounds);
            // The box is recorded at once because the entry keeps no list of boxes; state 2 then
            // only makes update() refresh the stored bounds.
            info.set->notice(event.graphic, box, box);
            info.state = 2;
        }
    }
    bump();
}

void Damage::Listener::update() {
    if (pending_ == 0) return;
    // This must precede the loop, which dereferences the graphics used as keys.
    if (rootAddress_ && root_.expired()) forget();
    for (auto& [graphic, info] : infos_) {
        if (info.state == 0) continue;
        const geom::Box<float> now = graphic->globalTransform(nullptr).transform(graphic->invalidationBounds());
        if (info.state == 1) info.set->notice(*graphic, info.bounds, now);
        info.bounds = now;
        info.state = 0;
    }
    pending_ = 0;
}

void Damage::Listener::reset() {
    // Pending changes are folded in first; otherwise they would come back as damage after the sets
    // were emptied.
    update();
    collector_.resetSets();
}

// ---- collectors ----

void Damage::BaseCollector::notify() {
    if (!delegate_.empty()) (*delegate_)(*this);
}

Damage::SingularCollector::~SingularCollector() = default;

void Damage::SingularCollector::apply(const geom::Box<float>& box) {
    set_.bounds.add(box);
    ++set_.count;
}

void Damage::SingularCollector::clearSets() { set_ = Set{}; }

// Unlike clearSets, this keeps useCount and graphic, since the listener's entries still point at
// the set.
void Damage::SingularCollector::resetSets() {
    set_.bounds = geom::Box<float>::empty();
    set_.count = 0;
    set_.ownCount = 0;
}

Damage::Set* Damage::SingularCollector::acquireSet(const Graphic& graphic, const Group* parent) {
    if (!parent) set_.graphic = &graphic;
    return &set_;
}

void Damage::SingularCollector::releaseSet(Set&) {}

Damage::Set* Damage::ChildCollector::SetFactory::createSet(const Graphic& graphic) {
    auto* set = new Set;
    set->graphic = &graphic;
    sets_.insert(set);
    return set;
}

void Damage::ChildCollector::SetFactory::disposeSet(Set& set) {
    auto it = sets_.find(&set);
    if (it == sets_.end()) throw std::logic_error("Damage::SetFactory::disposeSet");
    sets_.erase(it);
    delete &set;
}

void Damage::ChildCollector::SetFactory::clear() {
    for (Set* set : sets_) delete set;
    sets_.clear();
}

// The factory goes before the base's listener, whose destructor only removes handlers and so
// touches no deleted set.
Damage::ChildCollector::~ChildCollector() = default;

void Damage::ChildCollector::apply(const geom::Box<float>& box) {
    for (Set* set : factory_.sets()) {
        set->bounds.add(box);
        ++set->count;
    }
}

const Damage::Set& Damage::ChildCollector::damageFor(const Graphic& graphic) const {
    static const Set kNone;
    const Set* set = listener().damageSet(graphic);
    return set ? *set : kNone;
}

void Damage::ChildCollector::clearSets() { factory_.clear(); }

void Damage::ChildCollector::resetSets() {
    for (Set* set : factory_.sets()) {
        set->bounds = geom::Box<float>::empty();
        set->count = 0;
        set->ownCount = 0;
    }
}

Damage::Set* Damage::ChildCollector::acquireSet(const Graphic& graphic, const Group* parent) {
    // With root R, layer L and shape S inside L, R and L each get a new set and S shares L's. A
    // parent without an entry also leads to a new set.
    if (parent && parent != listener().root()) {
        if (Set* set = listener().damageSet(*parent)) return set;
    }
    return factory_.createSet(graphic);
}

void Damage::ChildCollector::releaseSet(Set& set) { factory_.disposeSet(set); }

}  // namespace graphics
