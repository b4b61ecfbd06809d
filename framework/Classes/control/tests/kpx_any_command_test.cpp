/*
 * Follows a command's outcome from a background count to the caller and the error presenter.
 * CountCommand wraps the responder, gives it to a CountTask and either queues the task or runs it
 * on the spot; the task counts in an operation and then reports. Caller and RecordingPresenter
 * write to one shared log, so the tests can check who heard of an outcome first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "framework/Classes/services/kpx_error_presenter.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/strings.h"

namespace {

using Log = std::vector<std::string>;

// A long command written the way every command of the system is: it counts the characters of a
// text in the background and reports the count, or fails for an empty text.
class CountTask : public KPXModelTask {
public:
    CountTask(std::string text, std::shared_ptr<KPXCommandResponder> responder)
        : text_(std::move(text)), responder_(std::move(responder)) {}

    void start() override {
        // The block writes count_ and report reads it. report runs only after the operation has
        // ended, so the two need no lock.
        auto op = ns::BlockOperation::make([this] { count_ = static_cast<long>(ns::codePointCount(text_)); });
        performStepAfter(&CountTask::report, op);
    }
    void report() {
        // Only an empty text counts to 0, so 0 can stand for failure.
        if (count_ == 0)
            responder_->fault(kpx::NSCommandFailed("$$$/Count/Failed=Nothing to count", nullptr));
        else
            responder_->result(ns::Variant(count_));
        // Finishing comes after the answer, so whoever sees isFinished can rely on the outcome
        // having been delivered.
        finish();
    }

private:
    std::string text_;
    std::shared_ptr<KPXCommandResponder> responder_;
    long count_ = 0;
};

class CountCommand : public KPXAnyCommand {
public:
    static std::shared_ptr<CountTask> performWithText(const std::string& text,
                                                      std::shared_ptr<KPXCommandResponder> responder, bool async) {
        // The wrapped responder also has a fault presented to the user, after the caller has heard
        // of it, so the task itself never calls the presenter.
        auto task = std::make_shared<CountTask>(text, errorResponder(std::move(responder)));
        if (async)
            KPXModelTaskQueue::mainQueue()->scheduleTask(task);
        else
            task->runToCompletion();
        // The task is returned so that the caller of an asynchronous command can watch for its
        // end.
        return task;
    }
};

// Records outcomes and what the presenter had shown when each arrived.
class Caller : public ns::Object {
public:
    explicit Caller(Log& log) {
        // The handlers keep a reference to the log, so the log has to outlive this object.
        registerSelector("counted:", [&log](const ns::Variant& count) {
            log.push_back("counted " + std::to_string(count.integerValue()));
        });
        registerSelector("failed:", [&log](const ns::Variant& error) {
            log.push_back("failed: " + error.error()->localizedDescription());
        });
    }
};

class RecordingPresenter : public IKPXErrorPresenter {
public:
    explicit RecordingPresenter(Log& log) : log_(log) {}
    void presentError(const ns::ErrorPtr& error) override { log_.push_back("shown: " + error->localizedDescription()); }

private:
    Log& log_;
};

class AnyCommandTest : public testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        loop.useManualClock(0);
        KPXErrorPresenter::setInstance(std::make_shared<RecordingPresenter>(log));
    }
    void TearDown() override {
        // Tasks left in the queue end while the presenter is still installed. The presenter refers
        // to this test's log, so it must be gone before the log is.
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        KPXErrorPresenter::setInstance(nullptr);
        loop.resetForTesting();
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    kpx::testing::TextsForTesting texts;
    // Declared before caller, which is built with a reference to it and is destroyed first.
    Log log;
    std::shared_ptr<Caller> caller = std::make_shared<Caller>(log);
    std::shared_ptr<KPXCommandResponder> responder = KPXCommandResponder::withTarget(caller, "counted:", "failed:");
};

TEST_F(AnyCommandTest, ASynchronousCommandHasAnsweredWhenItReturns) {
    // Three code points in five UTF-8 bytes, so a count of bytes would show up as 5.
    CountCommand::performWithText("\u00e9t\u00e9", responder, false);
    EXPECT_EQ(log, (Log{"counted 3"}));
    CountCommand::performWithText("", responder, false);
    EXPECT_EQ(log, (Log{"counted 3", "failed: Nothing to count", "shown: Nothing to count"}));
}

TEST_F(AnyCommandTest, AnAsynchronousCommandAnswersAfterTheTasksAheadOfIt) {
    auto first = CountCommand::performWithText("abcd", responder, true);
    auto second = CountCommand::performWithText("", responder, true);
    // Neither task can finish before the main loop runs, which is why the log is still empty.
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 2);
    EXPECT_TRUE(log.empty());
    // The queue runs tasks in order, so waiting for the second covers the first.
    kpx::testing::runMainLoopUntil([&] { return second->isFinished(); });
    EXPECT_TRUE(first->isFinished());
    EXPECT_EQ(log, (Log{"counted 4", "failed: Nothing to count", "shown: Nothing to count"}));
}

TEST_F(AnyCommandTest, AnOutcomeForAGoneCallerIsDropped) {
    auto task = CountCommand::performWithText("abc", responder, true);
    // This was the last strong reference. The responder does not keep its target alive, so the
    // task runs to its end and its answer reaches no one.
    caller.reset();
    kpx::testing::runMainLoopUntil([&] { return task->isFinished(); });
    EXPECT_TRUE(log.empty());
}

}  // namespace
