// The id cache: filling it from sync-index fixtures served by the cloud double, path and id lookups,
// removal and renaming, own transactions on a manual clock, the quota cache and the read-block rule.

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/json.h"
#include "sync/tavex_settings.h"
#include "sync/tests/tavex_fixture.h"

namespace tse::testing {
namespace {

using synckit::SibTermErr;

// Builds one folder element in the shape the index serves. The id is written in its full URL form,
// while the tests look the entry up by the last segment alone: "/api/sync/directories/f1" is
// cached as "f1". Children are nested whole inside the element, so one call can describe a
// subtree.
ns::Value folderNode(const std::string& id, const std::string& name, ns::Array children = {}) {
    return ns::Dictionary{{"id", "/api/sync/directories/" + id},
                          {"name", name},
                          {"type", "application/vnd.tavex.driftcell.collection"},
                          {"modified", "2013-05-01T10:20:30+00:00"},
                          {"created", "2013-04-01T00:00:00+00:00"},
                          {"children", std::move(children)}};
}

// The date is deliberately in the HTTP form here and in ISO form in "created", so one population
// has to read both. Either flag drops its key altogether: without "created" the entry still loads
// with a substitute time, without "size" the whole population is refused.
ns::Value fileNode(const std::string& id, const std::string& name, bool withCreated = true, bool withSize = true) {
    ns::Dictionary node{{"id", "/api/sync/files/" + id}, {"name", name}, {"modified", "Wed, 01 May 2013 10:20:30 GMT"}};
    if (withCreated) node["created"] = "2013-04-01T00:00:00Z";
    if (withSize) node["size"] = 42;
    return node;
}

// The root differs from other folders in its empty name and in the extra "gsdata" key, which
// carries the id of the state folder. That folder is listed as a second top-level element beside
// the root, so a complete index is an array of the two.
ns::Value rootNode(ns::Array children) {
    ns::Value root = folderNode("root", "", std::move(children));
    root.mutableDictionary()["gsdata"] = "/api/sync/directories/gs";
    return root;
}

// The cache under test is the global g_TavexFileList, so tests share it and fill it in one of two
// ways: populateFrom goes through the server double and the parser, enterTree writes entries
// directly when only lookups and edits matter.
class TavexFileListTest : public TavexTest {
protected:
    // The double answers the index with this fixture; the population runs on a long-poll connection.
    bool populateFrom(const ns::Value& index, SibTermErr* error, std::string* text) {
        // The route has to be in place before the population asks for the index. Each call serves
        // its own fixture, which lets one test run through several indexes.
        cloud.server().route("/api/sync/index", test_http::Answer::text(200, ns::dataFromJson(index).value_or(""),
                                                                         {{"Content-Type", "application/json"}}));
        TavexFS fs;
        EXPECT_TRUE(fs.ConnectFS(connectInfo(true), nullptr, error)) << error->text;
        // The population runs off the main thread, and without the cache lock held by this caller.
        // Its result is kept in ok so that the flag below is cleared after a failure as well as
        // after a success.
        bool ok = offMain([&] { return g_TavexFileList.PopulateAccount(fs, nullptr, error, text); });
        std::lock_guard lock(g_TavexFileList.Lock());
        g_TavexFileList.populationInProgress = false;
        return ok;
    }

