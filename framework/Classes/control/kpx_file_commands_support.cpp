/*
 * Finds the installed model's organizer and turns a document title into a path in its current
 * folder, with the root as the fallback folder.
 */
#include "framework/Classes/control/kpx_file_commands_support.h"

#include "framework/Classes/model/kpx_sync_paths.h"

namespace kpx {

std::shared_ptr<KPXOrganizerModel> FileCommandOrganizer() {
    const auto model = KPXModel::instance();
    auto organizer = model ? model->organizerData() : nullptr;
    // Callers rely on this check: they use fileSystem() on a non-null result without testing it
    // again.
    if (!organizer || !organizer->fileSystem()) return nullptr;
    return organizer;
}

std::shared_ptr<KPXFile> CurrentFolderFile(const KPXOrganizerModel& organizer) {
    const auto& current = organizer.currentFolder();
    if (auto folder = current ? current->folder() : nullptr) return folder;
    return organizer.fileSystem() ? organizer.fileSystem()->rootFile() : nullptr;
}

std::string PathInCurrentFolder(const KPXOrganizerModel& organizer, const std::string& title) {
    const auto folder = CurrentFolderFile(organizer);
    const auto& type = organizer.documentType();
    // In folder "/Work" with extension "abc", the title "Sketch" joins to "/Work/Sketch.abc".
    return joinDevicePath(folder ? folder->path() : std::string("/"),
                          title + "." + (type ? type->extension() : std::string()));
}

}  // namespace kpx
