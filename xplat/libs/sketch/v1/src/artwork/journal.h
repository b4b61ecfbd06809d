#pragma once
// The undo and redo history of one partition. It keeps no commands: for each step it saves the
// state each touched graphic had before the step, and the children each touched group had.
// Undo swaps those saved states with the present ones; redo swaps them back.
//
// Steps are recorded only inside groups: beginGroup, mark, change the scene graph, endGroup
// (which folds the step into the enclosing history), or abortGroup (which undoes it at once).

#include <memory>

namespace graphics {
class Collective;
}

namespace artwork {

class Journal {
public:
    struct Recording {
        bool recordOutsideGroups;
    };
    // What partitions pass. No journal records outside groups, whatever is passed.
    static const Recording dontRecord;

    class Impl;

    Journal(const graphics::Collective& collective, const Recording& recording);
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();

    // Of the main history: the steps that can be undone (less the empty ones at the top when
    // skipEmpty), and those that can be redone.
    int numBack(bool skipEmpty) const;
    int numForward() const;

    // Forgets everything, open groups included; nothing is recorded until the next group.
    void clear();
    // Drops the oldest undoable step of the main history.
    void popFront();

    void beginGroup();
    // Throw std::logic_error("Journal::endGroup()") when no group is open.
    void endGroup();
    void abortGroup();

    // These act on the innermost open group, or on the main history when none is open.
    void mark();
    void trimBack();
    void rollBack();
    void rollForward();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace artwork
