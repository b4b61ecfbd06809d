// The cloud change monitor against the double's notification channel: the subscription and its id, polls,
// a stop from another thread, and the rules that turn one poll's events into change records.

#include <gtest/gtest.h>

#include "platform/foundation/json.h"
#include "sync/tests/tavex_fixture.h"

namespace tse::testing {
namespace {

using synckit::CFsItemChange;
using synckit::SibTermErr;

// Feeds events into the double's notification channel and checks the change records that a poll
// makes of them, together with the id cache afterwards. A test opens its connection with
// monitor(), which subscribes and fills the cache, queues events with cloud.notify and collects
// the records with poll(). Records are reduced to type and path and compared as whole lists, so
// their order and repeats count as well. New files put into the double after monitor() are unknown
// to the cache, so events about them show how the monitor treats items it has yet to see.
struct Change {
    int type;
    std::string path;
    friend bool operator==(const Change&, const Change&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Change& c) { return out << c.type << " " << c.path; }
};

class TavexMonitorTest : public TavexTest {
protected:
    // Puts the files but opens no connection, so that a test can still set the double's
    // subscription answer before monitor() runs.
    void SetUp() override {
        TavexTest::SetUp();
        cloud.putFile("/A/sub/f.dorvo", "f");
        cloud.putFile("/A/sub/deep/g.dorvo", "g");
        cloud.putFile("/B/b.dorvo", "b");
        cloud.putFile("/c.dorvo", "c");
    }

    // The monitoring connection: connected with the long-poll flag, subscribed, the cache filled.
    std::unique_ptr<TavexFS> monitor() {
        auto fs = std::make_unique<TavexFS>();
        SibTermErr error;
        EXPECT_TRUE(fs->ConnectFS(connectInfo(true), nullptr, &error)) << error.text;
        // Returns true even when the subscription answer holds no id; that failure shows as an
        // empty cache with a population error.
        EXPECT_TRUE(offMain([&] { return fs->StartMonitoring("", &error); }));
        return fs;
    }

    std::vector<Change> poll(TavexFS& fs, bool expectOk = true) {
        std::vector<CFsItemChange> changes;
        SibTermErr error;
        EXPECT_EQ(offMain([&] { return fs.GetChangedItems(&changes, &error); }), expectOk) << error.text;
        std::vector<Change> result;
        for (const auto& change : changes) result.push_back({change.type, change.path});
        return result;
    }

    std::vector<test_http::RecordedRequest> polls() {
        std::vector<test_http::RecordedRequest> found;
        for (auto& request : requestsTo("/api/notification")) {
            if (request.method == "GET") found.push_back(request);
        }
        return found;
    }

