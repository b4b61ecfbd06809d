/*
 * Runs network tasks on real connections and checks how scheduling, cancelling, progress, priority
 * and teardown work together. A scripted body runs on a worker thread, while the test thread plays
 * the main thread and pumps the run loop, through which progress and finalisation reach the host.
 * The usual course is to schedule a task, steer it with a gate or a suspended queue, pump until a
 * counter has its expected value, and only then read the results. The fixture holds the
 * connections and the recorded progress that these steps share.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "assetkit/core/nimbo/connection_impl.h"
#include "assetkit/core/nimbo/exception_impl.h"
#include "assetkit/core/nimbo/request_protocol.h"
#include "assetkit/core/nimbo/tests/scripted_network_task.h"
#include "assetkit/core/nimbo/tests/scripted_token_provider.h"
#include "platform/foundation/run_loop.h"
#include "testing/http_server/loopback_http_server.h"
#include "testing/thread_gate.h"

namespace {

using namespace assetra::nimbo;
using assetra::network::HttpRequestObserver;
using nimbo_test::ScriptedNetworkTask;
using nimbo_test::ScriptedTokenProvider;

using Progress = std::pair<std::uint64_t, std::uint64_t>;

// The main run loop belongs to the whole process, so it is reset before and after each test; work
// left in it by one test would otherwise run in the next.
class NetworkTaskTest : public testing::Test {
protected:
    void SetUp() override { loop.resetForTesting(); }
    void TearDown() override {
        // A slot may be empty: the first test resets connections[0] to destroy that connection
        // early.
        for (auto& connection : connections)
            if (connection) connection->Terminate();
        loop.resetForTesting();
    }

    // The fixture keeps a second strong reference for TearDown. A test that wants the connection
    // destroyed must therefore release both its own pointer and the slot in connections.
    std::shared_ptr<Connection> MakeConnection(const std::string& baseUrl = "http://127.0.0.1:9") {
        auto connection = Connection::Create(std::make_shared<ScriptedTokenProvider>("t"), baseUrl, "k", nullptr,
                                             nullptr, nullptr);
        connections.push_back(connection);
        return connection;
    }

    // A notifier that writes down each delivery.
    NetworkTask::ProgressNotifier Recorder() {
        // Captures the fixture by pointer, so a delivery must not come after the test object is
        // gone. The task check shows that the task can still hand out a pointer to itself at
        // delivery.
        return [this](const std::shared_ptr<Task>& task, const TransferProgressInfo& info) {
            EXPECT_TRUE(task);
            std::lock_guard lock(mutex);
            progress.emplace_back(info.mBytesTransferred, info.mBytesExpected);
        };
    }
    // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
    std::vector<Progress> Delivered() {
        std::lock_guard lock(mutex);
        return progress;
    }

    // The same loop that ScriptedNetworkTask wakes after its worker step and its finalisation,
    // which lets a runUntil waiting on those counters look at its condition again.
    ns::RunLoop& loop = ns::RunLoop::main();
    std::vector<std::shared_ptr<Connection>> connections;
    std::mutex mutex;
    std::vector<Progress> progress;
};

// Calls the task's observer method directly, in place of a transport, so a test can choose the
// exact counters and their order without any HTTP traffic.
void Received(NetworkTask& task, std::uint64_t elapsed, std::uint64_t total) {
    HttpRequestObserver::ProgressInfo info;
    info.mBytesElapsed = elapsed;
    info.mBytesTotal = total;
    task.OnDataReceived(nullptr, info, 0);
}

// While its connection lives, a task refuses to be scheduled again, even on that same connection.
// The task does not keep the connection alive, so destroying the connection frees the task for
// another one.
TEST_F(NetworkTaskTest, ATaskRunsOnOneLiveConnectionAtATime) {
    auto first = MakeConnection();
    auto second = MakeConnection();
    first->GetQueue()->SuspendResume(assetra::thread::Queue::kStateSuspended);  // the task stays pending
    auto task = ScriptedNetworkTask::Make(nullptr);
    // A null connection is refused without binding the task; the next call depends on that.
    EXPECT_FALSE(task->ScheduleTask(std::shared_ptr<Connection>()));
    ASSERT_TRUE(task->ScheduleTask(first));
    EXPECT_FALSE(task->ScheduleTask(second));
    EXPECT_FALSE(task->ScheduleTask(first));
    EXPECT_TRUE(task->MayInvokeHostNotifiers());

    // Both strong references have to go, this slot and the local one. With either left, the task
    // would still be bound and the second connection refused.
    connections[0].reset();
    first.reset();  // the connection goes, and with it the task's link
    EXPECT_FALSE(task->MayInvokeHostNotifiers());
    EXPECT_TRUE(task->ScheduleTask(second));

    // A terminated connection refuses, and the task stays free.
    auto task2 = ScriptedNetworkTask::Make(nullptr);
    auto third = MakeConnection();
    third->Terminate();
    EXPECT_FALSE(task2->ScheduleTask(third));
    EXPECT_TRUE(task2->ScheduleTask(second));
    loop.runUntil([&] { return task2->Finalisations() == 1; });
}

TEST_F(NetworkTaskTest, TheWeakSelfMustBeTheTaskItself) {
    // Built directly because Make already sets the weak self, and this test needs tasks that have
    // none yet.
    auto task = std::make_shared<ScriptedNetworkTask>(nullptr, nullptr, nullptr);
    auto other = std::make_shared<ScriptedNetworkTask>(nullptr, nullptr, nullptr);
    EXPECT_THROW(task->ChangeWeakSelf(other), ExceptionImpl);
    // The rejected pointer must leave no trace: the task still has no pointer to itself after the
    // throw.
    EXPECT_FALSE(task->GetTaskPtr());
    task->ChangeWeakSelf(task);
    EXPECT_EQ(task->GetTaskPtr(), task);
    EXPECT_EQ(task->GetResult(), kResultNotFinished);
    EXPECT_EQ(task->GetTimestamps(), Task::Timestamps{});
    // Without a connection the worker step ends cancelled and never performs.
    task->TaskPerformOnWorkerThread();
    EXPECT_EQ(task->GetResult(), kResultCancelled);
    EXPECT_EQ(task->Performs(), 0);
}

TEST_F(NetworkTaskTest, ACompletedTaskKeepsItsResultAndFinalisesOnce) {
    auto connection = MakeConnection();
    int completions = 0;
    auto task = ScriptedNetworkTask::Make(
        [](ScriptedNetworkTask& self, ResourceProvider&) {
            self.ChangeHTTPStatus(409);
            self.ChangeResponseHeaders({{"ETag", "\"e1\""}});
            return kResultConflict;
        },
        nullptr, [&](const std::shared_ptr<Task>& from) {
            ++completions;
            EXPECT_TRUE(from);
        });
    ASSERT_TRUE(task->ScheduleTask(connection));
    // MainThreadFinalize raises the counter before it calls the completion, but both happen inside
    // the loop on this thread. The condition is therefore seen as true only after the callback has
    // returned.
    loop.runUntil([&] { return task->Finalisations() == 1; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(task->GetResult(), kResultConflict);
    EXPECT_EQ(task->GetHTTPStatus(), 409);
    ASSERT_TRUE(task->GetResponseHeaders());
    // The header was set as ETag; a lookup in lower case has to find it.
    EXPECT_EQ(task->GetResponseHeaders()->at("etag"), "\"e1\"");
    task->Cancel();  // too late to matter to the host
    loop.runUntilIdle();
    EXPECT_EQ(task->Finalisations(), 1);
}

TEST_F(NetworkTaskTest, APerformThatThrowsFailsTheTaskAndNothingElse) {
    auto connection = MakeConnection();
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void, which does not convert to Body.
    auto task = ScriptedNetworkTask::Make([](ScriptedNetworkTask&, ResourceProvider&) -> Result {
        throw std::runtime_error("broken");
    });
    ASSERT_TRUE(task->ScheduleTask(connection));
    loop.runUntil([&] { return task->Finalisations() == 1; });
    EXPECT_EQ(task->GetResult(), kResultFailed);
}

TEST_F(NetworkTaskTest, ATaskCancelledWhilePendingNeverPerformsButStillFinalisesOnce) {
    auto connection = MakeConnection();
    // With the queue suspended no worker can take the task, so the cancel is certain to meet a
    // pending one.
    connection->GetQueue()->SuspendResume(assetra::thread::Queue::kStateSuspended);
    int completions = 0;
    auto task = ScriptedNetworkTask::Make(nullptr, nullptr, [&](const std::shared_ptr<Task>&) { ++completions; });
    ASSERT_TRUE(task->ScheduleTask(connection));
    task->Cancel();
    EXPECT_TRUE(task->IsCancelled());
    // The cancelled result is readable at once, before the main loop has run the finalisation.
    EXPECT_EQ(task->GetResult(), kResultCancelled);
    loop.runUntil([&] { return task->Finalisations() == 1; });
    task->Cancel();  // the second cancel posts nothing
    // Running the queue again gives a worker the chance to take a task wrongly left behind;
    // Performs staying at 0 shows that none was.
    connection->GetQueue()->SuspendResume(assetra::thread::Queue::kStateRunning);
    loop.runUntilIdle();
    EXPECT_EQ(task->Finalisations(), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(task->Performs(), 0);
    EXPECT_FALSE(connection->GetIsActive());
}

TEST_F(NetworkTaskTest, ACancelDuringADownloadKeepsTheCancelledResultAndCompletesOnce) {
    test_http::LoopbackServer server;
    ThreadGate answer;
    // The reply is held until the gate opens, which keeps the request in flight while the test
    // cancels it.
    server.setHandler([&](const test_http::RecordedRequest&) {
        answer.wait();
        return test_http::Answer::text(200, std::string(64 * 1024, 'x'));
    });
    auto connection = MakeConnection(server.url(""));
    Result sent = kResultNotFinished;
    int completions = 0;
    auto task = ScriptedNetworkTask::Make(
        [&](ScriptedNetworkTask& self, ResourceProvider& provider) {
            auto request = provider.CreateRequest();
            request->SetUrl(provider.GetBaseUrl() + "/files/big.png");
            // GetTaskPtr returns the base Task, so it is cast down to NetworkTask first and from
            // there to its observer base. Passing the task as observer connects the transfer to
            // its progress counters.
            sent = Send(request, self, provider, std::static_pointer_cast<HttpRequestObserver>(
                                                     std::static_pointer_cast<NetworkTask>(self.GetTaskPtr())));
            return kResultSuccess;  // whatever the request says, the cancel stands
        },
        Recorder(), [&](const std::shared_ptr<Task>&) { ++completions; });
    ASSERT_TRUE(task->ScheduleTask(connection));
    ASSERT_TRUE(server.waitForRequests(1, 20));
    task->Cancel();
    // The worker step and the finalisation may end in either order, so both are awaited. Performed
    // also orders the read of sent below, a plain variable that the worker writes before that
    // atomic flag is set.
    loop.runUntil([&] { return task->Performed() && task->Finalisations() == 1; });
    // Opened only after the task is over, which proves that the cancel itself ended Send and not
    // the server's reply.
    answer.open();
    loop.runUntilIdle();
    EXPECT_EQ(sent, kResultCancelled);
    EXPECT_EQ(task->GetResult(), kResultCancelled);
    EXPECT_EQ(task->Finalisations(), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(Delivered().empty());
}

// The counters are read when the main loop delivers, not when a report arrives. The report of 50
// causes the hand-over, 70 replaces it before the loop runs, and the host sees the single pair
// {70, 100}.
TEST_F(NetworkTaskTest, ProgressGoesOverOneHandOverAtATimeAndNeverBackwards) {
    auto connection = MakeConnection();
    ThreadGate reported;
    auto task = ScriptedNetworkTask::Make(
        [&](ScriptedNetworkTask& self, ResourceProvider&) {
            Received(self, 10, 0);    // no total announced: nothing
            Received(self, 50, 100);  // handed over
            Received(self, 30, 100);  // arrives while the first waits: the counters keep 50
            Received(self, 70, 100);  // raises them, rides on the same hand-over
            reported.open();
            return kResultSuccess;
        },
        Recorder());
    ASSERT_TRUE(task->ScheduleTask(connection));
    ASSERT_TRUE(reported.wait());  // the main loop has not run: one hand-over waits in it
    loop.runUntil([&] { return task->Finalisations() == 1; });
    EXPECT_EQ(Delivered(), (std::vector<Progress>{{70, 100}}));

    // After finalisation a report reaches nobody.
    Received(*task, 100, 100);
    loop.runUntilIdle();
    EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(NetworkTaskTest, ProgressAfterACancelIsNotDelivered) {
    auto connection = MakeConnection();
    // Two gates fix the order: the body is running before the cancel, and the report of 5 out of
    // 10 comes after it. Without the first gate the task could be cancelled while pending and the
    // body would never run.
    ThreadGate started, cancelled;
    auto task = ScriptedNetworkTask::Make(
        [&](ScriptedNetworkTask& self, ResourceProvider&) {
            started.open();
            EXPECT_TRUE(cancelled.wait());
            Received(self, 5, 10);
            return kResultSuccess;
        },
        Recorder());
    ASSERT_TRUE(task->ScheduleTask(connection));
    ASSERT_TRUE(started.wait());
    task->Cancel();
    cancelled.open();
    loop.runUntil([&] { return task->Performed() && task->Finalisations() == 1; });
    loop.runUntilIdle();
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(NetworkTaskTest, PriorityChangesMapToTheQueuesTwoLevels) {
    auto task = ScriptedNetworkTask::Make(nullptr);
    using assetra::thread::Queue;
    // High is a level that none of the cases below produces, so finding it unchanged proves that
    // an equal priority does not touch the queue's value.
    task->TaskSetPriority(Queue::kTaskPriorityHigh);
    task->ChangePriority(Task::kPriorityNormal);  // the same value: nothing
    EXPECT_EQ(task->TaskGetPriority(), Queue::kTaskPriorityHigh);
    // Each row differs from the priority before it, starting from normal, because an unchanged
    // value would be ignored. High and normal share one queue level; only low gets another.
    const struct {
        Task::Priority given;
        Queue::TaskPriority queued;
    } cases[] = {{Task::kPriorityHigh, Queue::kTaskPriorityNormal},
                 {Task::kPriorityLow, Queue::kTaskPriorityLow},
                 {Task::kPriorityNormal, Queue::kTaskPriorityNormal}};
    for (const auto& c : cases) {
        task->ChangePriority(c.given);
        EXPECT_EQ(task->GetPriority(), c.given);
        EXPECT_EQ(task->TaskGetPriority(), c.queued) << c.given;
    }
}

TEST_F(NetworkTaskTest, TerminatingTheConnectionReleasesARunningTaskAndTellsTheHostNothing) {
    auto connection = MakeConnection();
    std::vector<bool> reports;
    connection->ChangeActivityNotifier([&](const std::shared_ptr<Connection>&, bool active) { reports.push_back(active); });
    ThreadGate started, terminated;
    int completions = 0;
    auto task = ScriptedNetworkTask::Make(
        [&](ScriptedNetworkTask&, ResourceProvider&) {
            started.open();
            EXPECT_TRUE(terminated.wait());
            return kResultSuccess;
        },
        Recorder(), [&](const std::shared_ptr<Task>&) { ++completions; });
    ASSERT_TRUE(task->ScheduleTask(connection));
    ASSERT_TRUE(started.wait());
    // Terminate has to return while the body is still blocked, since the gate that frees the body
    // opens only afterwards. Waiting here for running workers would be a deadlock.
    connection->Terminate();
    terminated.open();
    loop.runUntil([&] { return task->Performed(); });
    loop.runUntilIdle();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(reports, std::vector<bool>{true});  // never the idle report
    // Whether the finalisation still runs after a termination is left open; running twice is not
    // allowed.
    EXPECT_LE(task->Finalisations(), 1);
}

// Atomic because worker threads raise these counters while the test thread polls them.
std::atomic<int> gWorkersBegun{0};
std::atomic<int> gWorkersEnded{0};
void CountWorkerBegin() { gWorkersBegun.fetch_add(1); }
void CountWorkerEnd() { gWorkersEnded.fetch_add(1); }

TEST_F(NetworkTaskTest, DestroyingTheConnectionReleasesAWorkerWaitingForItsMainThreadStep) {
    // The counters outlive a single run of the test, so they start again from zero.
    gWorkersBegun.store(0);
    gWorkersEnded.store(0);
    // Created without MakeConnection, whose extra reference would keep the connection alive past
    // the reset below.
    auto connection = Connection::Create(std::make_shared<ScriptedTokenProvider>("t"), "http://127.0.0.1:9", "k",
                                         nullptr, &CountWorkerBegin, &CountWorkerEnd);
    int completions = 0;
    auto task = ScriptedNetworkTask::Make(nullptr, nullptr, [&](const std::shared_ptr<Task>&) { ++completions; });
    ASSERT_TRUE(task->ScheduleTask(connection));
    // The worker step is over and the worker now waits for the main thread, which does not run.
    while (!task->Performed()) std::this_thread::yield();
    connection.reset();
    // Released, the worker finishes the task and every worker thread ends; a guard against a hang, not a
    // timing.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gWorkersEnded.load() != gWorkersBegun.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    // Without this check, zero workers begun and zero ended would also pass as equal.
    EXPECT_GE(gWorkersBegun.load(), 1);
    EXPECT_EQ(gWorkersEnded.load(), gWorkersBegun.load());
    loop.runUntilIdle();
    EXPECT_EQ(completions, 0);
    EXPECT_LE(task->Finalisations(), 1);
    // The task has no body, so Perform returned success, and that result was stored before the
    // connection went. The teardown must not overwrite it.
    EXPECT_EQ(task->GetResult(), kResultSuccess);
}

}  // namespace
