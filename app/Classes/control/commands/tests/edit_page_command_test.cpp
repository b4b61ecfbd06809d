/*
 * Tests opening a page for editing, from the queued command to the model's published properties. A
 * successful open publishes document, sketch and editing state in that order, loads the drawing,
 * selects the active brush and logs one analytics action. Failures are told apart by when they are
 * found: before publishing, the model stays untouched; after it, the properties are withdrawn in
 * reverse order. Both end with one fault and a closed document. Only one page may be open at a
 * time, so tests that open several close each one first, except where the refusal itself is
 * tested.
 */
#include <gtest/gtest.h>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/close_page_command.h"
#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/edit_page_task.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "app/Classes/model/tests/package_files.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_localize_z_string.h"

namespace page_command_testing {
namespace {

// Records the announcements of the model's three page properties, in order, and their new values.
class PageStateLog {
public:
    // The callbacks append through `this`, so a log must stay where it was built. Each `key` is
    // copied into its callback and points to a string literal, so it stays valid after the loop.
    explicit PageStateLog(const ModelPtr&) {
        for (const char* key : {"documentBeingEdited", "sketchBeingEdited", "sketchEditingState"}) {
            tokens_.push_back(ns::observeKeyPath(Model::classObject(), std::string("instance.") + key,
                                                 ns::NSKeyValueObservingOptionNew,
                                                 [this, key](const ns::KeyValueChange& change) {
                                                     entries.push_back(std::string(key) +
                                                                       (change.newValue.isNil() ? "=nil" : "=set"));
                                                 }));
        }
    }
    std::vector<std::string> entries;

private:
    // Declared after `entries`, so the tokens are destroyed before the list the callbacks write
    // to.
    std::vector<ns::ObserverToken> tokens_;
};

using EditPageTest = PageCommandTest;

TEST_F(EditPageTest, ExistingDocumentPublishesInOrderWithTheActiveBrushAndLoadsItsDrawing) {
    auto sketch = makeDocument("/Sketch.dorvo", 3);
    auto appData = model->appData();
    // The eraser is selected while brush 3 is the active brush, so the open has to change the
    // tool; otherwise the checks for kBrush3 below would prove nothing.
    appData->setActiveBrushSettings(appData->brush3Settings());
    appData->setToolSelected(kEraser);
    PageStateLog log(model);

    // The three flags are async, new page and with image. Being async, the call only queues the
    // work, and runQueue() then carries it out.
    EditPageCommand::performWithPageResponderAsyncNewPageWithImage(sketch, responder, true, false, false);
    EXPECT_FALSE(sketch->isOpen());  // queued: nothing runs before the loop does
    runQueue();

    EXPECT_EQ(log.entries, (std::vector<std::string>{"documentBeingEdited=set", "sketchBeingEdited=set",
                                                     "sketchEditingState=set"}));
    EXPECT_EQ(responder->results, 1);
    EXPECT_TRUE(responder->faults.empty());
    EXPECT_EQ(appData->toolSelected(), kBrush3);
    EXPECT_EQ(appData->lastPaintingToolSelected(), kBrush3);
    EXPECT_EQ(appData->lastPaintingOrEraserToolSelected(), kBrush3);
    EXPECT_EQ(documentBeingEdited(), sketch);
    EXPECT_TRUE(sketch->isOpen());
    ASSERT_NE(model->sketchBeingEdited(), nullptr);
    // The published state must belong to the published sketch; a state from another page object
    // would let edits miss the drawing on show.
    EXPECT_EQ(model->sketchEditingState(), model->sketchBeingEdited()->editState());
    ASSERT_NE(model->sketchBeingEdited()->contents()->artwork(), nullptr);
    EXPECT_EQ(figureCount(*model->sketchBeingEdited()->contents()->artwork()), 3);
    EXPECT_EQ(analytics->ids(), (std::vector<std::string>{"OpenExistingSketch"}));
}

TEST_F(EditPageTest, AnalyticsActionByKindOfOpen) {
    struct Case {
        bool newPage, withImage;
        const char* action;
    } cases[] = {{false, false, "OpenExistingSketch"}, {true, false, "NewSketch"}, {true, true, "NewSketchWithPhoto"}};
    for (const auto& c : cases) {
        analytics->clear();
        auto fresh = framework->createDocument();
        // A null responder is accepted, and the outcome is read from the analytics alone.
        EditPageCommand::performWithPageResponderAsyncNewPageWithImage(fresh, nullptr, true, c.newPage, c.withImage);
        runQueue();
        EXPECT_EQ(analytics->ids(), (std::vector<std::string>{c.action})) << c.action;
        // Closes synchronously. With the page still open, the next row's open would be refused and
        // log no action.
        ClosePageCommand::performWithResponderAsync(nullptr, false);
        EXPECT_EQ(model->sketchEditingState(), nullptr);
    }
}

TEST_F(EditPageTest, SecondOpenIsRefusedAndLeavesTheOpenPageAndBothDocumentsAlone) {
    auto first = makeDocument("/First.dorvo", 2);
    auto second = makeDocument("/Second.dorvo", 1);
    // This form opens at once, without running the queue, so the page can be read on the next
    // line.
    EditPageCommand::performWithPage(first);
    auto page = model->sketchBeingEdited();
    auto state = model->sketchEditingState();
    ASSERT_NE(page, nullptr);
    // Created after the first open, so an empty list means that the refused open did not touch the
    // model even briefly.
    PageStateLog log(model);

    EditPageCommand::performWithPageResponderAsyncNewPageWithImage(second, responder, true, false, false);
    runQueue();

    ASSERT_EQ(responder->faults.size(), 1u);
    // The refusal carries its reason in its own text. A failure with an underlying error, as in
    // the incompatible package test, is described with that error on a second line.
    EXPECT_EQ(describe(responder->faults[0]), "Could not open the page. A page is already open.");
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(model->sketchBeingEdited(), page);
    EXPECT_EQ(model->sketchEditingState(), state);
    EXPECT_EQ(documentBeingEdited(), first);
    ASSERT_NE(page->contents()->artwork(), nullptr);
    EXPECT_EQ(figureCount(*page->contents()->artwork()), 2);
    EXPECT_TRUE(first->isOpen());
    EXPECT_FALSE(second->isOpen());
    EXPECT_EQ(analytics->ids(), (std::vector<std::string>{"OpenExistingSketch"}));
}

TEST_F(EditPageTest, IncompatiblePackageIsNeverPublishedAndItsDocumentIsClosed) {
    // The package version is checked before anything is published, so a value of 2 ends the open
    // with an empty log. The drawing file plays no part in this failure.
    auto newer = makeDocumentWith("/Newer.dorvo", [](const std::string& folder) {
        package_testing::writeText(folder + "/META-INF/container.xml",
                                   R"(<?xml version="1.0"?><container xmlns:dorvo="urn:x" dorvo:packageVersion="2"/>)");
    });
    PageStateLog log(model);
    EditPageCommand::performWithPageResponderAsyncNewPageWithImage(newer, responder, true, false, false);
    runQueue();

    ASSERT_EQ(responder->faults.size(), 1u);
    const auto& fault = responder->faults[0];
    EXPECT_EQ(fault->domain(), kpx::kCommandErrorDomain);
    ASSERT_NE(fault->underlyingError(), nullptr);
    EXPECT_EQ(fault->underlyingError()->localizedDescription(), "The version of this document is not compatible.");
    EXPECT_EQ(describe(fault), "Could not open the page.\nThe version of this document is not compatible.");
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(newer->isOpen());
    EXPECT_EQ(model->documentBeingEdited(), nullptr);
    EXPECT_TRUE(analytics->ids().empty());
}

TEST_F(EditPageTest, DamagedDrawingIsPublishedThenWithdrawnAndItsDocumentClosed) {
    // The drawing breaks off in the middle of a tag. That shows only when it is loaded, after the
    // page has been published, so this failure has to undo the publishing as well.
    auto damaged = makeDocumentWith("/Damaged.dorvo", [](const std::string& folder) {
        package_testing::writeText(folder + "/artwork.fxg", "<Graphic version=\"2.0\"><Group><Path");
    });
    PageStateLog log(model);
    // Counts the ignore-saved notification, which the failed open must post exactly once. The
    // observer is registered before the open so that none is missed.
    int ignoredSaves = 0;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        kKPXIgnoreDocumentSavedNotification, nullptr, [&](const ns::Notification&) { ++ignoredSaves; });
    EditPageCommand::performWithPageResponderAsyncNewPageWithImage(damaged, responder, true, false, false);
    runQueue();

