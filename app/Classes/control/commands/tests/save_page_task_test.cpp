/*
 * Checks how the open page is written, packed and closed, through SavePageTask directly or through
 * ClosePageCommand. Conditions range from an untouched page to conflicts, disk errors,
 * cancellation and termination. Tests compare the packed file, by bytes or by figure count, with
 * the model's editing state. The shared rule is that unsaved changes are packed before the page
 * closes, and that a failed write leaves the page open with its stroke for another try. File
 * errors come from process-wide hooks, which have to be cleared before ordinary file work resumes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "app/Classes/control/commands/close_page_command.h"
#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/save_page_task.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/model/kpx_errors.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "testing/crash_sweep.h"

namespace page_command_testing {
namespace {

class SavePageTest : public PageCommandTest {
protected:
    void TearDown() override {
        // A hook may hold a reference to a local of its test, so it has to go even when an ASSERT
        // ends the test early, and before the base teardown touches files.
        ns::FileFaults::clear();
        PageCommandTest::TearDown();
    }


    void save(bool closeDocument) {
        // Schedules the task itself because ClosePageCommand is for closing, while these tests
        // also need a save that leaves the page open.
        KPXModelTaskQueue::mainQueue()->scheduleTask(SavePageTask::taskWithResponderCloseDocument(
            KPXAnyCommand::errorResponder(responder), closeDocument));
        runQueue();
    }

    // All three model fields and the document must agree, so a close that stopped halfway fails
    // here as well as in expectPageClosed.
    void expectPageOpen(const std::shared_ptr<KPXDocument>& sketch) {
        EXPECT_NE(model->sketchEditingState(), nullptr);
        EXPECT_NE(model->sketchBeingEdited(), nullptr);
        EXPECT_EQ(documentBeingEdited(), sketch);
        EXPECT_TRUE(sketch->isOpen());
    }
    void expectPageClosed(const std::shared_ptr<KPXDocument>& sketch) {
        EXPECT_EQ(model->sketchEditingState(), nullptr);
        EXPECT_EQ(model->sketchBeingEdited(), nullptr);
        EXPECT_EQ(model->documentBeingEdited(), nullptr);
        EXPECT_FALSE(sketch->isOpen());
    }
};

TEST_F(SavePageTest, CloseWithNothingWrittenClosesWithoutPacking) {
    auto sketch = openDocument("/Sketch.dorvo", 2);
    // Bytes are compared because a figure count would stay at 2 even if the file had been packed
    // again with other contents.
    const std::string before = packageBytes("/Sketch.dorvo");
    ClosePageCommand::performWithResponderAsync(responder, true);
    runQueue();
    EXPECT_EQ(responder->results, 1);
    EXPECT_TRUE(responder->faults.empty());
    expectPageClosed(sketch);
    EXPECT_EQ(packageBytes("/Sketch.dorvo"), before);
}

TEST_F(SavePageTest, CloseAfterAStrokeWritesPacksAndCloses) {
    auto sketch = openDocument("/Sketch.dorvo", 2);
    strokeOpenPage();
    ClosePageCommand::performWithResponderAsync(responder, true);
    runQueue();
    EXPECT_EQ(responder->results, 1);
    expectPageClosed(sketch);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 3);
}

TEST_F(SavePageTest, SaveWithoutClosePacksOnlyWhenSomethingWasWritten) {
    auto sketch = openDocument("/Sketch.dorvo", 1);
    strokeOpenPage();
    save(false);
    EXPECT_EQ(responder->results, 1);
    expectPageOpen(sketch);
    EXPECT_FALSE(model->sketchBeingEdited()->contents()->hasUnsavedChanges());
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);

    const std::string packed = packageBytes("/Sketch.dorvo");
    // Nothing has changed since the first save. The task still reports a result, the second in
    // total, but the package keeps its bytes.
    save(false);
    EXPECT_EQ(responder->results, 2);
    EXPECT_EQ(packageBytes("/Sketch.dorvo"), packed);
    expectPageOpen(sketch);
}

TEST_F(SavePageTest, ConflictReportsTheCloseOrSuspendTextWithTheNewName) {
    struct Case {
        bool closeDocument;
        const char* text;
    } cases[] = {
        {true, "The document you were editing was modified outside your session. It has been re-saved with the name "
               "\"Untitled 1-conflict\"."},
        {false, "The document you are editing was modified outside your session. It has been re-saved with the name "
                "\"Untitled 1-conflict\"."},
    };
    for (const auto& c : cases) {
        auto sketch = openDocument("/Untitled 1.dorvo", 1);
        strokeOpenPage();
        auto original = system->syncFileAtPath("/Untitled 1.dorvo");
        // Marking the original as synchronising down makes the save treat it as changed elsewhere,
        // so the page goes to a new name instead of overwriting it.
        system->setFileSynchronizingDown(original, true);
        // The responder lives for the whole test; without this the second case would find 2
        // faults.
        responder->faults.clear();
        save(c.closeDocument);
        // Reset ahead of the checks, so an ASSERT that ends the test does not leave the file
        // marked.
        system->setFileSynchronizingDown(original, false);

        ASSERT_EQ(responder->faults.size(), 1u) << c.closeDocument;
        EXPECT_EQ(describe(responder->faults[0]), c.text);
        EXPECT_EQ(responder->faults[0]->underlyingError(), nullptr);
        // The same document object now stands for the renamed file, which holds the 1 original
        // figure plus the stroke.
        EXPECT_EQ(sketch->name(), "Untitled 1-conflict");
        EXPECT_EQ(packedFigureCount("/Untitled 1-conflict.dorvo"), 2);
        if (c.closeDocument) {
            expectPageClosed(sketch);
        } else {
            expectPageOpen(sketch);
            // The page is still open after a plain save, and has to be closed before its files are
            // deleted.
            ClosePageCommand::performWithResponderAsync(nullptr, false);
        }
        // Both files go so that the next case can create "Untitled 1" afresh and get the same
        // "-conflict" name again.
        sketch->file()->deleteFile();
        system->syncFileAtPath("/Untitled 1.dorvo")->deleteFile();
        drain();
    }
}

// A close that fails at any file call, with a full disk or an I/O error, keeps the page open with its
// stroke and says why; closing again once the disk is fine saves everything.
TEST_F(SavePageTest, ACloseFailingAtAnyCallKeepsThePageOpenAndTheRetrySavesEverything) {
    std::shared_ptr<KPXDocument> sketch;
    for (int error : {ENOSPC, EIO}) {
        // Each attempt starts from the same point. A page that the last one left open is dropped
        // unsaved, the document is made again with 2 figures plus one unsaved stroke, and the
        // responder is emptied so that its counts belong to this attempt alone.
        auto prepare = [&] {
            if (auto open = documentBeingEdited()) open->closeAndSave(false);
            model->setSketchEditingState(nullptr);
            model->setSketchBeingEdited(nullptr);
            model->setDocumentBeingEdited(nullptr);
            sketch = openDocument("/Sketch.dorvo", 2);
            strokeOpenPage();
            responder->faults.clear();
            responder->results = 0;
        };
        // Closes synchronously, so the responder already holds the outcome when the sweep is told
        // whether the attempt succeeded.
        auto close = [&] {
            ClosePageCommand::performWithResponderAsync(responder, false);
            return responder->faults.empty();
        };
        // The check receives the number of the file call and whether the close got through. A
        // successful close must have packed 2 + 1 = 3 figures.
        dorvo::testing::failureSweep(error, true, prepare, close, [&](std::size_t n, bool succeeded) {
            SCOPED_TRACE("errno " + std::to_string(error) + " at call " + std::to_string(n));
            if (succeeded) {
                EXPECT_EQ(responder->results, 1);
                expectPageClosed(sketch);
                EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 3);
                return;
            }
            ASSERT_EQ(responder->faults.size(), 1u);
            const std::string text = describe(responder->faults[0]);
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(text.rfind("Could not save the page\n", 0), 0u) << text;
            if (error == ENOSPC) {
                EXPECT_NE(text.find("There is not enough space on the disk to save the page."), std::string::npos) << text;
            } else {
                EXPECT_NE(text.find(std::strerror(EIO)), std::string::npos) << text;
            }
            expectPageOpen(sketch);
            // The file still has its 2 saved figures; the third exists only in the open page.
            EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);

            // The retry adds no new stroke, so reaching 3 figures proves that the failed close
            // kept the unsaved one. One result is expected because prepare set the count to 0.
            ClosePageCommand::performWithResponderAsync(responder, false);
            EXPECT_EQ(responder->results, 1);
            expectPageClosed(sketch);
            EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 3);
        });
    }
}

TEST_F(SavePageTest, WriteFailureOnCloseKeepsThePageOpenAndTheDocumentLocked) {
    auto sketch = openDocument("/Sketch.dorvo", 1);
    strokeOpenPage();
    // Held so that the check below can show that the very same page object stays open, not one
    // loaded again.
    auto page = model->sketchBeingEdited();
    const std::string before = packageBytes("/Sketch.dorvo");
    // Only writes fail, with a full disk; 0 lets the other steps through.
    ns::FileFaults::setHook([](ns::fileops::Op step) { return step == ns::fileops::Op::Write ? ENOSPC : 0; });
    ClosePageCommand::performWithResponderAsync(responder, true);
    runQueue();
    ns::FileFaults::clear();

    ASSERT_EQ(responder->faults.size(), 1u);
    EXPECT_EQ(describe(responder->faults[0]).rfind("Could not save the page\n", 0), 0u)
        << describe(responder->faults[0]);
    expectPageOpen(sketch);
    EXPECT_EQ(model->sketchBeingEdited(), page);
    EXPECT_TRUE(page->contents()->hasUnsavedChanges());
    EXPECT_EQ(packageBytes("/Sketch.dorvo"), before);

    // The user tries again.
    ClosePageCommand::performWithResponderAsync(responder, true);
    runQueue();
    EXPECT_EQ(responder->results, 1);
    expectPageClosed(sketch);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);
}

TEST_F(SavePageTest, TaskCancelledAfterWritingStillSavesAndCloses) {
    auto sketch = openDocument("/Sketch.dorvo", 1);
    strokeOpenPage();
    auto task = SavePageTask::taskWithResponderCloseDocument(responder, true);
    // Cancelled while the page is being written, in the background.
    ns::FileFaults::setHook([&task](ns::fileops::Op) {
        // Cancels at each file step, while returning 0 keeps the file calls themselves from
        // failing. The hook refers to the local task, so it is cleared before the test ends.
        task->cancel();
        return 0;
    });
    KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    runQueue();
    ns::FileFaults::clear();

    EXPECT_TRUE(task->isCancelled());
    // Cancelled and saved at once: a cancel that arrives after writing has begun must not lose the
    // stroke or leave the page open.
    EXPECT_TRUE(task->didSave());
    EXPECT_EQ(responder->results, 1);
    expectPageClosed(sketch);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);
}

TEST_F(SavePageTest, CloseWithNoPageOpenCallsNoResponder) {
    for (bool async : {true, false}) {
        ClosePageCommand::performWithResponderAsync(responder, async);
        // Looked at before runQueue, which would finish a wrongly scheduled task and hide it.
        EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
        runQueue();
    }
    EXPECT_EQ(responder->results, 0);
    EXPECT_TRUE(responder->faults.empty());
}

// A task that a termination cancels, ahead of the close.
class CancellableTask : public KPXModelTask {
public:
    // Ends through a step and does no work. It changes nothing about cancellation, so it shows
    // what an ordinary task meets at termination.
    void start() override { performStep(&CancellableTask::end); }
    void end() { finish(); }
};

TEST_F(SavePageTest, CloseQueuedBehindAnotherTaskAtTerminationStillWritesAndPacks) {
    auto sketch = openDocument("/Sketch.dorvo", 1);
    strokeOpenPage();
    auto ahead = std::make_shared<CancellableTask>();
    KPXModelTaskQueue::mainQueue()->scheduleTask(ahead);
    ClosePageCommand::performWithResponderAsync(responder, true);
    // No runQueue follows, so this call alone has to cancel the task ahead and carry the close
    // through to the packed file. An app about to end cannot count on another turn of the main
    // loop.
    KPXModelTaskQueue::mainQueue()->prepareAllTasksForTerminate();

    EXPECT_TRUE(ahead->isCancelled());
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
    EXPECT_EQ(responder->results, 1);
    expectPageClosed(sketch);
    // The 1 original figure plus the stroke, so the close did its full work although the task
    // before it was cancelled.
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);
}

}  // namespace
}  // namespace page_command_testing
