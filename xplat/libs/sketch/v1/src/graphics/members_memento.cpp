/*
 * Restores a group's earlier children by exchanging them with the present ones. An edit script of
 * runs drives both the events and the exchange: it is worked out on the spot while the memento
 * holds a full copy, and stored once the memento is compressed. Events go out before either list
 * changes, because listeners are handed graphics from their old places. Each exchange leaves the
 * memento ready for the opposite one.
 */
#include "xplat/libs/sketch/v1/src/graphics/members_memento.h"

#include <cstddef>
#include <utility>

namespace graphics {

void Group::MembersMemento::Compressor::edits(const Children& a, const Children& b, Script& out) {
    Compressor compressor;
    compressor.generate(a.begin(), a.end(), b.begin(), b.end());
    out = std::move(compressor.script_);
}

// Walks a once, with `onlyb` runs taking nothing from it. For a = [A, B, C] and the runs both 1,
// onlya 1, both 1, only B is appended to out.
void Group::MembersMemento::Compressor::compress(const Children& a, const Script& script, Children& out) {
    auto it = a.begin();
    for (std::int32_t entry : script) {
        const std::int32_t count = entry >> 2;
        switch (entry & 3) {
            case kOnlyA:
                out.insert(out.end(), it, it + count);
                it += count;
                break;
            case kBoth:
                it += count;
                break;
            default:
                break;
        }
    }
}

void Group::MembersMemento::Compressor::append(std::ptrdiff_t count, Op op) {
    // The operation sits in the two low bits: a run of 3 `onlya` is 3 * 4 + 1 = 13, and 13 >> 2
    // gives back 3 while 13 & 3 gives 1.
    script_.push_back(std::int32_t(count) * 4 + op);
}

void Group::MembersMemento::Compressor::onlya(Children::const_iterator first, Children::const_iterator last) {
    append(last - first, kOnlyA);
}

void Group::MembersMemento::Compressor::onlyb(Children::const_iterator first, Children::const_iterator last) {
    append(last - first, kOnlyB);
}

void Group::MembersMemento::Compressor::both(Children::const_iterator first, Children::const_iterator last) {
    append(last - first, kBoth);
}

Group::MembersMemento::MembersMemento(const Group& group) : members_(group.children_) {}

void Group::MembersMemento::compress(const Group& group) {
    if (isCompressed()) return;
    Script script;
    Compressor::edits(members_, group.children_, script);
    if (script.empty()) return;
    Children kept;
    Compressor::compress(members_, script, kept);
    // The full copy may go only now, since both the script and the kept graphics were worked out
    // from it.
    members_ = std::move(kept);
    edits_ = std::move(script);
}

// Index c runs over the group's children and m over the memento's list. Graphics in both lists
// have a place in members_ only while it is a full copy, so the flag is true for the uncompressed
// case and false for the compressed one, where stepping m would skip kept graphics.
std::ptrdiff_t Group::MembersMemento::notifyEdits(Group& group, const Script& script,
                                                  bool advanceMembersOnBoth) const {
    std::ptrdiff_t count = 0;
    std::size_t m = 0, c = 0;
    for (std::int32_t entry : script) {
        const std::size_t n = std::size_t(entry >> 2);
        switch (entry & 3) {
            case kOnlyB:
                for (std::size_t i = 0; i < n; ++i) group.dispatchEvent(Removing(group, *group.children_[c + i]));
                c += n;
                count -= std::ptrdiff_t(n);
                break;
            case kOnlyA:
                for (std::size_t i = 0; i < n; ++i) group.dispatchEvent(Adding(group, *members_[m + i]));
                m += n;
                count += std::ptrdiff_t(n);
                break;
            case kBoth:
                c += n;
                if (advanceMembersOnBoth) m += n;
                break;
            default:
                break;
        }
    }
    return count;
}

void Group::MembersMemento::swapState(Group& group) {
    if (!isCompressed()) {
        Script script;
        Compressor::edits(members_, group.children_, script);
        notifyEdits(group, script, true);
        // Every old parent link is cleared before any new one is set, so a graphic in both lists
        // ends with the group as its parent.
        for (const auto& child : group.children_) child->setParent(nullptr);
        members_.swap(group.children_);
        for (const auto& child : group.children_) child->setParent(&group);
        return;
    }

    const std::ptrdiff_t count = notifyEdits(group, edits_, false);
    // Room first, so that no list reallocates while it is edited.
    if (count <= 0)
        members_.reserve(members_.size() + std::size_t(-count));
    else
        group.children_.reserve(group.children_.size() + std::size_t(count));

    Children& children = group.children_;
    std::size_t m = 0, c = 0;
    // Turns children [A, C], members [B] and runs both 1, onlya 1, both 1 into children [A, B, C]
    // and no members. The middle run becomes `onlyb`, so the next swap takes B out again.
    for (std::int32_t& entry : edits_) {
        const std::int32_t n = entry >> 2;
        switch (entry & 3) {
            case kOnlyB: {
                auto from = children.begin() + std::ptrdiff_t(c);
                // The parent is cleared while the iterators still point into children; the erase
                // below ends their validity.
                for (auto it = from; it != from + n; ++it) (*it)->setParent(nullptr);
                members_.insert(members_.begin() + std::ptrdiff_t(m), from, from + n);
                children.erase(from, from + n);
                // Stepping past the graphics just stored keeps members_ in script order, as the
                // next swap expects.
                m += std::size_t(n);
                entry = n * 4 + kOnlyA;
                break;
            }
            case kOnlyA: {
                auto from = members_.begin() + std::ptrdiff_t(m);
                for (auto it = from; it != from + n; ++it) (*it)->setParent(&group);
                children.insert(children.begin() + std::ptrdiff_t(c), from, from + n);
                members_.erase(members_.begin() + std::ptrdiff_t(m), members_.begin() + std::ptrdiff_t(m) + n);
                c += std::size_t(n);
                entry = n * 4 + kOnlyB;
                break;
            }
            default:
                c += std::size_t(n);
                break;
        }
    }
    // A graphic that only moved within the group is both taken out and put back by the script;
    // whichever came last must not leave it without its parent. The runs now marked `onlyb` are
    // the graphics the group just gained.
    c = 0;
    // With members [A, B] and children [B, A], the runs are onlya 1, both 1, onlyb 1: A is
    // inserted with its parent set, then its later copy is removed and the parent cleared. This
    // pass sets it again.
    for (std::int32_t entry : edits_) {
        const std::size_t n = std::size_t(entry >> 2);
        // These graphics are now in the memento and take up no place in children, so c stays put.
        if ((entry & 3) == kOnlyA) continue;
        if ((entry & 3) == kOnlyB)
            for (std::size_t i = c; i < c + n; ++i) children[i]->setParent(&group);
        c += n;
    }
}

}  // namespace graphics
