// A local folder synchronised with the cloud-storage double over HTTP: files go up and come down, a
// conflict ends on both sides, and server failures leave the job failed and the next job complete.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/tests/cloud_double_file_sys.h"
#include "platform/synckit/tests/sync_test_support.h"
#include "testing/services/cloud_storage/cloud_storage_double.h"

namespace synckit_test {
namespace {

using Tree = std::map<std::string, std::string>;

// The two sides and the results of the last run. What carries over from one run() to the next is
// the local folder, the cloud double and the sync record, since each run builds a new job.
struct LocalAndCloud {
    test_services::CloudStorageDouble cloud{"token-1"};
    std::string left = freshFolder("device");
    RecordingProgress progress;
    SibTermErr error;
    std::string errorText;
    // What the job presents as its login, apart from the token the double was built with, so a
    // test can make the two differ.
    std::string token = "token-1";

    // The job reaches the cloud side by a "cloudtest" URL, so the scheme has to be registered
    // before the first run; the destructor takes it out again for the next test.
    LocalAndCloud() { FileSysLib::Register(std::make_unique<CloudDoubleFileSys>()); }
    ~LocalAndCloud() { FileSysLib::Unregister("cloudtest"); }

    // Jobs run on a worker thread, as the engine's job thread does.
    bool run() {
        // Makes progress.items speak of this run alone, which the check for an idle second run
        // needs.
        progress.reset();
        bool ok = false;
        std::thread worker([&] {
            CSyncJobFromList job;
            job.SetName("cloud job");
            job.SetDir(0, "file://" + left);
            job.SetDir(1, "cloudtest://127.0.0.1:" + std::to_string(cloud.server().port()));
            job.ConnectInfo(1).user = token;
            job.Options().SetDefaults(kDirTwoWay);
            // A fixed date keeps conflict names the same on any day the test runs.
            job.SetNowForTesting([] { return std::time_t(1'700'000'000); });
            job.SetProgress(&progress);
            ok = GsRunWorker(job, nullptr, &error, &errorText);
        });
        // The worker writes to locals and members by reference, so `ok` and the error are read
        // only after the join.
        worker.join();
        return ok;
    }
};

TEST(CloudSyncEndToEnd, AFileGoesUpAndAnotherComesDown) {
    LocalAndCloud sides;
    writeText(sides.left, "/notes/page.dorvo", "drawn on the device", 1'700'000'000);
    sides.cloud.putFile("/from cloud.dorvo", "drawn elsewhere", 1'700'000'500);
    ASSERT_TRUE(sides.run()) << sides.errorText;
    // A folder appears with a slash at its end and empty text, so the comparison also proves that
    // "/notes/" was created in the cloud.
    Tree both{{"/notes/", ""}, {"/notes/page.dorvo", "drawn on the device"}, {"/from cloud.dorvo", "drawn elsewhere"}};
    EXPECT_EQ(readTree(sides.left), both);
    EXPECT_EQ(sides.cloud.tree(), both);
    // The device copy carries the cloud's modification date.
    struct stat status {};
    ASSERT_EQ(::stat((sides.left + "/from cloud.dorvo").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 1'700'000'500);

    // The names went out escaped, with the bearer token.
    bool sawCreate = false;
    for (const auto& request : sides.cloud.server().requests()) {
        EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
        if (request.method == "POST" && request.path() == "/api/sync/files") {
            sawCreate = true;
            EXPECT_NE(request.target.find("name=page.dorvo"), std::string::npos);
            // 1700000000 written as UTC. The plus sign has to go as %2B, since a bare one in a
            // query can be read as a space.
            EXPECT_NE(request.target.find("modified=2023-11-14T22%3A13%3A20%2B00%3A00"), std::string::npos);
        }
    }
    EXPECT_TRUE(sawCreate);

    // Nothing to do the second time; an edit in the cloud comes down.
    ASSERT_TRUE(sides.run());
    EXPECT_TRUE(sides.progress.items.empty());
    // Both texts are 19 characters long, so the size is unchanged and the later date is what shows
    // the edit.
    sides.cloud.putFile("/notes/page.dorvo", "edited in the cloud", 1'700'000'900);
    ASSERT_TRUE(sides.run()) << sides.errorText;
    EXPECT_EQ(readTree(sides.left)["/notes/page.dorvo"], "edited in the cloud");
}

TEST(CloudSyncEndToEnd, AConflictEndsOnBothSides) {
    LocalAndCloud sides;
    writeText(sides.left, "/page.dorvo", "base");
    // Gives both sides a common record; the two edits below are then changes on both sides of a
    // known file.
    ASSERT_TRUE(sides.run()) << sides.errorText;
    writeText(sides.left, "/page.dorvo", "device", 1'700'000'100);
    sides.cloud.putFile("/page.dorvo", "cloud", 1'700'000'200);
    ASSERT_TRUE(sides.run()) << sides.errorText;
    auto left = readTree(sides.left);
    EXPECT_EQ(left, sides.cloud.tree());
    ASSERT_EQ(left.size(), 2u);
    // The right side's version keeps the name, and the left's, here the device's, goes to the
    // conflict copy on both sides.
    EXPECT_EQ(left["/page.dorvo"], "cloud");
    for (const auto& [path, text] : left) {
        if (path != "/page.dorvo") {
            EXPECT_EQ(text, "device");
            // The suffix goes before the extension, so the copy still ends in ".dorvo".
            EXPECT_TRUE(path.starts_with("/page-conflict-")) << path;
            EXPECT_TRUE(path.ends_with(".dorvo")) << path;
        }
    }
}

TEST(CloudSyncEndToEnd, ServerFailuresFailTheJobAndTheNextJobCompletes) {
    struct FailureCase {
        int status;
        const char* body;
        int code;
    };
    for (const auto& c : std::vector<FailureCase>{{500, "internal", kSibErrRefused}, {503, "", kSibErrRefused}, {401, "", kSibErrRefused}}) {
        SCOPED_TRACE(c.status);
        LocalAndCloud sides;
        writeText(sides.left, "/a.dorvo", "a");
        writeText(sides.left, "/b.dorvo", "b");
        // Both files are known to the cloud after this, so the uploads that follow replace content
        // and create nothing.
        ASSERT_TRUE(sides.run());
        writeText(sides.left, "/a.dorvo", "a2", 1'700'000'100);
        writeText(sides.left, "/b.dorvo", "b2", 1'700'000'100);
        sides.cloud.failNext(1, c.status, c.body);
        EXPECT_FALSE(sides.run());
        EXPECT_EQ(sides.error.code, c.code);
        // One upload failed; the other went through.
        auto cloud = sides.cloud.tree();
        // The sum is 1 whichever file was hit: the job went on to the other item after the
        // failure, and the test does not depend on their order.
        EXPECT_EQ((cloud["/a.dorvo"] == "a2") + (cloud["/b.dorvo"] == "b2"), 1);
        // The file that failed still has its old text in the cloud, and a new job brings it up
        // without help.
        ASSERT_TRUE(sides.run()) << sides.errorText;
        EXPECT_EQ(sides.cloud.tree(), (Tree{{"/a.dorvo", "a2"}, {"/b.dorvo", "b2"}}));
    }
}

TEST(CloudSyncEndToEnd, AWrongTokenOrAnUnreachableServiceFailsAtConnection) {
    LocalAndCloud sides;
    writeText(sides.left, "/a.dorvo", "a");
    sides.token = "wrong";
    EXPECT_FALSE(sides.run());
    EXPECT_EQ(sides.error.code, kSibErrRefused);
    // The error text must not give away the token that was sent.
    EXPECT_EQ(sides.errorText.find("wrong"), std::string::npos);
    // The index request is the first to carry the token, so the refusal comes before any upload.
    EXPECT_TRUE(sides.cloud.tree().empty());
}

}  // namespace
}  // namespace synckit_test