    ASSERT_EQ(responder->faults.size(), 1u);
    EXPECT_EQ(responder->faults[0]->domain(), kpx::kCommandErrorDomain);
    EXPECT_NE(responder->faults[0]->underlyingError(), nullptr);
    // Withdrawal mirrors publishing: the editing state goes first and the document last, so
    // observers do not see a state whose sketch has already gone.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"documentBeingEdited=set", "sketchBeingEdited=set",
                                                     "sketchEditingState=set", "sketchEditingState=nil",
                                                     "sketchBeingEdited=nil", "documentBeingEdited=nil"}));
    EXPECT_FALSE(damaged->isOpen());
    EXPECT_EQ(ignoredSaves, 1);
    EXPECT_TRUE(analytics->ids().empty());
    EXPECT_EQ(themeSync->syncRequests, 0);
}

TEST_F(EditPageTest, SynchronousOpenReturnsWithTheDrawingInstalled) {
    auto sketch = makeDocument("/Sketch.dorvo", 4);
    EditPageCommand::performWithPageResponderAsyncNewPageWithImage(sketch, responder, false, false, false);
    // Checked without running the queue: with async false the responder has been answered and the
    // drawing installed by the time the call returns, and no task is left unfinished.
    EXPECT_EQ(responder->results, 1);
    ASSERT_NE(model->sketchBeingEdited(), nullptr);
    ASSERT_NE(model->sketchBeingEdited()->contents()->artwork(), nullptr);
    EXPECT_EQ(figureCount(*model->sketchBeingEdited()->contents()->artwork()), 4);
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
}

