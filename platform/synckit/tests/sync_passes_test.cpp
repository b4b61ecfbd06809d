// The passes over a whole analysed tree: which deleted-and-created pairs are moves, and which names a side
// that folds case would take for one.

#include <gtest/gtest.h>

#include "platform/synckit/sync_passes.h"

namespace synckit_test {
namespace {

using namespace synckit;

// Times stay at their defaults, so only size and content can tell the files in these tests apart.
CFileInfo fileOf(std::int64_t size) {
    CFileInfo info;
    info.attributes = kAttrFile;
    info.size = size;
    return info;
}

// An item as the analysis leaves it: on the left, on the right, and its decided action.
CSyncPairAndAction item(const std::string& path, bool left, bool right, char action, std::int64_t size = 5) {
    // A side that is not filled in keeps its default value, which stands for no file there.
    CSyncPairAndAction made;
    made.path = path;
    if (left) made.side[0] = fileOf(size);
    if (right) made.side[1] = fileOf(size);
    made.action = action;
    return made;
}

// Path -> pending action (and the move's source after a colon, a wait as "wait").
std::map<std::string, std::string> outcome(const std::vector<CSyncPairAndAction>& tree) {
    std::map<std::string, std::string> result;
    for (const auto& entry : tree) {
        // Shows the action still to be done, which for a move is not the one first decided: "/b"
        // starts as a copy to the right and reads "R:/a" once it is paired with "/a".
        std::string text(1, entry.PendingAction());
        if (!entry.moveFrom.empty()) text += ":" + entry.moveFrom;
        if (entry.flags & kItemFlagWaits) text += " wait";
        result[entry.path] = text;
    }
    return result;
}

TEST(SyncPasses, MovesPairFilesByTheirRecordedContent) {
    struct MoveCase {
        const char* name;
        std::vector<CSyncPairAndAction> tree;
        std::map<std::string, std::string> recordedHashes;  // records of the gone files
        std::map<std::string, std::string> hashes;          // the new files' contents
        std::map<std::string, std::string> expected;
        int hashesRead;
    };
    // In the first case "/a" is gone on the left with recorded hash "H", and the new "/b" has the
    // same size and hash, so the upload becomes a move on the right and "/a" turns into "~", with
    // no deletion of its own. With hash "G" both keep their first actions.
    std::vector<MoveCase> cases = {
        {"renamed", {item("/a", false, true, kActDeleteRight), item("/b", true, false, kActCopyToRight)},
         {{"/a", "H"}}, {{"/b", "H"}}, {{"/a", "~"}, {"/b", "R:/a"}}, 1},
        {"another content", {item("/a", false, true, kActDeleteRight), item("/b", true, false, kActCopyToRight)},
         {{"/a", "H"}}, {{"/b", "G"}}, {{"/a", "d"}, {"/b", ">"}}, 1},
        {"another size: never read", {item("/a", false, true, kActDeleteRight), item("/b", true, false, kActCopyToRight, 6)},
         {{"/a", "H"}}, {{"/b", "H"}}, {{"/a", "d"}, {"/b", ">"}}, 0},
        {"a record without hash", {item("/a", false, true, kActDeleteRight), item("/b", true, false, kActCopyToRight)},
         {{"/a", ""}}, {{"/b", "H"}}, {{"/a", "d"}, {"/b", ">"}}, 0},
        {"the same name goes first",
         {item("/x/a", false, true, kActDeleteRight), item("/y/b", false, true, kActDeleteRight), item("/z/b", true, false, kActCopyToRight)},
         {{"/x/a", "H"}, {"/y/b", "H"}}, {{"/z/b", "H"}}, {{"/x/a", "d"}, {"/y/b", "~"}, {"/z/b", "R:/y/b"}}, 1},
        {"two copies of one content: one move, one upload",
         {item("/a", false, true, kActDeleteRight), item("/b", true, false, kActCopyToRight), item("/c", true, false, kActCopyToRight)},
         {{"/a", "H"}}, {{"/b", "H"}, {"/c", "H"}}, {{"/a", "~"}, {"/b", "R:/a"}, {"/c", ">"}}, 2},
        {"moved on the right", {item("/a", true, false, kActDeleteLeft), item("/b", false, true, kActCopyToLeft)},
         {{"/a", "H"}}, {{"/b", "H"}}, {{"/a", "~"}, {"/b", "L:/a"}}, 1},
    };
    // Not const, because the pass rewrites the tree in place.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        GsSyncState state;
        // The recorded size 5 is also the default of item(). The case with size 6 can therefore be
        // ruled out by size alone, without asking for a hash.
        for (const auto& [path, hash] : c.recordedHashes) state.Set(path, GsSyncedItem{false, {5, 0, {}}, {5, 0, {}}, hash});
        int read = 0;
        GsFindMoves(c.tree, state, [&](CSyncPairAndAction& entry, int) {
            // Counts the requests because getting a hash means reading a file's content. A record
            // without a hash must cause none, while two copies cause two, although only "/b" gets
            // the move: "/a" can be the source of just one.
            ++read;
            // at() throws for a path the case lists no hash for, so an unexpected request cannot
            // go unnoticed.
            return c.hashes.at(entry.path);
        });
        EXPECT_EQ(outcome(c.tree), c.expected);
        EXPECT_EQ(read, c.hashesRead);
    }
}

TEST(SyncPasses, NamesThatFoldTogetherStepAsideOrWait) {
    struct FoldCase {
        const char* name;
        std::vector<CSyncPairAndAction> tree;
        std::map<std::string, std::string> expected;
    };
    // Puts an entry into the state that GsFindMoves would leave, so this pass can be tested
    // without running the other. The first action stays underneath and is what remains if the move
    // is called off.
    auto moved = [](CSyncPairAndAction entry, const std::string& from) {
        entry.action2 = kActMoveRight;
        entry.moveFrom = from;
        return entry;
    };
    // The counterpart of moved(): the old path whose file is about to be taken elsewhere.
    auto away = [](CSyncPairAndAction entry) {
        entry.action2 = kActMovedAway;
        return entry;
    };
    // Two cases show when a move survives. In the rename from "/A" to "/a" the only name in the
    // way is the one moving off, so the move stands. In the move from "/x" to "/b" the name is
    // held by "/B", so "/b" becomes "C", and "/x" returns from "~" to its plain deletion "d".
    std::vector<FoldCase> cases = {
        {"two new on the left: the first in name order keeps its name",
         {item("/A", true, false, kActCopyToRight), item("/a", true, false, kActCopyToRight)}, {{"/A", ">"}, {"/a", "C"}}},
        {"a new one meets one in step", {item("/A", true, true, kActNone), item("/a", true, false, kActCopyToRight)},
         {{"/A", "="}, {"/a", "C"}}},
        {"a new one meets one in the cloud only", {item("/A", false, true, kActCopyToLeft), item("/a", true, false, kActCopyToRight)},
         {{"/A", "A"}, {"/a", "C"}}},
        {"a new one meets one being deleted: it waits", {item("/A", false, true, kActDeleteRight), item("/a", true, false, kActCopyToRight)},
         {{"/A", "d"}, {"/a", "> wait"}}},
        {"a rename of the case only", {away(item("/A", false, true, kActDeleteRight)), moved(item("/a", true, false, kActCopyToRight), "/A")},
         {{"/A", "~"}, {"/a", "R:/A"}}},
        {"a move into a taken name is no move",
         {item("/B", true, true, kActNone), moved(item("/b", true, false, kActCopyToRight), "/x"), away(item("/x", false, true, kActDeleteRight))},
         {{"/B", "="}, {"/b", "C"}, {"/x", "d"}}},
        {"other folders, other names", {item("/d/a", true, false, kActCopyToRight), item("/e/A", true, false, kActCopyToRight)},
         {{"/d/a", ">"}, {"/e/A", ">"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pass edits in place, so the first check works on a copy and leaves the tree fresh
        // for the second.
        auto unfolded = c.tree;
        GsSeparateFoldedNames(unfolded, {false, false});
        EXPECT_EQ(outcome(unfolded), outcome(c.tree)) << "a side that keeps case apart changes nothing";
        // The flags go by side, left then right. Only the right folds case here, which is why new
        // files on the left are the ones that step aside or wait.
        GsSeparateFoldedNames(c.tree, {false, true});
        EXPECT_EQ(outcome(c.tree), c.expected);
    }
}

}  // namespace
}  // namespace synckit_test
