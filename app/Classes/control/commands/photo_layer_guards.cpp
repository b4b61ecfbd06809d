/*
 * Ties the layer edit and the group of picture files to the lifetime of two objects, so that an
 * exception on the way ends both. Files are added and removed between beginGroup and commitGroup;
 * without the commit, the destructor closes the group as not kept.
 */
#include "app/Classes/control/commands/photo_layer_guards.h"

#include <new>
#include <utility>

#include "app/Classes/control/commands/save_page_task.h"
#include "platform/foundation/atomic_file.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"

namespace {

constexpr double kPictureQuality = 0.8;

// "photo.jpg" passes; "../photo.jpg", "a\b.jpg", ".." and an empty name do not.
bool isPlainResourceName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

AutoLayerContentsEditsGroup::AutoLayerContentsEditsGroup(std::shared_ptr<PageEditState> editState,
                                                         artwork::Layer& layer) {
    // When this throws, the destructor does not run, so endEditing is not called for an edit that
    // never opened.
    if (auto error = editState->beginEditingCanUndo(&layer, false)) throw base::Fault(error);
    editState_ = std::move(editState);
}

AutoLayerContentsEditsGroup::~AutoLayerContentsEditsGroup() { editState_->endEditing(); }

AutoResourceManager::AutoResourceManager(std::shared_ptr<ResourceSet> resources) : resources_(std::move(resources)) {
    // The page's files are a save's while it writes them; the save ends first.
    SavePageTask::finishBackgroundSave();
}

AutoResourceManager::~AutoResourceManager() {
    if (groupOpen_) resources_->endGroup(false);
}

void AutoResourceManager::beginGroup() {
    resources_->beginGroup();
    groupOpen_ = true;
}

void AutoResourceManager::removeResourceFor(const shapes::Image& image) {
    if (!image.provider()) return;
    const std::string path = image.provider()->path();
    if (path.empty()) return;
    const std::string name = ResourceSet::nameForResource(path);
    if (isPlainResourceName(name)) resources_->removeResource(name);
}

std::string AutoResourceManager::createResourceFor(const cg::ImagePtr& picture) {
    auto data = picture ? picture->jpegData(kPictureQuality) : std::nullopt;
    // A missing picture, a failed encoding and empty data all end here, before a resource name is
    // taken.
    if (!data || data->empty()) throw std::bad_alloc();
    const std::string path = resources_->pathForResource(resources_->addResource("jpg"));
    ns::ErrorPtr error;
    // The resource is already added when the write fails; the open group takes it back when the
    // manager goes.
    if (!ns::writeFileAtomically(path, *data, &error)) throw base::Fault(error);
    return path;
}

void AutoResourceManager::commitGroup() {
    resources_->endGroup(true);
    resources_->clean();
    groupOpen_ = false;
}
