/*
 * Checks a set of files in a package folder whose changes are staged, then applied by commit or
 * undone by abort. A new file is written under its generated name, while a replacement is written
 * under a temporary name and moved over its target at commit, so the old content stays until then.
 * Tests of staged changes call refresh first to enter the files on disk, then compare states,
 * counts and the folder listing. File calls can be made to fail through hooks that outlive a test,
 * so the fixture clears them.
 */
#include "app/Classes/model/resource_set.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/Classes/base/model_center.h"
#include "app/Classes/model/tests/package_files.h"
#include "app/Classes/model/ucffs_container.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/strings.h"
#include "testing/crash_sweep.h"

namespace fs = std::filesystem;
using package_testing::listFiles;
using package_testing::readText;
using package_testing::writeText;

namespace {

class ResourceSetTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = package_testing::freshFolder("package");
        container_ = UCFFSContainer::make(folder_);
    }
    void TearDown() override {
        // A test that stops early at a failed ASSERT skips its own clearing, and a fault left in
        // place would break the file calls of later tests.
        ns::FileFaults::clear();
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    // Writes the replacement of the target through a temporary name, as the page's writers do.
    void replace(const std::string& target, const std::string& text) {
        // File operations here return null on success and an error otherwise.
        ASSERT_EQ(container_->putData(ns::Data(text.begin(), text.end()), target), nullptr);
    }

    std::string folder_;
    std::shared_ptr<UCFFSContainer> container_;
};

TEST_F(ResourceSetTest, RefreshEntersNestedRegularFilesOnly) {
    writeText(path("page.xml"), "p");
    writeText(path("thumbs/768.png"), "t");
    writeText(path("a/b/c.jpg"), "c");
    fs::create_directories(path("empty/deeper"));
    // The link points at a regular file, yet must not be entered: a link is no resource, and
    // neither is a folder.
    fs::create_symlink(path("page.xml"), path("link.xml"));
    writeText(path("x.jpg"), "x");
    container_->addResource("jpg");  // forgotten by refresh
    ASSERT_EQ(container_->refresh(), nullptr);
    EXPECT_EQ(container_->count(), 4);
    for (const char* name : {"page.xml", "thumbs/768.png", "a/b/c.jpg", "x.jpg"}) {
        EXPECT_EQ(container_->stateOfResource(name), ResourceSet::kUnchanged) << name;
        EXPECT_TRUE(container_->didResourceExist(name)) << name;
    }
    // A name the set doesn't know has an empty state, which differs from kUnchanged.
    EXPECT_EQ(container_->stateOfResource("empty"), "");
    EXPECT_EQ(container_->stateOfResource("link.xml"), "");
}

TEST_F(ResourceSetTest, TempNameAndCommitReplaceTheTargetLeavingNoTemporaryFile) {
    writeText(path("page.xml"), "old");
    container_->refresh();
    std::vector<std::string> replacedPaths;
    auto token = modelCenter()->addObserver(kResourceReplacedNotification, container_, [&](const ns::Notification& n) {
        replacedPaths.push_back(n.userInfo().at(kResourcePathNotificationKey).stringValue());
    });
    replace("page.xml", "new");
    // A target awaiting its replacement counts as removed, though its old file is still on disk.
    EXPECT_EQ(container_->stateOfResource("page.xml"), ResourceSet::kRemoved);
    EXPECT_TRUE(container_->didResourceExist("page.xml"));
    ASSERT_EQ(container_->commit(), nullptr);
    EXPECT_EQ(readText(path("page.xml")), "new");
    EXPECT_EQ(listFiles(folder_), std::set<std::string>{"page.xml"});
    EXPECT_EQ(container_->count(), 1);
    EXPECT_EQ(container_->stateOfResource("page.xml"), ResourceSet::kUnchanged);
    // One message for the replacement, carrying the target's full path and not that of the
    // temporary file.
    EXPECT_EQ(replacedPaths, std::vector<std::string>{path("page.xml")});
    EXPECT_TRUE(container_->pendingRenames().empty());
}

TEST_F(ResourceSetTest, AbortKeepsTheOldFileAndDeletesTheTemporary) {
    writeText(path("page.xml"), "old");
    container_->refresh();
    replace("page.xml", "new");
    // The old page and the temporary file lie side by side until commit or abort.
    EXPECT_EQ(listFiles(folder_).size(), 2u);
    ASSERT_EQ(container_->abort(), nullptr);
    EXPECT_EQ(readText(path("page.xml")), "old");
    EXPECT_EQ(listFiles(folder_), std::set<std::string>{"page.xml"});
    EXPECT_EQ(container_->stateOfResource("page.xml"), ResourceSet::kUnchanged);
    // Nothing left to apply later.
    ASSERT_EQ(container_->commit(), nullptr);
    EXPECT_EQ(readText(path("page.xml")), "old");
}