    // A small tree entered directly: / (r), /A (a), /A/Doc (d), /A/Same twice (s1 deleted by us, s2).
    void enterTree() {
        // The root needs the explicit isRoot mark and has no parents. That is why a relationship
        // check on "r" later reports it as orphaned.
        CFileInfoTavexEx root;
        root.isRoot = true;
        root.attributes = synckit::kAttrFolder;
        g_TavexFileList.SetAt("r", root);
        auto add = [](const std::string& id, const std::string& parent, const std::string& name, int attributes) {
            CFileInfoTavexEx info;
            info.name = name;
            info.attributes = attributes;
            info.parents = {parent};
            g_TavexFileList.SetAt(id, info);
            // The link is stored on both sides: the child names its parent and the parent lists
            // the child. A parent must therefore be entered before its children, as "b" is before
            // "bd".
            g_TavexFileList[parent].children.push_back(id);
        };
        add("a", "r", "A", synckit::kAttrFolder);
        add("d", "a", "Doc", synckit::kAttrFile);
        add("s1", "a", "Same", synckit::kAttrFile);
        add("s2", "a", "Same", synckit::kAttrFile);
        add("b", "a", "B", synckit::kAttrFolder);
        add("bd", "b", "deep", synckit::kAttrFile);
        // The literal is split because a hex escape takes in every hex digit that follows it, and
        // the "b" and "e" of "ber" would count as such digits.
        add("u", "a", "\xC3\x9C" "ber", synckit::kAttrFile);
        // The entry stays in the cache and in the child list of "a"; the recorded deletion alone
        // makes the path lookup pass over s1 and answer s2 for "/A/Same".
        g_TavexFileList["s1"].addOwnChange(kOwnChangeDeleted);
    }
};

TEST_F(TavexFileListTest, ThePopulationEntersTheIndexWithTheStateFolderUnderTheRoot) {
    ns::Value index = ns::Array{
        rootNode({folderNode("f1", "Pages", {fileNode("p1", "one.dorvo", false), folderNode("f2", "Deeper", {fileNode("p2", "two.dorvo")})}),
                  fileNode("p3", "top.dorvo")}),
        folderNode("gs", "gsdata_collection", {fileNode("st", "job.state.json")}),
    };
    SibTermErr error;
    std::string text;
    ASSERT_TRUE(populateFrom(index, &error, &text)) << text;

    struct Row {
        const char* path;
        const char* id;
    };
    // The third nested row changes the case of both folder names, and the last two reach the state
    // folder by its cache name "_gsdata_" although the index calls it "gsdata_collection".
    for (const Row& row : std::vector<Row>{{"", "root"},
                                           {"/Pages", "f1"},
                                           {"/Pages/one.dorvo", "p1"},
                                           {"/pages/DEEPER/two.dorvo", "p2"},
                                           {"/top.dorvo", "p3"},
                                           {"/_gsdata_", "gs"},
                                           {"/_gsdata_/job.state.json", "st"}}) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(idOf(row.path), row.id);
    }
    // Eight entries: root, f1, p1, f2, p2, p3, gs and st. The state folder and its file count like
    // the others.
    EXPECT_EQ(g_TavexFileList.GetCount(), 8u);
    const CFileInfoTavexEx* one = g_TavexFileList.Find("p1");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->path, "/Pages/one.dorvo");
    EXPECT_EQ(one->size, 42);
    // 1 May 2013, 10:20:30 GMT in Unix seconds. The same check on p2 below gives midnight UTC on 1
    // April 2013, from its "created" value.
    EXPECT_EQ(one->modTime, 1367403630);
    // Without "created", the creation time is the modification time.
    EXPECT_EQ(one->createTime, one->modTime);
    EXPECT_EQ(g_TavexFileList.Find("p2")->createTime, 1364774400);
    EXPECT_EQ(g_TavexFileList.Find("gs")->name, "_gsdata_");
    EXPECT_TRUE(g_TavexFileList.Find("f2")->isFolder());
    std::string path;
    // The path is put together from the names as listed, so it has "Pages/Deeper" even though the
    // lookup above asked for "pages/DEEPER".
    ASSERT_TRUE(g_TavexFileList.GetPathFromId("p2", &path, &text));
    EXPECT_EQ(path, "/Pages/Deeper/two.dorvo");
}

