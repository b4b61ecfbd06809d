#pragma once
// How far a document migration has come, kept across runs of its task: a suspension cancels the task,
// and the next run with the same progress goes on at `completed`. "total" and "completed" are
// observable (the launch screen counts with them).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/object.h"

class MigrationProgress : public ns::Object {
public:
    MigrationProgress();

    // −1 until known.
    std::int32_t total() const { return total_; }
    void setTotal(std::int32_t total);
    // Handled so far, successfully or not.
    std::int32_t completed() const { return completed_; }
    void setCompleted(std::int32_t completed);

    // The task that runs this migration; none in the base.
    virtual std::shared_ptr<KPXModelTask> createTask(std::shared_ptr<KPXCommandResponder> responder);

private:
    std::int32_t total_ = -1;
    std::int32_t completed_ = 0;
};

// Turns the store's legacy "Page" records into documents.
class MigrationFrom_1_x_Progress : public MigrationProgress {
public:
    static std::shared_ptr<MigrationFrom_1_x_Progress> create();
    std::shared_ptr<KPXModelTask> createTask(std::shared_ptr<KPXCommandResponder> responder) override;
};

// Converts the legacy drawings of documents to the current drawing file.
class MigrationFrom_2_0_0_Progress : public MigrationProgress {
public:
    static std::shared_ptr<MigrationFrom_2_0_0_Progress> create();
    std::shared_ptr<KPXModelTask> createTask(std::shared_ptr<KPXCommandResponder> responder) override;

    // The documents to migrate, listed once by the first run.
    const std::optional<std::vector<std::string>>& documentPaths() const { return documentPaths_; }
    void setDocumentPaths(std::optional<std::vector<std::string>> paths) { documentPaths_ = std::move(paths); }

private:
    std::optional<std::vector<std::string>> documentPaths_;
};