TEST_F(ResourceSetTest, CommitMakesTheTargetFolder) {
    container_->refresh();
    replace("thumbs/768.png", "png");
    // The temporary file waits outside thumbs, so the folder appears only when commit moves the
    // file into it.
    EXPECT_FALSE(fs::exists(path("thumbs")));
    ASSERT_EQ(container_->commit(), nullptr);
    EXPECT_EQ(readText(path("thumbs/768.png")), "png");
    EXPECT_EQ(listFiles(folder_), std::set<std::string>{"thumbs/768.png"});
}

TEST_F(ResourceSetTest, RemovalStatesAndCounts) {
    writeText(path("a.jpg"), "a");
    container_->refresh();
    // Removing a name the set doesn't know must not add an entry for it.
    container_->removeResource("missing.jpg");
    EXPECT_EQ(container_->count(), 1);
    // Only the name is made and entered here, 36 characters and the four of ".jpg"; writing the
    // file is up to the caller.
    const std::string added = container_->addResource("jpg");
    EXPECT_EQ(added.size(), 36u + 4u);
    writeText(path(added), "new");
    EXPECT_FALSE(container_->didResourceExist(added));
    // These foresee the number of files after each outcome: a commit would leave a.jpg and the new
    // file, an abort only a.jpg. Once both are removed, a commit would leave none and an abort
    // still a.jpg.
    EXPECT_EQ(container_->commitCount(), 2);
    EXPECT_EQ(container_->abortCount(), 1);
    container_->removeResource(added);
    container_->removeResource("a.jpg");
    // A file added and removed in the same round survives neither outcome, so its state is kept
    // apart from kRemoved, whose file an abort keeps.
    EXPECT_EQ(container_->stateOfResource(added), ResourceSet::kAddedAndRemoved);
    EXPECT_EQ(container_->stateOfResource("a.jpg"), ResourceSet::kRemoved);
    EXPECT_TRUE(container_->didResourceExist("a.jpg"));
    EXPECT_EQ(container_->commitCount(), 0);
    EXPECT_EQ(container_->abortCount(), 1);
    ASSERT_EQ(container_->commit(), nullptr);
    EXPECT_TRUE(listFiles(folder_).empty());
    EXPECT_EQ(container_->count(), 0);
}

TEST_F(ResourceSetTest, GroupsKeptAndDropped) {
    container_->refresh();
    std::string dropped;
    std::string kept;
    std::string diedInside;
    // A group is a nested level of changes. endGroup(false) undoes what was done inside it, here
    // deleting the added file; endGroup(true) hands its changes to the level around it, still
    // uncommitted.
    container_->beginGroup();
    dropped = container_->addResource("jpg");
    writeText(path(dropped), "d");
    ASSERT_EQ(container_->endGroup(false), nullptr);
    EXPECT_FALSE(fs::exists(path(dropped)));
    EXPECT_EQ(container_->count(), 0);

    container_->beginGroup();
    kept = container_->addResource("jpg");
    writeText(path(kept), "k");
    diedInside = container_->addResource("jpg");
    writeText(path(diedInside), "x");
    container_->removeResource(diedInside);
    ASSERT_EQ(container_->endGroup(true), nullptr);
    // The level outside never knew this file, so it is deleted as the group ends, without waiting
    // for a commit.
    EXPECT_FALSE(fs::exists(path(diedInside)));
    EXPECT_EQ(container_->stateOfResource(kept), ResourceSet::kAdded);
    EXPECT_TRUE(fs::exists(path(kept)));
    EXPECT_EQ(container_->endGroup(true), nullptr);  // no group open: nothing

    // Keeping the group was no commit: the kept file is still only added, so abort deletes it.
    ASSERT_EQ(container_->abort(), nullptr);
    EXPECT_TRUE(listFiles(folder_).empty());
}