TEST_F(EditPageTest, ThemeSyncOnlyWhenSignedInWithANetwork) {
    struct Case {
        // A request is expected only for authentication 2 together with a network value other than
        // 0. The row 1/2 shows that a lower authentication value is not enough even with a
        // network.
        std::int32_t authentication, network;
        int requests;
    } cases[] = {{2, 1, 1}, {2, 2, 1}, {2, 0, 0}, {0, 1, 0}, {1, 2, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        account->setAuthenticationState(c.authentication);
        account->setNetworkState(c.network);
        // Reset for each row, since the recorder is shared and would otherwise add up the requests
        // of earlier rows.
        themeSync->syncRequests = 0;
        EditPageCommand::performWithPage(framework->createDocument());
        EXPECT_EQ(themeSync->syncRequests, c.requests) << c.authentication << "/" << c.network;
        // Closed before the next row, because a second open would be refused before it could ask
        // for a sync.
        ClosePageCommand::performWithResponderAsync(nullptr, false);
    }
}

TEST_F(EditPageTest, CancelledOpenWithdrawsClosesItsDocumentAndIsNoSuccess) {
    // With these values a successful open would request a theme sync, so the count of 0 at the end
    // shows that a cancelled open is not treated as a success.
    account->setAuthenticationState(2);
    account->setNetworkState(1);
    auto sketch = makeDocument("/Sketch.dorvo", 1);
    // The task is built directly, since the test needs its handle to cancel it while it runs.
    auto task = EditPageTask::taskForPageResponderNewPageWithImage(sketch, responder, false, false);
    // Cancelled as the page is published, while its drawing loads.
    auto cancelOnPublish = ns::observeKeyPath(Model::classObject(), "instance.sketchEditingState",
                                              ns::NSKeyValueObservingOptionNew, [&](const ns::KeyValueChange& change) {
                                                  // Withdrawing the page announces this property again
                                                  // with nil, so the check limits the cancel to the
                                                  // moment of publishing.
                                                  if (!change.newValue.isNil()) task->cancel();
                                              });
    KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    runQueue();
    // The callback refers to local variables of this test, so it is removed as soon as the queue
    // has run.
    cancelOnPublish.remove();

    // Cancelling is reported as a fault, once, and the result callback is not used. The page has
    // been withdrawn and its document closed, just as after a failed load.
    EXPECT_EQ(responder->results, 0);
    ASSERT_EQ(responder->faults.size(), 1u);
    EXPECT_EQ(responder->faults[0]->domain(), kpx::kCommandErrorDomain);
    EXPECT_EQ(model->sketchEditingState(), nullptr);
    EXPECT_EQ(model->sketchBeingEdited(), nullptr);
    EXPECT_EQ(model->documentBeingEdited(), nullptr);
    EXPECT_FALSE(sketch->isOpen());
    EXPECT_TRUE(analytics->ids().empty());
    EXPECT_EQ(themeSync->syncRequests, 0);
}

}  // namespace
}  // namespace page_command_testing
