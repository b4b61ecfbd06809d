/*
 * Runs a duplication as a chain of steps: sortFiles fixes the order, duplicateNextFile handles one
 * file and repeats, and handleResults reports and finishes. Each step hands on through
 * performStep, and they share the two error fields, the sorted list and the index. Files and
 * responder must be set before start, which the factory sees to.
 */
#include "framework/Classes/control/kpx_duplicate_files_task.h"

#include <algorithm>

#include "framework/Classes/control/kpx_file_commands_support.h"
#include "framework/Classes/model/kpx_command_error.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/services/kpx_host_strings.h"

namespace {

ns::ErrorPtr DuplicateFailed(ns::ErrorPtr underlying) {
    const auto host = kpx::HostStrings();
    return kpx::NSCommandFailed(host ? host->commandDuplicateFileFailed() : std::string(), std::move(underlying));
}

// Newest first; a file without a date counts as the oldest.
bool CopiedBefore(const std::shared_ptr<KPXFile>& a, const std::shared_ptr<KPXFile>& b) {
    const auto dateA = a->creationDate();
    const auto dateB = b->creationDate();
    if (dateA != dateB) return dateA > dateB;
    // The name breaks ties between equal dates, so the order does not hang on the selection order
    // unless the names match too.
    return a->name() < b->name();
}

}  // namespace

std::shared_ptr<KPXDuplicateFilesTask> KPXDuplicateFilesTask::taskForFilesResponder(
    const Files& files, std::shared_ptr<KPXCommandResponder> responder) {
    auto task = std::make_shared<KPXDuplicateFilesTask>();
    Files unique;
    for (const auto& file : files) {
        // Compares pointers, not paths: A, B, A, null becomes A, B, but two objects for one path
        // would both stay.
        if (file && std::find(unique.begin(), unique.end(), file) == unique.end()) unique.push_back(file);
    }
    task->setFiles(std::move(unique));
    task->setResponder(std::move(responder));
    return task;
}

void KPXDuplicateFilesTask::start() { performStep(&KPXDuplicateFilesTask::sortFiles); }

void KPXDuplicateFilesTask::sortFiles() {
    if (!isCancelled() && !error_) {
        Files sorted = files_;
        std::stable_sort(sorted.begin(), sorted.end(), CopiedBefore);
        sortedFiles_ = std::move(sorted);
    }
    // The list is still unset if the task was cancelled before sorting, so that run ends in a
    // fault.
    if (!sortedFiles_) error_ = DuplicateFailed(nullptr);
    performStep(&KPXDuplicateFilesTask::duplicateNextFile);
}

void KPXDuplicateFilesTask::duplicateNextFile() {
    const auto organizer = kpx::FileCommandOrganizer();
    const bool more = sortedFiles_ && fileIndex_ >= 0 && static_cast<std::size_t>(fileIndex_) < sortedFiles_->size();
    if (isCancelled() || error_ || duplicateError_ || !more) {
        performStep(&KPXDuplicateFilesTask::handleResults);
        return;
    }
    const auto file = (*sortedFiles_)[static_cast<std::size_t>(fileIndex_)];
    // A folder is not copied but still moves the index on; otherwise the step would repeat on it
    // forever.
    if (!file->isFolder()) {
        if (!organizer) {
            duplicateError_ = DuplicateFailed(nullptr);
        } else {
            // The extension comes off first because PathInCurrentFolder appends one. The title is
            // asked for just before each copy, after the earlier copies were made.
            const auto title = organizer->duplicateDocumentTitleInFolderWithOriginalFileName(
                kpx::CurrentFolderFile(*organizer), kpx::withoutExtension(file->name()));
            const auto copy = organizer->fileSystem()->fileAtPath(kpx::PathInCurrentFolder(*organizer, title));
            duplicateError_ = file->duplicateTo(copy);
        }
    }
    // Moves on after a failed copy as well; the next step then sees duplicateError_ and goes to
    // handleResults.
    ++fileIndex_;
    performStep(&KPXDuplicateFilesTask::duplicateNextFile);
}

void KPXDuplicateFilesTask::handleResults() {
    auto failure = error_ ? error_ : duplicateError_;
    // A command error passes unchanged, so DuplicateFailed is not wrapped in itself; an error of
    // another domain becomes the underlying one.
    if (failure && failure->domain() != kpx::kCommandErrorDomain) failure = DuplicateFailed(failure);
    if (responder_) {
        if (failure)
            responder_->fault(failure);
        else
            responder_->result(ns::Variant());
    }
    finish();
}
