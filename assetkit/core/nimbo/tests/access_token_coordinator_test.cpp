/*
 * Exercises the token coordinator with real worker threads against a scripted provider. The test
 * thread plays the main thread: it turns the run loop so that a worker's queued request reaches
 * the provider, then answers for the provider by hand. The usual order is to start the workers,
 * wait until the request is pending, answer, and only then inspect what the workers got. Request
 * and read counts on the provider show whether work was shared, skipped or dropped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "assetkit/core/nimbo/access_token_coordinator.h"
#include "assetkit/core/nimbo/exception_impl.h"
#include "assetkit/core/nimbo/tests/scripted_token_provider.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/system_log.h"

namespace {

using assetra::nimbo::AccessTokenCoordinator;
using assetra::nimbo::AccessTokenProvider;
using assetra::thread::Dispatcher;
using nimbo_test::ScriptedTokenProvider;

// A worker thread asking the coordinator for a new token; the main loop is woken when it has its answer.
class TokenWorker {
public:
    TokenWorker(const std::shared_ptr<AccessTokenCoordinator>& coordinator, std::string failed, bool force = true)
        : mThread([this, coordinator, failed = std::move(failed), force] {
              bool answer = coordinator->RequestNewTokenFromWorkerThread(failed, force);
              // Read on the worker straight after its answer, so a test sees the token a retry
              // would have sent.
              mToken = coordinator->GetToken();
              mAnswer.store(answer);
              // Set last: a loop condition that sees Done() true can rely on the answer and the
              // token being written.
              mDone.store(true);
              ns::RunLoop::main().wakeUp();
          }) {}
    // Destroying a std::thread that is still joinable would end the process, so the destructor
    // waits for it.
    ~TokenWorker() { Join(); }

    // Does not block, which makes it fit for a RunUntil condition.
    bool Done() const { return mDone.load(); }
    void Join() {
        if (mThread.joinable()) mThread.join();
    }
    // Joins, and the main loop stands still meanwhile. A worker that still needs a main-loop pass
    // has to be waited for with RunUntil first, or the test hangs.
    bool Answer() {
        Join();
        return mAnswer.load();
    }
    std::string TokenAfter() {
        // The join orders the worker's write of mToken before this read, so the string needs no
        // atomic.
        Join();
        return mToken;
    }

private:
    std::atomic<bool> mDone{false};
    std::atomic<bool> mAnswer{false};
    std::string mToken;
    // Declared last, so the flags and the token are initialised before the thread starts using
    // them.
    std::thread mThread;
};

// Exists only to be offered to a dispatcher; the test looks at whether scheduling it is accepted.
struct NothingToDo : Dispatcher::Task {
    void DispatcherTaskPerform() override {}
};

class AccessTokenCoordinatorTest : public testing::Test {
protected:
    // The main run loop is shared by the tests, so it is reset before and after each one to keep
    // queued work from leaking across.
    void SetUp() override { loop.resetForTesting(); }
    void TearDown() override {
        if (coordinator) coordinator->Terminate();  // releases any worker a failed expectation left waiting
        loop.resetForTesting();
    }

    void Make(const std::string& token) {
        provider = std::make_shared<ScriptedTokenProvider>(token);
        dispatcher = Dispatcher::Create();
        coordinator = AccessTokenCoordinator::Create(provider, dispatcher);
    }
    void RunUntil(const std::function<bool()>& done) { loop.runUntil(done); }
    // Until the provider holds a request and `workers` wait on it.
    void WaitForRequestAndWaiters(int workers) {
        // Both conditions matter. If the answer came before the second worker was waiting, that
        // worker would meet an already settled state: after a failure it would start a second
        // request, and the count of 1 would not hold.
        loop.runUntil([&] { return provider->HasPending() && coordinator->WaitingWorkersForTesting() == workers; });
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    std::shared_ptr<ScriptedTokenProvider> provider;
    std::shared_ptr<Dispatcher> dispatcher;
    std::shared_ptr<AccessTokenCoordinator> coordinator;
};

TEST_F(AccessTokenCoordinatorTest, CreationReadsTheTokenOnceAndNeedsAProvider) {
    Make("t1");
    EXPECT_EQ(coordinator->GetToken(), "t1");
    // Still 1 after GetToken, which shows that the token came from the cache and not from a second
    // read.
    EXPECT_EQ(provider->Reads(), 1);

    try {
        AccessTokenCoordinator::Create(nullptr, dispatcher);
        ADD_FAILURE() << "created without a provider";
    } catch (const assetra::nimbo::ExceptionImpl& e) {
        EXPECT_STREQ(e.what(), "Require failure");
    }

    auto throwing = std::make_shared<ScriptedTokenProvider>("secret");
    throwing->SetThrowOnRead(true);
    // An exception from the provider's read does not escape Create; the coordinator starts with an
    // empty token.
    EXPECT_EQ(AccessTokenCoordinator::Create(throwing, dispatcher)->GetToken(), "");
}

TEST_F(AccessTokenCoordinatorTest, TwoWorkersRefusedWithTheSameTokenShareOneRequest) {
    Make("t1");
    TokenWorker first(coordinator, "t1");
    TokenWorker second(coordinator, "t1");
    WaitForRequestAndWaiters(2);
    provider->Answer(true, "t2");
    RunUntil([&] { return first.Done() && second.Done(); });

    EXPECT_TRUE(first.Answer());
    EXPECT_TRUE(second.Answer());
    EXPECT_EQ(first.TokenAfter(), "t2");
    EXPECT_EQ(second.TokenAfter(), "t2");
    EXPECT_EQ(provider->Requests(), 1);
    EXPECT_EQ(provider->Forces(), std::vector<bool>{true});
    EXPECT_EQ(coordinator->GetToken(), "t2");
}

TEST_F(AccessTokenCoordinatorTest, ATokenOlderThanTheCachedOneRetriesAtOnce) {
    Make("t2");
    TokenWorker stale(coordinator, "t1");
    EXPECT_TRUE(stale.Answer());  // no main-loop pass was needed
    EXPECT_EQ(stale.TokenAfter(), "t2");
    // Drains the loop before counting, so a request queued by mistake would have reached the
    // provider and been seen.
    loop.runUntilIdle();
    EXPECT_EQ(provider->Requests(), 0);
}

TEST_F(AccessTokenCoordinatorTest, AFailedRequestReleasesEveryWaiterAndTheNextFailureAsksAgain) {
    Make("t1");
    {
        // Passes force as false, which becomes the first entry of the list compared at the end of
        // this test.
        TokenWorker first(coordinator, "t1", false);
        TokenWorker second(coordinator, "t1", false);
        WaitForRequestAndWaiters(2);
        provider->Answer(false);
        RunUntil([&] { return first.Done() && second.Done(); });
        EXPECT_FALSE(first.Answer());
        EXPECT_FALSE(second.Answer());
    }
    EXPECT_EQ(provider->Requests(), 1);
    EXPECT_EQ(coordinator->GetToken(), "t1");

    // The cached token is still the refused one, but a failed state asks again whatever the token.
    for (const char* reported : {"t1", "t0"}) {
        TokenWorker again(coordinator, reported);
        RunUntil([&] { return provider->HasPending(); });
        provider->Answer(false);
        RunUntil([&] { return again.Done(); });
        EXPECT_FALSE(again.Answer()) << reported;
    }
    // One request shared by the first two workers, plus one for each pass of the loop above.
    EXPECT_EQ(provider->Requests(), 3);

    TokenWorker recovered(coordinator, "t1");
    RunUntil([&] { return provider->HasPending(); });
    provider->Answer(true, "t3");
    // No RunUntil is needed before this join: the provider's answer, given on this thread, is
    // enough to release the worker.
    EXPECT_TRUE(recovered.Answer());
    EXPECT_EQ(recovered.TokenAfter(), "t3");
    EXPECT_EQ(provider->Forces(), (std::vector<bool>{false, true, true, true}));
}

TEST_F(AccessTokenCoordinatorTest, AProviderThatStartsNothingFailsTheWorkerAtOnce) {
    const struct {
        ScriptedTokenProvider::Start start;
        const char* name;
    } cases[] = {{ScriptedTokenProvider::Start::kRefuse, "refuses"}, {ScriptedTokenProvider::Start::kThrow, "throws"}};
    for (const auto& c : cases) {
        Make("t1");
        provider->SetStart(c.start);
        TokenWorker worker(coordinator, "t1");
        RunUntil([&] { return worker.Done(); });
        EXPECT_FALSE(worker.Answer()) << c.name;
        // The attempt is counted although the provider started nothing, so the worker's failure
        // came from asking and not from skipping the request.
        EXPECT_EQ(provider->Requests(), 1) << c.name;
        EXPECT_FALSE(provider->HasPending()) << c.name;
        // Make replaces the coordinator in the next pass and TearDown reaches just the last one,
        // so each is terminated here.
        coordinator->Terminate();
    }
}

TEST_F(AccessTokenCoordinatorTest, ATerminatedDispatcherFailsTheWorkerWithoutAsking) {
    Make("t1");
    // Done before the worker starts, so its request cannot be scheduled and it fails instead of
    // waiting for a task that would not run.
    dispatcher->Terminate();
    TokenWorker worker(coordinator, "t1");
    EXPECT_FALSE(worker.Answer());  // no main-loop pass was needed
    loop.runUntilIdle();
    EXPECT_EQ(provider->Requests(), 0);
}

TEST_F(AccessTokenCoordinatorTest, TerminateReleasesWaitersAndALaterAnswerChangesNothing) {
    Make("t1");
    TokenWorker first(coordinator, "t1");
    TokenWorker second(coordinator, "t1");
    WaitForRequestAndWaiters(2);
    coordinator->Terminate();
    EXPECT_FALSE(first.Answer());
    EXPECT_FALSE(second.Answer());

    // The provider still holds its completion after Terminate; firing it with success must leave
    // the cached t1 in place.
    provider->Answer(true, "t2");
    EXPECT_EQ(coordinator->GetToken(), "t1");
    TokenWorker late(coordinator, "t0");  // would have retried at once in a ready state
    EXPECT_FALSE(late.Answer());
    EXPECT_EQ(provider->Requests(), 1);
    // The dispatcher went with it.
    EXPECT_FALSE(dispatcher->ScheduleTask(std::make_shared<NothingToDo>(), Dispatcher::kScheduleAsynchronous));
}

TEST_F(AccessTokenCoordinatorTest, TerminateDropsARequestNotYetRunOnTheMainThread) {
    Make("t1");
    TokenWorker worker(coordinator, "t1");
    // The worker's request is queued on the dispatcher; the main loop does not run until it is dropped.
    while (coordinator->WaitingWorkersForTesting() != 1) std::this_thread::yield();
    coordinator->Terminate();
    EXPECT_FALSE(worker.Answer());
    // The loop runs for the first time here, so a count of 0 proves that the queued request was
    // dropped and not merely late.
    loop.runUntilIdle();
    EXPECT_EQ(provider->Requests(), 0);
}

TEST_F(AccessTokenCoordinatorTest, AnAnswerAfterTheCoordinatorIsGoneDoesNothing) {
    Make("t1");
    coordinator->RequestNewTokenFromMainThread(true);
    // Takes the completion out of the provider, so the test can fire it after the coordinator has
    // been destroyed. No loop pass comes first, because a request made on the main thread reaches
    // the provider directly.
    AccessTokenProvider::Completion completion = provider->TakePending();
    ASSERT_TRUE(completion);
    std::weak_ptr<AccessTokenCoordinator> gone = coordinator;
    coordinator.reset();
    EXPECT_TRUE(gone.expired());  // the pending request held it weakly
    // Taken before the late answers: an unchanged count shows that neither the completion nor the
    // notifier went back to the provider for a token.
    const int reads = provider->Reads();
    completion(true);
    assetra::nimbo::AccessTokenProviderNotifier(false, gone);
    EXPECT_EQ(provider->Reads(), reads);
}

TEST_F(AccessTokenCoordinatorTest, OnTheMainThreadARequestIsRefusedWithALogLineAndNoToken) {
    // A distinctive token, so that searching the log line for it is meaningful.
    Make("secret-token-value");
    std::vector<std::string> lines;
    ns::SystemLogSink previous = ns::setSystemLogSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    const bool answer = coordinator->RequestNewTokenFromWorkerThread("secret-token-value", true);
    // Restored before the first assertion, because ASSERT_EQ can leave the test early while the
    // sink still refers to the local lines.
    ns::setSystemLogSinkForTesting(previous);

    EXPECT_FALSE(answer);
    loop.runUntilIdle();
    EXPECT_EQ(provider->Requests(), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("secret-token-value"), std::string::npos);
    // Nothing changed: a worker still gets a new token the usual way.
    TokenWorker worker(coordinator, "secret-token-value");
    RunUntil([&] { return provider->HasPending(); });
    provider->Answer(true, "t2");
    EXPECT_TRUE(worker.Answer());
}

}  // namespace