TEST_F(TavexFileListTest, BadIndexesFailThePopulationAndLeaveTheCacheEmpty) {
    // A well-formed state folder shared by the rows that need one, so that each of those rows
    // fails for the reason it names and not for a lacking second element.
    ns::Value gsdata = folderNode("gs", "gsdata_collection");
    struct Case {
        const char* what;
        ns::Value index;
        int code;
        const char* text;
    };
    // The texts are compared exactly. The two unusable ids matter because an id becomes part of a
    // request path: "x?delete=yes" would add a query to it and ".." would name the folder above.
    std::vector<Case> cases{
        {"a file without size", ns::Array{rootNode({fileNode("p1", "a.dorvo", true, false)}), gsdata}, 11,
         "couldn't get size from listing"},
        {"no root element", ns::Array{folderNode("x", "other"), gsdata}, 11, "JSON response should have both root elements"},
        {"one element", ns::Array{gsdata}, 11, "JSON response count does not match"},
        {"not an array", ns::Dictionary{{"a", 1}}, 11, "JSON response should have two root elements"},
        {"an id with a query", ns::Array{rootNode({fileNode("x?delete=yes", "a.dorvo")}), gsdata}, 11,
         "unusable id in listing: /api/sync/files/x?delete=yes"},
        {"an id of two dots", ns::Array{rootNode({fileNode("..", "a.dorvo")}), gsdata}, 11,
         "unusable id in listing: /api/sync/files/.."},
        {"an unexpected id", ns::Array{rootNode({ns::Dictionary{{"id", "/api/other/1"}, {"name", "n"}}}), gsdata}, 11,
         "unexpected id: /api/other/1"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an empty cache, so the emptiness check at the end of the loop
        // speaks for this row's failed population, including rows where the root comes before the
        // bad element.
        resetCache();
        SibTermErr error;
        std::string text;
        EXPECT_FALSE(populateFrom(c.index, &error, &text));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(g_TavexFileList.IsEmpty());
    }
}

TEST_F(TavexFileListTest, NamesThatCouldLeaveTheirFolderAreLeftOut) {
    ns::Value index = ns::Array{rootNode({fileNode("p1", ".."), fileNode("p2", "a\\b"), fileNode("p3", "."),
                                          fileNode("p4", "kept.dorvo")}),
                                folderNode("gs", "gsdata_collection")};
    SibTermErr error;
    std::string text;
    // An unusable name costs its own entry and a log line; the population as a whole still
    // succeeds, unlike an unusable id.
    ASSERT_TRUE(populateFrom(index, &error, &text)) << text;
    EXPECT_EQ(g_TavexFileList.Find("p1"), nullptr);
    EXPECT_EQ(g_TavexFileList.Find("p2"), nullptr);
    EXPECT_EQ(g_TavexFileList.Find("p3"), nullptr);
    EXPECT_EQ(idOf("/kept.dorvo"), "p4");
    // The skipped files must be gone from the child list too, because a listed child without an
    // entry makes later lookups fail. The state folder is linked after the root's own children.
    EXPECT_EQ(g_TavexFileList.Find("root")->children, (std::vector<std::string>{"p4", "gs"}));
    EXPECT_NE(kitLog().find("unusable name"), std::string::npos);
}

TEST_F(TavexFileListTest, PathsResolveCaseInsensitivelyPassingOverOwnDeletions) {
    // A non-empty start value shows that a failed lookup clears the output instead of leaving it
    // alone.
    std::string id = "unchanged";
    EXPECT_EQ(g_TavexFileList.GetIdFromPath("", &id), 0);
    EXPECT_EQ(id, "");
    enterTree();
    struct Row {
        const char* path;
        int result;
        const char* id;
    };
    // The result says whether the lookup could be carried out, the id whether something was found:
    // 1 with an empty id means a sound cache without such a path. A doubled leading slash is
    // accepted, a trailing one finds nothing. The id variable is reused across rows, so "/A/"
    // after "u" also proves it is cleared.
    for (const Row& row : std::vector<Row>{{"", 1, "r"},
                                           {"/A", 1, "a"},
                                           {"/a/doc", 1, "d"},
                                           {"//A/Doc", 1, "d"},
                                           {"/A/Same", 1, "s2"},
                                           {"/A/b/DEEP", 1, "bd"},
                                           {"/a/\xC3\xBC" "BER", 1, "u"},
                                           {"/A/", 1, ""},
                                           {"/A/missing", 1, ""},
                                           {"/missing/Doc", 1, ""}}) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(g_TavexFileList.GetIdFromPath(row.path, &id), row.result);
        EXPECT_EQ(id, row.id);
    }
    // A listed child missing from the map makes the lookup fail.
    g_TavexFileList["a"].children.push_back("ghost");
    // "/A/missing" gave 1 above; the same kind of miss gives 0 now, since with an unresolved child
    // the cache can't say that the name is absent.
    EXPECT_EQ(g_TavexFileList.GetIdFromPath("/A/nothing", &id), 0);
}

