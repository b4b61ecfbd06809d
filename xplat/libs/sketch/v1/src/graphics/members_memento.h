#pragma once
// Undo of a group's membership. Taken uncompressed (a copy of the children); compressed when
// the edit ends into an edit script between the old and the new children plus only the graphics
// the group no longer has. Swapping applies the script in place, raises Adding and Removing
// first, and inverts the script, so the same memento serves undo and redo alternately.
//
// Script entries are runs: count * 4 + op, op 0 `both` (in both lists), 1 `onlya` (only in the
// memento's list), 2 `onlyb` (only in the group). Graphics compare by identity.

#include <cstdint>
#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/base/edit_script.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace graphics {

class Group::MembersMemento {
public:
    using Script = std::vector<std::int32_t>;

    enum Op : std::int32_t { kBoth = 0, kOnlyA = 1, kOnlyB = 2 };

    class Compressor : public base::EditScriptGenerator<Children::const_iterator> {
    public:
        // The script from a to b.
        static void edits(const Children& a, const Children& b, Script& out);
        // Appends the elements of a that fall in `onlya` runs.
        static void compress(const Children& a, const Script& script, Children& out);

    protected:
        void onlya(Children::const_iterator first, Children::const_iterator last) override;
        void onlyb(Children::const_iterator first, Children::const_iterator last) override;
        void both(Children::const_iterator first, Children::const_iterator last) override;

    private:
        void append(std::ptrdiff_t count, Op op);
        Script script_;
    };

    explicit MembersMemento(const Group& group);

    // Replaces the copy by a script to the group's present children. No effect when already
    // compressed; two empty lists give an empty script and the memento stays uncompressed.
    void compress(const Group& group);
    void swapState(Group& group);

    bool isCompressed() const { return !edits_.empty(); }
    const Children& members() const { return members_; }
    const Script& edits() const { return edits_; }

private:
    // Raises the events of the script before anything changes; returns graphics gained minus
    // graphics lost by the group.
    std::ptrdiff_t notifyEdits(Group& group, const Script& script, bool advanceMembersOnBoth) const;

    Children members_;
    Script edits_;
};

}  // namespace graphics
