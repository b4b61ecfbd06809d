// Two-way and one-way jobs between two local folders: what ends on each side, what the job reports, and a
// comparison with an independent model on random changes.

#include <gtest/gtest.h>

#include <random>

#include "platform/synckit/tests/random_user.h"
#include "platform/synckit/tests/sync_test_support.h"
#include "testing/crash_sweep.h"

namespace synckit_test {
namespace {

using Tree = std::map<std::string, std::string>;

// Each side starts with files the other lacks, and one job must leave the union on both. The
// second job, with nothing changed in between, must report no item at all.
TEST(TwoWaySync, FirstJobJoinsBothTreesAndASecondJobDoesNothing) {
    TwoFolders sides;
    writeText(sides.left, "/a.txt", "left a");
    writeText(sides.left, "/docs/b.dorvo", "left b");
    writeText(sides.right, "/c.txt", "right c");
    makeFolder(sides.right, "/empty");
    ASSERT_TRUE(sides.run()) << sides.errorText;
    // "/docs/" is listed because writeText made it as the parent of b.dorvo, and "/empty/" shows
    // that a folder without files is carried too.
    Tree expected{{"/a.txt", "left a"}, {"/docs/", ""}, {"/docs/b.dorvo", "left b"}, {"/c.txt", "right c"}, {"/empty/", ""}};
    EXPECT_EQ(readTree(sides.left), expected);
    EXPECT_EQ(readTree(sides.right), expected);

    ASSERT_TRUE(sides.run()) << sides.errorText;
    EXPECT_TRUE(sides.progress.items.empty());
    EXPECT_EQ(readTree(sides.left), expected);
}

// One change made between two jobs. A single tree serves for both sides, since they must end
// equal, and starts lists the operations the second job must begin, in order.
struct ChangeCase {
    const char* name;
    std::function<void(TwoFolders&)> change;
    Tree expectedBoth;
    std::vector<std::tuple<int, int, std::string>> starts;  // side, opcode, path
};

// Every case begins with k.txt and m.txt in step on both sides, applies its change and runs a
// second job. Nothing touches k.txt, so an operation on it would show up as an extra start. A file
// deleted on both sides needs no operation, hence the empty list in the last case.
TEST(TwoWaySync, ChangesOnOneSideReachTheOther) {
    // The side in a start is the one written to, not the one that changed: a new file on the left
    // is expected as a create on side 1.
    std::vector<ChangeCase> cases = {
        {"new on left", [](TwoFolders& s) { writeText(s.left, "/n.txt", "new"); },
         {{"/k.txt", "keep"}, {"/m.txt", "mine"}, {"/n.txt", "new"}}, {{1, kOpCreate, "/n.txt"}}},
        {"new on right", [](TwoFolders& s) { writeText(s.right, "/n.txt", "new"); },
         {{"/k.txt", "keep"}, {"/m.txt", "mine"}, {"/n.txt", "new"}}, {{0, kOpCreate, "/n.txt"}}},
        {"changed on left", [](TwoFolders& s) { writeText(s.left, "/m.txt", "changed", 1'700'000'100); },
         {{"/k.txt", "keep"}, {"/m.txt", "changed"}}, {{1, kOpUpdate, "/m.txt"}}},
        {"changed on right", [](TwoFolders& s) { writeText(s.right, "/m.txt", "changed", 1'700'000'100); },
         {{"/k.txt", "keep"}, {"/m.txt", "changed"}}, {{0, kOpUpdate, "/m.txt"}}},
        {"deleted on left", [](TwoFolders& s) { removeItem(s.left, "/m.txt"); }, {{"/k.txt", "keep"}},
         {{1, kOpDelete, "/m.txt"}}},
        {"deleted on right", [](TwoFolders& s) { removeItem(s.right, "/m.txt"); }, {{"/k.txt", "keep"}},
         {{0, kOpDelete, "/m.txt"}}},
        {"deleted on left, changed on right",
         [](TwoFolders& s) {
             // A change outlives a deletion. The operation is a create, not an update, because the
             // left no longer has a file to replace.
             removeItem(s.left, "/m.txt");
             writeText(s.right, "/m.txt", "changed", 1'700'000'100);
         },
         {{"/k.txt", "keep"}, {"/m.txt", "changed"}}, {{0, kOpCreate, "/m.txt"}}},
        {"changed on left, deleted on right",
         [](TwoFolders& s) {
             writeText(s.left, "/m.txt", "changed", 1'700'000'100);
             removeItem(s.right, "/m.txt");
         },
         {{"/k.txt", "keep"}, {"/m.txt", "changed"}}, {{1, kOpCreate, "/m.txt"}}},
        {"deleted on both", [](TwoFolders& s) { removeItem(s.left, "/m.txt"); removeItem(s.right, "/m.txt"); },
         {{"/k.txt", "keep"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoFolders sides;
        // Written on the left alone; the first job brings both files to the right and so sets the
        // common base.
        writeText(sides.left, "/k.txt", "keep");
        writeText(sides.left, "/m.txt", "mine");
        ASSERT_TRUE(sides.run()) << sides.errorText;
        c.change(sides);
        ASSERT_TRUE(sides.run()) << sides.errorText;
        EXPECT_EQ(readTree(sides.left), c.expectedBoth);
        EXPECT_EQ(readTree(sides.right), c.expectedBoth);
        std::vector<std::tuple<int, int, std::string>> starts;
        // Finish events are left out, so each operation counts once in the comparison.
        for (const auto& event : sides.starts()) starts.emplace_back(event.side, event.opcode, event.path);
        EXPECT_EQ(starts, c.starts);
        ASSERT_TRUE(sides.run());
        EXPECT_TRUE(sides.progress.items.empty()) << "a third job found work";
    }
}

// Both files are edited on both sides after a common base. The right version, here also the later
// one, keeps the name, and the left version moves to the dated copy. README has no extension, so
// its date goes at the very end of the name.
TEST(TwoWaySync, ChangesOnBothSidesMakeADatedConflictCopyOnBothSides) {
    TwoFolders sides;
    writeText(sides.left, "/notes/page.dorvo", "base");
    writeText(sides.left, "/README", "base");
    ASSERT_TRUE(sides.run());
    writeText(sides.left, "/notes/page.dorvo", "device version", 1'700'000'100);
    writeText(sides.right, "/notes/page.dorvo", "cloud version", 1'700'000'200);
    writeText(sides.left, "/README", "device", 1'700'000'100);
    writeText(sides.right, "/README", "cloud", 1'700'000'200);
    ASSERT_TRUE(sides.run()) << sides.errorText;

    std::string copy = "/notes/" + conflictCopyName("page", ".dorvo");
    std::string readmeCopy = "/" + conflictCopyName("README", "");
    Tree expected{{"/notes/", ""}, {"/notes/page.dorvo", "cloud version"}, {copy, "device version"},
                  {"/README", "cloud"}, {readmeCopy, "device"}};
    EXPECT_EQ(readTree(sides.left), expected);
    EXPECT_EQ(readTree(sides.right), expected);

    // The conflict copy's start names the original path and its finish the new one.
    std::vector<ItemEvent> conflictEvents;
    for (const auto& event : sides.progress.items) {
        if (event.opcode == kOpConflictCopy) conflictEvents.push_back(event);
    }
    // Two files in conflict give a start and a finish each. Entries 2 and 3 belong to the page, so
    // the test also relies on README being handled first.
    ASSERT_EQ(conflictEvents.size(), 4u);
    EXPECT_EQ(conflictEvents[2].path, "/notes/page.dorvo");
    EXPECT_TRUE(conflictEvents[2].start);
    EXPECT_EQ(conflictEvents[3].path, copy);
    // The copy is made on the left, where the version that gives up its name was saved.
    EXPECT_EQ(conflictEvents[3].side, 0);

    // The copies already stand on both sides, so they must not look like new files to the next
    // job.
    ASSERT_TRUE(sides.run());
    EXPECT_TRUE(sides.progress.items.empty());
}

// Counting starts at 2: with "a-x.txt" and "a-x-2.txt" taken, the next free name is "a-x-3.txt".
// An empty predicate means no name is taken. A leading dot does not begin an extension, the last
// dot of several does, and a '/' in the suffix becomes '_' so that the name stays a single path
// component.
TEST(TwoWaySync, AConflictCopyNameInUseGetsANumber) {
    std::set<std::string> taken = {"a-x.txt", "a-x-2.txt"};
    EXPECT_EQ(GsConflictName("a.txt", "-x", 0, [&](const std::string& n) { return taken.count(n) > 0; }), "a-x-3.txt");
    EXPECT_EQ(GsConflictName(".hidden", "-x", 0, {}), ".hidden-x");
    EXPECT_EQ(GsConflictName("a.b.c", "/x", 0, {}), "a.b_x.c");
}

// The left loses the whole folder while the right edits one of its two files. The edit brings back
// the folder and old.txt, but the deletion still holds for other.txt, which nobody changed.
TEST(TwoWaySync, AFolderDeletedOnOneSideStaysWhenTheOtherChangedInside) {
    TwoFolders sides;
    writeText(sides.left, "/f/old.txt", "old");
    writeText(sides.left, "/f/other.txt", "other");
    ASSERT_TRUE(sides.run());
    removeItem(sides.left, "/f");
    writeText(sides.right, "/f/old.txt", "edited", 1'700'000'100);
    ASSERT_TRUE(sides.run()) << sides.errorText;
    Tree expected{{"/f/", ""}, {"/f/old.txt", "edited"}};
    EXPECT_EQ(readTree(sides.left), expected);
    EXPECT_EQ(readTree(sides.right), expected);
}

// The left holds a .dorvo and a .txt file at the root and the same pair in a folder, and the right
// starts empty, so the right tree alone shows what the masks let through. The word "isfolder"
// stands for folders: when it is excluded, or missing from a non-empty include mask, "/f/" is not
// made and b.dorvo inside it stays behind although its own name matches.
TEST(TwoWaySync, MasksChooseWhatTakesPart) {
    struct MaskCase {
        const char* include;
        const char* exclude;
        Tree right;
    };
    std::vector<MaskCase> cases = {
        {"*.dorvo\nisfolder", "", {{"/a.dorvo", "a"}, {"/f/", ""}, {"/f/b.dorvo", "b"}}},
        {"*.dorvo", "", {{"/a.dorvo", "a"}}},
        {"", "isfolder", {{"/a.dorvo", "a"}, {"/x.txt", "x"}}},
        {"", "*.txt\n*.png", {{"/a.dorvo", "a"}, {"/f/", ""}, {"/f/b.dorvo", "b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.include) + " / " + c.exclude);
        TwoFolders sides;
        writeText(sides.left, "/a.dorvo", "a");
        writeText(sides.left, "/x.txt", "x");
        writeText(sides.left, "/f/b.dorvo", "b");
        writeText(sides.left, "/f/y.txt", "y");
        ASSERT_TRUE(sides.run(kDirTwoWay, [&](CSyncJob& job) {
            // Each line of the case's string becomes one mask. An empty exclude string must add
            // nothing that matches.
            for (const auto& line : GsSplitLines(c.include)) job.Options().includeMask.AddTailIfNotFound(line);
            for (const auto& line : GsSplitLines(c.exclude)) job.Options().excludeMask.AddTailIfNotFound(line);
        }));
        EXPECT_EQ(readTree(sides.right), c.right);
        for (const auto& item : sides.progress.tree) {
            // readTree ends folder names with '/', so both spellings are tried before an item
            // counts as left out. Such an item must be flagged as skipped where the job's tree
            // lists it.
            bool inRight = c.right.count(item.path) || c.right.count(item.path + "/");
            if (!inRight) {
                EXPECT_TRUE(item.flags & kItemFlagSkipped) << item.path;
            }
        }
    }
}

// Runs the same steps in both directions through the source and target references. What exists or
// changes on the target alone is neither carried back nor removed.
TEST(TwoWaySync, OneWayJobsCarryOnlyTheirSourcesChanges) {
    for (int direction : {kDirLeftToRight, kDirRightToLeft}) {
        SCOPED_TRACE(direction);
        TwoFolders sides;
        std::string& source = direction == kDirLeftToRight ? sides.left : sides.right;
        std::string& target = direction == kDirLeftToRight ? sides.right : sides.left;
        writeText(source, "/s.txt", "from source");
        writeText(target, "/t.txt", "target only");
        ASSERT_TRUE(sides.run(direction)) << sides.errorText;
        EXPECT_EQ(readTree(target), (Tree{{"/s.txt", "from source"}, {"/t.txt", "target only"}}));
        EXPECT_EQ(readTree(source), (Tree{{"/s.txt", "from source"}}));

        writeText(source, "/s.txt", "source edit", 1'700'000'100);
        writeText(target, "/t.txt", "target edit", 1'700'000'100);
        // The source's edit meets a deletion on the target, and the file must return with the new
        // text. The edit of t.txt stays where it was made, as the target is not read for changes
        // to carry.
        removeItem(target, "/s.txt");
        writeText(source, "/s.txt", "source edit", 1'700'000'100);
        ASSERT_TRUE(sides.run(direction));
        EXPECT_EQ(readTree(target), (Tree{{"/s.txt", "source edit"}, {"/t.txt", "target edit"}}));
        EXPECT_EQ(readTree(source), (Tree{{"/s.txt", "source edit"}}));
    }
}

// Prepares one item for each kind of mark: a conflict, a copy in each direction and a deletion.
// gone.txt was deleted on the right, so its mark is to delete on the left.
TEST(TwoWaySync, ProgressNeverFallsAndTheTreeCarriesPendingMarks) {
    TwoFolders sides;
    writeText(sides.left, "/both.txt", "base");
    writeText(sides.left, "/gone.txt", "base");
    ASSERT_TRUE(sides.run());
    writeText(sides.left, "/both.txt", "left", 1'700'000'100);
    writeText(sides.right, "/both.txt", "right", 1'700'000'200);
    writeText(sides.right, "/down.txt", "down");
    writeText(sides.left, "/up.txt", "up");
    removeItem(sides.right, "/gone.txt");
    ASSERT_TRUE(sides.run());

    // Analysis reaches 100, then synchronisation runs from low to 100 again; neither phase falls.
    const auto& p = sides.progress.percents;
    // The first 100 ends the analysis. The range up to top + 1 includes it, and the second phase
    // is checked from the next value on; equal neighbours are allowed.
    auto top = std::find(p.begin(), p.end(), 100);
    ASSERT_NE(top, p.end());
    EXPECT_TRUE(std::is_sorted(p.begin(), top + 1));
    EXPECT_TRUE(std::is_sorted(top + 1, p.end()));
    EXPECT_EQ(p.back(), 100);

    std::map<std::string, char> marks;
    // This tree was copied right after the analysis, so the marks show what was planned, not what
    // was left afterwards.
    for (const auto& item : sides.progress.tree) marks[item.path] = item.PendingAction();
    EXPECT_EQ(marks["/both.txt"], kActConflict);
    EXPECT_EQ(marks["/down.txt"], kActCopyToLeft);
    EXPECT_EQ(marks["/up.txt"], kActCopyToRight);
    EXPECT_EQ(marks["/gone.txt"], kActDeleteLeft);

    // Every start has its finish, on the same side with the same opcode.
    const auto& items = sides.progress.items;
    ASSERT_EQ(items.size() % 2, 0u);
    // Steps in pairs, so a finish must directly follow its start, with no other item in between.
    // Paths are not compared, because a conflict copy starts under one name and finishes under
    // another.
    for (std::size_t i = 0; i < items.size(); i += 2) {
        EXPECT_TRUE(items[i].start);
        EXPECT_FALSE(items[i + 1].start);
        EXPECT_EQ(items[i].side, items[i + 1].side);
        EXPECT_EQ(items[i].opcode, items[i + 1].opcode);
        EXPECT_TRUE(items[i + 1].done);
    }
}

// The model: what two-way synchronisation of one file must leave, written without the job's rules.
enum class Change { Same, Modify, Delete, Create, CreateSame };

// One file's changes on each side between two jobs, against the model of what the job must leave.
void changesBetweenJobsMatchTheModel(std::mt19937& random, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        TwoFolders sides;
        const int count = 10;
        std::vector<bool> present(count);
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            // Files 0, 3, 6 and 9 go into the folder and the other six to the root, so both levels
            // are tried in each round.
            paths.push_back((i % 3 == 0 ? "/sub/f" : "/f") + std::to_string(i) + ".txt");
            present[i] = random() % 3 != 0;
            // About two files in three exist before the first job, which carries them from the
            // left to the right.
            if (present[i]) writeText(sides.left, paths[i], "base" + std::to_string(i));
        }
        // Needed when none of the four files in the folder was chosen: the expected trees list
        // "/sub/" in any case.
        makeFolder(sides.left, "/sub");
        ASSERT_TRUE(sides.run());

        Tree expectedLeft, expectedRight;
        expectedLeft["/sub/"] = expectedRight["/sub/"] = "";
        for (int i = 0; i < count; ++i) {
            const std::string& path = paths[i];
            auto pick = [&] {
                // A file that exists can stay, change or go; one that does not can stay away or be
                // created, with its own text or with the text both sides share.
                if (present[i]) return std::array{Change::Same, Change::Modify, Change::Delete}[random() % 3];
                return std::array{Change::Same, Change::Create, Change::CreateSame}[random() % 3];
            };
            Change left = pick(), right = pick();
            // The letters keep the two sides' texts apart even when the random numbers agree, so
            // two edits are never equal by chance.
            std::string l = "L" + std::to_string(i) + "-" + std::to_string(random() % 1000);
            std::string r = "R" + std::to_string(i) + "-" + std::to_string(random() % 1000);
            auto apply = [&](const std::string& root, Change change, const std::string& text, std::int64_t when) {
                if (change == Change::Modify || change == Change::Create) writeText(root, path, text, when);
                // Text and date are the same whichever side writes it, so two such files are equal
                // and must not count as a conflict.
                if (change == Change::CreateSame) writeText(root, path, "same" + std::to_string(i), 1'700'000'050);
                if (change == Change::Delete) removeItem(root, path);
            };
            // The right side's edits are always the later ones, which is why the model below lets
            // the right text keep the name.
            apply(sides.left, left, l, 1'700'000'100);
            apply(sides.right, right, r, 1'700'000'200);

            std::string base = "base" + std::to_string(i);
            // Takes off the four characters of ".txt" to put the date before them: under UTC
            // "/sub/f3.txt" becomes "/sub/f3-conflict-2023-11-14.txt".
            std::string copy = GsPathFolder(path) + "/" + conflictCopyName(GsPathName(path).substr(0, GsPathName(path).size() - 4), ".txt");
            auto both = [&](const std::string& key, const std::string& text) { expectedLeft[key] = expectedRight[key] = text; };
            bool leftHas = (present[i] && left != Change::Delete) || left == Change::Create || left == Change::CreateSame;
            bool rightHas = (present[i] && right != Change::Delete) || right == Change::Create || right == Change::CreateSame;
            bool leftTouched = left != Change::Same, rightTouched = right != Change::Same;
            // Means something only while the side still has the file; after a deletion it holds a
            // text that was never written, so the branches look at leftHas and rightHas first.
            std::string leftText = left == Change::Same ? base : left == Change::CreateSame ? "same" + std::to_string(i) : l;
            std::string rightText = right == Change::Same ? base : right == Change::CreateSame ? "same" + std::to_string(i) : r;
            // The file is absent on both sides, so neither expected tree gets an entry.
            if (!leftHas && !rightHas) continue;
            // Reached when both sides left the file alone or both created the shared text. A
            // create on one side and the shared text on the other differ and go to the conflict
            // branch.
            if (leftHas && rightHas && leftText == rightText && (left == right)) {
                both(path, leftText);
            } else if (leftTouched && rightTouched && leftHas && rightHas) {
                both(path, rightText);
                both(copy, leftText);
            } else if (leftTouched && !rightTouched) {
                // With one side untouched, the other decides. If it deleted the file no entry is
                // made, which expects the deletion on both sides.
                if (leftHas) both(path, leftText);
            } else if (rightTouched && !leftTouched) {
                if (rightHas) both(path, rightText);
            } else {
                // One side deleted, the other changed: the change stays.
                both(path, leftHas ? leftText : rightText);
            }
        }
        ASSERT_TRUE(sides.run()) << sides.errorText;
        EXPECT_EQ(readTree(sides.left), expectedLeft);
        EXPECT_EQ(readTree(sides.right), expectedRight);
        // A job that left the right trees but remembered them wrongly would find work here.
        ASSERT_TRUE(sides.run());
        EXPECT_TRUE(sides.progress.items.empty());
    }
}

// The user goes on saving, deleting and renaming on both sides; some jobs meet a save in the middle of a
// transfer or as an item starts, and some end in a crash at a random file call. Whatever happens, the
// catching-up jobs leave both sides equal, no saved version is lost and no temporary is left or copied.
void savesDuringJobsAndCrashesLoseNothing(std::uint32_t seed) {
    // Names the seed in a failure message, so the run can be repeated with it.
    SCOPED_TRACE("seed " + std::to_string(seed));
    VersionLedger ledger(seed);
    TwoFolders sides;
    LocalUserSide left(sides.left), right(sides.right);
    std::array<UserSide*, 2> user{&left, &right};
    // Three saves on the left give the first job something to carry; a name may be picked more
    // than once.
    for (int i = 0; i < 3; ++i) ledger.save(left, VersionLedger::names()[ledger.pick(VersionLedger::names().size())]);
    ASSERT_TRUE(sides.run()) << sides.errorText;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // One to four user actions between jobs, each on a side picked anew.
        for (int steps = 1 + static_cast<int>(ledger.pick(4)); steps > 0; --steps) ledger.act(*user[ledger.pick(2)]);
        // 0 is an undisturbed job, 1 a job during which the user saves, 2 a job that crashes.
        const std::size_t mode = ledger.pick(3);
        if (mode == 2) {
            const std::size_t call = 1 + ledger.pick(60);
            // The job's result is not looked at; whatever the crash leaves is for the next jobs to
            // put right. Skipping the rest of the round also means a crash is not combined with
            // saves during the same job.
            dorvo::testing::runUntilCrashAt(call, [&] { sides.run(); });
            continue;
        }
        // In some jobs the user saves again, on one side or the other, the very file the job is copying,
        // deleting or about to replace.
        int savesDuring = mode == 1 ? 1 + static_cast<int>(ledger.pick(3)) : 0;
        std::set<std::string> savedDuring;
        auto saveDuring = [&](const std::string& path) {
            // The budget is tested first, so a path is noted only when a save really follows. One
            // save per path is enough, and the byte callback can come many times for one file.
            if (savesDuring == 0 || !savedDuring.insert(path).second) return;
            --savesDuring;
            const std::size_t side = ledger.pick(2);
            ledger.saveWhileSyncing(*user[side], *user[1 - side], path);
        };
        sides.progress.onBytes = [&](const std::string& path, std::uint64_t, std::uint64_t) { saveDuring(path); };
        sides.progress.onStart = [&](int, int, const std::string& path) {
            // A coin toss, because a save at the start uses up the path: without it, the saves in
            // the middle of a transfer would hardly happen.
            if (ledger.pick(2) == 0) saveDuring(path);
        };
        EXPECT_TRUE(sides.run()) << sides.errorText;
        // The hooks refer to locals of this round and reset() keeps them, so they must go before
        // the next job runs.
        sides.progress.onBytes = nullptr;
        sides.progress.onStart = nullptr;
    }
    // The user stops; the jobs catch up.
    bool settled = false;
    // One job may still have work left by a crash or a late save, so up to four are allowed. The
    // first that reports no item ends the loop.
    for (int job = 0; job < 4 && !settled; ++job) {
        ASSERT_TRUE(sides.run()) << sides.errorText;
        settled = sides.progress.items.empty();
    }
    EXPECT_TRUE(settled) << "jobs still find work";
    const Tree leftTree = readTree(sides.left), rightTree = readTree(sides.right);
    EXPECT_EQ(leftTree, rightTree);
    // Compared with an empty list, so that a failure prints the entries found.
    EXPECT_EQ(ledger.lost(leftTree, rightTree), std::vector<std::string>{});
    EXPECT_EQ(VersionLedger::temporaries(leftTree), std::vector<std::string>{});
    EXPECT_EQ(VersionLedger::temporaries(rightTree), std::vector<std::string>{});
}

// The kit's model-based test: changes between jobs against an exact model, then a user who never stops.
TEST(TwoWaySync, RandomChangesMatchTheModel) {
    std::mt19937 random(randomSeed(1234));
    changesBetweenJobsMatchTheModel(random, randomRounds(12));
    const std::uint32_t first = randomSeed(1234);
    // Each scenario has its own seed, counted up from the first. A failed ASSERT leaves only the
    // helper it stands in, so the loop has to ask for it to stop.
    for (int scenario = 0; scenario < randomRounds(6) && !::testing::Test::HasFatalFailure(); ++scenario) {
        savesDuringJobsAndCrashesLoseNothing(first + static_cast<std::uint32_t>(scenario));
    }
}

}  // namespace
}  // namespace synckit_test
