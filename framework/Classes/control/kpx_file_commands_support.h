#pragma once
// What the file commands share: the installed model's organizer and file system, the path of a title
// in the current folder, and the command texts of the host.

#include <memory>
#include <string>

#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/model/kpx_model.h"

namespace kpx {

// The installed model's organizer with a file system and a current folder; none otherwise.
std::shared_ptr<KPXOrganizerModel> FileCommandOrganizer();
// The current folder's file-system path joined with `title` plus "." and the document extension.
std::string PathInCurrentFolder(const KPXOrganizerModel& organizer, const std::string& title);
// The organizer's current folder, or the root when it has none.
std::shared_ptr<KPXFile> CurrentFolderFile(const KPXOrganizerModel& organizer);

}  // namespace kpx
