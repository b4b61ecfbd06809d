// The folder listing: its order, when it is built and dropped, and how it follows a moved folder.

#include "framework/Classes/model/tests/kpx_sync_fixture.h"

#include "framework/Classes/model/kpx_sync_folder_index.h"
#include "platform/foundation/key_value_observing.h"

namespace kpx::testing {
namespace {

// Works on real files in the synchronised tree, so a listing can be compared with what is on disk
// at that moment.
class SyncFolderIndexTest : public SyncFileSystemTest {
protected:
    // The creation date is set by hand because files written within one test would get nearly
    // equal dates, and the order would depend on timing.
    void place(const std::string& syncPath, double unixTime) {
        writeText(tree(syncPath), "x");
        ASSERT_TRUE(ns::FileManager::defaultManager()->setAttributes(
            {{ns::NSFileCreationDate, ns::Date::fromUnixTime(unixTime)}}, tree(syncPath)));
    }
    static std::vector<std::string> listing(KPXFolderIndex& index) {
        std::vector<std::string> paths;
        for (int i = 0; i < index.count(); ++i) paths.push_back(*index.pathForItemAtIndex(i));
        return paths;
    }
};

// Dates decide first and names break ties. In the last case B and a share date 100, and B (0x42)
// sorts before a (0x61); C comes last because its date is 50, although its name would put it
// between them.
TEST_F(SyncFolderIndexTest, SortTable) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, double>> items;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"newest first", {{"/A.dorvo", 100}, {"/B.dorvo", 200}}, {"/B.dorvo", "/A.dorvo"}},
        {"equal dates by name", {{"/b.dorvo", 100}, {"/a.dorvo", 100}}, {"/a.dorvo", "/b.dorvo"}},
        {"upper case before lower case", {{"/a.dorvo", 100}, {"/B.dorvo", 100}, {"/C.dorvo", 50}},
         {"/B.dorvo", "/a.dorvo", "/C.dorvo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses /F, so files of the case before must go or they would show up in this
        // listing.
        ns::FileManager::defaultManager()->removeItemAtPath(tree("/F"));
        ns::FileManager::defaultManager()->createDirectoryAtPath(tree("/F"), true);
        std::vector<std::string> expected;
        for (const auto& [path, when] : c.items) place("/F" + path, when);
        for (const auto& path : c.expected) expected.push_back("/F" + path);
        auto index = file("/F")->folderIndex();
        EXPECT_EQ(listing(*index), expected);
    }
}

TEST_F(SyncFolderIndexTest, EmptyFolderIsListedOnEveryCall) {
    ns::FileManager::defaultManager()->createDirectoryAtPath(tree("/Empty"), true);
    auto index = file("/Empty")->folderIndex();
    EXPECT_EQ(index->count(), 0);
    place("/Empty/Late.dorvo", 10);  // appears without any notice
    EXPECT_EQ(index->count(), 1);
}

TEST_F(SyncFolderIndexTest, ListingIsKeptUntilTheFolderChangesAndEachChangeCountsOnce) {
    place("/A.dorvo", 100);
    auto root = system->rootFile();
    auto index = root->folderIndex();
    int announced = 0;
    auto token = ns::observeKeyPath(index, "didChangeCount", 0, [&](const ns::KeyValueChange&) { ++announced; });
    // This first call builds the listing. It has to come before B is placed, or B would already be
    // in it.
    EXPECT_EQ(index->count(), 1);
    place("/B.dorvo", 200);  // unseen until the folder changes
    EXPECT_EQ(index->count(), 1);

    auto fresh = file("/C.dorvo");
    writeText(*fresh->cachePath() + "/page.xml", "c");
    ASSERT_EQ(fresh->updateData(packer()), nullptr);
    drain();
    EXPECT_EQ(index->didChangeCount(), 1);
    EXPECT_EQ(announced, 1);
    // The rebuilt listing holds A, the so far unseen B, and C.
    EXPECT_EQ(index->count(), 3);

    ASSERT_EQ(fresh->updateData(packer()), nullptr);  // a save of an existing document
    drain();
    // The second save adds nothing to the folder, so its counter stays at 1 while the document's
    // own counter reaches 2.
    EXPECT_EQ(index->didChangeCount(), 1);
    EXPECT_EQ(fresh->didChangeCount(), 2);
}

TEST_F(SyncFolderIndexTest, FollowsARenamedFolder) {
    place("/Old/A.dorvo", 100);
    auto index = file("/Old")->folderIndex();
    // Builds the listing under the old path, so the checks after the move show that it was
    // replaced.
    ASSERT_EQ(index->count(), 1);
    ASSERT_EQ(file("/Old")->moveTo(file("/New")), nullptr);
    drain();
    EXPECT_EQ(index->folder(), file("/New"));
    EXPECT_EQ(listing(*index), std::vector<std::string>{"/New/A.dorvo"});
}

}  // namespace
}  // namespace kpx::testing
