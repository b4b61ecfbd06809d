// Opens a document of 5,000 filled strokes (each a closed outline of 40 cubic segments) for editing,
// from a package never unpacked before, and closes it after one more stroke, on the synchronised file
// system of a fresh data folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Classes/control/commands/close_page_command.h"
#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/model/model.h"
#include "bench/sketch_artwork_fixture.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"

namespace {

// Times opening and closing a large document through the application's own commands. A single
// Setup builds the stores and saves one original package; every iteration then works on its own
// copy, so no run profits from an earlier one's unpacked files. The two benchmarks share the same
// sequence of copy, open, close and discard, and differ in which step runs with the timer on.
// Copying, checking and deleting stay outside the timing.
constexpr int kStrokes = 5000;

struct Setup {
    Setup() {
        home = std::filesystem::temp_directory_path() / ("dorvo-open-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("DORVO_HOME", home.c_str(), 1);
        // Asked for only after DORVO_HOME names the temporary folder.
        root = ns::paths::dataRoot() + "/model";
        system = KPXSyncFileSystem::instance();
        system->initializeAt(root, "dorvo", {});
        type = KPXDocumentType::createWithExtensionMimeTypeThumbnailFile("dorvo", PageInstance::MIME_TYPE(),
                                                                         PageInstance::THUMBNAIL_FILE());
        organizer = KPXOrganizerModel::createWithFileSystemDocumentType(system, type);
        framework = std::make_shared<KPXModel>();
        framework->setOrganizerData(organizer);
        KPXModel::setInstance(framework);
        model = Model::createWithStorage(ModelStorage::createStorageInMemory());
        Model::setInstance(model);
        // Comes last because it needs the framework and both model instances in place.
        makeOriginal();
    }
    ~Setup() {
        // The global instances are let go before the folder under them is deleted.
        Model::setInstance(nullptr);
        KPXModel::setInstance(nullptr);
        std::filesystem::remove_all(home);
    }

    // Writes the page into the document's local folder, then closes the document with saving; the
    // package must then lie under sync/files, where freshCopy picks it up.
    void makeOriginal() {
        auto document = framework->documentForPath("/Original.dorvo");
        document->open();
        auto page = PageInstance::fetchPageAtPath(*document->localPath(), nullptr);
        auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
        bench::fillWithStrokes(*drawing, kStrokes, 40, 7);
        page->contents()->setArtwork(std::move(drawing));
        ns::ErrorPtr error;
        page->save(&error);
        document->closeAndSave(true);
    }

    // A copy of the original package under a new name: its first open unpacks it.
    std::shared_ptr<KPXDocument> freshCopy() {
        // The counter is shared by both benchmarks and never goes back, so names run "/Copy
        // 1.dorvo", "/Copy 2.dorvo" and a discarded one is not reused.
        const std::string path = "/Copy " + std::to_string(++copies) + ".dorvo";
        ns::FileManager::defaultManager()->copyItemAtPath(root + "/sync/files/Original.dorvo",
                                                          root + "/sync/files" + path);
        return framework->documentForPath(path);
    }

    // Each run unpacks a copy of a large drawing; without this a long run fills the disk.
    void discard(const std::shared_ptr<KPXDocument>& document) {
        auto files = ns::FileManager::defaultManager();
        // The unpacked files and the package are separate items, and a document may have no local
        // path.
        if (auto local = document->localPath()) files->removeItemAtPath(*local, nullptr);
        files->removeItemAtPath(root + "/sync/files" + document->path(), nullptr);
    }

    void addStroke() {
        auto* drawing = model->sketchBeingEdited()->contents()->artwork();
        auto* layer = dynamic_cast<artwork::Layer*>(&drawing->layers().childAt(1));
        auto state = model->sketchEditingState();
        // The stroke is added between begin and end as an undoable edit, so the close that follows
        // meets a changed page.
        state->beginEditingCanUndo(layer, true);
        bench::fillWithStrokes(*drawing, 1, 40, 11);
        state->endEditing();
    }

    std::filesystem::path home;
    std::string root;
    std::shared_ptr<KPXSyncFileSystem> system;
    std::shared_ptr<KPXDocumentType> type;
    std::shared_ptr<KPXOrganizerModel> organizer;
    std::shared_ptr<KPXModel> framework;
    ModelPtr model;
    int copies = 0;
};

// Built on the first call, before that benchmark's loop starts, and destroyed when the process
// exits; repeated runs reuse the same original.
Setup& setup() {
    static Setup instance;
    return instance;
}

void BM_OpenPage(benchmark::State& state) {
    auto& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        auto document = s.freshCopy();
        state.ResumeTiming();
        EditPageCommand::performWithPage(document);
        state.PauseTiming();
        // Checked before the close, which ends the editing being tested. SkipWithError does not
        // leave the loop body, so the page is still closed and its copy deleted.
        if (!s.model->sketchBeingEdited() || !s.model->sketchBeingEdited()->contents()->artwork())
            state.SkipWithError("the page did not open");
        ClosePageCommand::performWithResponderAsync(nullptr, false);
        s.discard(document);
        // The timer must be running again when the body ends, since the next iteration begins by
        // pausing it.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond);

void BM_ClosePageAfterAStroke(benchmark::State& state) {
    auto& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        auto document = s.freshCopy();
        EditPageCommand::performWithPage(document);
        s.addStroke();
        state.ResumeTiming();
        ClosePageCommand::performWithResponderAsync(nullptr, false);
        state.PauseTiming();
        // Follows the command directly, so the close has to be complete by the time the call
        // returns, despite the Async in its name.
        if (s.model->sketchEditingState() || document->isOpen()) state.SkipWithError("the page did not close");
        s.discard(document);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClosePageAfterAStroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
