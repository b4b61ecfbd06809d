/*
 * Checks that a group's membership snapshot can shrink to a short edit script and trade places
 * with the group's children, forwards and back. A case fills the group through the pool, takes the
 * snapshot before editing, edits the group, then compresses and swaps. A script number is a run
 * length times 4 plus a code: 0 keeps children common to both lists, 1 drops from the older list,
 * 2 adds from the newer. Each swap reverses the script, so one undoes the edit and the next redoes
 * it.
 */
#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"

namespace graphics {
namespace {

using testing::Names;
using testing::Recorder;
using testing::TestLeaf;
using Log = std::vector<std::string>;
using Script = Group::MembersMemento::Script;

// Leaves named by single letters, shared by every case.
struct Pool {
    Names names;
    std::map<char, std::shared_ptr<TestLeaf>> leaves;
    std::shared_ptr<Group> group = Group::create(nullptr);

    Pool() {
        names.names[group.get()] = "G";
        for (char c = 'A'; c <= 'H'; ++c) {
            leaves[c] = TestLeaf::create();
            names.names[leaves[c].get()] = std::string(1, c);
        }
    }
    // Letters must lie in 'A' to 'H': for another letter operator[] would add a null pointer, and
    // `str` dereferences each entry.
    Group::Children list(const std::string& s) {
        Group::Children out;
        for (char c : s) out.push_back(leaves[c]);
        return out;
    }
    std::string str(const Group::Children& list) {
        std::string s;
        for (auto& g : list) s += names(*g);
        return s;
    }
    // Makes the group hold exactly `s`.
    void set(const std::string& s) {
        while (group->numChildren()) group->removeLastChild();
        for (char c : s) group->addChild(*leaves[c]);
    }
    std::string order() { return testing::order(*group, names); }
};

// The first row, ABC to ADC, reads keep A, drop B, add D, keep C: 4, 5, 6, 4. Only dropped
// graphics land in `kept`, since the group itself still holds the others. A move counts as a drop
// and an add, so AB to BA keeps A although both lists contain it.
TEST(MembersMemento, ScriptTable) {
    struct Case {
        std::string a, b;
        Script script;
        std::string kept;
    } cases[] = {
        {"ABC", "ADC", {4, 5, 6, 4}, "B"},
        {"AB", "", {9}, "AB"},
        {"", "A", {6}, ""},
        {"AB", "C", {9, 6}, "AB"},
        {"ABCD", "ABCD", {16}, ""},
        {"ABCDE", "ACE", {4, 5, 4, 5, 4}, "BD"},
        {"AB", "BA", {5, 4, 6}, "A"},
        {"ABCDEFG", "XBCDEFY", {}, ""},  // filled below: X and Y are H and A-less
        {"", "", {}, ""},
    };
    // Reads drop A, add H, keep five (5 * 4 = 20), drop G. The row must be replaced before the
    // loop, because the pool has no X or Y.
    cases[7] = {"ABCDEFG", "HBCDEF", {5, 6, 20, 5}, "AG"};
    Pool pool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " -> " + c.b);
        Script script;
        Group::MembersMemento::Compressor::edits(pool.list(c.a), pool.list(c.b), script);
        EXPECT_EQ(script, c.script);
        Group::Children kept;
        Group::MembersMemento::Compressor::compress(pool.list(c.a), script, kept);
        EXPECT_EQ(pool.str(kept), c.kept);
    }
}

TEST(MembersMemento, CompressedSwapTwice) {
    Pool pool;
    pool.set("ABC");
    auto memento = pool.group->getMembershipState();
    EXPECT_FALSE(memento->isCompressed());
    // B gives way to D at the same index, so the script needs a drop and an add between two kept
    // children.
    pool.group->removeChild(pool.group->begin() + 1);
    pool.group->insertChild(pool.group->begin() + 1, *pool.leaves['D']);
    memento->compress(*pool.group);
    ASSERT_TRUE(memento->isCompressed());
    EXPECT_EQ(memento->edits(), (Script{4, 5, 6, 4}));
    EXPECT_EQ(pool.str(memento->members()), "B");

    Log log;
    // Attached only after the edits, so the log holds nothing but the swap's own events.
    Recorder r("g", pool.names, log);
    r.listenTo(*pool.group);
    memento->swapState(*pool.group);
    // Events follow the script: its 5 brings B back, then its 6 takes D out.
    EXPECT_EQ(log, (Log{"g adding B to G (had 3)", "g removing D from G"}));
    EXPECT_EQ(pool.order(), "ABC");
    // The codes 5 and 6 have changed places, and the memento now holds D, the graphic the group
    // just gave up.
    EXPECT_EQ(memento->edits(), (Script{4, 6, 5, 4}));
    EXPECT_EQ(pool.str(memento->members()), "D");
    EXPECT_EQ(pool.leaves['B']->parent(), pool.group.get());
    EXPECT_EQ(pool.leaves['D']->parent(), nullptr);

    log.clear();
    memento->swapState(*pool.group);
    // D is added after B is announced as leaving, yet the count is still 3: listeners see the
    // group's old membership during the whole swap.
    EXPECT_EQ(log, (Log{"g removing B from G", "g adding D to G (had 3)"}));
    EXPECT_EQ(pool.order(), "ADC");
    EXPECT_EQ(memento->edits(), (Script{4, 5, 6, 4}));
    EXPECT_EQ(pool.str(memento->members()), "B");
    EXPECT_EQ(pool.leaves['D']->parent(), pool.group.get());
    EXPECT_EQ(pool.leaves['B']->parent(), nullptr);
}