TEST_F(TavexFileListTest, RemovingAndRenamingKeepTheTreeWhole) {
    enterTree();
    std::string error;
    EXPECT_FALSE(g_TavexFileList.RemoveById("r", &error));
    EXPECT_EQ(error, "can't remove root");
    EXPECT_FALSE(g_TavexFileList.RemoveById("nope", &error));
    EXPECT_EQ(error, "id nope not found");

    // Renaming a folder has to reach the stored paths below it at every depth: "bd" goes from
    // "/A/B/deep" to "/Renamed/B/deep" though its own name is unchanged.
    ASSERT_TRUE(g_TavexFileList.RenameAssetById("a", "Renamed", &error)) << error;
    EXPECT_EQ(g_TavexFileList.Find("bd")->path, "/Renamed/B/deep");
    EXPECT_EQ(g_TavexFileList.Find("d")->path, "/Renamed/Doc");
    EXPECT_EQ(idOf("/renamed/b/deep"), "bd");
    EXPECT_FALSE(g_TavexFileList.RenameAssetById("a", "x/y", &error));
    EXPECT_EQ(error, "New Name 'x/y' is invalid");
    EXPECT_FALSE(g_TavexFileList.RenameAssetById("r", "x", &error));
    EXPECT_EQ(error, "can't rename root");

    // Removing a folder takes its contents with it and unlinks it from its parent. Of the eight
    // entries "b" and "bd" go, which leaves six; the refused calls above removed nothing.
    ASSERT_TRUE(g_TavexFileList.RemoveById("b", &error)) << error;
    EXPECT_EQ(g_TavexFileList.Find("b"), nullptr);
    EXPECT_EQ(g_TavexFileList.Find("bd"), nullptr);
    EXPECT_FALSE(g_TavexFileList.Find("a")->hasChild("b"));
    EXPECT_EQ(g_TavexFileList.GetCount(), 6u);
}

TEST_F(TavexFileListTest, RelationshipsAndPathsReportWhatIsMissing) {
    enterTree();
    SibTermErr code;
    std::string error;
    EXPECT_TRUE(g_TavexFileList.CheckRelationships("bd", &code, &error));
    struct Row {
        const char* id;
        int code;
        const char* text;
    };
    for (const Row& row : std::vector<Row>{{"", 11, "Empty ID"}, {"zz", 11, "ID not in the cache"}, {"r", 11, "orphaned file in cache"}}) {
        SCOPED_TRACE(row.id);
        code.clear();
        EXPECT_FALSE(g_TavexFileList.CheckRelationships(row.id, &code, &error));
        EXPECT_EQ(code.code, row.code);
        EXPECT_EQ(error, row.text);
    }
    std::string path;
    EXPECT_FALSE(g_TavexFileList.GetPathFromId("zz", &path, &error));
    EXPECT_EQ(error, "couldn't retrieve file info for id zz");
    // Breaks the chain one level above the item. The path is built from the item upwards, so the
    // message shows "/B/deep", the part gathered before the parent "gone" could not be found.
    g_TavexFileList["b"].parents = {"gone"};
    EXPECT_FALSE(g_TavexFileList.GetPathFromId("bd", &path, &error));
    EXPECT_EQ(error, "parentid gone not found, current path=/B/deep");
    code.clear();
    EXPECT_FALSE(g_TavexFileList.CheckRelationships("bd", &code, &error));
    // A broken link higher up has a code of its own, 7, apart from the 11 given when the id itself
    // is empty, unknown or without a parent.
    EXPECT_EQ(code.code, 7);
}

