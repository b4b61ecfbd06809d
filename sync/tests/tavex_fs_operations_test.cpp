// The cloud file system's metadata operations against the cloud double: what each sends, what the double
// holds afterwards, and how the id cache follows.

#include <gtest/gtest.h>

#include <algorithm>

#include "sync/tests/tavex_fixture.h"

namespace tse::testing {
namespace {

using synckit::CFileInfo;
using synckit::SibTermErr;

// Runs lookups, moves, deletions, folder creation and the quota query through one connected file
// system and compares three things: the request that went out, the tree the double holds
// afterwards and the records in the shared id cache. SetUp puts the files into the double first
// and fills the cache from it after that, so a file put later exists in the double but is unknown
// to the cache, which some tests rely on. Operations that exchange with the service go through
// run, on a thread of their own, while lookups answered by the cache are called directly.
class TavexOperationsTest : public TavexTest {
protected:
    void SetUp() override {
        TavexTest::SetUp();
        cloud.putFile("/Pages/a.dorvo", "A", 1'700'000'100);
        cloud.putFile("/Pages/b.dorvo", "B");
        cloud.putFile("/Other/x.dorvo", "X");
        cloud.putFile("/top.dorvo", "T");
        fs = populated();
        // Counted after the population, so that its own requests don't show up in newRequests().
        requestsBefore = cloud.server().requests().size();
    }

    // The thread is joined before this returns, so the operation may capture a test's locals by
    // reference and they can be read right after the call.
    template <typename Operation>
    bool run(Operation operation) {
        return offMain(operation);
    }

    // Works on a fresh copy of the double's record, and the start mark doesn't move: requests of
    // earlier steps in a test stay in the result, so later steps look at back().
    std::vector<test_http::RecordedRequest> newRequests() {
        auto all = cloud.server().requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(requestsBefore), all.end()};
    }

    std::vector<std::string> listed(const std::string& path) {
        std::vector<CFileInfo> items;
        SibTermErr error;
        EXPECT_TRUE(fs->ListDir(path, &items, &error)) << error.text;
        std::vector<std::string> names;
        for (const auto& item : items) names.push_back(item.name);
        // Sorts by byte value: capitals come before the underscore and the underscore before small
        // letters, which gives Other, Pages, _gsdata_, top.dorvo.
        std::ranges::sort(names);
        return names;
    }

