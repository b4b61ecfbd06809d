#pragma once
// Copies files into the organizer's current folder, one file per step on the main thread, newest
// first; every copy takes a free copy title ("Sketch copy", "Sketch copy 1", ...). The first failing
// copy ends the run: the files before it are copied, the rest are not, and the responder hears one
// fault, a command error "Could not duplicate the file." over the file system's error.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/error.h"

class KPXDuplicateFilesTask : public KPXModelTask {
public:
    using Files = std::vector<std::shared_ptr<KPXFile>>;

    // A task over the files (each once) that tells `responder` the outcome.
    static std::shared_ptr<KPXDuplicateFilesTask> taskForFilesResponder(const Files& files,
                                                                       std::shared_ptr<KPXCommandResponder> responder);

    void start() override;
    void sortFiles();
    void duplicateNextFile();
    void handleResults();

    const std::shared_ptr<KPXCommandResponder>& responder() const { return responder_; }
    void setResponder(std::shared_ptr<KPXCommandResponder> responder) { responder_ = std::move(responder); }
    const ns::ErrorPtr& error() const { return error_; }
    void setError(ns::ErrorPtr error) { error_ = std::move(error); }
    const ns::ErrorPtr& duplicateError() const { return duplicateError_; }
    void setDuplicateError(ns::ErrorPtr error) { duplicateError_ = std::move(error); }
    const Files& files() const { return files_; }
    void setFiles(Files files) { files_ = std::move(files); }
    // Newest creation date first, equal dates by name; none until sorted.
    const std::optional<Files>& sortedFiles() const { return sortedFiles_; }
    std::int32_t fileIndex() const { return fileIndex_; }

private:
    std::shared_ptr<KPXCommandResponder> responder_;
    ns::ErrorPtr error_;
    ns::ErrorPtr duplicateError_;
    Files files_;
    std::optional<Files> sortedFiles_;
    std::int32_t fileIndex_ = 0;
};
