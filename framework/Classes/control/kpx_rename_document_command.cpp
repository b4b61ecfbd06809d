#include "framework/Classes/control/kpx_rename_document_command.h"

#include "framework/Classes/control/kpx_file_commands_support.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "platform/foundation/strings.h"

int KPXRenameDocumentCommand::handleErrorResult(const ns::ErrorPtr& error, int result) {
    if (!error) return result;
    presentError(error);
    return result == kRenamed ? kRenameFailed : result;
}

int KPXRenameDocumentCommand::performForDocumentAtPathNewName(const std::string& path, const std::string& newName) {
    if (newName.empty() || !KPXDocument::isValidName(newName)) return kRenameFailed;
    const auto model = KPXModel::instance();
    const auto organizer = kpx::FileCommandOrganizer();
    if (!model || !organizer) return kRenameFailed;
    const auto& files = organizer->fileSystem();

    // The document keeps its folder: a title edit that ends after the organizer moved on to another
    // folder must not move the document there.
    const auto newPath = kpx::joinDevicePath(kpx::syncParentPath(path), newName + kpx::dottedExtension(path));
    if (newPath == path) return kRenamed;
    if (!ns::equalsCaseInsensitive(newPath, path) && files->fileExistsAtPathCaseInsensitive(newPath)) {
        const auto host = kpx::HostStrings();
        return handleErrorResult(
            kpx::NSCommandFailed(host ? host->commandRenameDuplicateFileName() : std::string(), nullptr), kNameTaken);
    }
    const auto newFile = files->fileAtPath(newPath);
    const auto oldFile = files->fileAtPath(path);
    if (!newFile || !oldFile) return kRenameFailed;
    // The tile at the new path shows the old thumbnail at once.
    if (const auto& cache = model->thumbnailCache()) cache->renamingFile(oldFile, newFile);
    return handleErrorResult(oldFile->moveTo(newFile), kRenamed);
}