    std::unique_ptr<TavexFS> fs;
    std::size_t requestsBefore = 0;
};

TEST_F(TavexOperationsTest, InformationAndListingsComeFromTheCache) {
    CFileInfo info;
    bool notFound = true;
    SibTermErr error;
    ASSERT_TRUE(fs->GetInfo("", &info, &notFound, &error));
    EXPECT_FALSE(notFound);
    EXPECT_TRUE(info.isFolder());
    // Lookup ignores case, but the answer carries the name as stored: /pages/A.dorvo gives
    // a.dorvo.
    ASSERT_TRUE(fs->GetInfo("/pages/A.dorvo", &info, &notFound, &error));
    EXPECT_FALSE(notFound);
    EXPECT_EQ(info.name, "a.dorvo");
    EXPECT_EQ(info.size, 1);
    EXPECT_EQ(info.modTime, 1'700'000'100);
    // A missing item is no failure: the call returns true and reports it through notFound.
    ASSERT_TRUE(fs->GetInfo("/Pages/none", &info, &notFound, &error));
    EXPECT_TRUE(notFound);
    EXPECT_EQ(listed("/Pages"), (std::vector<std::string>{"a.dorvo", "b.dorvo"}));
    EXPECT_EQ(listed(""), (std::vector<std::string>{"Other", "Pages", "_gsdata_", "top.dorvo"}));
    std::int64_t modTime = 0;
    std::int64_t createTime = 0;
    ASSERT_TRUE(fs->GetFileModTime("/Pages/a.dorvo", &modTime, &createTime, &error));
    EXPECT_EQ(modTime, 1'700'000'100);

    std::vector<CFileInfo> items;
    // Unlike GetInfo, listing or asking the time of an unknown path fails, with code 3 for the one
    // and 11 for the other.
    EXPECT_FALSE(fs->ListDir("/Nowhere", &items, &error));
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.text, "Couldn't find ID for directory /Nowhere");
    EXPECT_FALSE(fs->GetFileModTime("/Nowhere", &modTime, &createTime, &error));
    EXPECT_EQ(error.code, 11);
    // Both the hits and the misses above were answered without a request.
    EXPECT_TRUE(newRequests().empty());

    // An item this client deleted is absent until the service confirms it.
    g_TavexFileList[idOf("/Pages/b.dorvo")].addOwnChange(kOwnChangeDeleted);
    ASSERT_TRUE(fs->GetInfo("/Pages/b.dorvo", &info, &notFound, &error));
    EXPECT_TRUE(notFound);
    EXPECT_EQ(listed("/Pages"), (std::vector<std::string>{"a.dorvo"}));
}

TEST_F(TavexOperationsTest, RenamesAndMovesSendOnlyWhatChanges) {
    // The ids are taken up front, because an item keeps its id through a move while its old path
    // stops resolving.
    const std::string pages = idOf("/Pages");
    const std::string other = idOf("/Other");
    const std::string a = idOf("/Pages/a.dorvo");
    const std::string b = idOf("/Pages/b.dorvo");
    SibTermErr error;
    ASSERT_TRUE(run([&] { return fs->MoveFile("/Pages/a.dorvo", "/Pages/c d.dorvo", &error); })) << error.text;
    ASSERT_TRUE(run([&] { return fs->MoveFile("/Pages/b.dorvo", "/Other/b.dorvo", &error); })) << error.text;
    ASSERT_TRUE(run([&] { return fs->MoveFolder("/Other", "/Moved", &error); })) << error.text;
    auto sent = newRequests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method, "PUT");
    // name is sent when the last path part changes and directory when the parent does, so none of
    // the three requests carries both; old_directory is in all three.
    EXPECT_EQ(sent[0].target, "/api/sync/files/" + a + "?old_directory=" + pages + "&name=c%20d.dorvo");
    EXPECT_EQ(sent[1].target, "/api/sync/files/" + b + "?old_directory=" + pages + "&directory=" + other);
    EXPECT_EQ(sent[2].target, "/api/sync/directories/" + other + "?old_directory=" + idOf("") + "&name=Moved");

    EXPECT_EQ(cloud.tree(), (std::map<std::string, std::string>{{"/Pages/", ""}, {"/Pages/c d.dorvo", "A"}, {"/Moved/", ""},
                                                                 {"/Moved/b.dorvo", "B"}, {"/Moved/x.dorvo", "X"}, {"/top.dorvo", "T"}}));
    EXPECT_EQ(idOf("/Pages/c d.dorvo"), a);
    EXPECT_EQ(idOf("/Moved/b.dorvo"), b);
    // b.dorvo was moved to /Other and that folder was then renamed, so the folder's move must also
    // rewrite the paths of cached items below it.
    EXPECT_EQ(g_TavexFileList.Find(b)->path, "/Moved/b.dorvo");
    EXPECT_EQ(g_TavexFileList.Find(a)->previousPath, "/Pages/a.dorvo");
    EXPECT_TRUE(g_TavexFileList.Find(a)->hasOwnChange(kOwnChangeRenamed));
    // A change of parent alone leaves no rename mark.
    EXPECT_FALSE(g_TavexFileList.Find(b)->hasOwnChange(kOwnChangeRenamed));
    EXPECT_EQ(idOf("/Pages/a.dorvo"), "");
    EXPECT_EQ(g_TavexFileList.TransactionCount(), 3u);
}

TEST_F(TavexOperationsTest, ACaseOnlyRenameDeletesNothing) {
    SibTermErr error;
    // Since lookup ignores case, /TOP.dorvo finds the moved item itself; taking it for an item to
    // be replaced would delete the file being renamed.
    ASSERT_TRUE(run([&] { return fs->MoveFile("/top.dorvo", "/TOP.dorvo", &error); })) << error.text;
    auto sent = newRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_NE(sent[0].target.find("&name=TOP.dorvo"), std::string::npos);
    EXPECT_EQ(cloud.fileContent("/TOP.dorvo"), "T");
}

TEST_F(TavexOperationsTest, AMoveOntoAnExistingItemReplacesItOnlyWhenTheMoveGoesThrough) {
    const std::string a = idOf("/Pages/a.dorvo");
    const std::string x = idOf("/Other/x.dorvo");
    SibTermErr error;
    cloud.failNextMatching("sync/files/" + a + "?", 500, "no move today");
    EXPECT_FALSE(run([&] { return fs->MoveFile("/Pages/a.dorvo", "/Other/x.dorvo", &error); }));
    EXPECT_EQ(error.text.rfind("Error moving /Pages/a.dorvo to /Other/x.dorvo: ", 0), 0u) << error.text;
    EXPECT_EQ(cloud.fileContent("/Other/x.dorvo"), "X");
    EXPECT_EQ(cloud.fileContent("/Pages/a.dorvo"), "A");
    EXPECT_EQ(cloud.tree().size(), 6u);
    EXPECT_EQ(idOf("/Other/x.dorvo"), x);
    EXPECT_EQ(idOf("/Pages/a.dorvo"), a);
    // Deleting the old target ahead of the move would lose it when the move fails, as it does here
    // with a 500.
    for (const auto& request : newRequests()) EXPECT_NE(request.method, "DELETE");

    ASSERT_TRUE(run([&] { return fs->MoveFile("/Pages/a.dorvo", "/Other/x.dorvo", &error); })) << error.text;
    EXPECT_EQ(cloud.fileContent("/Other/x.dorvo"), "A");
    EXPECT_EQ(cloud.tree(), (std::map<std::string, std::string>{{"/Pages/", ""}, {"/Pages/b.dorvo", "B"}, {"/Other/", ""},
                                                                 {"/Other/x.dorvo", "A"}, {"/top.dorvo", "T"}}));
    // The moved file's id takes over the path; the replaced item's id no longer answers to it.
    EXPECT_EQ(idOf("/Other/x.dorvo"), a);
    EXPECT_EQ(listed("/Other"), (std::vector<std::string>{"x.dorvo"}));
}

TEST_F(TavexOperationsTest, AMoveOntoAnItemTheCacheDoesNotKnowIsRefused) {
    // Put after the population, so the double has this file and the cache doesn't.
    cloud.putFile("/Pages/z.dorvo", "Z");
    const std::string a = idOf("/Pages/a.dorvo");
    SibTermErr error;
    EXPECT_FALSE(run([&] { return fs->MoveFile("/Pages/a.dorvo", "/Pages/z.dorvo", &error); }));
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(error.text, "Error moving /Pages/a.dorvo to /Pages/z.dorvo: destination object already exists");
    EXPECT_EQ(idOf("/Pages/a.dorvo"), a);
    EXPECT_EQ(cloud.fileContent("/Pages/z.dorvo"), "Z");
    EXPECT_FALSE(run([&] { return fs->MoveFile("/Pages/none", "/Pages/y", &error); }));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.text, "error getting item id or old/new parent folder id");
}

TEST_F(TavexOperationsTest, DeletionsAnsweredWith200Or204Succeed) {
    for (int status : {200, 204}) {
        SCOPED_TRACE(status);
        cloud.setDeleteStatus(status);
        const std::string path = status == 200 ? "/Pages/a.dorvo" : "/Pages/b.dorvo";
        const std::string id = idOf(path);
        SibTermErr error;
        ASSERT_TRUE(run([&] { return fs->DeleteFile(path, &error); })) << error.text;
        // The record outlives the deletion and carries the mark that makes GetInfo report the item
        // as not found.
        EXPECT_TRUE(g_TavexFileList.Find(id)->hasOwnChange(kOwnChangeDeleted));
        CFileInfo info;
        bool notFound = false;
        ASSERT_TRUE(fs->GetInfo(path, &info, &notFound, &error));
        EXPECT_TRUE(notFound);
        EXPECT_FALSE(cloud.fileContent(path));
    }
    EXPECT_TRUE(listed("/Pages").empty());
    EXPECT_EQ(g_TavexFileList.TransactionCount(), 2u);
    SibTermErr error;
    const std::string other = idOf("/Other");
    ASSERT_TRUE(run([&] { return fs->DeleteFolder("/Other", &error); })) << error.text;
    EXPECT_EQ(newRequests().back().target, "/api/sync/directories/" + other);
    EXPECT_EQ(idOf("/Other"), "");
    EXPECT_FALSE(cloud.fileContent("/Other/x.dorvo"));
    EXPECT_FALSE(run([&] { return fs->DeleteFile("/Pages/none", &error); }));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.text, "Error getting file id");
}

