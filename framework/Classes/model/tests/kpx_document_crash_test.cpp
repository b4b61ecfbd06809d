// Saving, renaming, duplicating and moving a document over another, ended by a crash at every file
// call in turn, or failing at every call in turn: after each, a fresh start on the data folder finds
// every document with its old content or its new one, whole, and the start's clean-up takes no work
// that is not in a package.
#include "framework/Classes/model/tests/kpx_document_test_support.h"

#include <cerrno>
#include <functional>
#include <set>
#include <string>

#include "platform/foundation/file_operations.h"
#include "testing/crash_sweep.h"

namespace kpx::testing {
namespace {

class DocumentCrashTest : public DocumentTest {
protected:
    // What a fresh start does: a new facade, file system and organizer on the same folders, and the
    // clean-up.
    void restart() {
        edited.reset();
        restartAt(modelRoot);
        organizerSystem = std::make_shared<HidingFileSystem>(system);
        organizer = KPXOrganizerModel::createWithFileSystemDocumentType(organizerSystem, type);
        KPXDocument::setOrganizerModelSource([model = organizer] { return model; });
        system->cleanUpCache();
        drain();
    }

    // The data as it is before each run: documents A (and B, when asked) with their first contents.
    void fresh(bool withB, bool editA) {
        edited.reset();
        KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
        ns::FileManager::defaultManager()->removeItemAtPath(modelRoot);
        restart();
        placeDocument("/A.dorvo", kOldA);
        if (withB) placeDocument("/B.dorvo", kOldB);
        if (editA) openAndEditA();
    }

    std::string textOf(const std::string& path) {
        return ns::FileManager::defaultManager()->fileExistsAtPath(tree(path)) ? documentText(path) : "<none>";
    }

    // A open, its cache with a new page, as an edit leaves it.
    void openAndEditA() {
        edited = document("/A.dorvo");
        ASSERT_EQ(edited->open(), nullptr);
        edited->markCacheChanged();
        writeText(*edited->localPath() + "/page.xml", kNewA);
    }

    // The unpacked changes a start kept, by the text of their page.
    std::set<std::string> keptChanges() {
        std::set<std::string> kept;
        auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(caches());
        for (const auto& name : names.value_or(std::vector<std::string>{})) {
            const std::string folder = caches() + "/" + name;
            if (ns::FileManager::defaultManager()->fileExistsAtPath(folder + "/" + kpx::kUnpackedChangesMarker)) {
                kept.insert(readText(folder + "/page.xml"));
            }
        }
        return kept;
    }

    // After a save or close of the edit: A has its old page or the new one, and the edit is in the
    // package or kept for packing, never dropped.
    void checkEditOfA(bool done, const std::string& where) {
        const std::string a = textOf("/A.dorvo");
        EXPECT_TRUE(a == kOldA || a == kNewA) << where << ": " << a;
        if (done) {
            EXPECT_EQ(a, kNewA) << where;
        }
        if (a == kOldA) {
            EXPECT_EQ(keptChanges().count(kNewA), 1u) << where;
        }
    }

    std::shared_ptr<KPXDocument> edited;
    static constexpr const char* kOldA = "old A";
    static constexpr const char* kNewA = "new A";
    static constexpr const char* kOldB = "old B";

    struct Case {
        const char* name;
        bool withB;
        bool editA;
        std::function<bool()> run;
        // Checked after the start that follows; `done` when the operation reported success.
        std::function<void(bool done, const std::string& where)> check;
    };

    // The operations, by name: each checked after every crash and every failure.
    Case operation(const std::string& wanted) {
        const Case cases[] = {
            {"save", false, true, [this] { return edited->save() == nullptr; },
             [this](bool done, const std::string& where) { checkEditOfA(done, where); }},
            {"close", false, true, [this] { return edited->closeAndSave(true) == nullptr; },
             [this](bool done, const std::string& where) { checkEditOfA(done, where); }},
            {"rename", false, false,
             [this] {
                 auto a = document("/A.dorvo");
                 return a->rename("Renamed") == nullptr;
             },
             [this](bool done, const std::string& where) {
                 const std::string a = textOf("/A.dorvo");
                 const std::string renamed = textOf("/Renamed.dorvo");
                 EXPECT_TRUE((a == kOldA) != (renamed == kOldA)) << where << ": " << a << " / " << renamed;
                 if (done) {
                     EXPECT_EQ(renamed, kOldA) << where;
                 }
             }},
            {"duplicate", true, false,
             [this] { return file("/A.dorvo")->duplicateTo(file("/B.dorvo")) == nullptr; },
             [this](bool done, const std::string& where) {
                 EXPECT_EQ(textOf("/A.dorvo"), kOldA) << where;
                 const std::string b = textOf("/B.dorvo");
                 EXPECT_TRUE(b == kOldB || b == kOldA) << where << ": " << b;
                 if (done) {
                     EXPECT_EQ(b, kOldA) << where;
                 }
             }},
            {"move over", true, false,
             [this] { return file("/A.dorvo")->moveTo(file("/B.dorvo")) == nullptr; },
             [this](bool done, const std::string& where) {
                 const std::string a = textOf("/A.dorvo");
                 const std::string b = textOf("/B.dorvo");
                 EXPECT_TRUE(b == kOldB || b == kOldA) << where << ": " << b;
                 // A's content lives on, at A or at B.
                 EXPECT_TRUE(a == kOldA || b == kOldA) << where << ": " << a << " / " << b;
                 if (done) {
                     EXPECT_EQ(b, kOldA) << where;
                 }
             }},
        };
        for (const auto& c : cases) {
            if (c.name == wanted) return c;
        }
        ADD_FAILURE() << "no operation " << wanted;
        return cases[0];
    }

    void sweep(const Case& c) {
        dorvo::testing::crashSweep([&] { fresh(c.withB, c.editA); }, [&] { c.run(); },
                                   [&](std::size_t n, bool completed) {
                                       restart();
                                       c.check(completed, "crash at " + std::to_string(n));
                                   });
        for (const auto& [error, persistent] : {std::pair{ENOSPC, true}, std::pair{EIO, false}}) {
            dorvo::testing::failureSweep(error, persistent, [&] { fresh(c.withB, c.editA); }, [&] { return c.run(); },
                                         [&](std::size_t n, bool succeeded) {
                                             restart();
                                             c.check(succeeded,
                                                     "errno " + std::to_string(error) + " at " + std::to_string(n));
                                         });
        }
    }
};

TEST_F(DocumentCrashTest, Save) { sweep(operation("save")); }
TEST_F(DocumentCrashTest, Close) { sweep(operation("close")); }
TEST_F(DocumentCrashTest, Rename) { sweep(operation("rename")); }
TEST_F(DocumentCrashTest, Duplicate) { sweep(operation("duplicate")); }
TEST_F(DocumentCrashTest, MoveOver) { sweep(operation("move over")); }

}  // namespace
}  // namespace kpx::testing
