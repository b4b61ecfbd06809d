#pragma once
// Changes the folder the organizer shows. Main thread.

#include <memory>

#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/model/kpx_file.h"

class KPXOrganizerCommand : public KPXAnyCommand {
public:
    // The folder's listing becomes the installed model's current folder.
    static void setCurrentFolder(const std::shared_ptr<KPXFile>& folder);
};
