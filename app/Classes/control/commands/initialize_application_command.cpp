#include "app/Classes/control/commands/initialize_application_command.h"

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/stylus_brands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/control/services/brelk_kpx_strings.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/tintra_sync_engine.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_command_error.h"
#include "framework/Classes/model/kpx_data_folder_error.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_document_type.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "framework/Classes/services/kpx_error_presenter.h"
#include "platform/foundation/notification_center.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

bool& startedThisProcess() {
    static bool started = false;
    return started;
}

// The error of a step that failed, or the start-up failure itself when the step named none.
ns::ErrorPtr failure(const ns::ErrorPtr& error) {
    return error ? error : kpx::NSCommandFailed(InitializeApplicationCommand::kFailedText, nullptr);
}

}  // namespace

bool InitializeApplicationCommand::willPerformMigration() {
    const auto documents = kpx::NSDocumentsDirectory();
    return ModelStorage::existsAtPath(documents) && ModelStorage::storeAtPathNeedsMigration(documents);
}

void InitializeApplicationCommand::performWithResponderAsync(std::shared_ptr<KPXCommandResponder> responder,
                                                             bool async) {
    auto task = InitializeApplicationTask::taskWithResponder(errorResponder(std::move(responder)));
    if (async) {
        KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    } else {
        task->runToCompletion();
    }
}

void InitializeApplicationCommand::finish() {
    // The migration task may end more than once (a suspension cancels it, a resume continues it); the
    // models and services must not be started twice.
    if (startedThisProcess()) return;
    startedThisProcess() = true;

    const auto model = Model::instance();
    const auto appData = model ? model->appData() : nullptr;
    const bool dldCleared = appData ? appData->appVersionState().dldCleared() : true;
    if (auto framework = KPXModel::instance()) framework->start(!dldCleared);
    if (appData && !dldCleared) {
        appData->appVersionState().setDldCleared(true);
        appData->saveVersionState();
    }
    installStylusBrands();
    auto stylus = STYStylusManager::instance();
    if (appData) {
        stylus->setConnectToDistantStyli(appData->connectToDistantStyli());
        stylus->setEnableNonProductionStyli(appData->enableNonProductionStyli());
    }
    stylus->initiate();
    connectPenTabletWithoutMenu();
    TintraSyncEngine::instance()->initiateForEnvironment(BrelkKPXStrings::stringsInstance()->modelEnvironment());
    AnalyticService::startDataCollection();
}

void InitializeApplicationCommand::resetForTesting() {
    startedThisProcess() = false;
    stopWaitingForPenTabletForTesting();
}

std::shared_ptr<InitializeApplicationTask> InitializeApplicationTask::taskWithResponder(
    std::shared_ptr<KPXCommandResponder> responder) {
    return std::make_shared<InitializeApplicationTask>(std::move(responder));
}

InitializeApplicationTask::InitializeApplicationTask(std::shared_ptr<KPXCommandResponder> responder)
    : responder_(std::move(responder)) {}

void InitializeApplicationTask::start() { performStep(&InitializeApplicationTask::initializeLibrary); }

void InitializeApplicationTask::initializeLibrary() {
    if (!error_) {
        auto type = KPXDocumentType::createWithExtensionMimeTypeThumbnailFileThumbnailFilterThumbnailReader(
            "dorvo", PageInstance::MIME_TYPE(), PageInstance::THUMBNAIL_FILE(), {},
            [](const std::string& path) { return PageInstance::readThumbnail(path); });
        ns::Dictionary options;
        options[kKPXModelDebugSyncEngine] = ns::Value(false);
        options[kKPXModelDldURL] = ns::Value(AppDataConstants::dldUpdateURL());
        KPXModel::setInstance(KPXModel::modelWithDocumentTypeWithOptions(type, options));
        KPXModel::instance()->restore();
        // A data folder that cannot be set up leaves the application running without documents, and
        // the user told which folder and why; nothing in it is touched.
        if (auto setup = kpx::InstalledDataFolderError()) KPXErrorPresenter::instance()->presentError(setup);
    }
    performStep(&InitializeApplicationTask::createStorage);
}

void InitializeApplicationTask::createStorage() {
    if (!error_) {
        const auto documents = kpx::NSDocumentsDirectory();
        isNewStore_ = !ModelStorage::existsAtPath(documents);
        ns::ErrorPtr error;
        storage_ = ModelStorage::createStorageAtPath(documents, &error);
        if ((error || !storage_) && !isNewStore_) {
            // The user is told; the old store is kept aside and a new one made.
            KPXErrorPresenter::instance()->presentError(error);
            ModelStorage::removeStorageAtPath(documents);
            error = nullptr;
            storage_ = ModelStorage::createStorageAtPath(documents, &error);
        }
        if ((error || !storage_) && isNewStore_) {
            // A folder that cannot take a store: the user is told which folder and why (once, when its
            // set-up told it already), and the application runs without keeping anything, rather than
            // not at all.
            if (!dataFolderUnusable()) {
                KPXErrorPresenter::instance()->presentError(
                    kpx::DataFolderError(documents, documents + "/" + ModelStorage::storeFileName(), error));
            }
            error = nullptr;
            storage_ = ModelStorage::createStorageInMemory(&error);
            storeInMemory_ = true;
        }
        error_ = (error || !storage_) ? failure(error) : nullptr;
    }
    performStep(&InitializeApplicationTask::createModel);
}

void InitializeApplicationTask::createModel() {
    if (!error_) {
        ns::ErrorPtr error;
        model_ = Model::createWithStorage(storage_, &error);
        if (!model_ || error) {
            model_ = nullptr;
            error_ = failure(error);
        }
    }
    if (!error_ && isNewStore_) {
        // A fresh store holds no pages of earlier versions: no page migration is due.
        model_->appData()->setDocumentStorageVersion(2);
        // Where no document can be kept the user has been told so, and no first one is tried.
        if (!storeInMemory_ && !dataFolderUnusable()) error_ = createFirstDocument();
    }
    performStep(&InitializeApplicationTask::installModel);
}

ns::ErrorPtr InitializeApplicationTask::createFirstDocument() {
    auto document = KPXModel::instance()->createDocument();
    ns::ErrorPtr error = document ? document->open() : failure(nullptr);
    if (!error) {
        auto page = PageInstance::fetchPageAtPath(document->localPath().value_or(""), &error);
        if (!error && !page) error = failure(nullptr);
        if (!error) page->save(&error);
        if (!error) error = document->closeAndSave(true);
    }
    ns::NotificationCenter::defaultCenter()->post(kKPXIgnoreDocumentSavedNotification, nullptr, {});
    return error;
}

bool InitializeApplicationTask::dataFolderUnusable() { return kpx::InstalledDataFolderError() != nullptr; }

void InitializeApplicationTask::installModel() {
    Model::setInstance(model_);
    if (error_) {
        if (error_->domain() != kpx::kCommandErrorDomain) {
            error_ = kpx::NSCommandFailed(InitializeApplicationCommand::kFailedText, error_);
        }
        if (responder_) responder_->fault(error_);
    } else if (responder_) {
        responder_->result(ns::Variant());
    }
    finish();
}