TEST_F(TavexFileListTest, OwnTransactionsAreForgottenAfterFifteenMinutesOnTheMonotonicClock) {
    auto clock = std::make_shared<ns::ManualClock>(5000);
    g_TavexFileList.SetClockForTesting(clock);
    g_TavexFileList.AddTransaction("t1", "item1");
    g_TavexFileList.AddTransaction("t2", "item2");
    EXPECT_TRUE(g_TavexFileList.IsMyOwnTransaction("t1", "item1"));
    // An empty item id asks about the transaction id alone, so the refusal here comes from "t3"
    // not having been added.
    EXPECT_FALSE(g_TavexFileList.IsMyOwnTransaction("t3", ""));
    // Exactly the lifetime has passed and t2 is still known; one second more and the cleanup drops
    // both entries.
    clock->advance(kTransactionLifetime);
    EXPECT_TRUE(g_TavexFileList.IsMyOwnTransaction("t2", ""));
    clock->advance(1);
    g_TavexFileList.CleanupOldTids();
    EXPECT_EQ(g_TavexFileList.TransactionCount(), 0u);
    EXPECT_FALSE(g_TavexFileList.IsMyOwnTransaction("t1", ""));
    // Both were notified, so no warning.
    EXPECT_EQ(kitLog().find("No notification"), std::string::npos);

    g_TavexFileList.AddTransaction("t4", "item4");
    g_TavexFileList.AddTransaction("t4", "item4");
    EXPECT_NE(kitLog().find("transaction id added twice: t4"), std::string::npos);
    // t4 was added but not asked about, so its expiry is logged. The clock counts in seconds and
    // the message in milliseconds: 900 + 0.5 seconds gives 900500 ms.
    clock->advance(kTransactionLifetime + 0.5);
    g_TavexFileList.CleanupOldTids();
    EXPECT_NE(kitLog().find("Warning: No notification for tid=t4 in 900500 ms"), std::string::npos);
}

TEST_F(TavexFileListTest, TheQuotaCacheTakesNewerFiguresAndCanBeInvalidated) {
    std::int64_t free = 0;
    std::int64_t total = 0;
    EXPECT_FALSE(g_TavexFileList.GetQuotaCache(&free, &total));
    EXPECT_TRUE(g_TavexFileList.SetQuotaCache(10, 20, 5));
    ASSERT_TRUE(g_TavexFileList.GetQuotaCache(&free, &total));
    EXPECT_EQ(free, 10);
    EXPECT_EQ(total, 20);
    // The third argument orders the figures: after 5, a 4 is refused, while a second 5 is accepted
    // and replaces the free figure with 11.
    EXPECT_FALSE(g_TavexFileList.SetQuotaCache(1, 2, 4));
    EXPECT_TRUE(g_TavexFileList.SetQuotaCache(11, 20, 5));
    g_TavexFileList.GetQuotaCache(&free, &total);
    EXPECT_EQ(free, 11);
    // A stamp of -1 empties the quota cache and also forgets the old stamp, which is why the 0
    // that follows is accepted although it is below 5.
    EXPECT_TRUE(g_TavexFileList.SetQuotaCache(0, 0, -1));
    EXPECT_FALSE(g_TavexFileList.GetQuotaCache(&free, &total));
    EXPECT_TRUE(g_TavexFileList.SetQuotaCache(1, 2, 0));
    EXPECT_TRUE(g_TavexFileList.GetQuotaCache(&free, &total));
}

TEST(TavexSettings, TheReadBlockRule) {
    struct Row {
        const char* text;
        int bytes;
    };
    // An out-of-range number falls back to 1024 and is not moved to the nearest bound: 16 and
    // 20000 both give 1024, while 32 and 16384 are taken as they are. Text that is no number gives
    // 1024 too, and "off" in either case gives 0.
    for (const Row& row : std::vector<Row>{{"", 1024}, {"off", 0}, {"OFF", 0}, {"16", 1024}, {"4096", 4096}, {"20000", 1024},
                                           {"32", 32}, {"16384", 16384}, {"abc", 1024}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CsReadBlockSizeFromText(row.text), row.bytes);
    }
    // The loopback host gets plain http with its port kept, which suits a local test server; the
    // named host gets https.
    EXPECT_EQ(CsBaseUrlForHost("127.0.0.1:8080"), "http://127.0.0.1:8080");
    EXPECT_EQ(CsBaseUrlForHost("cloud.example.com"), "https://cloud.example.com");
}

}  // namespace
}  // namespace tse::testing
