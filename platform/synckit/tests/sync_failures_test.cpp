// Jobs that meet failures: a stop inside a transfer, unsafe names from a side, lost connections, server
// refusals and disk errors, and a side watched for changes while the job runs.

#include <gtest/gtest.h>

#include "platform/foundation/file_operations.h"
#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/kit_log.h"
#include "platform/synckit/tests/mem_file_sys.h"
#include "platform/synckit/tests/sync_test_support.h"
#include "testing/thread_gate.h"

namespace synckit_test {
namespace {

using Tree = std::map<std::string, std::string>;

// A local folder on the left and the scripted file system on the right.
struct LocalAndMemory {
    std::string left = freshFolder("left");
    std::shared_ptr<MemStore> store = std::make_shared<MemStore>();
    RecordingProgress progress;
    SibTermErr error;
    std::string errorText;

    // The registered file system shares the store with the test, which can therefore change items
    // and failures before, between and during runs.
    LocalAndMemory() { FileSysLib::Register(std::make_unique<MemFileSys>(store)); }
    // Registration is global and goes by scheme, so it has to end with this object; the next test
    // brings its own store under the same "mem".
    ~LocalAndMemory() { FileSysLib::Unregister("mem"); }

    bool run() {
        progress.reset();
        // Each run builds a new job over the same folder and store, so anything a second run knows
        // of the first was kept outside the job object.
        CSyncJobFromList job;
        job.SetName("mem job");
        job.SetDir(0, "file://" + left);
        job.SetDir(1, "mem://store");
        job.Options().SetDefaults(kDirTwoWay);
        job.SetProgress(&progress);
        progress.job = &job;
        bool ok = GsRunWorker(job, nullptr, &error, &errorText);
        // The job is a local of this function, so the pointer must not outlive the run.
        progress.job = nullptr;
        return ok;
    }
};

TEST(SyncFailures, AStopInsideATransferLeavesTheTargetWholeAndTheNextJobFinishes) {
    TwoFolders sides;
    // The new version is 1 MiB against the 12 bytes of "old contents", so a target that was partly
    // overwritten could not pass for the old file.
    std::string big(1024 * 1024, 'n');
    writeText(sides.left, "/big.bin", "old contents");
    ASSERT_TRUE(sides.run());
    writeText(sides.left, "/big.bin", big, 1'700'000'100);
    sides.progress.onBytes = [&](const std::string&, std::uint64_t, std::uint64_t done) {
        // Waiting for a count above zero puts the stop inside the transfer rather than before it.
        if (done > 0) sides.progress.cbSetStop();
    };
    EXPECT_FALSE(sides.run());
    EXPECT_EQ(sides.error.code, kSibErrStopped);
    EXPECT_EQ(readTree(sides.right), (Tree{{"/big.bin", "old contents"}}));
    // No temporary file is left beside the target.
    EXPECT_EQ(ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(sides.right)->size(), 1u);

    // Without this the callback would stop the second run as well.
    sides.progress.onBytes = nullptr;
    ASSERT_TRUE(sides.run()) << sides.errorText;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the megabyte of content on a
    // mismatch.
    EXPECT_TRUE(readTree(sides.right) == (Tree{{"/big.bin", big}})) << "the resumed job did not copy the file";
}

TEST(SyncFailures, AStopBetweenItemsEndsWithCodeTen) {
    TwoFolders sides;
    for (int i = 0; i < 5; ++i) writeText(sides.left, "/f" + std::to_string(i), "x");
    // The stop is requested once the analysis is over, and the empty right side below shows that
    // no copy was made after it.
    sides.progress.afterAnalyze = [&] { sides.progress.cbSetStop(); };
    EXPECT_FALSE(sides.run());
    EXPECT_EQ(sides.error.code, kSibErrStopped);
    EXPECT_TRUE(readTree(sides.right).empty());
    sides.progress.afterAnalyze = nullptr;
    ASSERT_TRUE(sides.run());
    EXPECT_EQ(readTree(sides.right).size(), 5u);
}

TEST(SyncFailures, UnsafeNamesFromASideNeverReachTheOtherSide) {
    LocalAndMemory job;
    job.store->put("/fine.txt", "fine");
    // The key "" is the root's listing. The explicit length of 8 keeps the NUL inside the last
    // name; without it the string would end at "nul".
    job.store->extraNames[""] = {"..", ".", "", "a/b", "back\\slash", std::string("nul\0byte", 8)};
    ASSERT_TRUE(job.run()) << job.errorText;
    EXPECT_EQ(readTree(job.left), (Tree{{"/fine.txt", "fine"}}));
    // The bad names must not show up as items in the progress tree either, so they are dropped
    // rather than listed and failed.
    for (const auto& item : job.progress.tree) EXPECT_EQ(item.path, "/fine.txt");
    // Nothing was written beside the left folder either.
    auto parent = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(ns::fileops::folderOf(job.left));
    for (const auto& name : *parent) EXPECT_NE(name, "b");
}

TEST(SyncFailures, FailuresOfASideEndOrMarkTheJob) {
    struct FailureCase {
        const char* op;
        int code;
        bool jobEndsAtOnce;
    };
    // DownloadFile stands here twice because the error code, not the operation, decides: a lost
    // connection ends the job, while a refusal marks the item and lets the rest go on. In all five
    // cases the run returns false with the scripted code and text.
    std::vector<FailureCase> cases = {
        {"ListDir", kSibErrLostConnection, true},
        {"ConnectFS", 2, true},
        {"DownloadFile", kSibErrLostConnection, true},
        {"DownloadFile", kSibErrRefused, false},
        {"UploadFile", 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.code));
        // A new folder and store for each case, so nothing carries over from the one before.
        LocalAndMemory job;
        // Two downloads and one upload give the job work in both directions, so a failure in one
        // can be told apart from its effect on the other.
        job.store->put("/down1.txt", "d1");
        job.store->put("/down2.txt", "d2");
        writeText(job.left, "/up.txt", "u");
        job.store->failures[c.op] = {c.code, "scripted failure"};
        EXPECT_FALSE(job.run());
        EXPECT_EQ(job.error.code, c.code);
        EXPECT_NE(job.errorText.find("scripted failure"), std::string::npos);
        auto left = readTree(job.left);
        // The operation is a char pointer; wrapping it in a string compares the text and not the
        // address.
        if (!c.jobEndsAtOnce && std::string(c.op) == "DownloadFile") {
            // The other items still went through.
            EXPECT_EQ(job.store->uploads, std::vector<std::string>{"/up.txt"});
        }
        if (c.jobEndsAtOnce) {
            EXPECT_EQ(left.count("/down1.txt"), 0u);
        }

        // Once the side works again the next job completes what was left.
        job.store->failures.clear();
        // Starts from whatever the failed run left behind, and must reach the same final tree in
        // each case.
        ASSERT_TRUE(job.run()) << job.errorText;
        EXPECT_EQ(readTree(job.left), (Tree{{"/down1.txt", "d1"}, {"/down2.txt", "d2"}, {"/up.txt", "u"}}));
    }
}

TEST(SyncFailures, ADiskErrorKeepsTheOldFileAndIsReported) {
    LocalAndMemory job;
    job.store->put("/doc.txt", "v1");
    ASSERT_TRUE(job.run());
    job.store->put("/doc.txt", "version two", 1'700'000'100);
    {
        // The fault is set on renames, so it strikes when the downloaded file is to take its
        // place, and "v1" must still be there afterwards. It is lifted at the closing brace,
        // before the next run.
        ns::ScopedFileFault full(ns::FileFault::failing(1, ENOSPC, true).of(ns::fileops::Op::Rename));
        EXPECT_FALSE(job.run());
    }
    EXPECT_EQ(job.error.code, kSibErrLocal);
    EXPECT_EQ(readTree(job.left), (Tree{{"/doc.txt", "v1"}}));
    // Neither side was changed since the failure, so this success shows that the failed item had
    // not been recorded as done.
    ASSERT_TRUE(job.run()) << job.errorText;
    EXPECT_EQ(readTree(job.left), (Tree{{"/doc.txt", "version two"}}));
}

TEST(SyncFailures, UnknownSchemesAndMissingFoldersAreRefused) {
    SibTermErr error;
    std::string text;
    CSyncJobFromList job;
    job.SetDir(0, "nosuch://x");
    job.SetDir(1, "file:///nonexistent-folder");
    EXPECT_FALSE(GsRunWorker(job, nullptr, &error, &text));
    EXPECT_EQ(error.code, kSibErrLocal);
    // Now the left side is valid, which leaves the missing right folder as the only reason to
    // refuse.
    job.SetDir(0, "file://" + freshFolder("l"));
    EXPECT_FALSE(GsRunWorker(job, nullptr, &error, &text));
    EXPECT_NE(text.find("does not exist"), std::string::npos);
}

TEST(SyncFailures, ChangesSeenByTheMonitorDuringTheJobAreSynchronisedInTheSameJob) {
    LocalAndMemory job;
    job.store->put("/first.txt", "1");
    ThreadGate arrived;
    job.progress.onMonitor = [&](const std::string&) { arrived.open(); };
    bool once = false;
    job.progress.afterAnalyze = [&] {
        // The change has to be made once only; a further call of this callback would push it
        // again.
        if (once) return;
        once = true;
        // The item goes in before its change is announced, so it can be found as soon as the job
        // looks it up.
        job.store->put("/late.txt", "late");
        job.store->pushChange({"/late.txt", CFsItemChange::created, 0});
        // Holds the job here until the monitor has reported the change. Otherwise the job might
        // finish first, and the result would depend on thread timing. A failed ASSERT leaves only
        // this lambda, not the test.
        ASSERT_TRUE(arrived.wait());
    };
    ASSERT_TRUE(job.run()) << job.errorText;
    EXPECT_EQ(readTree(job.left), (Tree{{"/first.txt", "1"}, {"/late.txt", "late"}}));
    EXPECT_EQ(job.progress.monitorPaths, std::vector<std::string>{"/late.txt"});
    // The waiting poll was freed when the job ended.
    std::lock_guard lock(job.store->mutex);
    // The error that a poll freed this way returns did not fail the job, which succeeded above.
    EXPECT_TRUE(job.store->monitorStopped);
}

TEST(SyncFailures, SecretsNeverReachTheLog) {
    std::string folder = freshFolder("log");
    g_lf.SetFolder(folder);
    g_lf.SetLogPrefix("job A");
    // Both secret lines are logged at level 0 so that they are kept; the line at level 99 must be
    // dropped altogether.
    g_lf.Log(0, "request failed, Authorization: Bearer abc.def.ghi\r\nnext");
    g_lf.Log(0, "{\"access_token\":\"tok123\",\"x\":1} password=hunter2&user=me");
    g_lf.Log(99, "too detailed to keep");
    // The log object is global, so it is turned away from this test's folder before the file is
    // read.
    g_lf.SetFolder("");
    auto data = ns::readFile(folder + "/" + kKitLogFileName);
    ASSERT_TRUE(data);
    std::string text(data->begin(), data->end());
    for (const char* secret : {"abc.def.ghi", "tok123", "hunter2"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_NE(text.find("job A: request failed"), std::string::npos);
    // This text directly follows the password, so masking has to end at the "&" and not swallow
    // the rest of the line.
    EXPECT_NE(text.find("user=me"), std::string::npos);
    EXPECT_EQ(text.find("too detailed"), std::string::npos);
}

}  // namespace
}  // namespace synckit_test
