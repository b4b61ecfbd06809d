#pragma once
// A model over a fresh store in its own DORVO_HOME with one page open for editing, on the headless host;
// torn down with the object.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Classes/model/model.h"
#include "bench/sketch_artwork_fixture.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "platform/host/headless_host.h"

namespace bench {

struct OpenPage {
    explicit OpenPage(const char* name, std::unique_ptr<artwork::Artwork> drawing)
        : home(bench::benchFolder(name)) {
        setenv("DORVO_HOME", home.c_str(), 1);
        std::filesystem::create_directories(kpx::NSDocumentsDirectory());
        model = Model::createWithStorage(ModelStorage::createStorageAtPath(kpx::NSDocumentsDirectory()));
        Model::setInstance(model);
        page = PageInstance::fetchPageAtPath(home + "page", nullptr);
        page->contents()->setArtwork(std::move(drawing));
        model->setSketchBeingEdited(page);
        model->setSketchEditingState(page->editState());
    }
    ~OpenPage() {
        model->setSketchEditingState(nullptr);
        model->setSketchBeingEdited(nullptr);
        page.reset();
        Model::setInstance(nullptr);
        std::filesystem::remove_all(home);
    }
    host::HeadlessHost host;
    std::string home;
    ModelPtr model;
    std::shared_ptr<PageInstance> page;
};

}  // namespace bench
