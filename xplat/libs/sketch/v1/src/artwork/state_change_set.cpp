#include "xplat/libs/sketch/v1/src/artwork/state_change_set.h"

#include <utility>
#include <vector>

namespace artwork {

bool StateChangeSet::isEmpty() const {
    for (const auto& [graphic, states] : entries_)
        if (!states.isMarker()) return false;
    return true;
}

void StateChangeSet::recordInsert(const graphics::Graphic& graphic) { entries_.try_emplace(&graphic); }

void StateChangeSet::recordChanging(const graphics::Graphic& graphic) {
    auto [it, added] = entries_.try_emplace(&graphic);
    // A group whose children changed first in this step still needs its own properties saved,
    // or undo would restore the children and keep the new properties.
    if (added || (!it->second.state && it->second.members)) it->second.state = graphic.getState();
}

void StateChangeSet::recordMembership(const graphics::Group& group) {
    auto [it, added] = entries_.try_emplace(&group);
    if (added || (!it->second.members && it->second.state)) it->second.members = group.getMembershipState();
}

void StateChangeSet::forget(const graphics::Graphic& graphic) {
    auto it = entries_.find(&graphic);
    if (it == entries_.end()) return;
    // Out of the map before anything is released: releasing a snapshot may destroy graphics,
    // whose departure comes back here.
    States states = std::move(it->second);
    entries_.erase(it);
}

void StateChangeSet::swapStates() {
    struct Done {
        graphics::Graphic* graphic;
        States* states;
        bool members;
    };
    std::vector<Done> done;
    done.reserve(entries_.size() * 2);
    auto swapOne = [](const Done& d) {
        if (d.members)
            d.states->members->swapState(static_cast<graphics::Group&>(*d.graphic));
        else
            d.states->state->swapState(*d.graphic);
    };
    try {
        for (auto& [key, states] : entries_) {
            auto* graphic = const_cast<graphics::Graphic*>(key);
            if (states.state) {
                Done d{graphic, &states, false};
                swapOne(d);
                done.push_back(d);
            }
            if (states.members) {
                Done d{graphic, &states, true};
                swapOne(d);
                done.push_back(d);
            }
        }
    } catch (...) {
        // A swap raises its events before it changes anything, so the failed one changed
        // nothing; swapping the others again puts the drawing back where the history says it is.
        try {
            for (auto it = done.rbegin(); it != done.rend(); ++it) swapOne(*it);
        } catch (...) {
            throw HistoryBroken();
        }
        throw;
    }
}

void StateChangeSet::combine(StateChangeSet& later) {
    for (auto& [graphic, theirs] : later.entries_) {
        auto [it, added] = entries_.try_emplace(graphic);
        States& mine = it->second;
        if (added) {
            mine = std::move(theirs);
        } else if (mine.state && !mine.members) {
            mine.members = std::move(theirs.members);
        } else if (mine.members && !mine.state) {
            mine.state = std::move(theirs.state);
        }
    }
}

void StateChangeSet::compress() {
    if (compressed_) return;
    compressed_ = true;
    for (auto& [graphic, states] : entries_)
        if (states.members) states.members->compress(static_cast<const graphics::Group&>(*graphic));
}

void StateChangeSequence::mark() {
    eraseForward();
    sets.push_back(new StateChangeSet);
    head = sets.last();
    ++position;
    count = position;
}

bool StateChangeSequence::swap(StateChangeSet& set) {
    ++suspension;
    try {
        set.swapStates();
    } catch (const HistoryBroken&) {
        // The drawing is no longer where any step says it is: keeping the steps would make
        // later undos damage it.
        --suspension;
        eraseAll();
        return false;
    } catch (...) {
        --suspension;
        return false;
    }
    --suspension;
    return true;
}

void StateChangeSequence::rollBack() {
    if (!head) return;
    if (!swap(*head)) return;
    head = sets.prev(head);
    --position;
}

void StateChangeSequence::rollForward() {
    StateChangeSet* next = head ? sets.next(head) : sets.first();
    if (!next) return;
    if (!swap(*next)) return;
    head = next;
    ++position;
}

void StateChangeSequence::trimBack() {
    while (head && head->isEmpty()) {
        StateChangeSet* before = sets.prev(head);
        sets.erase(head);
        --position;
        --count;
        head = before;
    }
}

void StateChangeSequence::eraseForward() {
    sets.eraseAfter(head);
    count = position;
}

void StateChangeSequence::eraseAll() {
    sets.clear();
    head = nullptr;
    count = 0;
    position = 0;
}

void StateChangeSequence::collapse() {
    StateChangeSet* first = sets.first();
    if (!first) return;
    while (StateChangeSet* second = sets.next(first)) {
        first->combine(*second);
        sets.erase(second);
    }
    if (first->isEmpty()) {
        eraseAll();
    } else {
        head = first;
        count = 1;
        position = 1;
    }
}

}  // namespace artwork
