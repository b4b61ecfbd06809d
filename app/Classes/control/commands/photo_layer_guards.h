#pragma once
// The two guards of a change of the photo layer's picture: its contents edit, which cuts the layer's
// undo history, and the resource group that holds the picture files until the change is kept.

#include <functional>
#include <memory>
#include <string>

#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/model/resource_set.h"
#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

// An edit of the layer that cannot be undone: its journal is cleared when it opens. It is always
// closed, never dropped. A failure to open it is thrown as base::Fault.
class AutoLayerContentsEditsGroup {
public:
    AutoLayerContentsEditsGroup(std::shared_ptr<PageEditState> editState, artwork::Layer& layer);
    ~AutoLayerContentsEditsGroup();
    AutoLayerContentsEditsGroup(const AutoLayerContentsEditsGroup&) = delete;
    AutoLayerContentsEditsGroup& operator=(const AutoLayerContentsEditsGroup&) = delete;

private:
    std::shared_ptr<PageEditState> editState_;
};

// Picture files of the page, changed inside a group of the resource set that the caller opens with
// beginGroup(). Unless commitGroup() is reached, the group is dropped when the manager goes: what was
// written is deleted and what was removed is kept.
class AutoResourceManager {
public:
    explicit AutoResourceManager(std::shared_ptr<ResourceSet> resources);
    ~AutoResourceManager();
    AutoResourceManager(const AutoResourceManager&) = delete;
    AutoResourceManager& operator=(const AutoResourceManager&) = delete;

    void beginGroup();
    // Marks the picture's file removed. The name comes from a page file, which may have been imported:
    // only a plain file name of the folder is taken, anything else is left alone.
    void removeResourceFor(const shapes::Image& image);
    // Writes the picture as a new JPEG file (quality 0.8) and returns its path; throws on failure.
    std::string createResourceFor(const cg::ImagePtr& picture);
    void commitGroup();

private:
    std::shared_ptr<ResourceSet> resources_;
    bool groupOpen_ = false;
};