TEST_F(ResourceSetTest, RemovalInsideAKeptGroupReachesTheOuterLevel) {
    writeText(path("a.jpg"), "a");
    container_->refresh();
    container_->beginGroup();
    container_->removeResource("a.jpg");
    EXPECT_TRUE(container_->didResourceExist("a.jpg"));
    ASSERT_EQ(container_->endGroup(true), nullptr);
    // The outer level held a.jpg as unchanged and now takes over the removal, which the commit
    // then carries out.
    EXPECT_EQ(container_->stateOfResource("a.jpg"), ResourceSet::kRemoved);
    ASSERT_EQ(container_->commit(), nullptr);
    EXPECT_FALSE(fs::exists(path("a.jpg")));
}

TEST_F(ResourceSetTest, FailedWriteIsWithdrawnAndCostsTheTargetNothing) {
    writeText(path("page.xml"), "old");
    container_->refresh();
    // Returning 0 lets a step go through, so only writes fail.
    ns::FileFaults::setHook([](ns::fileops::Op step) { return step == ns::fileops::Op::Write ? EIO : 0; });
    const std::string text = "new";
    EXPECT_NE(container_->putData(ns::Data(text.begin(), text.end()), "page.xml"), nullptr);
    ns::FileFaults::clear();
    // The target must be back to unchanged before the commit, since a target left as kRemoved
    // would lose its old file there.
    EXPECT_EQ(container_->stateOfResource("page.xml"), ResourceSet::kUnchanged);
    EXPECT_TRUE(container_->pendingRenames().empty());
    EXPECT_EQ(container_->count(), 1);
    ASSERT_EQ(container_->commit(), nullptr);
    EXPECT_EQ(readText(path("page.xml")), "old");
    EXPECT_EQ(listFiles(folder_), std::set<std::string>{"page.xml"});
}

TEST_F(ResourceSetTest, ReplacementWhoseTemporaryFileIsMissingIsNotApplied) {
    writeText(path("page.xml"), "old");
    container_->refresh();
    // tempName alone stages the replacement. With no file behind it, commit must give the target
    // back its unchanged state; deleting the target would leave no page at all.
    container_->tempName("page.xml");  // never written
    ASSERT_EQ(container_->commit(), nullptr);
    EXPECT_EQ(readText(path("page.xml")), "old");
    EXPECT_EQ(container_->stateOfResource("page.xml"), ResourceSet::kUnchanged);
    EXPECT_EQ(container_->count(), 1);
}

TEST_F(ResourceSetTest, NewerReplacementWithdrawsTheOlder) {
    writeText(path("page.xml"), "old");
    container_->refresh();
    replace("page.xml", "first");
    replace("page.xml", "second");
    // A target has one pending rename at a time. The listing after the commit shows that the first
    // temporary file is gone too.
    EXPECT_EQ(container_->pendingRenames().size(), 1u);
    ASSERT_EQ(container_->commit(), nullptr);
    EXPECT_EQ(readText(path("page.xml")), "second");
    EXPECT_EQ(listFiles(folder_), std::set<std::string>{"page.xml"});
}

TEST_F(ResourceSetTest, FailedMoveKeepsTheOldTargetAndReportsIt) {
    writeText(path("page.xml"), "old");
    writeText(path("colortheme.tse"), "old swatches");
    container_->refresh();
    replace("page.xml", "new");
    replace("colortheme.tse", "new swatches");
    // Limited to renames onto page.xml, so the move of colortheme.tse in the same commit can still
    // succeed.
    ns::FileFaults::set(ns::FileFault::failing(1, EIO, true).of(ns::fileops::Op::Rename).where(
        [](const std::string& target) { return ns::hasSuffix(target, "/page.xml"); }));
    // A commit is not all or nothing across files: it returns the error, yet the swatches are new
    // while the page is old. The temporary file of the failed move is deleted, so nothing stays
    // pending.
    EXPECT_NE(container_->commit(), nullptr);
    EXPECT_EQ(readText(path("page.xml")), "old");
    EXPECT_EQ(readText(path("colortheme.tse")), "new swatches");
    EXPECT_EQ(listFiles(folder_), (std::set<std::string>{"colortheme.tse", "page.xml"}));
    EXPECT_EQ(container_->stateOfResource("page.xml"), ResourceSet::kUnchanged);
    EXPECT_EQ(container_->count(), 2);
}

TEST_F(ResourceSetTest, DeletionsAreAnnounced) {
    writeText(path("a.jpg"), "a");
    container_->refresh();
    std::vector<std::string> deleted;
    auto token = modelCenter()->addObserver(kResourceDeletedNotification, container_, [&](const ns::Notification& n) {
        deleted.push_back(n.userInfo().at(kResourcePathNotificationKey).stringValue());
    });
    container_->removeResource("a.jpg");
    ASSERT_EQ(container_->commit(), nullptr);
    // The message carries the full path, although the resource was removed by its name within the
    // package.
    EXPECT_EQ(deleted, std::vector<std::string>{path("a.jpg")});
}

