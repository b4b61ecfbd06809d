#pragma once
// The journal's pieces: a step (the saved states of the graphics it touched) and a history of
// steps with its head.

#include <map>
#include <memory>

#include "xplat/libs/sketch/v1/src/base/intrusive_list.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace artwork {

// One step.
class StateChangeSet : public base::IntrusiveLinks {
public:
    struct States {
        std::unique_ptr<graphics::Graphic::Memento> state;
        std::unique_ptr<graphics::Group::MembersMemento> members;

        // Both null: the graphic joined the partition during this step.
        bool isMarker() const { return !state && !members; }
        void clear() {
            state.reset();
            members.reset();
        }
    };
    using Entries = std::map<const graphics::Graphic*, States>;

    // A set whose every entry is a marker holds nothing to undo.
    bool isEmpty() const;

    void recordInsert(const graphics::Graphic& graphic);
    void recordChanging(const graphics::Graphic& graphic);
    void recordMembership(const graphics::Group& group);
    // The graphic left the partition: its saved states go (which may release graphics in turn).
    void forget(const graphics::Graphic& graphic);

    // Exchanges every saved state with the present one. All or nothing: when a swap throws, the
    // swaps already made are swapped back and the exception passes on; when even that fails,
    // HistoryBroken is thrown.
    void swapStates();
    // Folds a later step into this one, keeping for every graphic its state before the first.
    void combine(StateChangeSet& later);
    // Reduces the saved child lists to edit scripts against the present children; once.
    void compress();

    const Entries& entries() const { return entries_; }

private:
    Entries entries_;
    bool compressed_ = false;
};

struct HistoryBroken {};

// One history: the main one, or an open group.
class StateChangeSequence : public base::IntrusiveLinks {
public:
    base::IntrusiveList<StateChangeSet> sets;
    StateChangeSet* head = nullptr;
    int count = 0;
    int position = 0;
    int suspension = 0;

    bool recording() const { return suspension == 0 && head; }

    void mark();
    void rollBack();
    void rollForward();
    void trimBack();
    // Erases the steps after head: what was undone can no longer be redone.
    void eraseForward();
    void eraseAll();
    // Merges every step into one; an empty result is dropped.
    void collapse();

private:
    // Swaps a step; false when it failed and nothing moved.
    bool swap(StateChangeSet& set);
};

}  // namespace artwork
