#pragma once
// Start-up: the framework library (document type and framework model), the application's store
// "ModelStorage.sqlite" in Documents, the Model with a first document on a fresh store, installed as
// the singleton; then, once the page migration has ended, the framework model, the stylus manager,
// the theme sync engine and analytics are started.
//
// A data folder that cannot be used is told once, naming the folder and the cause, and the application
// starts all the same, without documents; with no store there, it keeps its store in memory.

#include <memory>

#include "app/Classes/control/commands/any_command.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_model_task.h"

class InitializeApplicationCommand : public AnyCommand {
public:
    static constexpr const char* kFailedText =
        "$$$/InitializeApplicationCommand/Failed=There was an error initializing the application.";

    // Whether a store exists in Documents and needs a store migration first.
    static bool willPerformMigration();
    // The responder hears result (nil) or fault; a fault is also presented. Queued on the main task
    // queue when async, else run to its end inside the call.
    static void performWithResponderAsync(std::shared_ptr<KPXCommandResponder> responder, bool async);
    // The last start-up step. It may be called at every end of the page migration; the models and
    // services are started by the first call only.
    static void finish();
    // Lets finish start everything again (tests).
    static void resetForTesting();
};

class InitializeApplicationTask : public KPXModelTask {
public:
    static std::shared_ptr<InitializeApplicationTask> taskWithResponder(std::shared_ptr<KPXCommandResponder> responder);
    explicit InitializeApplicationTask(std::shared_ptr<KPXCommandResponder> responder);

    void start() override;
    void initializeLibrary();
    void createStorage();
    void createModel();
    void installModel();

    const ns::ErrorPtr& error() const { return error_; }
    const ModelStoragePtr& storage() const { return storage_; }
    const ModelPtr& model() const { return model_; }
    bool isNewStore() const { return isNewStore_; }

    // The store is kept in memory only: the data folder could not take one.
    bool isStoreInMemory() const { return storeInMemory_; }

private:
    ns::ErrorPtr createFirstDocument();
    // The framework's set-up found the data folder unusable, and said so.
    static bool dataFolderUnusable();

    std::shared_ptr<KPXCommandResponder> responder_;
    ns::ErrorPtr error_;
    ModelStoragePtr storage_;
    ModelPtr model_;
    bool isNewStore_ = false;
    bool storeInMemory_ = false;
};