TEST_F(ResourceSetTest, PathsAndNames) {
    EXPECT_EQ(container_->pathForResource("thumbs/768.png"), folder_ + "/thumbs/768.png");
    EXPECT_EQ(ResourceSet::nameForResource("/a/b/768.png"), "768.png");
    EXPECT_EQ(container_->getXMLFrom("missing.xml"), nullptr);
    // A folder with a document's name gives null, just as a missing file does.
    fs::create_directories(path("folder.xml"));
    EXPECT_EQ(container_->getXMLFrom("folder.xml"), nullptr);
    writeText(path("page.xml"), "<page><editState/></page>");
    auto root = container_->getXMLFrom("page.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "page");
}

}  // namespace

namespace {

// A commit that replaces page.xml and the thumbnail and drops the legacy drawing for the new one, ended
// at every file call or failing at every call: the package always has a whole page.xml (old or new)
// and a drawing (the legacy one or the new one), and a stale file goes only after its replacements.
TEST_F(ResourceSetTest, ACommitEndedOrFailingAtAnyCallLeavesAWholePageWithItsDrawing) {
    // The sweeps break commits at different points, so the folder and the container are rebuilt
    // each time and nothing carries over from a broken run.
    auto prepare = [&] {
        fs::remove_all(folder_);
        writeText(path("page.xml"), "old page");
        writeText(path("artwork.xml"), "legacy drawing");
        writeText(path("thumbs/320.png"), "old thumb");
        container_ = UCFFSContainer::make(folder_);
        ASSERT_EQ(container_->refresh(), nullptr);
        container_->removeResourcesWithPrefix("thumbs");
        replace("thumbs/768.png", "new thumb");
        replace("page.xml", "new page");
        replace("artwork.fxg", "new drawing");
        // Staged along with its replacement artwork.fxg. If commit deleted before it moved, a
        // crash between the two would leave the page with no drawing.
        container_->removeResource("artwork.xml");
    };
    // With done false, old and new files may be mixed, but each must be whole. With done true,
    // only the complete new package is accepted.
    auto check = [&](const std::string& where, bool done) {
        const std::string page = readText(path("page.xml"));
        EXPECT_TRUE(page == "old page" || page == "new page") << where << ": " << page;
        const bool legacy = fs::exists(path("artwork.xml"));
        const bool fxg = fs::exists(path("artwork.fxg"));
        EXPECT_TRUE(legacy || fxg) << where << ": the page lost its drawing";
        if (fxg) {
            EXPECT_EQ(readText(path("artwork.fxg")), "new drawing") << where;
        }
        if (legacy) {
            EXPECT_EQ(readText(path("artwork.xml")), "legacy drawing") << where;
        }
        // The old thumbnail may be gone only once the new one is in place; having both for a while
        // is allowed.
        if (!fs::exists(path("thumbs/320.png"))) {
            EXPECT_EQ(readText(path("thumbs/768.png")), "new thumb") << where;
        }
        if (done) {
            EXPECT_EQ(page, "new page") << where;
            EXPECT_FALSE(legacy) << where;
            // The exact listing also shows that no temporary file was left.
            EXPECT_EQ(listFiles(folder_), (std::set<std::string>{"artwork.fxg", "page.xml", "thumbs/768.png"}))
                << where;
        }
    };
    // A run that got through without being ended must show the whole new package; one cut short
    // needs only the weaker rules.
    dorvo::testing::crashSweep(prepare, [&] { container_->commit(); }, [&](std::size_t n, bool completed) {
        check("crash at " + std::to_string(n), completed);
    });
    // A persistent error also hits the clean-up after the first failure, while the single EIO lets
    // later calls succeed.
    for (const auto& [error, persistent] : {std::pair{ENOSPC, true}, std::pair{EIO, true}, std::pair{EIO, false}}) {
        // Success is a null result from commit, so an error that was swallowed and left stale
        // files behind would fail the strict listing in check.
        dorvo::testing::failureSweep(error, persistent, prepare, [&] { return container_->commit() == nullptr; },
                                     [&](std::size_t n, bool succeeded) {
                                         check("errno " + std::to_string(error) + " at " + std::to_string(n),
                                               succeeded);
                                     });
    }
}

}  // namespace
