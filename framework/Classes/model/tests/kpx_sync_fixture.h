#pragma once
// The synchronised file system set up at a fresh model root (<data>/model) for "dorvo", over a fresh
// facade, with helpers to place documents in the tree and real UCF packages to open and save.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/Classes/model/kpx_sync_file.h"
#include "framework/Classes/model/kpx_sync_file_registry.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/model/zippy/kpx_ucf_zip_container.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "platform/foundation/operation_queue.h"
#include "sync/tests/sync_fixture.h"

namespace kpx::testing {

class SyncFileSystemTest : public tse::testing::SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        KPXSyncFileSystem::resetSharedForTesting();
        modelRoot = ns::paths::dataRoot() + "/model";
        kpx::RegisterHostStrings(nullptr);
        system = KPXSyncFileSystem::instance();
        system->initializeAt(modelRoot, "dorvo", {});
    }

    void TearDown() override {
        KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
        drain();
        system.reset();
        KPXSyncFileSystem::resetSharedForTesting();
        SyncTest::TearDown();
    }

    // What a start of the application does: a fresh facade and file system set up at `root`.
    void restartAt(const std::string& root) {
        KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
        drain();
        system.reset();
        KPXSyncFileSystem::resetSharedForTesting();
        tse::TSESyncEngine::resetSharedForTesting();
        engine = tse::TSESyncEngine::get();
        system = KPXSyncFileSystem::instance();
        system->initializeAt(root, "dorvo", {});
    }

    // Runs the change notices posted to the main thread.
    static void drain() { ns::RunLoop::main().runUntilIdle(); }

    std::shared_ptr<KPXSyncFile> file(const std::string& path) { return system->syncFileAtPath(path); }
    std::shared_ptr<KPXSyncFileRegistry> registry() { return system->registry(); }
    std::string tree(const std::string& syncPath) const { return modelRoot + "/sync/files" + syncPath; }
    std::string caches() const { return modelRoot + "/data/files"; }

    // A real document package at the sync path holding one page file with `text`.
    void placeDocument(const std::string& syncPath, const std::string& text) {
        const auto folder = ns::paths::makeUniqueDirectory("doc");
        writeText(folder + "/page.xml", text);
        ns::FileManager::defaultManager()->createDirectoryAtPath(tree(kpx::syncParentPath(syncPath)), true);
        ASSERT_EQ(KPXUCFZipContainer(tree(syncPath)).packageFilesMimetypeAtomic(folder, "application/x-dorvo", false), nullptr);
        ns::FileManager::defaultManager()->removeItemAtPath(folder);
    }

    // The document layer's unpack and pack, counting the unpacks.
    KPXFile::UnpackBlock unpacker() {
        return [this](const std::string& packed, const std::string& cache) {
            ++unpacks;
            return KPXUCFZipContainer(packed).unpackageFilesAtomic(cache, false);
        };
    }
    static KPXFile::PackBlock packer() {
        return [](const std::string& cache, ns::ErrorPtr* error) -> std::optional<std::string> {
            const auto packed = kpx::NSTemporaryFilePath(std::string("dorvo"));
            *error = KPXUCFZipContainer(packed).packageFilesMimetypeAtomic(cache, "application/x-dorvo", false);
            return packed;
        };
    }

    // The text of the page in the package at the sync path.
    std::string documentText(const std::string& syncPath) {
        const auto folder = ns::paths::makeUniqueDirectory("read");
        if (KPXUCFZipContainer(tree(syncPath)).unpackageFilesAtomic(folder + "/d", false)) return "<unreadable>";
        return readText(folder + "/d/page.xml");
    }

    std::string modelRoot;
    std::shared_ptr<KPXSyncFileSystem> system;
    int unpacks = 0;
};

}  // namespace kpx::testing
