// The function-call interface against the cloud double: the codes a job can end with (each followed by a
// job that starts), stop requests, the texts, and what the progress relay reports through the callbacks.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/job_options.h"
#include "platform/synckit/kit_settings.h"
#include "platform/synckit/sync_tree.h"
#include "platform/synckit/tests/sync_test_support.h"
#include "sync/cg_progress.h"
#include "sync/sl_job.h"
#include "sync/tse_sync_engine_error.h"
#include "sync/tests/sl_job_fixture.h"

namespace tse::testing {
namespace {

// One relayed item with the interface's enums stored as plain ints, so that whole records can be
// compared. Started items carry code 0.
struct Item {
    int side;
    int action;
    std::string path;
    int code;
    bool operator==(const Item&) const = default;
};

// What the callbacks heard; they are plain functions, so it is process-wide.
struct Heard {
    // Guards every field below, as the callbacks may run on a job's thread while the test reads
    // from its own.
    std::mutex mutex;
    std::vector<int> percents;
    std::vector<Item> started, finished;
    std::vector<std::string> lists;
    int jobStarted = 0, jobFinished = 0;
    // While set, the job-started callback waits until released.
    bool holdStart = false, held = false;
    std::condition_variable changed;

    void reset() {
        std::lock_guard lock(mutex);
        percents.clear();
        started.clear();
        finished.clear();
        lists.clear();
        jobStarted = jobFinished = 0;
        holdStart = held = false;
    }
};
// Outlives each test, so a test that uses it calls reset() first.
Heard g_heard;

// Doubles as a gate. It sets held and wakes the test, then waits until holdStart is cleared; the
// wait gives up the mutex, so the test can take it meanwhile. Without holdStart it returns at
// once.
void onJobStarted() {
    std::unique_lock lock(g_heard.mutex);
    ++g_heard.jobStarted;
    g_heard.held = g_heard.holdStart;
    g_heard.changed.notify_all();
    g_heard.changed.wait(lock, [] { return !g_heard.holdStart; });
}
void onJobProgress(int percent, const char*) {
    std::lock_guard lock(g_heard.mutex);
    g_heard.percents.push_back(percent);
}
void onJobFinished() {
    std::lock_guard lock(g_heard.mutex);
    ++g_heard.jobFinished;
}
void onItemStarted(SLJobSide side, SLItemAction action, const char* path) {
    std::lock_guard lock(g_heard.mutex);
    g_heard.started.push_back({side, action, path, 0});
}
void onItemFinished(SLJobSide side, SLItemAction action, const char* path, SLReturnCode code, const char*) {
    std::lock_guard lock(g_heard.mutex);
    g_heard.finished.push_back({side, action, path, code});
}
void onList(const char* list, int count) {
    std::lock_guard lock(g_heard.mutex);
    g_heard.lists.push_back(std::to_string(count) + ":" + list);
}

// SLCallbacks takes the address of a function pointer, not the function itself, so these variables
// must live as long as any job that uses them.
SLJobStartedFn g_jobStarted = onJobStarted;
SLJobProgressFn g_jobProgress = onJobProgress;
SLJobFinishedFn g_jobFinished = onJobFinished;
SLItemStartedFn g_itemStarted = onItemStarted;
SLItemFinishedFn g_itemFinished = onItemFinished;
SLListChangedFilesFn g_list = onList;

class SLJobTest : public SLJobFixture {
public:
    void SetUp() override {
        SLJobFixture::SetUp();
        g_heard.reset();
        callbacks.jobStarted = &g_jobStarted;
        callbacks.jobProgress = &g_jobProgress;
        callbacks.jobFinished = &g_jobFinished;
        callbacks.itemStarted = &g_itemStarted;
        callbacks.itemFinished = &g_itemFinished;
        callbacks.listChangedFiles = &g_list;
    }
    void TearDown() override {
        // Some jobs here are given proxy ports; resetting the proxy keeps one test's setting from
        // reaching the next.
        synckit::GsSetProxy({});
        SLJobFixture::TearDown();
    }
};

// Each case must fail with its own code and text and leave no running job behind, which SL_StopJob
// shows by answering 14. An ordinary job must then succeed.
TEST_F(SLJobTest, EachRefusedJobLeavesTheWayFreeForTheNext) {
    struct Case {
        const char* name;
        std::function<void(SLJob&, SLJobTest&)> change;
        SLReturnCode code;
        std::string text;
    };
    const std::vector<Case> cases{
        {"direction 3", [](SLJob& job, SLJobTest&) { job.direction = 3; }, 11, "Invalid JobDirection specified"},
        {"unknown left scheme",
         [](SLJob&, SLJobTest& test) { test.leftUrl = "gopher://here"; }, 12,
         "Left Connectoid provided contains an invalid filesystem schema"},
        {"unknown right scheme",
         [](SLJob&, SLJobTest& test) { test.rightUrl = "gopher://there"; }, 13,
         "Right Connectoid provided contains an invalid filesystem schema"},
        {"port 70000", [](SLJob& job, SLJobTest&) { job.proxyPort = 70000; }, 8,
         "Invalid Proxy Port provided, Port out of range"},
        {"port -1", [](SLJob& job, SLJobTest&) { job.proxyPort = -1; }, 8,
         "Invalid Proxy Port provided, Port out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        leftUrl = "file://" + device;
        rightUrl = accountUrl();
        SLJob job = record();
        c.change(job, *this);
        job.left = &left;  // the connectoids again, with the changed URLs
        // The change may have assigned new text to the URL strings after record() took their
        // c_str(), so the pointers are taken again.
        left.url = leftUrl.c_str();
        right.url = rightUrl.c_str();
        EXPECT_EQ(run(job), c.code);
        EXPECT_EQ(std::string(SL_GetReturnCodeText(unsigned(c.code))), c.text);
        EXPECT_EQ(SL_StopJob(1), 14);
        // Undoes the case's URLs, so that the follow-up job differs from the refused one.
        leftUrl = "file://" + device;
        rightUrl = accountUrl();
        EXPECT_EQ(run(record()), 0) << SL_GetReturnCodeText(1);
    }
}

TEST_F(SLJobTest, AFailedConnectionReportsItsTextAndTheNextJobStarts) {
    token = "token-2";
    EXPECT_EQ(run(record()), 1);
    const std::string text = SL_GetReturnCodeText(1);
    EXPECT_FALSE(text.empty());
    // The text may be shown or logged, so the access token must not appear in it.
    EXPECT_EQ(text.find("token-2"), std::string::npos) << text;
    // The finished callback stays silent for a job that could not connect.
    EXPECT_EQ(g_heard.jobFinished, 0);
    token = "token-1";
    EXPECT_EQ(run(record()), 0) << SL_GetReturnCodeText(1);
}

// Holds the first job inside its job-started callback, which makes "running" a fixed state and not
// a matter of timing. Meanwhile a second job gets 21 and a stop gets 0; before and after, a stop
// gets 14.
TEST_F(SLJobTest, ASecondJobIsRefusedWhileOneRunsAndStopsReachOnlyARunningJob) {
    EXPECT_EQ(SL_StopJob(0), 14);
    EXPECT_EQ(SL_StopJob(1), 14);
    {
        std::lock_guard lock(g_heard.mutex);
        g_heard.holdStart = true;
    }
    const SLJob job = record();
    SLReturnCode first = -1;
    std::thread worker([&] { first = SL_RunJob(&job); });
    {
        std::unique_lock lock(g_heard.mutex);
        // Waiting for held proves that the first job has reached the callback; without it the
        // second SL_RunJob might get in first.
        g_heard.changed.wait(lock, [] { return g_heard.held; });
    }
    const SLJob second = record();
    EXPECT_EQ(SL_RunJob(&second), 21);
    // The stop is requested while the job is still held, so the job meets it as soon as it is
    // released.
    EXPECT_EQ(SL_StopJob(1), 0);
    {
        std::lock_guard lock(g_heard.mutex);
        g_heard.holdStart = false;
    }
    // The callback sleeps on this condition, and without the wake-up join() could wait forever.
    g_heard.changed.notify_all();
    worker.join();
    // Read only after join(), which orders the worker's write before this read.
    EXPECT_EQ(first, 1);
    // The engine's rules know the text as a user's stop.
    EXPECT_EQ(TSESyncEngineError::get().codeFromMessage(SL_GetReturnCodeText(1)), 36) << SL_GetReturnCodeText(1);
    EXPECT_EQ(SL_StopJob(1), 14);
    // The earlier stop must not carry over to a new job.
    EXPECT_EQ(run(record()), 0) << SL_GetReturnCodeText(1);
}

TEST_F(SLJobTest, TextsOfCodes) {
    EXPECT_STREQ(SL_GetReturnCodeText(0), "Returned OK");
    EXPECT_STREQ(SL_GetReturnCodeText(14), "There is currently no job running");
    EXPECT_STREQ(SL_GetReturnCodeText(21), "Job Currently Running");
    // 22 stands here for a code without a text of its own and gets the fallback.
    EXPECT_STREQ(SL_GetReturnCodeText(22), "Unknown Error Case Provided");
}

// One file exists only on the device and one only in the cloud, so a single job has to carry an
// item each way.
TEST_F(SLJobTest, AJobRelaysItsItemsAndTheChangedFiles) {
    synckit_test::writeText(device, "/up.dorvo", "drawn here");
    cloud.putFile("/Pages/down.dorvo", "drawn there");
    ASSERT_EQ(run(record()), 0) << SL_GetReturnCodeText(1);
    EXPECT_EQ(cloud.fileContent("/up.dorvo"), "drawn here");
    EXPECT_EQ(synckit_test::readTree(device)["/Pages/down.dorvo"], "drawn there");
    std::lock_guard lock(g_heard.mutex);
    EXPECT_EQ(g_heard.jobStarted, 1);
    EXPECT_EQ(g_heard.jobFinished, 1);
    // A later round, started by the change monitor's echoes, may list again.
    ASSERT_GE(g_heard.lists.size(), 1u);
    // The count covers the folder as well as the file, hence 2. The uploaded "/up.dorvo" is absent
    // because the list names only what changes on the device.
    EXPECT_EQ(g_heard.lists[0], "2:/Pages\n/Pages/down.dorvo\n");
    // Uploads act on the cloud (side 1), downloads on the device (side 0).
    EXPECT_NE(std::find(g_heard.finished.begin(), g_heard.finished.end(), Item{1, 1, "/up.dorvo", 0}), g_heard.finished.end());
    EXPECT_NE(std::find(g_heard.finished.begin(), g_heard.finished.end(), Item{0, 1, "/Pages/down.dorvo", 0}),
              g_heard.finished.end());
    // Every item reported as started must also be reported as finished.
    EXPECT_EQ(g_heard.started.size(), g_heard.finished.size());
    // The percentage may repeat but must not fall.
    EXPECT_TRUE(std::is_sorted(g_heard.percents.begin(), g_heard.percents.end()));
    EXPECT_EQ(g_heard.percents.back(), 100);
    // The job leaves the id cache empty, the state in which TavexRequest refuses to send.
    EXPECT_TRUE(g_TavexFileList.IsEmpty());
}

// Drives the relay by hand, without a running job, to pin down its arithmetic and its translation
// of kit values.
TEST(CGProgressTest, RelayFiguresSidesAndActions) {
    g_heard.reset();
    SLCallbacks callbacks;
    callbacks.jobProgress = &g_jobProgress;
    callbacks.itemStarted = &g_itemStarted;
    callbacks.itemFinished = &g_itemFinished;
    synckit::CSyncJobFromList job;
    CGProgress progress(0, 0);
    progress.SetCallbacks(&callbacks);
    progress.SetJob(&job);
    progress.cbJobStarted();
    // Items before the synchronisation are not reported.
    progress.cbItemStart(nullptr, synckit::kActOnLeft, 1, "/early", nullptr, nullptr);
    for (int percent : {0, 60, 100}) progress.cbProgress(percent, "Analyzing");
    // Moves the job from analysis to synchronisation, which changes how later percentages are
    // scaled and lets items through.
    progress.cbSyncAfterAnalyze(true);
    EXPECT_EQ(job.GetState(), synckit::kJobStateSyncing);
    // The second figure runs backwards on purpose, to show that the relay holds the highest value.
    for (int percent : {40, 20}) progress.cbProgress(percent, "Synchronizing");
    // The extra bit beside kActOnLeft must not hide the side.
    progress.cbItemStart(nullptr, synckit::kActOnLeft | 1, 2, "/a", nullptr, nullptr);
    progress.cbItemStart(nullptr, synckit::kActOnRight, 7, "/b", nullptr, nullptr);
    progress.cbItemFinish(nullptr, synckit::kActOnRight, 5, "/c", false, {}, "cannot open file");
    // Analysis fills the first half, so 0, 60 and 100 become 0, 30 and 50. Synchronisation fills
    // the second: 40 gives 50 + 20 = 70, and 20 would give 60 but stays at 70.
    EXPECT_EQ(g_heard.percents, (std::vector<int>{0, 30, 50, 70, 70}));
    // Left is side 0 and right is side 1. Action 2 passes through, while the kit's 7 is relayed as
    // 0.
    EXPECT_EQ(g_heard.started, (std::vector<Item>{{0, 2, "/a", 0}, {1, 0, "/b", 0}}));
    // The false success flag becomes code 1.
    EXPECT_EQ(g_heard.finished, (std::vector<Item>{{1, 5, "/c", 1}}));

    // Limits set from another thread reach the kit job at the next relay call.
    SL_SetBandwidthLimit(7, 9);  // no job runs: nothing
    progress.SetLimits(11, 13);
    // Any relay call will do; this one is made only so that the waiting limits are handed over.
    progress.cbLogWG(0, "");
    EXPECT_EQ(job.Options().downloadLimit, 11);
    EXPECT_EQ(job.Options().uploadLimit, 13);
}

// Builds a tree by hand, one pair for each rule of the list.
TEST(CGProgressTest, TheChangedFilesAreConflictsAndDownloadsNotSkipped) {
    synckit::CSyncJobFromList job;
    // action2 is a revised action that replaces the first when it is not 0.
    auto item = [](std::string path, char action, char action2 = 0, int flags = 0) {
        synckit::CSyncPairAndAction pair;
        pair.path = std::move(path);
        pair.action = action;
        pair.action2 = action2;
        pair.flags = flags;
        return pair;
    };
    // "/revised" turns from download to upload and drops out, while "/later" turns from equal to
    // download and is listed. "/up" is an upload and "/skipped" carries the skip flag, so three
    // paths remain.
    job.TreeForRun() = {item("/both", '!'), item("/down", 'A'), item("/up", '>'), item("/revised", 'A', '>'),
                        item("/skipped", 'A', 0, synckit::kItemFlagSkipped), item("/later", '=', 'A')};
    CGProgress progress(0, 0);
    progress.SetJob(&job);
    std::string list;
    int count = -1;
    progress.CreateListOfChanges(&list, &count);
    EXPECT_EQ(list, "/both\n/down\n/later\n");
    EXPECT_EQ(count, 3);
}

TEST(ParseFiltersTest, EqualLinesAreAddedOnce) {
    synckit::CFileMask mask;
    // Three lines with one repeat give 2: the result counts the pieces added, not the lines read.
    EXPECT_EQ(ParseFilters("*.dorvo\n*.png\n*.dorvo", mask), 2);
    EXPECT_EQ(mask.Pieces(), (std::vector<std::string>{"*.dorvo", "*.png"}));
    // The same mask is passed again, yet the result is 1 and not a running total.
    EXPECT_EQ(ParseFilters("*.DORVO", mask), 1);
    // A null text is allowed and adds nothing.
    EXPECT_EQ(ParseFilters(nullptr, mask), 0);
}

}  // namespace
}  // namespace tse::testing
