/*
 * Runs the application's start-up command against folders prepared on disk and checks what it
 * leaves behind: the installed models, the store file, the first document, the alerts and the
 * calls on the responder. With false as its last argument, performWithResponderAsync has done its
 * work when it returns; with true it leaves one task on the main queue. finish() is called after
 * that, once a model is installed. The models, the start-up state and the stylus manager are
 * process-wide, so the fixture clears them between tests, and the table of damaged folders clears
 * the models again between its cases.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

#include "app/Classes/control/commands/initialize_application_command.h"
#include "app/Classes/control/commands/migration_command.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/tests/kpx_model_test_support.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"
#include "testing/app/recording_analytic_service.h"
#include "testing/app/recording_error_presenter.h"
#include "testing/app/recording_tintra_sync_engine.h"

namespace {

using page_command_testing::RecordingResponder;

// The framework fixture resets the file system, language packs and keychains the start-up touches.
class InitializeApplicationTest : public kpx::testing::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        STYStylusManager::resetInstanceForTesting();
        InitializeApplicationCommand::resetForTesting();
        // Created after the base set-up, so that a test starts with a documents folder that exists
        // and holds no store.
        std::filesystem::create_directories(kpx::NSDocumentsDirectory());
        themeSync = RecordingTintraSyncEngine::install();
        ignoredSaves = ns::NotificationCenter::defaultCenter()->addObserver(
            kKPXIgnoreDocumentSavedNotification, nullptr, [this](const auto&) { ++ignoreNotices; });
    }
    void TearDown() override {
        // Start-up can leave work on the main queue. It has to finish while the models are still
        // installed, so the wait comes before they are dropped.
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        Model::setInstance(nullptr);
        KPXModel::setInstance(nullptr);
        RecordingTintraSyncEngine::uninstall();
        InitializeApplicationCommand::resetForTesting();
        STYStylusManager::resetInstanceForTesting();
        ModelTest::TearDown();
    }
    std::string storePath() const { return kpx::NSDocumentsDirectory() + "/ModelStorage.sqlite"; }
    // Needs an installed KPXModel. A listing that yields no value comes back as an empty list, so
    // an empty result alone does not tell an empty folder from one that could not be read.
    std::vector<std::string> documents() {
        return KPXModel::instance()->documentPathsAtPath(std::nullopt, nullptr).value_or(std::vector<std::string>{});
    }

    RecordingErrorPresenter::Installed alerts;
    RecordingAnalyticService::Installed analytics;
    std::shared_ptr<RecordingTintraSyncEngine> themeSync;
    std::shared_ptr<RecordingResponder> responder = std::make_shared<RecordingResponder>();
    ns::ObserverToken ignoredSaves;
    int ignoreNotices = 0;
};

// No main loop is run here: with false the results can be checked as soon as the call returns.
TEST_F(InitializeApplicationTest, AnEmptyDocumentsFolderGetsANewStoreAndOneSavedDocument) {
    EXPECT_FALSE(InitializeApplicationCommand::willPerformMigration());
    InitializeApplicationCommand::performWithResponderAsync(responder, false);
    EXPECT_EQ(responder->results, 1);
    EXPECT_TRUE(responder->faults.empty());
    EXPECT_TRUE(alerts->errors.empty());
    ASSERT_NE(Model::instance(), nullptr);
    ASSERT_NE(KPXModel::instance(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(storePath()));
    EXPECT_EQ(Model::instance()->appData()->documentStorageVersion(), 2);
    // Stops the test unless there is exactly one document, because the next check indexes the
    // first entry.
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_FALSE(KPXModel::instance()->documentForPath(documents()[0])->isOpen());
    EXPECT_EQ(ignoreNotices, 1);
    // The new store already carries storage version 2, so no migration is due and none is handed
    // back.
    EXPECT_EQ(MigrationCommand::startMigration(), nullptr);
    EXPECT_FALSE(InitializeApplicationCommand::willPerformMigration());
}

TEST_F(InitializeApplicationTest, AStoreThatCannotBeOpenedIsReportedKeptAsideAndReplaced) {
    {
        // Fills the store with 4096 bytes of noise, which SQLite cannot open as a database. The
        // fixed seed gives the same bytes on each run, and the enclosing block closes the stream,
        // so the bytes are written out before start-up opens the file.
        std::ofstream out(storePath(), std::ios::binary);
        std::mt19937 random(7);
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(random()));
    }
    InitializeApplicationCommand::performWithResponderAsync(responder, false);
    EXPECT_EQ(alerts->errors.size(), 1u);
    EXPECT_EQ(responder->results, 1);
    EXPECT_TRUE(responder->faults.empty());
    EXPECT_NE(Model::instance(), nullptr);
    // Counts by prefix, as the rest of the name is left open. One match shows that the damaged
    // file was renamed rather than deleted, and that this happened once.
    int keptAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kpx::NSDocumentsDirectory())) {
        if (entry.path().filename().string().starts_with("ModelStorage.sqlite.broken-")) ++keptAside;
    }
    EXPECT_EQ(keptAside, 1);
    // Not a new store: no first document.
    EXPECT_TRUE(documents().empty());
}

// A data folder that cannot be used: the application starts all the same, and the one alert the user
// sees names the folder and the cause, not a symptom of it; nothing that was there changes.
TEST_F(InitializeApplicationTest, StartUpTableOfUnusableDataFolders) {
    const std::string root = KPXModel::rootPath();
    const std::string documents = kpx::NSDocumentsDirectory();
    // One row per kind of damage: damage prepares the disk, folder is the path the alert must
    // name, and err is the error whose strerror text it must contain. With readOnly set, the fault
    // comes from the file operation hook instead of from the disk.
    const struct {
        const char* name;
        std::function<void()> damage;
        bool readOnly;
        std::string folder;
        int err;
    } cases[] = {
        {"sync root a plain file",
         [&] {
             std::filesystem::create_directories(root);
             std::ofstream(root + "/sync") << "not a folder";
         },
         false, root + "/sync", ENOTDIR},
        {"files a plain file",
         [&] {
             std::filesystem::create_directories(root + "/sync");
             std::ofstream(root + "/sync/files") << "not a folder";
         },
         false, root + "/sync/files", ENOTDIR},
        {"read-only fresh folder", [] {}, true, root, EROFS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        std::filesystem::remove_all(documents);
        // The read-only case leaves both folders missing, so start-up has to create them itself
        // and meets EROFS when it tries.
        if (!c.readOnly) std::filesystem::create_directories(documents);
        c.damage();
        if (c.readOnly)
            ns::FileFaults::setHook([](ns::fileops::Op op) { return op == ns::fileops::Op::Sync ? 0 : EROFS; });
        InitializeApplicationCommand::performWithResponderAsync(responder, false);
        // The hook is lifted before the checks, so neither they nor the following cases run under
        // the simulated fault.
        ns::FileFaults::clear();

        // Gathers the text of the alerts, so that a wrong count prints what was shown and not just
        // a number.
        std::string shown;
        for (const auto& error : alerts->errors) shown += "\n" + error->localizedDescription();
        ASSERT_EQ(alerts->errors.size(), 1u) << shown;
        const std::string text = alerts->errors.front()->localizedDescription();
        // The closing quotation mark is part of the search: in the first case an alert that names
        // the deeper sync/files folder instead of sync does not match.
        EXPECT_NE(text.find("\u201C" + c.folder + "\u201D"), std::string::npos) << text;
        EXPECT_NE(text.find(std::strerror(c.err)), std::string::npos) << text;
        EXPECT_NE(Model::instance(), nullptr) << "the application did not start";
        // No migration is tried where no document can be reached, not even one that is due: its failure
        // would be one more alert, and a failed 2.0.0 migration is not tried again.
        if (auto model = Model::instance()) model->appData()->setDocumentStorageVersion(0);
        EXPECT_EQ(MigrationCommand::startMigration(), nullptr);
        EXPECT_TRUE(responder->faults.empty());
        // In the two ENOTDIR cases the folder is a plain file written by damage, and its text must
        // be intact. In the read-only case it is the root folder, so there is no such text to read
        // back.
        if (c.err == ENOTDIR) {
            std::ifstream plain(c.folder);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plain), {}), "not a folder");
        }
        // The next case expects exactly one alert and a model installed by its own start-up, so
        // nothing may be carried over from this one.
        alerts->errors.clear();
        responder = std::make_shared<RecordingResponder>();
        Model::setInstance(nullptr);
        KPXModel::setInstance(nullptr);
    }
}

// With true the call just queues the work: no model is there until the main loop has run the
// single task.
TEST_F(InitializeApplicationTest, QueuedStartUpInstallsTheModelWhenItRuns) {
    InitializeApplicationCommand::performWithResponderAsync(responder, true);
    EXPECT_EQ(Model::instance(), nullptr);
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 1);
    kpx::testing::runMainLoopUntil([] { return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0; });
    EXPECT_NE(Model::instance(), nullptr);
    EXPECT_EQ(responder->results, 1);
}

TEST_F(InitializeApplicationTest, FinishStartsEverythingOnceAndClearsLanguagePacksOncePerVersion) {
    InitializeApplicationCommand::performWithResponderAsync(responder, false);
    auto& appData = *Model::instance()->appData();
    // The flag must be unset beforehand, or the check after finish() would pass without finish()
    // having done anything.
    ASSERT_FALSE(appData.appVersionState().dldCleared());
    InitializeApplicationCommand::finish();
    EXPECT_TRUE(appData.appVersionState().dldCleared());
    EXPECT_TRUE(STYStylusManager::instance()->isInitiated());
    EXPECT_EQ(STYStylusManager::instance()->connectToDistantStyli(), appData.connectToDistantStyli());
    EXPECT_EQ(themeSync->environments, std::vector<int>{1});
    EXPECT_EQ(analytics->collectionStarts, 1);

    // A resumed migration ends again: nothing starts twice.
    InitializeApplicationCommand::finish();
    // The engine's list would hold two entries if the second finish() had started it again, so
    // comparing the whole list also checks the number of starts.
    EXPECT_EQ(themeSync->environments, std::vector<int>{1});
    EXPECT_EQ(analytics->collectionStarts, 1);
}

}  // namespace
