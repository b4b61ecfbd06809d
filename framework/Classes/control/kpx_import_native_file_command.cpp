/*
 * Moves a fetched file into the organizer's current folder and returns the document for its new
 * path. The title is first checked as a name and then against existing files, and the destination
 * is looked up again when the second check changes it.
 */
#include "framework/Classes/control/kpx_import_native_file_command.h"

#include "framework/Classes/control/kpx_file_commands_support.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/services/kpx_host_strings.h"

std::shared_ptr<KPXFile> KPXImportNativeFileCommand::fileFromAssetName(const std::string& title) {
    const auto organizer = kpx::FileCommandOrganizer();
    if (!organizer) return nullptr;
    return organizer->fileSystem()->fileAtPath(kpx::PathInCurrentFolder(*organizer, title));
}

std::shared_ptr<KPXDocument> KPXImportNativeFileCommand::performWithFilePathAssetName(const std::string& devicePath,
                                                                                      const std::string& assetName) {
    const auto model = KPXModel::instance();
    const auto organizer = kpx::FileCommandOrganizer();
    if (!model || !organizer) return nullptr;
    const auto folder = kpx::CurrentFolderFile(*organizer);

    // The name comes from the cloud: it must neither hide the file nor reach another folder.
    auto title = kpx::lastPathComponent(assetName);
    // Runs before any path is built from the title, so an invalid name never becomes a
    // destination.
    if (!KPXDocument::isValidName(title)) {
        const auto host = kpx::HostStrings();
        // The fallback "%d" keeps a place for the number when there are no host strings.
        title = organizer->nextDocumentTitleInFolderWithFormat(folder, host ? host->modelDocumentTitleFormat() : "%d");
    }
    auto destination = fileFromAssetName(title);
    // A taken title is swapped for a copy title, so the move does not target the existing
    // document.
    if (destination && destination->exists()) {
        title = organizer->duplicateDocumentTitleInFolderWithOriginalFileName(folder, title);
        destination = fileFromAssetName(title);
    }
    if (!destination) return nullptr;
    if (auto error = destination->moveFrom(devicePath)) {
        presentError(error);
        return nullptr;
    }
    // Uses the destination's path, since a successful move has taken the file away from
    // devicePath.
    return model->documentForPath(destination->path());
}
