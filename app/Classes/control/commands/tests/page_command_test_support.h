/*
 * Installs the process-wide models and services that the page commands look up, and gives tests
 * the helpers to build, open, draw on and inspect documents. SetUp keeps the models in fields, so
 * a test works on the same objects as the commands. A typical run opens a document, adds a stroke,
 * performs a command, drains the main task queue and then reads the packed file back from disk.
 * Outcomes collect in one responder, which keeps adding up over a test unless the test resets it.
 */
#pragma once
// The application model over an in-memory store, a framework model whose organizer works on the
// synchronised file system and whose account states the test sets, documents made with real page
// packages, the theme sync engine and analytics replaced by recorders, and a responder that records
// outcomes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/tests/page_test_drawings.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/tests/kpx_document_test_support.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "framework/Classes/model/tests/kpx_model_test_support.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/user_defaults.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"
#include "testing/visible_alerts.h"
#include "testing/app/recording_analytic_service.h"
#include "testing/app/recording_tintra_sync_engine.h"

namespace page_command_testing {

// Counts successes and keeps faults in order of arrival, so a test can tell silence (0 results, no
// faults) from an answer and can catch a command that answers twice.
class RecordingResponder : public KPXCommandResponder {
public:
    void result(const ns::Variant&) override { ++results; }
    void fault(const ns::ErrorPtr& error) override { faults.push_back(error); }
    int results = 0;
    std::vector<ns::ErrorPtr> faults;
};

// The figures of every drawing layer of a drawing.
inline int figureCount(artwork::Artwork& drawing) {
    int count = 0;
    // Starts at child 1 because child 0 is the photo layer, whose picture must not count as a
    // figure.
    for (int i = 1; i < static_cast<int>(drawing.layers().numChildren()); ++i)
        count += static_cast<int>(page_testing::layerAt(drawing, i)->numChildren());
    return count;
}

class PageCommandTest : public kpx::testing::DocumentTest {
protected:
    void SetUp() override {
        // Comes first because the organizer made below is built from the base fixture's file
        // system and document type.
        DocumentTest::SetUp();
        ns::UserDefaults::resetStandardUserDefaults();
        STYStylusManager::resetInstanceForTesting();
        storage = ModelStorage::createStorageInMemory();
        model = Model::createWithStorage(storage);
        Model::setInstance(model);
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::ApplicationTexts>());
        account = std::make_shared<KPXAccountModel>();
        framework = std::make_shared<KPXModel>();
        // Account and organizer are attached before the framework model becomes the shared
        // instance, so code that looks it up cannot meet it half built.
        framework->setAccountData(account);
        framework->setOrganizerData(KPXOrganizerModel::createWithFileSystemDocumentType(system, type));
        KPXModel::setInstance(framework);
        themeSync = RecordingTintraSyncEngine::install();
        responder = std::make_shared<RecordingResponder>();
    }

