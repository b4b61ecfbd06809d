/*
 * Hands a folder's index to the installed model's organizer, and changes nothing when model,
 * organizer or folder is null.
 */
#include "framework/Classes/control/kpx_organizer_command.h"

#include "framework/Classes/model/kpx_folder_index.h"
#include "framework/Classes/model/kpx_model.h"

void KPXOrganizerCommand::setCurrentFolder(const std::shared_ptr<KPXFile>& folder) {
    const auto model = KPXModel::instance();
    if (!model || !model->organizerData() || !folder) return;
    model->organizerData()->setCurrentFolder(folder->folderIndex());
}
