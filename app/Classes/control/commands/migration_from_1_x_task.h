#pragma once
// Turns every remaining legacy "Page" record of the store into a document, oldest first: converts the
// page folder's drawing, moves the folder into a new document, packs it and deletes the record. A
// record whose folder is missing is deleted and counted. The record's name becomes the document's
// title when it is a valid one and free; a GUID name, a taken or an invalid one gives a new untitled
// document. A cancel leaves the current record and folder for the next run. A run ended at any point (a
// crash, a power cut) is finished by the next one without a second document for the page.

#include <memory>
#include <optional>
#include <string>

#include "app/Classes/control/commands/migration_progress.h"
#include "app/Classes/model/model_storage.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/store/managed_object.h"

class MigrationFrom_1_x_Task : public KPXModelTask {
public:
    MigrationFrom_1_x_Task(std::shared_ptr<KPXCommandResponder> responder, ModelStoragePtr modelStorage,
                           std::shared_ptr<MigrationProgress> progress);

    void start() override;
    void startPageMigration();
    void continuePageMigration();
    // Background.
    void migratePageArtwork();
    void packagePage();
    void finishPageMigration();

    const std::shared_ptr<MigrationProgress>& progress() const { return progress_; }
    const ns::ErrorPtr& error() const { return error_; }

private:
    // The document the current page goes into (the one an earlier run noted for it, when there is one);
    // none only when no document can be made.
    std::shared_ptr<KPXDocument> documentForCurrentPage() const;
    // Where the document chosen for the current page is noted until its record is gone.
    std::string documentNotePath() const;
    // The page is in its packed document: its record, folder and note go, and the next page follows.
    void finishCurrentPage();
    // Deletes the current record and saves the store; a failed save becomes the error.
    void deleteCurrentRecord();

    std::shared_ptr<KPXCommandResponder> responder_;
    ModelStoragePtr modelStorage_;
    std::shared_ptr<MigrationProgress> progress_;
    store::ManagedObjectPtr curPage_;
    std::string curPageName_;
    std::optional<ns::Date> curPageCreated_;
    // Empty when the record's name cannot be a folder name.
    std::string curPagePath_;
    ns::ErrorPtr error_;
};
