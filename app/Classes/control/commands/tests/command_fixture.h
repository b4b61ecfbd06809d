#pragma once
// The stage of the command tests: a model on a fresh store with a page open for editing, as opening a
// page leaves it (a drawing of the photo layer and two drawing layers, the top one active), a manual
// clock, and recorders for alerts and analytics.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/Classes/model/model.h"
#include "app/Classes/model/tests/package_files.h"
#include "app/Classes/model/tests/page_test_drawings.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "platform/foundation/user_defaults.h"
#include "platform/host/headless_host.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"
#include "testing/app/recording_analytic_service.h"
#include "testing/app/recording_error_presenter.h"

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::UserDefaults::resetStandardUserDefaults();
        STYStylusManager::resetInstanceForTesting();
        std::filesystem::create_directories(kpx::NSDocumentsDirectory());
        model = Model::createWithStorage(ModelStorage::createStorageAtPath(kpx::NSDocumentsDirectory()));
        Model::setInstance(model);
        openPage();
    }
    void TearDown() override {
        closePage();
        Model::setInstance(nullptr);
        STYStylusManager::resetInstanceForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
    }

    void openPage() {
        page = PageInstance::fetchPageAtPath(package_testing::freshFolder("page"), nullptr);
        ASSERT_TRUE(page);
        page->contents()->setArtwork(page_testing::drawingWithLayers(3));
        model->setSketchBeingEdited(page);
        model->setSketchEditingState(page->editState());
    }
    void closePage() {
        if (!model) return;
        model->setSketchEditingState(nullptr);
        model->setSketchBeingEdited(nullptr);
        page.reset();
    }

    AppData& appData() { return *model->appData(); }
    PageEditState& state() { return *page->editState(); }
    artwork::Artwork& drawing() { return *page->contents()->artwork(); }
    // 0 is the photo layer, 1 and 2 the drawing layers.
    artwork::Layer& layer(int index) { return *page_testing::layerAt(drawing(), index); }

    host::HeadlessHost host;
    RecordingErrorPresenter::Installed alerts;
    RecordingAnalyticService::Installed analytics;
    ModelPtr model;
    std::shared_ptr<PageInstance> page;
};
