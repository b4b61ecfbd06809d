/*
 * Keeps the undo steps of one collective by listening to its events and saving old states into the
 * current step. The steps sit in a list of sequences: the first is the main history, and each open
 * group adds one behind it. Events go to the head step of the last sequence, so a group records
 * nothing until mark() has given it a step. Ending a group folds its steps into one and hands that
 * to the enclosing sequence, while aborting swaps the old states back. The public methods forward
 * to Impl, which holds all the state.
 */
#include "xplat/libs/sketch/v1/src/artwork/journal.h"

#include <stdexcept>

#include "xplat/libs/sketch/v1/src/artwork/state_change_set.h"
#include "xplat/libs/sketch/v1/src/graphics/collective.h"

namespace artwork {

const Journal::Recording Journal::dontRecord{false};

class Journal::Impl {
public:
    Impl(const graphics::Collective& collective, bool recordOutsideGroups)
        : collective_(collective), recordOutsideGroups_(recordOutsideGroups) {
        collective_.addEventListener(*this, &Impl::handleInsertMember);
        collective_.addEventListener(*this, &Impl::handleChanging);
        collective_.addEventListener(*this, &Impl::handleAdding);
        collective_.addEventListener(*this, &Impl::handleRemoving);
        // One listener forgets departed graphics for every step, rather than one per step: a
        // step erased while an event is being delivered can then never be called.
        collective_.addEventListener(*this, &Impl::handleRemoveMember);
        // Creates the main history. main() and last() dereference without a check, so from here on
        // the list must hold at least one sequence.
        clear();
    }

    // The listeners go first: releasing saved states can destroy graphics, and their events must
    // not reach handlers that walk a list being emptied.
    ~Impl() {
        collective_.removeEventListener(*this, &Impl::handleInsertMember);
        collective_.removeEventListener(*this, &Impl::handleChanging);
        collective_.removeEventListener(*this, &Impl::handleAdding);
        collective_.removeEventListener(*this, &Impl::handleRemoving);
        collective_.removeEventListener(*this, &Impl::handleRemoveMember);
        sequences_.clear();
    }

    StateChangeSequence& main() const { return *sequences_.first(); }
    StateChangeSequence& last() const { return *sequences_.last(); }
    bool groupOpen() const { return sequences_.first() != sequences_.last(); }

    void clear() {
        sequences_.clear();
        auto* history = new StateChangeSequence;
        // Later swaps raise and lower this count in pairs, so a main history that starts at 1
        // never gets back to 0 and stays suspended.
        history->suspension = recordOutsideGroups_ ? 0 : 1;
        sequences_.push_back(history);
    }

    void beginGroup() {
        // Only an outermost group compresses the step before it; a nested group leaves the
        // enclosing group's current step as it is.
        if (!groupOpen() && main().head) main().head->compress();
        sequences_.push_back(new StateChangeSequence);
    }

    void endGroup() {
        if (!groupOpen()) throw std::logic_error("Journal::endGroup()");
        StateChangeSequence& group = last();
        group.eraseForward();
        group.collapse();
        // A group that changed nothing has collapsed to zero steps. The enclosing sequence is then
        // left alone and keeps its redo steps.
        if (group.position > 0) {
            StateChangeSequence& outer = *sequences_.prev(&group);
            outer.eraseForward();
            // With 5 outer steps of which 2 are undone, eraseForward() leaves 3; the collapsed
            // group adds 1, so count and position become 4.
            const int total = outer.count + group.count;
            outer.sets.spliceBack(group.sets);
            outer.count = outer.position = total;
            outer.head = outer.sets.last();
            // The step now belongs to the outer sequence, so the group must not point at it when
            // it is erased.
            group.head = nullptr;
            group.count = group.position = 0;
        }
        sequences_.erase(&group);
    }

    void abortGroup() {
        if (!groupOpen()) throw std::logic_error("Journal::endGroup()");
        StateChangeSequence& group = last();
        // Steps undone inside the group are no longer in the drawing: folding them in would
        // swap them a second time.
        group.eraseForward();
        group.collapse();
        // After collapse() at most one step is left, so a single call undoes the whole group,
        // however many marks it had.
        group.rollBack();
        sequences_.erase(&group);
    }

    int numBack(bool skipEmpty) const {
        const StateChangeSequence& history = main();
        int n = history.position;
        if (skipEmpty)
            for (StateChangeSet* set = history.head; set && set->isEmpty(); set = history.sets.prev(set)) --n;
        return n;
    }

    int numForward() const { return main().count - main().position; }

    void popFront() {
        StateChangeSequence& history = main();
        // At position 0 the first step is one to redo, and it is kept.
        if (history.count == 0 || history.position == 0) return;
        StateChangeSet* first = history.sets.first();
        // With 1 step done and 2 undone, head becomes null and the counts go to 0 and 2;
        // rollForward() then starts from the first remaining step.
        if (first == history.head) history.head = nullptr;
        history.sets.erase(first);
        --history.position;
        --history.count;
    }

private:
    StateChangeSet* recordingSet() const {
        StateChangeSequence& s = last();
        return s.recording() ? s.head : nullptr;
    }

    void handleInsertMember(const graphics::InsertMember& event) {
        // Leaves an entry without saved state, so later changes to the new graphic in this step
        // save nothing for it.
        if (auto* set = recordingSet()) set->recordInsert(event.graphic);
    }
    void handleChanging(const graphics::Changing& event) {
        // The event comes before the change, so the first one in a step saves the old state; later
        // ones find it saved.
        if (auto* set = recordingSet()) set->recordChanging(event.graphic);
    }
    void handleAdding(const graphics::Adding& event) {
        if (auto* set = recordingSet()) set->recordMembership(event.group);
    }
    void handleRemoving(const graphics::Removing& event) {
        if (auto* set = recordingSet()) set->recordMembership(event.group);
    }
    void handleRemoveMember(const graphics::RemoveMember& event) {
        // Steps are keyed by the graphic's address, so the entry must go from undone steps and
        // outer groups too, even while recording is suspended.
        for (auto* s = sequences_.first(); s; s = sequences_.next(s))
            for (auto* set = s->sets.first(); set; set = s->sets.next(set)) set->forget(event.graphic);
    }

    const graphics::Collective& collective_;
    bool recordOutsideGroups_;
    base::IntrusiveList<StateChangeSequence> sequences_;
};

Journal::Journal(const graphics::Collective& collective, const Recording&)
    : impl_(std::make_unique<Impl>(collective, false)) {}

Journal::~Journal() = default;

int Journal::numBack(bool skipEmpty) const { return impl_->numBack(skipEmpty); }
int Journal::numForward() const { return impl_->numForward(); }
void Journal::clear() { impl_->clear(); }
void Journal::popFront() { impl_->popFront(); }
void Journal::beginGroup() { impl_->beginGroup(); }
void Journal::endGroup() { impl_->endGroup(); }
void Journal::abortGroup() { impl_->abortGroup(); }
void Journal::mark() { impl_->last().mark(); }
void Journal::trimBack() { impl_->last().trimBack(); }
// If the swap fails, the position does not move back; if the drawing could not be restored either,
// the sequence is emptied.
void Journal::rollBack() { impl_->last().rollBack(); }
void Journal::rollForward() { impl_->last().rollForward(); }

}  // namespace artwork
