#pragma once
// The framework model as the application builds it, in a fresh data root: the "dorvo" document type,
// the application's texts, a fresh synchronised file system, keychain and language-pack downloader, a
// settable network and a manual clock. Tests build the model with the options they need.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "framework/Classes/services/kpx_keychain.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/user_defaults.h"
#include "shared/dld/src/dld.h"
#include "sync/tests/sync_fixture.h"

namespace kpx::testing {

// The application's answers to the questions of the model, the organizer and the file commands.
class ApplicationTexts : public TestHostStrings {
public:
    std::string modelDocumentTitleFormat() const override {
        return LocalizeZString("$$$/Model/DocumentTitleFormat=Untitled %d");
    }
    std::string modelDuplicateDocumentTitleFormat() const override {
        return LocalizeZString("$$$/Model/DuplicateDocumentTitleFormat=%@ copy");
    }
    std::string modelDuplicateDocumentTitleFormatWithNumber() const override {
        return LocalizeZString("$$$/Model/DuplicateDocumentTitleFormatWithNumber=%@ copy %d");
    }
    std::string modelDuplicateDocumentTitleSuffix() const override {
        return LocalizeZString("$$$/Model/DuplicateDocumentTitleSuffix=copy");
    }
    std::string syncConflictSuffix() const override {
        return LocalizeZString("$$$/KPXFileSystem/SyncConflictString=-conflict");
    }
    std::string commandDeleteFileFailed() const override {
        return LocalizeZString("$$$/CommandDelete/Failed=Could not delete the file.");
    }
    std::string commandDuplicateFileFailed() const override {
        return LocalizeZString("$$$/CommandDuplicate/Failed=Could not duplicate the file.");
    }
    std::string commandRenameDuplicateFileName() const override {
        return LocalizeZString("$$$/CommandRename/FailedDuplicateName=Duplicate, please enter a different name.");
    }
};

class ModelTest : public tse::testing::SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        KPXSyncFileSystem::resetSharedForTesting();
        KPXKeychain::resetStoresForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
        // The pack's file and address are named by the locale: fix it whatever the machine's language.
        ns::UserDefaults::standard()->setString("en", "dldLocale");
        Dld::resetSharedForTesting();
        kpx::RegisterHostStrings(std::make_shared<ApplicationTexts>());
        type = KPXDocumentType::createWithExtensionMimeTypeThumbnailFile("dorvo", "application/vnd.tavex.dorvo",
                                                                        "thumbnail.png");
    }

    void TearDown() override {
        KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
        drain();
        KPXModel::setInstance(nullptr);
        model.reset();
        KPXDocument::setOrganizerModelSource(nullptr);
        KPXSyncFileSystem::resetSharedForTesting();
        Dld::resetSharedForTesting();
        KPXKeychain::resetStoresForTesting();
        kpx::RegisterHostStrings(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        SyncTest::TearDown();
    }

    // Builds (and, unless told otherwise, installs) the model as the application's start-up does.
    void build(const ns::Dictionary& options = {}, bool install = true) {
        model = KPXModel::modelWithDocumentTypeWithOptions(type, options);
        if (install) KPXModel::setInstance(model);
    }

    // Runs the change notices posted to the main thread.
    static void drain() { ns::RunLoop::main().runUntilIdle(); }

    std::shared_ptr<KPXFileSystem> fileSystem() const { return model->organizerData()->fileSystem(); }
    std::shared_ptr<KPXOrganizerModel> organizer() const { return model->organizerData(); }

    // The device path of a file-system path.
    static std::string tree(const std::string& path) { return KPXModel::rootPath() + "/sync/files" + path; }
    // Something at a file-system path, as a finished download or save leaves it.
    static void place(const std::string& path, const std::string& text = "package") { writeText(tree(path), text); }
    static void makeFolder(const std::string& path) {
        ns::FileManager::defaultManager()->createDirectoryAtPath(tree(path), true);
    }

    std::shared_ptr<KPXDocumentType> type;
    std::shared_ptr<KPXModel> model;
};

}  // namespace kpx::testing
