#pragma once
// Deletes the organizer's selected files. Main thread.

#include <memory>
#include <vector>

#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/model/kpx_file.h"

class KPXDeleteFileCommand : public KPXAnyCommand {
public:
    // In order, skipping folders; the first failure is shown ("Could not delete the file." with the
    // file system's error beneath) and the remaining files are left alone.
    static void performWithFiles(const std::vector<std::shared_ptr<KPXFile>>& files);
};
