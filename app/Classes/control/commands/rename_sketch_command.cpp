/*
 * Renames the open document, then repairs the paths the open page holds. The order matters: the
 * background save ends first, the old folder is noted, the rename moves the files, and only then
 * do the photo layer and the resources get the new folder. A failed rename returns before either
 * of them is touched.
 */
#include "app/Classes/control/commands/rename_sketch_command.h"

#include <exception>

#include "app/Classes/control/commands/save_page_task.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_errors.h"
#include "platform/foundation/file_errors.h"

namespace {
// The Cocoa code of a file name the file system refuses.
constexpr long kInvalidFileNameError = 514;
}  // namespace

bool RenameSketchCommand::performWithNameIsDuplicate(const std::string& name, bool* isDuplicate) {
    auto model = Model::instance();
    if (!model) return false;
    auto document = std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited());
    auto page = model->sketchBeingEdited();
    if (!document || !page) return false;
    if (document->name() == name) return false;
    // The page's folder moves: a save writing into it ends first.
    SavePageTask::finishBackgroundSave();

    // Read before the rename, since localPath is asked again afterwards for the new folder and the
    // photo layer needs both.
    const std::string oldFolder = document->localPath().value_or(std::string());
    if (auto error = document->rename(name)) {
        ns::ErrorPtr fault = error;
        // Error codes are unique only within their domain, so both are compared. Any other error
        // is presented as it came.
        if (error->domain() == ns::NSCocoaErrorDomain && error->code() == kInvalidFileNameError) {
            fault = kpx::NSCommandFailed(kInvalidNameText, nullptr);
        } else if (error->domain() == ns::NSCocoaErrorDomain && error->code() == ns::NSFileWriteFileExistsError) {
            fault = kpx::NSCommandFailed(kDuplicateNameText, nullptr);
            if (isDuplicate) *isDuplicate = true;
        }
        presentError(fault);
        return false;
    }

    const std::string newFolder = document->localPath().value_or(std::string());
    if (auto* drawing = page->contents()->artwork()) {
        try {
            if (auto* photoLayer = drawing->layers().image()) photoLayer->updateLayerImagePath(oldFolder, newFolder);
        } catch (const std::exception&) {
            // The photo keeps its old path; the drawing itself is unharmed.
        }
    }
    // Reached even if updating the photo path threw, so the resources follow the folder
    // regardless.
    page->resources()->setBase(newFolder);
    return true;
}
