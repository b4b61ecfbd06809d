// A data folder that cannot be set up: its root or its files folder a plain file, or a disk that takes
// no writes, fresh or with documents on it. Set-up says which folder and why, every lookup still gives
// an item, and nothing that was there is deleted or changed.
#include "framework/Classes/model/tests/kpx_sync_fixture.h"

#include <cerrno>
#include <cstring>

#include "platform/foundation/file_operations.h"

namespace kpx::testing {
namespace {

class SyncFileSystemSetupFailureTest : public SyncFileSystemTest {
protected:
    void TearDown() override {
        ns::FileFaults::clear();
        SyncFileSystemTest::TearDown();
    }
};

TEST_F(SyncFileSystemSetupFailureTest, StartUpTable) {
    placeDocument("/Kept.dorvo", "kept page");
    const std::string keptPackage = readText(tree("/Kept.dorvo"));
    const std::string fresh = ns::paths::dataRoot() + "/fresh";
    const struct {
        const char* name;
        std::string root;
        std::function<void()> damage;
        bool readOnly;
        // The folder the error names, and the system's reason; nothing when set-up succeeds.
        std::optional<std::string> folder;
        int err;
    } cases[] = {
        {"sync root a plain file", fresh,
         [&] {
             ns::FileManager::defaultManager()->createDirectoryAtPath(fresh, true);
             writeText(fresh + "/sync", "not a folder");
         },
         false, fresh + "/sync", ENOTDIR},
        {"files a plain file", fresh,
         [&] {
             ns::FileManager::defaultManager()->createDirectoryAtPath(fresh + "/sync", true);
             writeText(fresh + "/sync/files", "not a folder");
         },
         false, fresh + "/sync/files", ENOTDIR},
        {"read-only fresh folder", fresh, [] {}, true, fresh, EROFS},
        {"read-only existing folder", modelRoot, [] {}, true, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ns::FileManager::defaultManager()->removeItemAtPath(fresh);
        c.damage();
        const std::string plain = c.folder ? readText(*c.folder) : std::string();
        if (c.readOnly) {
            ns::FileFaults::setHook([](ns::fileops::Op op) { return op == ns::fileops::Op::Sync ? 0 : EROFS; });
        }
        restartAt(c.root);
        auto error = system->setupError();
        if (c.folder) {
            ASSERT_NE(error, nullptr);
            const std::string text = error->localizedDescription();
            EXPECT_NE(text.find("\u201C" + *c.folder + "\u201D"), std::string::npos) << text;
            EXPECT_NE(text.find(std::strerror(c.err)), std::string::npos) << text;
        } else {
            EXPECT_EQ(error, nullptr) << error->localizedDescription();
        }
        // Lookups never fail, whatever the folder's state.
        std::shared_ptr<KPXFile> item;
        ASSERT_NO_THROW(item = system->fileAtPath("/Kept.dorvo"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->exists(), c.root == modelRoot);
        ASSERT_NO_THROW(system->rootFile());
        ASSERT_NO_THROW(system->cleanUpCache());
        ns::FileFaults::clear();
        // Nothing that was there went or changed.
        if (c.folder && c.err == ENOTDIR) {
            EXPECT_EQ(readText(*c.folder), plain);
        }
        EXPECT_EQ(readText(tree("/Kept.dorvo")), keptPackage);
    }
}

}  // namespace
}  // namespace kpx::testing