// Without a call to compress the memento keeps the full list, and a swap simply trades it for the
// group's.
TEST(MembersMemento, UncompressedSwapExchangesWholeLists) {
    Pool pool;
    pool.set("AB");
    auto memento = pool.group->getMembershipState();
    pool.set("C");
    Log log;
    Recorder r("g", pool.names, log);
    r.listenTo(*pool.group);
    memento->swapState(*pool.group);
    EXPECT_EQ(pool.order(), "AB");
    EXPECT_FALSE(memento->isCompressed());
    EXPECT_EQ(pool.str(memento->members()), "C");
    // Both additions report one child, the C of the old list, and additions are announced before
    // removals.
    EXPECT_EQ(log, (Log{"g adding A to G (had 1)", "g adding B to G (had 1)", "g removing C from G"}));
    EXPECT_EQ(pool.leaves['C']->parent(), nullptr);
    EXPECT_EQ(pool.leaves['A']->parent(), pool.group.get());
    memento->swapState(*pool.group);
    EXPECT_EQ(pool.order(), "C");
}

TEST(MembersMemento, UnchangedGroupCompressesToOneRun) {
    Pool pool;
    pool.set("ABC");
    auto memento = pool.group->getMembershipState();
    memento->compress(*pool.group);
    // Three kept children make 3 * 4 + 0 = 12. With nothing dropped the memento owns no graphics,
    // and the swap sends no events.
    EXPECT_EQ(memento->edits(), Script{12});
    EXPECT_TRUE(memento->members().empty());
    Log log;
    Recorder r("g", pool.names, log);
    r.listenTo(*pool.group);
    memento->swapState(*pool.group);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pool.order(), "ABC");
}

TEST(MembersMemento, CompressIsDoneOnce) {
    Pool pool;
    pool.set("AB");
    auto memento = pool.group->getMembershipState();
    pool.set("");
    memento->compress(*pool.group);
    // Two children dropped: 2 * 4 + 1 = 9.
    EXPECT_EQ(memento->edits(), Script{9});
    pool.set("CD");
    memento->compress(*pool.group);
    // A second compress leaves the script alone, even though the group now holds C and D. The
    // script only fits the membership it was first compared with.
    EXPECT_EQ(memento->edits(), Script{9});
    EXPECT_EQ(pool.str(memento->members()), "AB");
}

// Two empty lists give an empty script, as in the table's last row, so the memento still reports
// itself uncompressed. Swapping must work all the same.
TEST(MembersMemento, EmptyToEmptyStaysUncompressed) {
    Pool pool;
    auto memento = pool.group->getMembershipState();
    memento->compress(*pool.group);
    EXPECT_FALSE(memento->isCompressed());
    memento->swapState(*pool.group);
    EXPECT_EQ(pool.group->numChildren(), 0u);
}

TEST(MembersMemento, RemovedGraphicsLiveInTheMemento) {
    Pool pool;
    pool.set("AB");
    auto memento = pool.group->getMembershipState();
    std::weak_ptr<TestLeaf> a = pool.leaves['A'];
    // With the pool's pointer gone, the group and the memento are what keep A alive.
    pool.leaves.erase('A');
    pool.group->removeChild(pool.group->begin());
    memento->compress(*pool.group);
    EXPECT_FALSE(a.expired());  // kept for redo
    memento->swapState(*pool.group);
    EXPECT_EQ(pool.group->numChildren(), 2u);
    // Hands A back to the memento, so that resetting the memento drops the last owner.
    memento->swapState(*pool.group);
    memento.reset();
    EXPECT_TRUE(a.expired());
}

// Random edits: compressing and swapping back and forth always restores both memberships.
TEST(MembersMemento, RoundTripsRandomEdits) {
    Pool pool;
    unsigned seed = 12345;
    // A fixed seed makes a failing round repeatable. The result comes from the high bits because
    // the low bits of such a generator repeat after short periods.
    auto rnd = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 200; ++round) {
        std::string before, after;
        for (char c = 'A'; c <= 'H'; ++c) {
            if (rnd(2)) before += c;
            if (rnd(2)) after += c;
        }
        // Shuffle `after` a little so moves occur too.
        if (after.size() > 1 && rnd(2)) std::swap(after[0], after[after.size() - 1]);
        pool.set(before);
        auto memento = pool.group->getMembershipState();
        pool.set(after);
        memento->compress(*pool.group);
        // The first swap must bring back `before` and the second `after`, which also proves that
        // the reversed script is usable.
        memento->swapState(*pool.group);
        ASSERT_EQ(pool.order(), before) << before << " -> " << after;
        memento->swapState(*pool.group);
        ASSERT_EQ(pool.order(), after) << before << " -> " << after;
        for (auto& child : *pool.group) ASSERT_EQ(child.parent(), pool.group.get());
    }
}

}  // namespace
}  // namespace graphics

namespace graphics {
namespace {

// The script drops A and adds it again, so clearing the parent of a dropped child must not undo
// the parent set for an added one. Two swaps cover both directions.
TEST(MembersMemento, ReorderKeepsEveryParent) {
    Pool pool;
    pool.set("AB");
    auto memento = pool.group->getMembershipState();
    pool.set("BA");
    memento->compress(*pool.group);
    for (int i = 0; i < 2; ++i) {
        memento->swapState(*pool.group);
        EXPECT_EQ(pool.leaves['A']->parent(), pool.group.get());
        EXPECT_EQ(pool.leaves['B']->parent(), pool.group.get());
    }
    EXPECT_EQ(pool.order(), "BA");
}

}  // namespace
}  // namespace graphics
