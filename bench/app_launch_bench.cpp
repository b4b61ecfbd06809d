// Launches the whole application headless, as the process entry does, in a data folder holding 500
// documents, up to the organizer's first rendered frame; and taps a page of 5,000 filled strokes in the
// organizer up to the drawing screen's first complete frame.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Classes/brelk_app_delegate.h"
#include "app/Classes/control/commands/initialize_application_command.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "bench/sketch_artwork_fixture.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "framework/Classes/view/kpx_organizer_document_tile.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "testing/app/forget_launched_application.h"

namespace {

constexpr int kDocuments = 500;
constexpr int kStrokes = 5000;

std::filesystem::path freshHome(const std::string& name) {
    auto home = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    ::setenv("DORVO_HOME", home.c_str(), 1);
    return home;
}

// One run of the application; ending it lets go of every singleton the launch made.
struct Run {
    Run() : host(std::make_unique<host::HeadlessHost>()) {}
    ~Run() { stop(); }

    void launch() {
        delegate = BrelkAppDelegate::make();
        auto app = ui::Application::sharedApplication();
        app->setDelegate(delegate);
        app->launch();
    }
    void settle(double seconds) {
        for (int i = 0; i < 4; ++i) {
            host->step(seconds / 4);
            KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        }
    }
    void stop() {
        if (!delegate) return;
        forgetLaunchedApplication(delegate);
    }
    ui::WindowPtr window() const { return delegate->window(); }
    std::shared_ptr<OrganizerViewController> organizer() const {
        return std::dynamic_pointer_cast<OrganizerViewController>(delegate->navigationController()->viewControllers()[0]);
    }

    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<BrelkAppDelegate> delegate;
};

// Where the synchronised file system keeps the organizer's documents.
std::string filesFolder() { return KPXModel::rootPath() + "/sync/files"; }

// The first launch's document, its upsell seen, copied until the folder holds `count` documents.
void prepareDocuments(int count, bool heavyPage) {
    Run run;
    run.launch();
    run.settle(1);
    Model::instance()->appData()->setHasViewedUpsellPage(true);
    if (heavyPage) {
        auto framework = KPXModel::instance();
        auto document = framework->documentForPath("/Heavy.dorvo");
        document->open();
        auto page = PageInstance::fetchPageAtPath(*document->localPath(), nullptr);
        auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
        bench::fillWithStrokes(*drawing, kStrokes, 40, 7);
        page->contents()->setArtwork(std::move(drawing));
        ns::ErrorPtr error;
        page->save(&error);
        document->closeAndSave(true);
    }
    Model::instance()->save();
    run.settle(1);
    std::string first;
    for (const auto& entry : std::filesystem::directory_iterator(filesFolder()))
        if (entry.path().extension() == ".dorvo" && entry.path().filename() != "Heavy.dorvo") first = entry.path();
    for (int i = 1; i < count; ++i)
        ns::FileManager::defaultManager()->copyItemAtPath(first, filesFolder() + "/Copy " + std::to_string(i) + ".dorvo");
}

void BM_LaunchToOrganizerWith500Documents(benchmark::State& state) {
    auto home = freshHome("dorvo-launch-bench");
    prepareDocuments(kDocuments, false);
    for (auto _ : state) {
        Run run;
        run.launch();
        // The organizer's first frame, with the grid laid out.
        run.host->snapshot(run.window(), false);
        state.PauseTiming();
        if (run.organizer()->getNumberOfItems() < kDocuments) state.SkipWithError("the organizer is missing documents");
        run.stop();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_LaunchToOrganizerWith500Documents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TapAHeavyPageToTheDrawingScreen(benchmark::State& state) {
    auto home = freshHome("dorvo-tap-bench");
    prepareDocuments(1, true);
    for (auto _ : state) {
        state.PauseTiming();
        Run run;
        run.launch();
        run.settle(1);
        // The upsell page shows once per run; its dismiss button reveals the organizer.
        Model::instance()->appData()->setHasViewedUpsellPage(true);
        run.settle(1);
        std::shared_ptr<KPXOrganizerDocumentTile> heavy;
        for (const auto& v : run.organizer()->organizerView()->gridView()->tileContainerView()->subviews()) {
            auto tile = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(v);
            if (tile && tile->file() && tile->file()->name() == "Heavy.dorvo") heavy = tile;
        }
        if (!heavy) {
            state.SkipWithError("no tile for the heavy page");
            break;
        }
        const cg::Rect frame = heavy->convertRectToView(heavy->bounds(), nullptr);
        state.ResumeTiming();
        run.host->tap(run.window(), {frame.midX(), frame.midY()});
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        // The push's slide runs on the manual clock; its frames are drawn on the way.
        run.host->step(ui::ViewController::kTransitionDuration + host::HeadlessHost::kFrame);
        // The drawing screen's first complete frame: every tile of the drawing drawn.
        run.host->snapshot(run.window(), true);
        state.PauseTiming();
        if (!std::dynamic_pointer_cast<SketchViewController>(run.delegate->navigationController()->topViewController()))
            state.SkipWithError("the drawing screen did not open");
        run.stop();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_TapAHeavyPageToTheDrawingScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
