/*
 * Deletes the given files one after another with no rollback, so files removed before a failure
 * stay removed.
 */
#include "framework/Classes/control/kpx_delete_file_command.h"

#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_host_strings.h"

void KPXDeleteFileCommand::performWithFiles(const std::vector<std::shared_ptr<KPXFile>>& files) {
    for (const auto& file : files) {
        if (!file || file->isFolder()) continue;
        if (auto error = file->deleteFile()) {
            const auto host = kpx::HostStrings();
            // Without host strings the command error has an empty message over the underlying
            // error.
            presentError(kpx::NSCommandFailed(host ? host->commandDeleteFileFailed() : std::string(), error));
            return;
        }
    }
}