// A deletion holds only for the version the device saw: a newer one stays, and the cached record takes its
// size and time, so that the job brings it down.
TEST_F(TavexOperationsTest, AConditionalDeleteKeepsANewerVersion) {
    CFileInfo seen;
    bool notFound = false;
    SibTermErr error;
    ASSERT_TRUE(fs->GetInfo("/Pages/a.dorvo", &seen, &notFound, &error));
    // Changes the double alone; the cache still holds the version in seen.
    cloud.putFile("/Pages/a.dorvo", "edited elsewhere", 1'700'000'700);
    EXPECT_FALSE(run([&] { return fs->DeleteFileIf("/Pages/a.dorvo", seen, &error); }));
    EXPECT_EQ(error.code, synckit::kSibErrChangedMeanwhile) << error.text;
    // The DELETE goes first and carries the condition, so the service decides in one step; a
    // lookup beforehand would leave a gap for a change.
    EXPECT_EQ(newRequests().front().method, "DELETE");
    // The seen time 1'700'000'100 is 22:15:00 GMT, and the header names one second later; the
    // newer version, from 22:25:00, lies past it.
    EXPECT_EQ(newRequests().front().header("If-Unmodified-Since"), "Tue, 14 Nov 2023 22:15:01 GMT");
    EXPECT_EQ(cloud.fileContent("/Pages/a.dorvo"), "edited elsewhere");
    CFileInfo now;
    ASSERT_TRUE(fs->GetInfo("/Pages/a.dorvo", &now, &notFound, &error));
    EXPECT_FALSE(notFound);
    EXPECT_EQ(now.modTime, 1'700'000'700);
    EXPECT_EQ(now.size, 16);

    ASSERT_TRUE(run([&] { return fs->DeleteFileIf("/Pages/a.dorvo", now, &error); })) << error.text;
    EXPECT_FALSE(cloud.fileContent("/Pages/a.dorvo"));
}

TEST_F(TavexOperationsTest, TheStateFolderRaisesNoEvents) {
    SibTermErr error;
    ASSERT_TRUE(run([&] { return fs->MakeFolder("/_gsdata_/sub", &error); })) << error.text;
    EXPECT_EQ(newRequests().back().header("X-Driftcell-No-Events"), "true");
    const std::size_t transactions = g_TavexFileList.TransactionCount();
    CFileInfoTavexEx internal;
    internal.name = "job.json";
    internal.attributes = synckit::kAttrFile;
    // The hand-made record is linked both ways, by the parent id here and by the folder's children
    // below, so that /_gsdata_/job.json resolves to state1.
    internal.parents = {idOf("/_gsdata_")};
    g_TavexFileList.SetAt("state1", internal);
    g_TavexFileList[idOf("/_gsdata_")].children.push_back("state1");
    // The double has no file state1, so its answer is set beforehand.
    cloud.answerNext({test_http::Answer::text(200, "")});
    ASSERT_TRUE(run([&] { return fs->DeleteFile("/_gsdata_/job.json", &error); })) << error.text;
    EXPECT_EQ(newRequests().back().target, "/api/sync/files/state1?delete=yes");
    EXPECT_EQ(newRequests().back().header("X-Driftcell-No-Events"), "true");
    EXPECT_EQ(g_TavexFileList.TransactionCount(), transactions);
}

TEST_F(TavexOperationsTest, MakeFolderTakesItsIdFromTheLocation) {
    SibTermErr error;
    ASSERT_TRUE(run([&] { return fs->MakeFolder("/Pages/New & Co", &error); })) << error.text;
    auto request = newRequests().back();
    EXPECT_EQ(request.method, "POST");
    // The & in the name must go out as %26, or it would end the name parameter.
    EXPECT_EQ(request.target, "/api/sync/directories?name=New%20%26%20Co&directory=" + idOf("/Pages"));
    EXPECT_EQ(cloud.tree().count("/Pages/New & Co/"), 1u);
    const std::string id = idOf("/Pages/New & Co");
    ASSERT_FALSE(id.empty());
    // One request in all: the id came with the answer to the POST, without a lookup after it.
    EXPECT_EQ(newRequests().size(), 1u);
    const CFileInfoTavexEx* record = g_TavexFileList.Find(id);
    EXPECT_TRUE(record->isFolder());
    EXPECT_TRUE(record->hasOwnChange(kOwnChangeCreated));
    EXPECT_EQ(record->path, "/Pages/New & Co");

    // A location that is no plain id is not taken into the cache.
    cloud.answerNext({test_http::Answer::text(201, "", {{"Location", "/api/sync/directories/.."}})});
    EXPECT_FALSE(run([&] { return fs->MakeFolder("/Pages/Odd", &error); }));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(g_TavexFileList.Find(".."), nullptr);
    EXPECT_FALSE(run([&] { return fs->MakeFolder("/Nowhere/x", &error); }));
    EXPECT_EQ(error.text, "error getting parent id");
}

TEST_F(TavexOperationsTest, FreeSpaceIsAskedOnceThenCached) {
    std::int64_t free = 0;
    std::int64_t freeTotal = 0;
    std::int64_t total = 0;
    SibTermErr error;
    // storage_remaining is expected as a string: the bare number 1.5 is refused, while the quoted
    // 1.5 below is accepted.
    cloud.setQuotaBody(R"({"storage_remaining":1.5,"storage_quota":2})");
    EXPECT_FALSE(run([&] { return fs->GetFreeDiskSpace("", &free, &freeTotal, &total, &error); }));
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(error.text, "Unexpected quota response format");
    cloud.setQuotaBody("not json");
    EXPECT_FALSE(run([&] { return fs->GetFreeDiskSpace("", &free, &freeTotal, &total, &error); }));
    EXPECT_EQ(error.text.rfind("Error parsing quota JSON: ", 0), 0u);

    cloud.setQuotaBody(R"({"storage_remaining":"1.5","storage_quota":2})");
    ASSERT_TRUE(run([&] { return fs->GetFreeDiskSpace("", &free, &freeTotal, &total, &error); })) << error.text;
    // Values are in units of 2^30 bytes: 1.5 * 1073741824 = 1610612736, and 2 gives 2147483648.
    EXPECT_EQ(free, 1610612736);
    EXPECT_EQ(freeTotal, 1610612736);
    EXPECT_EQ(total, 2147483648);
    const std::size_t asked = requestsTo("/api/profile/quota").size();
    // Two refused answers and one good one: a failure is not cached, so the next call asks again.
    EXPECT_EQ(asked, 3u);
    // Cleared so that the values checked next must come from the second call.
    free = total = 0;
    ASSERT_TRUE(run([&] { return fs->GetFreeDiskSpace("", &free, &freeTotal, &total, &error); }));
    EXPECT_EQ(free, 1610612736);
    EXPECT_EQ(total, 2147483648);
    EXPECT_EQ(requestsTo("/api/profile/quota").size(), asked);
    EXPECT_EQ(requestsTo("/api/profile/quota").back().header("Authorization"), "Bearer token-1");
}

}  // namespace
}  // namespace tse::testing
