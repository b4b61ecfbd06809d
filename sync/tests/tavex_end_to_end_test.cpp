// A device folder synchronised with the cloud double through the kit and the cloud file system, as the job
// runner does it: one long-poll connection fills the id cache, the job runs on a thread of its own with its
// change monitor subscribed, and the cache is emptied when the job ends.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <tuple>

#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/sync_job.h"
#include "platform/synckit/tests/sync_test_support.h"
#include "sync/tests/tavex_fixture.h"
#include "testing/http_server/hostile_answers.h"

namespace tse::testing {
namespace {

using Tree = std::map<std::string, std::string>;
using synckit_test::readTree;
using synckit_test::writeText;

class TavexEndToEndTest : public TavexTest {
protected:
    void SetUp() override {
        TavexTest::SetUp();
        RegisterTavexFS();
        left = synckit_test::freshFolder("device");
    }
    void TearDown() override {
        synckit::FileSysLib::Unregister("tsvf");
        TavexTest::TearDown();
    }

    bool runJob() {
        bool ok = false;
        std::thread worker([&] {
            {
                TavexFS preparer;
                synckit::SibTermErr connectError;
                if (!preparer.ConnectFS(connectInfo(true), nullptr, &connectError)) {
                    errorText = connectError.text;
                    return;
                }
                std::string text;
                bool populated = g_TavexFileList.PopulateAccount(preparer, nullptr, &error, &text);
                {
                    std::lock_guard lock(g_TavexFileList.Lock());
                    g_TavexFileList.populationInProgress = false;
                }
                if (!populated) {
                    errorText = text;
                    return;
                }
            }
            synckit::CSyncJobFromList job;
            job.SetName("cloud job");
            job.SetDir(0, "file://" + left);
            job.SetDir(1, accountUrl());
            job.ConnectInfo(1).user = "token-1";
            job.Options().SetDefaults(synckit::kDirTwoWay);
            job.SetNowForTesting([] { return std::time_t(1'700'000'000); });
            progress.reset();
            job.SetProgress(&progress);
            ok = synckit::GsRunWorker(job, nullptr, &error, &errorText);
            g_TavexFileList.RemoveAll();
        });
        worker.join();
        return ok;
    }

    std::vector<std::tuple<int, int, std::string>> starts() const {
        std::vector<std::tuple<int, int, std::string>> found;
        for (const auto& event : progress.items) {
            if (event.start) found.emplace_back(event.side, event.opcode, event.path);
        }
        return found;
    }

    std::string left;
    synckit::SibTermErr error;
    std::string errorText;
    synckit_test::RecordingProgress progress;
};

TEST_F(TavexEndToEndTest, APageGoesUpAnotherComesDownAndEditsFollow) {
    writeText(left, "/Sketches/page.dorvo", "drawn on the device", 1'700'000'000);
    cloud.putFile("/from cloud.dorvo", "drawn elsewhere", 1'700'000'500);
    ASSERT_TRUE(runJob()) << errorText;
    const Tree both{{"/Sketches/", ""}, {"/Sketches/page.dorvo", "drawn on the device"}, {"/from cloud.dorvo", "drawn elsewhere"}};
    EXPECT_EQ(readTree(left), both);
    EXPECT_EQ(cloud.tree(), both);
    struct stat status {};
    ASSERT_EQ(::stat((left + "/from cloud.dorvo").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 1'700'000'500);
    // The job subscribed for changes and ended its subscription.
    EXPECT_EQ(requestsTo("/api/notification").front().method, "POST");
    EXPECT_EQ(cloud.subscriptionCount(), 0u);
    EXPECT_TRUE(g_TavexFileList.IsEmpty());

    // An edit on each side, a rename on the device, a deletion in the cloud.
    writeText(left, "/Sketches/page.dorvo", "edited on the device", 1'700'001'000);
    cloud.putFile("/from cloud.dorvo", "edited in the cloud", 1'700'001'500);
    ASSERT_TRUE(runJob()) << errorText;
    EXPECT_EQ(cloud.fileContent("/Sketches/page.dorvo"), "edited on the device");
    EXPECT_EQ(readTree(left)["/from cloud.dorvo"], "edited in the cloud");
    EXPECT_EQ(readTree(left), cloud.tree());

    synckit_test::removeItem(left, "/from cloud.dorvo");
    ASSERT_TRUE(runJob()) << errorText;
    EXPECT_EQ(cloud.tree(), (Tree{{"/Sketches/", ""}, {"/Sketches/page.dorvo", "edited on the device"}}));
    EXPECT_EQ(readTree(left), cloud.tree());
}

TEST_F(TavexEndToEndTest, AnExpiredTokenFailsTheJobAndTheNextJobCompletes) {
    writeText(left, "/a.dorvo", "a");
    cloud.setToken("token-2");
    EXPECT_FALSE(runJob());
    EXPECT_EQ(error.code, 2) << errorText;
    EXPECT_EQ(errorText.find("token-1"), std::string::npos);
    cloud.setToken("token-1");
    ASSERT_TRUE(runJob()) << errorText;
    EXPECT_EQ(cloud.tree(), (Tree{{"/a.dorvo", "a"}}));
}

// The cloud folds case; the device does not. Names that meet there are kept apart: the device's file that
// would take a name the cloud already gives another steps aside under a conflict name, and both go up.
TEST_F(TavexEndToEndTest, NamesThatDifferOnlyInCaseAreKeptApart) {
    const std::string copy = "/" + synckit_test::conflictCopyName("case", ".dorvo");
    struct CaseRow {
        const char* name;
        std::function<void()> arrange;
        Tree expected;
        std::string stepsAside;
    };
    std::vector<CaseRow> rows = {
        {"both new on the device",
         [this] {
             writeText(left, "/Case.dorvo", "upper");
             writeText(left, "/case.dorvo", "lower");
         },
         {{"/Case.dorvo", "upper"}, {copy, "lower"}}, "/case.dorvo"},
        {"one in the cloud, the other new on the device",
         [this] {
             cloud.putFile("/Case.dorvo", "in the cloud");
             writeText(left, "/case.dorvo", "on the device");
         },
         {{"/Case.dorvo", "in the cloud"}, {copy, "on the device"}}, "/case.dorvo"},
        {"in step, then a second one on the device",
         [this] {
             writeText(left, "/case.dorvo", "first");
             ASSERT_TRUE(runJob()) << errorText;
             writeText(left, "/Case.dorvo", "second");
         },
         {{"/case.dorvo", "first"}, {"/" + synckit_test::conflictCopyName("Case", ".dorvo"), "second"}}, "/Case.dorvo"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(left);
        std::filesystem::create_directories(left);
        for (const auto& [path, content] : cloud.tree()) cloud.removeFile(path);
        row.arrange();
        ASSERT_TRUE(runJob()) << errorText;
        EXPECT_EQ(readTree(left), row.expected);
        EXPECT_EQ(cloud.tree(), row.expected);
        const auto started = starts();
        EXPECT_EQ(std::ranges::count(started, std::tuple<int, int, std::string>{0, synckit::kOpConflictCopy, row.stepsAside}), 1);
        ASSERT_TRUE(runJob()) << errorText;
        EXPECT_TRUE(progress.items.empty()) << "a further job found work";
    }
}

// A page renamed or moved on the device is moved in the cloud: the same cloud file under its new name.
TEST_F(TavexEndToEndTest, ARenameOnTheDeviceMovesTheCloudFile) {
    writeText(left, "/Sketches/page.dorvo", "drawn");
    ASSERT_TRUE(runJob()) << errorText;
    const std::string id = *cloud.idOf("/Sketches/page.dorvo");
    std::filesystem::create_directories(left + "/Kept");
    std::filesystem::rename(left + "/Sketches/page.dorvo", left + "/Kept/Page one.dorvo");
    const std::size_t before = cloud.server().requests().size();
    ASSERT_TRUE(runJob()) << errorText;
    EXPECT_EQ(cloud.tree(), (Tree{{"/Sketches/", ""}, {"/Kept/", ""}, {"/Kept/Page one.dorvo", "drawn"}}));
    EXPECT_EQ(cloud.idOf("/Kept/Page one.dorvo"), id);
    EXPECT_EQ(starts(), (std::vector<std::tuple<int, int, std::string>>{{1, synckit::kOpCreate, "/Kept"},
                                                                        {1, synckit::kOpMove, "/Sketches/page.dorvo"}}));
    const auto requests = cloud.server().requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
        const auto& request = requests[i];
        EXPECT_FALSE(request.method == "POST" && request.path() == "/api/sync/files") << "uploaded again";
        EXPECT_FALSE(request.method == "DELETE" && request.path().starts_with("/api/sync/")) << request.target;
    }
    ASSERT_TRUE(runJob()) << errorText;
    EXPECT_TRUE(progress.items.empty());

    // A rename of the case only: the cloud, which takes both names for one, renames its file.
    std::filesystem::rename(left + "/Kept/Page one.dorvo", left + "/Kept/page ONE.dorvo");
    ASSERT_TRUE(runJob()) << errorText;
    EXPECT_EQ(cloud.tree(), (Tree{{"/Sketches/", ""}, {"/Kept/", ""}, {"/Kept/page ONE.dorvo", "drawn"}}));
    EXPECT_EQ(cloud.idOf("/Kept/page ONE.dorvo"), id);
    EXPECT_EQ(starts(), (std::vector<std::tuple<int, int, std::string>>{{1, synckit::kOpMove, "/Kept/Page one.dorvo"}}));
    ASSERT_TRUE(runJob()) << errorText;
    EXPECT_TRUE(progress.items.empty());
}

// A deletion on the device holds only for the cloud version it saw: one saved in the cloud after the job
// looked stays, and comes down in the same job.
TEST_F(TavexEndToEndTest, ACloudVersionNewerThanTheDeletionComesDown) {
    writeText(left, "/page.dorvo", "seen");
    ASSERT_TRUE(runJob()) << errorText;
    std::filesystem::remove(left + "/page.dorvo");
    progress.onStart = [&](int side, int opcode, const std::string& path) {
        if (side == 1 && opcode == synckit::kOpDelete && path == "/page.dorvo") cloud.putFile(path, "saved elsewhere", 1'700'005'000);
    };
    ASSERT_TRUE(runJob()) << errorText;
    progress.onStart = nullptr;
    EXPECT_EQ(cloud.fileContent("/page.dorvo"), "saved elsewhere");
    EXPECT_EQ(readTree(left), (Tree{{"/page.dorvo", "saved elsewhere"}}));
    ASSERT_TRUE(runJob()) << errorText;
    EXPECT_TRUE(progress.items.empty());
}

// A server that answers a download with fewer or more bytes than it listed (through the shared hostile mode:
// a whole answer too short, one a byte over): the item fails, the device's file stays as it was, nothing is
// recorded, and the next job brings the whole file.
TEST_F(TavexEndToEndTest, ADownloadOfTheWrongLengthChangesNothing) {
    writeText(left, "/page.dorvo", "the device's page");
    ASSERT_TRUE(runJob()) << errorText;
    cloud.putFile("/page.dorvo", std::string(1000, 'c'), 1'700'005'000);
    for (test_http::Hostility lie : {test_http::Hostility::ShortBody, test_http::Hostility::BodyJustOverCap}) {
        SCOPED_TRACE(test_http::hostilityName(lie));
        {
            test_http::HostileMode lying(cloud.server(), lie,
                                         {.cap = 1000, .acceptableBody = "short", .paths = {"/api/sync/files/" + *cloud.idOf("/page.dorvo")}});
            EXPECT_FALSE(runJob());
        }
        EXPECT_EQ(readTree(left), (Tree{{"/page.dorvo", "the device's page"}}));
    }
    ASSERT_TRUE(runJob()) << errorText;
    EXPECT_EQ(readTree(left), (Tree{{"/page.dorvo", std::string(1000, 'c')}}));
}

}  // namespace
}  // namespace tse::testing