    ns::Value event(const std::string& kind, const std::string& resource, ns::Dictionary data = {}) {
        return ns::Dictionary{{"event", kind}, {"resource", resource}, {"tid", "other-client"}, {"data", std::move(data)}};
    }
    // Takes the id from the double, not the cache, so events can name items the cache has not
    // seen; the path must exist there, since the result is dereferenced directly.
    std::string collection(const std::string& path) { return "/api/v1/collections/" + *cloud.idOf(path); }
    std::string asset(const std::string& path) { return "/api/v1/assets/" + *cloud.idOf(path); }
};

TEST_F(TavexMonitorTest, TheSubscriptionIdIsReadFromTheAnswerAndEscapedInPolls) {
    struct Row {
        const char* body;
        const char* id;
        const char* sent;
    };
    // The id is escaped before it goes into the query: r 2&x is sent as r%202%26x. The last body
    // is no JSON, and its id is found all the same.
    for (const Row& row : std::vector<Row>{{R"({"registration_id":"r1"})", "r1", "registration_id=r1"},
                                           {R"({"registration_id": "r 2&x"})", "r 2&x", "registration_id=r%202%26x"},
                                           {R"(registration_id":"r3" (not JSON))", "r3", "registration_id=r3"}}) {
        SCOPED_TRACE(row.body);
        resetCache();
        cloud.setRegistrationBody(row.body, row.id);
        // Without this the double would hold a poll that has no events, and poll() would not
        // return.
        cloud.answerEmptyPolls(true);
        auto fs = monitor();
        EXPECT_FALSE(g_TavexFileList.IsEmpty());
        EXPECT_TRUE(poll(*fs).empty());
        EXPECT_NE(polls().back().target.find(row.sent), std::string::npos) << polls().back().target;
        // The next poll names the last answer's uid.
        poll(*fs);
        EXPECT_NE(polls().back().target.find("&last_notification=uid-"), std::string::npos) << polls().back().target;
    }
}

TEST_F(TavexMonitorTest, ASubscriptionWithoutIdIsThePopulationErrorOthersReport) {
    cloud.setRegistrationBody(R"({"something":"else"})", "unnamed");
    auto fs = monitor();
    EXPECT_TRUE(g_TavexFileList.IsEmpty());
    TavexFS other;
    SibTermErr error;
    EXPECT_FALSE(other.ConnectFS(connectInfo(false), nullptr, &error));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.text, "Cache is empty: Registration ID not found in longpoll post response");
    // Without a registration, stopping sends nothing.
    const std::size_t sent = cloud.server().requests().size();
    EXPECT_TRUE(offMain([&] { return fs->StopMonitoring(&error); }));
    EXPECT_EQ(cloud.server().requests().size(), sent);
}

TEST_F(TavexMonitorTest, ALostSubscriptionIsOneChannelLostRecordForTheRoot) {
    auto fs = monitor();
    // For 404 and 502 the call succeeds and hands over the loss as a record; 500 is a failed call
    // without records.
    for (int status : {404, 502}) {
        cloud.answerNext({test_http::Answer::text(status, "gone")});
        EXPECT_EQ(poll(*fs), (std::vector<Change>{{CFsItemChange::channelLost, ""}})) << status;
    }
    cloud.answerNext({test_http::Answer::text(500, "down")});
    EXPECT_TRUE(poll(*fs, false).empty());
}

TEST_F(TavexMonitorTest, AStopFromAnotherThreadFreesAWaitingPoll) {
    auto fs = monitor();
    const std::size_t before = cloud.server().requests().size();
    bool answered = true;
    std::thread polling([&] {
        std::vector<CFsItemChange> changes;
        SibTermErr error;
        answered = fs->GetChangedItems(&changes, &error);
    });
    // The poll is held by the double once it has been read.
    ASSERT_TRUE(cloud.server().waitForRequests(before + 1, 60));
    SibTermErr error;
    EXPECT_TRUE(offMain([&] { return fs->StopMonitoring(&error); })) << error.text;
    // Returns once the poll has been freed; what the freed call returned is left open. The join
    // also has to come before the locals that the thread uses go away.
    polling.join();
    EXPECT_EQ(cloud.subscriptionCount(), 0u);
    auto deletes = requestsTo("/api/notification");
    EXPECT_EQ(deletes.back().method, "DELETE");
    (void)answered;

    // Unsubscribing again sends nothing.
    const std::size_t sent = cloud.server().requests().size();
    EXPECT_TRUE(offMain([&] { return fs->StopMonitoring(&error); }));
    EXPECT_EQ(cloud.server().requests().size(), sent);
}

TEST_F(TavexMonitorTest, AJobBeingStoppedStillEndsItsSubscription) {
    auto fs = monitor();
    synckit::ICopyProgress stopping;
    // The stop is requested before the unsubscribing, which must go out regardless; afterwards the
    // progress must be back to heeding stops.
    stopping.cbSetStop();
    fs->SetProgress(&stopping);
    SibTermErr error;
    EXPECT_TRUE(offMain([&] { return fs->StopMonitoring(&error); })) << error.text;
    EXPECT_EQ(cloud.subscriptionCount(), 0u);
    EXPECT_FALSE(stopping.cbIsIgnoringStop());
    // stopping is declared after fs and so destroyed before it; the connection must not keep the
    // pointer.
    fs->SetProgress(nullptr);
}

TEST_F(TavexMonitorTest, DeletionsBringOneFreeSpaceRecordFirst) {
    auto fs = monitor();
    const std::string c = asset("/c.dorvo");
    const std::string b = asset("/B/b.dorvo");
    cloud.notify(event("delete", c));
    cloud.notify(event("delete", b));
    // Two deletions give a single record of type 7, ahead of both records of type 1.
    EXPECT_EQ(poll(*fs), (std::vector<Change>{{7, ""}, {1, "/c.dorvo"}, {1, "/B/b.dorvo"}}));
    EXPECT_EQ(idOf("/c.dorvo"), "");
    EXPECT_EQ(idOf("/B/b.dorvo"), "");
}

TEST_F(TavexMonitorTest, TheEchoOfAnOwnUploadReportsNothing) {
    auto fs = monitor();
    const std::string local = ns::paths::dataRoot() + "/up.dorvo";
    std::ofstream(local) << "uploaded";
    synckit::GsFileToRead source{local, 0, 0, 0};
    SibTermErr error;
    ASSERT_TRUE(offMain([&] { return fs->UploadFile(source, "/B/up.dorvo", &error); })) << error.text;
    const std::string id = idOf("/B/up.dorvo");
    EXPECT_TRUE(g_TavexFileList.Find(id)->hasOwnChange(kOwnChangeCreated));
    // No event is queued by hand here: the double announces the upload itself, and the created
    // mark lets the poll recognize it. The poll uses the mark up.
    EXPECT_TRUE(poll(*fs).empty());
    EXPECT_FALSE(g_TavexFileList.Find(id)->hasOwnChange(kOwnChangeCreated));
}

TEST_F(TavexMonitorTest, AFolderMovedInByAnotherClientReportsItsTreeBothWays) {
    auto fs = monitor();
    // The event alone announces the move. The double keeps its tree, so the ids can still be
    // looked up there by the old paths.
    cloud.notify(event("update", collection("/B"), ns::Dictionary{{"detail", "resource_added"}, {"uri", collection("/A/sub")}}));
    // Old paths come with contents before their folder, new paths with the folder before its
    // contents, so that a reader going through them in order can empty a folder before removing it
    // and create one before filling it.
    EXPECT_EQ(poll(*fs), (std::vector<Change>{{3, "/A/sub/f.dorvo"},
                                              {3, "/A/sub/deep/g.dorvo"},
                                              {3, "/A/sub/deep"},
                                              {3, "/A/sub"},
                                              {4, "/B/sub"},
                                              {4, "/B/sub/f.dorvo"},
                                              {4, "/B/sub/deep"},
                                              {4, "/B/sub/deep/g.dorvo"}}));
    EXPECT_EQ(idOf("/B/sub/deep/g.dorvo"), *cloud.idOf("/A/sub/deep/g.dorvo"));
    EXPECT_EQ(idOf("/A/sub"), "");
}

TEST_F(TavexMonitorTest, RenamesToNamesThatCannotBePathsReportOnlyTheOldPath) {
    auto fs = monitor();
    cloud.notify(event("update", asset("/c.dorvo") + "/metadata/name", ns::Dictionary{{"value", "d.dorvo"}}));
    EXPECT_EQ(poll(*fs), (std::vector<Change>{{3, "/c.dorvo"}, {4, "/d.dorvo"}}));
    // A name with a slash or the name .. would lead to another place in the tree, so there is no
    // new path to report and the item leaves the cache.
    for (const auto& [name, path] : std::vector<std::pair<std::string, std::string>>{{"a/b", "/B/b.dorvo"}, {"..", "/A/sub/f.dorvo"}}) {
        SCOPED_TRACE(name);
        cloud.notify(event("update", asset(path) + "/metadata/name", ns::Dictionary{{"value", name}}));
        EXPECT_EQ(poll(*fs), (std::vector<Change>{{3, path}}));
        EXPECT_EQ(idOf(path), "");
        EXPECT_EQ(g_TavexFileList.Find(*cloud.idOf(path)), nullptr);
    }
}

TEST_F(TavexMonitorTest, AContentChangeReportsTwiceAndQuotaOnce) {
    auto fs = monitor();
    cloud.putFile("/c.dorvo", "changed elsewhere", 1'700'000'700);
    cloud.notify(event("update", asset("/c.dorvo")));
    cloud.notify(event("update", "/api/v1/profile/quota", ns::Dictionary{{"storage_used", "1.5"}, {"storage_quota", "2"}}));
    cloud.notify(event("update", "/api/v1/profile/quota", ns::Dictionary{{"storage_used", "1"}, {"storage_quota", "2"}}));
    // Two quota events make one record, which bears the path of the file change before them.
    EXPECT_EQ(poll(*fs), (std::vector<Change>{{2, "/c.dorvo"}, {2, "/c.dorvo"}, {7, "/c.dorvo"}}));
    EXPECT_EQ(g_TavexFileList.Find(idOf("/c.dorvo"))->modTime, 1'700'000'700);
    std::int64_t free = 0;
    std::int64_t total = 0;
    ASSERT_TRUE(g_TavexFileList.GetQuotaCache(&free, &total));
    // The later event counts: 2 - 1 = 1, times 2^30 bytes; the first would have left 0.5.
    EXPECT_EQ(free, std::int64_t(1) << 30);
    EXPECT_EQ(total, std::int64_t(2) << 30);
    cloud.notify(event("update", "/api/v1/profile/quota", ns::Dictionary{{"storage_used", "x"}, {"storage_quota", "2"}}));
    EXPECT_TRUE(poll(*fs).empty());
    // A value that is no number drops the cached quota rather than leaving the old one in place.
    EXPECT_FALSE(g_TavexFileList.GetQuotaCache(&free, &total));
}

TEST_F(TavexMonitorTest, ARestoreUnderAnUncachedFolderIsSkipped) {
    auto fs = monitor();
    cloud.putFile("/Later/r.dorvo", "r");
    cloud.notify(event("update", asset("/Later/r.dorvo") + "/metadata/trashed", ns::Dictionary{{"value", "false"}}));
    EXPECT_TRUE(poll(*fs).empty());
    EXPECT_EQ(g_TavexFileList.Find(*cloud.idOf("/Later/r.dorvo")), nullptr);

    // Under a cached folder it comes back.
    cloud.putFile("/B/back.dorvo", "back");
    cloud.notify(event("update", asset("/B/back.dorvo") + "/metadata/trashed", ns::Dictionary{{"value", "false"}}));
    EXPECT_EQ(poll(*fs), (std::vector<Change>{{0, "/B/back.dorvo"}}));
    EXPECT_EQ(idOf("/B/back.dorvo"), *cloud.idOf("/B/back.dorvo"));
}

TEST_F(TavexMonitorTest, APollWithAFailingEventHandsOverALostChannelAndRelistsTheAccount) {
    auto fs = monitor();
    cloud.notify(event("delete", asset("/c.dorvo")));
    cloud.notify(event("update", "/api/v1/assets/unknown-id"));
    // The valid deletion is not reported on its own: the unknown id fails the poll as a whole, and
    // the one record of type 9 stands for both events.
    EXPECT_EQ(poll(*fs), (std::vector<Change>{{9, ""}}));
    EXPECT_TRUE(g_TavexFileList.IsEmpty());
}

}  // namespace
}  // namespace tse::testing
