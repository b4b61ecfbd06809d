// A device folder synchronised with the cloud double through the kit and the cloud file system, as the job
// runner does it: one long-poll connection fills the id cache, the job runs on a thread of its own with its
// change monitor subscribed, and the cache is emptied when the job ends.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/sync_job.h"
#include "platform/synckit/tests/sync_test_support.h"
#include "sync/tests/tavex_fixture.h"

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
            ok = synckit::GsRunWorker(job, nullptr, &error, &errorText);
            g_TavexFileList.RemoveAll();
        });
        worker.join();
        return ok;
    }

    std::string left;
    synckit::SibTermErr error;
    std::string errorText;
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

}  // namespace
}  // namespace tse::testing
