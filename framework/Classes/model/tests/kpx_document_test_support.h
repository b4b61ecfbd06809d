#pragma once
// Documents over the synchronised file system with the application's texts: the built-in "dorvo"
// type, an organizer model that names conflict copies, and a file system in front of the real one
// that can hide existing files from the organizer, to make a free-looking title taken at the swap.

#include <atomic>
#include <memory>
#include <string>

#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_document_type.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/tests/kpx_sync_fixture.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"

namespace kpx::testing {

class DocumentTestStrings : public TestHostStrings {
public:
    std::string syncConflictSuffix() const override {
        return kpx::LocalizeZString("$$$/KPXFileSystem/SyncConflictString=-conflict");
    }
};

// Answers as the real file system does, except that the first `hiddenAnswers` files it hands out
// are missing ones: the organizer then takes an existing title for free. Never stops the real one.
class HidingFileSystem : public KPXFileSystem {
public:
    explicit HidingFileSystem(std::shared_ptr<KPXFileSystem> real) : real_(std::move(real)) {}
    std::shared_ptr<KPXFile> fileAtPath(const std::string& path) override {
        if (hiddenAnswers > 0) {
            --hiddenAnswers;
            return nullptr;
        }
        return real_->fileAtPath(path);
    }
    std::shared_ptr<KPXFile> rootFile() override { return real_->rootFile(); }
    std::atomic<int> hiddenAnswers{0};

private:
    std::shared_ptr<KPXFileSystem> real_;
};

class DocumentTest : public SyncFileSystemTest {
protected:
    void SetUp() override {
        SyncFileSystemTest::SetUp();
        kpx::RegisterHostStrings(std::make_shared<DocumentTestStrings>());
        type = KPXDocumentType::createWithExtensionMimeTypeThumbnailFile("dorvo", "application/vnd.tavex.dorvo",
                                                                        "thumbnail.png");
        organizerSystem = std::make_shared<HidingFileSystem>(system);
        organizer = KPXOrganizerModel::createWithFileSystemDocumentType(organizerSystem, type);
        KPXDocument::setOrganizerModelSource([model = organizer] { return model; });
    }

    void TearDown() override {
        KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
        drain();
        KPXDocument::setOrganizerModelSource(nullptr);
        organizer.reset();
        organizerSystem.reset();
        kpx::RegisterHostStrings(nullptr);
        SyncFileSystemTest::TearDown();
    }

    std::shared_ptr<KPXDocument> document(const std::string& path) {
        return KPXDocument::documentForFile(system->fileAtPath(path), type);
    }

    std::shared_ptr<KPXDocumentType> type;
    std::shared_ptr<HidingFileSystem> organizerSystem;
    std::shared_ptr<KPXOrganizerModel> organizer;
};

}  // namespace kpx::testing