    void TearDown() override {
        // Tasks still queued may use the models, so they have to end before anything below is
        // detached.
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        test_support::dismissVisibleAlerts();
        // A page left open by the test is dropped without saving. The cast gives null when no
        // document is being edited, and the step is then skipped.
        if (auto document = std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited()))
            document->closeAndSave(false);
        model->setSketchEditingState(nullptr);
        model->setSketchBeingEdited(nullptr);
        model->setDocumentBeingEdited(nullptr);
        // Each shared instance is unset as well as the fields, or the next test would start with
        // this one's models still installed.
        Model::setInstance(nullptr);
        RecordingTintraSyncEngine::uninstall();
        KPXModel::setInstance(nullptr);
        framework.reset();
        account.reset();
        STYStylusManager::resetInstanceForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
        DocumentTest::TearDown();
    }

    // A saved document at the path whose one drawing layer holds `figures` figures.
    std::shared_ptr<KPXDocument> makeDocument(const std::string& path, int figures) {
        // The page is written into the document's unpacked folder while the document is open;
        // closeAndSave(true) then packs that folder into the file at the path.
        auto made = framework->documentForPath(path);
        EXPECT_EQ(made->open(), nullptr);
        {
            // The inner scope releases this page object before the document is closed and packed.
            ns::ErrorPtr error;
            auto page = PageInstance::fetchPageAtPath(*made->localPath(), &error);
            EXPECT_EQ(error, nullptr);
            auto drawing = page_testing::drawingWithLayers(2);
            for (int i = 0; i < figures; ++i) page_testing::addFigure(*page_testing::layerAt(*drawing, 1));
            page->contents()->setArtwork(std::move(drawing));
            page->save(&error);
            EXPECT_EQ(error, nullptr);
        }
        EXPECT_EQ(made->closeAndSave(true), nullptr);
        return framework->documentForPath(path);
    }

    // Makes the document at the path (made with `figures` figures) and opens its page for editing.
    std::shared_ptr<KPXDocument> openDocument(const std::string& path, int figures) {
        auto sketch = makeDocument(path, figures);
        EditPageCommand::performWithPage(sketch);
        // Catches a failed open here, before a test goes on to draw on a page that is not there.
        EXPECT_EQ(documentBeingEdited(), sketch);
        return sketch;
    }

    // A saved document at the path whose folder `fill` writes.
    std::shared_ptr<KPXDocument> makeDocumentWith(const std::string& path,
                                                  const std::function<void(const std::string& folder)>& fill) {
        // Same open, write and pack sequence as makeDocument, but the callback writes the folder's
        // files itself instead of going through PageInstance.
        auto made = framework->documentForPath(path);
        EXPECT_EQ(made->open(), nullptr);
        fill(*made->localPath());
        EXPECT_EQ(made->closeAndSave(true), nullptr);
        return framework->documentForPath(path);
    }

    // The figures of the drawing packed in the document's file at the path.
    int packedFigureCount(const std::string& path) {
        // Unpacks into a new directory, so the count shows what was really packed and the open
        // page's own folder is left alone. A failure at any stage gives -1, which cannot be
        // mistaken for the 0 of an empty drawing.
        const std::string folder = ns::paths::makeUniqueDirectory("packed") + "/page";
        if (KPXUCFZipContainer(tree(path)).unpackageFilesAtomic(folder, false)) return -1;
        ns::ErrorPtr error;
        auto page = PageInstance::fetchPageAtPath(folder, &error);
        if (error || page->contents()->openAndFetch() || !page->contents()->artwork()) return -1;
        return figureCount(*page->contents()->artwork());
    }
    std::string packageBytes(const std::string& path) { return readText(tree(path)); }

    // One undoable stroke on the open page's drawing layer.
    void strokeOpenPage() {
        // Adds one figure, so a document made with 2 packs 3 after a save. A failed ASSERT leaves
        // only this helper; the calling test runs on.
        auto page = model->sketchBeingEdited();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->contents()->artwork(), nullptr);
        page_testing::stroke(*page->editState(), *page_testing::layerAt(*page->contents()->artwork(), 1));
    }

    void runQueue() {
        // Turns the main loop until no task is unfinished; with an empty queue the condition
        // already holds.
        kpx::testing::runMainLoopUntil([] { return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0; });
    }

    std::shared_ptr<KPXDocument> documentBeingEdited() const {
        return std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited());
    }

    static std::string describe(const ns::ErrorPtr& error) { return error ? error->localizedDescription() : "nil"; }

    ModelStoragePtr storage;
    ModelPtr model;
    std::shared_ptr<KPXAccountModel> account;
    std::shared_ptr<KPXModel> framework;
    std::shared_ptr<RecordingTintraSyncEngine> themeSync;
    // Built with the fixture object, so it exists before SetUp and outlives TearDown, unlike
    // themeSync, which those two install and uninstall by hand.
    RecordingAnalyticService::Installed analytics;
    std::shared_ptr<RecordingResponder> responder;
};

}  // namespace page_command_testing
