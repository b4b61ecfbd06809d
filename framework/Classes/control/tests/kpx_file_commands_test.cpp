/*
 * Runs the import, rename, delete, duplicate and current folder commands on files in a test tree
 * and checks what they leave there, what they return or tell a responder, and which errors they
 * show. The fixture installs a recording presenter, then builds and restores the model before each
 * test. Tests that depend on queued work drain it before they look at the files. Failures halfway
 * through a list come from a wrapper around a real file, which makes the point of failure exact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/control/kpx_delete_file_command.h"
#include "framework/Classes/control/kpx_duplicate_file_command.h"
#include "framework/Classes/control/kpx_import_native_file_command.h"
#include "framework/Classes/control/kpx_organizer_command.h"
#include "framework/Classes/control/kpx_rename_document_command.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "framework/Classes/model/tests/kpx_model_test_support.h"
#include "framework/Classes/services/kpx_error_presenter.h"
#include "platform/foundation/file_dates.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/graphics/image.h"
#include "testing/app/recording_error_presenter.h"

namespace {

using Files = std::vector<std::shared_ptr<KPXFile>>;


// A real file whose delete or copy fails, as a full or read-only store makes it.
class FailingFile : public KPXFile {
public:
    // Questions about the file go to the real one, so a command treats the wrapper as an ordinary
    // document. Deleting and copying return the failure without touching the real file, which
    // therefore must still be there afterwards.
    explicit FailingFile(std::shared_ptr<KPXFile> real) : real_(std::move(real)) {}
    std::shared_ptr<KPXFileSystem> fileSystem() const override { return real_->fileSystem(); }
    std::string path() const override { return real_->path(); }
    std::string name() const override { return real_->name(); }
    std::optional<ns::Date> creationDate() const override { return real_->creationDate(); }
    bool exists() const override { return real_->exists(); }
    bool isFolder() const override { return real_->isFolder(); }
    ns::ErrorPtr deleteFile() override { return failure; }
    ns::ErrorPtr duplicateTo(const std::shared_ptr<KPXFile>&) override { return failure; }

    // Kept as one object so a test can check by pointer that a command passed on this very error
    // as the cause.
    ns::ErrorPtr failure = ns::Error::make("NSPOSIXErrorDomain", 28);

private:
    std::shared_ptr<KPXFile> real_;
};

class Outcome : public KPXCommandResponder {
public:
    // Results are only counted, since the tests ask how often one came; faults are kept because
    // their contents are checked.
    void result(const ns::Variant&) override { ++results; }
    void fault(const ns::ErrorPtr& error) override { faults.push_back(error); }
    int results = 0;
    std::vector<ns::ErrorPtr> faults;
};

class FileCommandsTest : public kpx::testing::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Installed before the model is built and restored, so an error shown during those steps
        // is recorded too.
        KPXErrorPresenter::setInstance(presenter);
        build();
        model->restore();
    }
    void TearDown() override {
        KPXErrorPresenter::setInstance(nullptr);
        ModelTest::TearDown();
    }

    // Takes a path inside the model's file system, such as "/Sketch.dorvo"; tree() turns the same
    // path into one that the plain file helpers can read.
    std::shared_ptr<KPXFile> file(const std::string& path) { return fileSystem()->fileAtPath(path); }
    bool present(const std::string& path) { return exists(tree(path)); }
    // A device file as the file picker leaves a fetched package.
    std::string fetched(const std::string& text) {
        // The path is the same on each call, so a later call in a test writes the source anew
        // after an import has taken it away.
        const auto path = model->filePickerDownloadDirectory() + "/fetched.dorvo";
        writeText(path, text);
        return path;
    }
    // A document created `age` seconds before a fixed time.
    void placeAged(const std::string& path, double age) {
        // The document's own path is its text, so a copy shows which document it was made from. A
        // larger age means an earlier date: ages 300 and 100 give 699999700 and 699999900.
        place(path, path);
        ns::setCreationDateOfItem(tree(path), ns::Date{700000000 - age});
    }
    std::string lastMessage() const {
        return presenter->errors.empty() ? std::string("<none>") : presenter->errors.back()->localizedDescription();
    }

    std::shared_ptr<RecordingErrorPresenter> presenter = std::make_shared<RecordingErrorPresenter>();
};

TEST_F(FileCommandsTest, ImportOverAnExistingTitleTakesACopyTitle) {
    place("/Sketch.dorvo", "old");
    const auto source = fetched("new");
    // The title is taken, so the import picks "Sketch copy" and leaves the old document as it was.
    // The fetched file is used up: it no longer exists afterwards.
    const auto document = KPXImportNativeFileCommand::performWithFilePathAssetName(source, "Sketch");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->path(), "/Sketch copy.dorvo");
    EXPECT_FALSE(document->isOpen());
    EXPECT_EQ(readText(tree("/Sketch copy.dorvo")), "new");
    EXPECT_EQ(readText(tree("/Sketch.dorvo")), "old");
    EXPECT_FALSE(exists(source));
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(FileCommandsTest, ImportedTitlesNeverHideTheFileOrLeaveTheFolder) {
    makeFolder("/Inbox");
    KPXOrganizerCommand::setCurrentFolder(file("/Inbox"));
    struct Case {
        const char* assetName;
        const char* path;
    };
    // The title is the last part of the name that is not empty: "../../Escape" gives "Escape" and
    // "Trailing/" gives "Trailing". Names that leave no usable title, like "a/..", or that hold a
    // full stop or a colon get a numbered "Untitled". The documents stay between cases, so the
    // numbers run from 1 to 5 and the order of the rows matters.
    const Case cases[] = {
        {"Cloud/Folder/Sketch", "/Inbox/Sketch.dorvo"},
        {"../../Escape", "/Inbox/Escape.dorvo"},
        {"Trailing/", "/Inbox/Trailing.dorvo"},
        {"", "/Inbox/Untitled 1.dorvo"},
        {".", "/Inbox/Untitled 2.dorvo"},
        {"a/..", "/Inbox/Untitled 3.dorvo"},
        {"Page.dorvo", "/Inbox/Untitled 4.dorvo"},
        {"What: now?", "/Inbox/Untitled 5.dorvo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assetName);
        const auto source = fetched(c.assetName);
        const auto document = KPXImportNativeFileCommand::performWithFilePathAssetName(source, c.assetName);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->path(), c.path);
        EXPECT_TRUE(present(c.path));
    }
    ns::ErrorPtr error;
    const auto all = fileSystem()->filePathsAtPath(std::nullopt, &error);
    ASSERT_TRUE(all.has_value());
    // One document for each case, eight in all: a smaller number would mean that one import
    // replaced another. The loop below then checks that each path starts with the folder, as rfind
    // with position 0 tests a prefix.
    EXPECT_EQ(all->size(), std::size(cases));
    for (const auto& path : *all) EXPECT_EQ(path.rfind("/Inbox/", 0), 0u) << path;
}

TEST_F(FileCommandsTest, AFailedImportIsShownAndReturnsNothing) {
    const auto missing = model->filePickerDownloadDirectory() + "/none";
    const auto document = KPXImportNativeFileCommand::performWithFilePathAssetName(missing, "Sketch");
    EXPECT_EQ(document, nullptr);
    ASSERT_EQ(presenter->errors.size(), 1u);
    // Here the error shown does not carry the command domain, unlike the failures of delete and
    // duplicate.
    EXPECT_NE(presenter->errors[0]->domain(), kpx::kCommandErrorDomain);
    EXPECT_FALSE(present("/Sketch.dorvo"));
}

TEST_F(FileCommandsTest, RenameResults) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        // In this table 0 means the title is now as asked, 1 that the title was refused without a
        // message, and 2 that another document has it, which is shown to the user.
        int result;
        const char* after;  // where the renamed document is then
        const char* message;
    };
    // Titles are compared without regard to letter case, but a document does not collide with
    // itself: "SKETCH" renames "Sketch", while "oTHER" is a duplicate of "Other".
    const Case cases[] = {
        {"same title", "/Sketch.dorvo", "Sketch", 0, "/Sketch.dorvo", "<none>"},
        {"other letter case", "/Sketch.dorvo", "SKETCH", 0, "/SKETCH.dorvo", "<none>"},
        {"new title", "/Sketch.dorvo", "Renamed", 0, "/Renamed.dorvo", "<none>"},
        {"another document's title", "/Sketch.dorvo", "Other", 2, "/Sketch.dorvo",
         "Duplicate, please enter a different name."},
        {"another document's title in other case", "/Sketch.dorvo", "oTHER", 2, "/Sketch.dorvo",
         "Duplicate, please enter a different name."},
        {"a colon", "/Sketch.dorvo", "Sketch: 2", 1, "/Sketch.dorvo", "<none>"},
        {"empty", "/Sketch.dorvo", "", 1, "/Sketch.dorvo", "<none>"},
        {"a full stop", "/Sketch.dorvo", "Sketch.v2", 1, "/Sketch.dorvo", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the names that an earlier case may have left, in both letter cases, so that each
        // case starts from the same two documents. A name that is not there is no problem, as the
        // result of the removal is ignored.
        for (const auto& name : {"/Sketch.dorvo", "/SKETCH.dorvo", "/Renamed.dorvo", "/Other.dorvo"})
            ns::FileManager::defaultManager()->removeItemAtPath(tree(name));
        drain();
        place("/Sketch.dorvo", "sketch");
        place("/Other.dorvo", "other");
        presenter->errors.clear();

        EXPECT_EQ(KPXRenameDocumentCommand::performForDocumentAtPathNewName(c.from, c.to), c.result);
        drain();
        // Each document holds its own text, so these two checks show that the right one was moved
        // and that the other was not overwritten.
        EXPECT_EQ(readText(tree(c.after)), "sketch");
        EXPECT_EQ(readText(tree("/Other.dorvo")), "other");
        EXPECT_EQ(lastMessage(), c.message);
    }
}

TEST_F(FileCommandsTest, RenameKeepsTheDocumentInItsFolder) {
    place("/Sub/Sketch.dorvo", "sketch");
    place("/Renamed.dorvo", "root");
    // The current folder has to be the root for this test to mean something. If the rename looked
    // there instead of in the document's own folder, "/Renamed.dorvo" would count as a duplicate.
    ASSERT_EQ(organizer()->currentFolder()->folder(), fileSystem()->rootFile());
    EXPECT_EQ(KPXRenameDocumentCommand::performForDocumentAtPathNewName("/Sub/Sketch.dorvo", "Renamed"), 0);
    drain();
    EXPECT_EQ(readText(tree("/Sub/Renamed.dorvo")), "sketch");
    EXPECT_EQ(readText(tree("/Renamed.dorvo")), "root");
    EXPECT_FALSE(present("/Sub/Sketch.dorvo"));
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(FileCommandsTest, RenameMovesTheThumbnailAlong) {
    place("/Sketch.dorvo");
    // The request is held until the end of the test. The entry's image is then set by hand, so the
    // check does not depend on a thumbnail being read from the package.
    auto request = model->thumbnailCache()->acquireEntry(file("/Sketch.dorvo"), nullptr, "");
    const unsigned char pixel[4] = {255, 0, 0, 255};
    const auto shown = cg::Image::fromPixels(pixel, 1, 1, 4, cg::PixelFormat::RGBAPremultiplied);
    model->thumbnailCache()->entryForPath("/Sketch.dorvo")->setImage(shown);
    EXPECT_EQ(KPXRenameDocumentCommand::performForDocumentAtPathNewName("/Sketch.dorvo", "Renamed"), 0);
    // Looked up without a drain first, so the entry must already be under the new path when the
    // rename returns. Comparing the image by pointer shows that it was carried over and not made
    // again.
    const auto renamed = model->thumbnailCache()->entryForPath("/Renamed.dorvo");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->image(), shown);  // shown at once; the read of the moved package follows
}

// Without an error the result passes through and nothing is shown. With an error it is shown, and
// a result of 0 becomes 1 so that the caller does not take it for success; a 2 stays a 2.
TEST_F(FileCommandsTest, HandleErrorResultTable) {
    const auto error = ns::Error::make("NSPOSIXErrorDomain", 2);
    EXPECT_EQ(KPXRenameDocumentCommand::handleErrorResult(nullptr, 0), 0);
    EXPECT_EQ(KPXRenameDocumentCommand::handleErrorResult(nullptr, 2), 2);
    EXPECT_TRUE(presenter->errors.empty());
    EXPECT_EQ(KPXRenameDocumentCommand::handleErrorResult(error, 0), 1);
    EXPECT_EQ(KPXRenameDocumentCommand::handleErrorResult(error, 2), 2);
    EXPECT_EQ(presenter->errors.size(), 2u);
}

TEST_F(FileCommandsTest, DeleteSkipsFoldersAndStopsAtTheFirstFailure) {
    place("/A.dorvo");
    makeFolder("/Folder");
    place("/B.dorvo");
    place("/C.dorvo");
    // The failing file is third of four: the first document is already gone, the folder before it
    // is passed over without an error, and the last document is never reached. What was deleted
    // before the failure is not brought back.
    auto failing = std::make_shared<FailingFile>(file("/B.dorvo"));
    KPXDeleteFileCommand::performWithFiles({file("/A.dorvo"), file("/Folder"), failing, file("/C.dorvo")});
    drain();
    EXPECT_FALSE(present("/A.dorvo"));
    EXPECT_TRUE(present("/Folder"));
    EXPECT_TRUE(present("/B.dorvo"));
    EXPECT_TRUE(present("/C.dorvo"));
    ASSERT_EQ(presenter->errors.size(), 1u);
    // The command wraps the cause in an error of its own domain. Only the start of the description
    // is compared, because text of the cause may follow it.
    const auto& error = presenter->errors[0];
    EXPECT_EQ(error->domain(), kpx::kCommandErrorDomain);
    EXPECT_EQ(error->underlyingError(), failing->failure);
    EXPECT_EQ(error->localizedDescription().rfind("Could not delete the file.", 0), 0u);

    // Nothing selected: nothing happens.
    KPXDeleteFileCommand::performWithFiles({});
    EXPECT_EQ(presenter->errors.size(), 1u);
}

TEST_F(FileCommandsTest, DuplicateCopiesNewestFirstAndStopsAtTheFirstFailure) {
    // The files are handed over oldest first, but copying goes by creation date: "/New" is copied,
    // "/Middle" fails and "/Old" is not tried.
    placeAged("/Old.dorvo", 300);
    placeAged("/Middle.dorvo", 200);
    placeAged("/New.dorvo", 100);
    auto failing = std::make_shared<FailingFile>(file("/Middle.dorvo"));
    auto outcome = std::make_shared<Outcome>();
    KPXDuplicateFileCommand::performWithFilesResponderAsync({file("/Old.dorvo"), failing, file("/New.dorvo")}, outcome,
                                                            true);
    // The last argument asks for the work to be queued, so one task is still unfinished when the
    // call returns. The main loop has to run until the count is 0 before the outcome can be read.
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 1);
    kpx::testing::runMainLoopUntil([] { return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0; });
    drain();
    EXPECT_EQ(readText(tree("/New copy.dorvo")), "/New.dorvo");
    EXPECT_FALSE(present("/Middle copy.dorvo"));
    EXPECT_FALSE(present("/Old copy.dorvo"));
    // A list that was copied in part counts as failed: there is one fault and no result, although
    // the first copy stays.
    EXPECT_EQ(outcome->results, 0);
    ASSERT_EQ(outcome->faults.size(), 1u);
    const auto& error = outcome->faults[0];
    EXPECT_EQ(error->domain(), kpx::kCommandErrorDomain);
    EXPECT_EQ(error->underlyingError(), failing->failure);
    EXPECT_EQ(error->localizedDescription().rfind("Could not duplicate the file.", 0), 0u);
    ASSERT_EQ(presenter->errors.size(), 1u);
    // The responder and the presenter get the same error object.
    EXPECT_EQ(presenter->errors[0], error);
}

TEST_F(FileCommandsTest, DuplicateIntoTheCurrentFolderWithFreeTitles) {
    place("/Sketch.dorvo", "s");
    place("/Sketch copy.dorvo", "c");
    makeFolder("/Folder");
    auto outcome = std::make_shared<Outcome>();
    // The folder is left out without an error, so the call still ends in one result. "Sketch copy"
    // is taken, which makes "Sketch copy 1" the next free title.
    KPXDuplicateFileCommand::performWithFilesResponderAsync({file("/Sketch.dorvo"), file("/Folder")}, outcome, false);
    drain();
    EXPECT_EQ(outcome->results, 1);
    EXPECT_TRUE(outcome->faults.empty());
    EXPECT_EQ(readText(tree("/Sketch copy 1.dorvo")), "s");
    EXPECT_FALSE(present("/Folder copy.dorvo"));
    EXPECT_FALSE(present("/Folder copy"));
    EXPECT_TRUE(presenter->errors.empty());

    // Copying a title that already ends in "copy 1" counts on to "copy 2" and does not add a
    // second "copy". This form of the call takes no responder.
    KPXDuplicateFileCommand::performWithFiles({file("/Sketch copy 1.dorvo")});
    drain();
    EXPECT_EQ(readText(tree("/Sketch copy 2.dorvo")), "s");
}

TEST_F(FileCommandsTest, DuplicatingNothingTellsNoOne) {
    auto outcome = std::make_shared<Outcome>();
    // With an empty list no task is queued even though queued work was asked for, and the
    // responder hears neither a result nor a fault. A caller must not wait for an answer in that
    // case.
    KPXDuplicateFileCommand::performWithFilesResponderAsync({}, outcome, true);
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
    drain();
    EXPECT_EQ(outcome->results, 0);
    EXPECT_TRUE(outcome->faults.empty());
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(FileCommandsTest, ACancelledDuplicateCopiesNothingAndReportsAFailure) {
    place("/Sketch.dorvo");
    auto outcome = std::make_shared<Outcome>();
    // The task is made directly, so it can be cancelled before it starts. The responder still gets
    // a fault, and the description is compared whole because here no text of a cause follows it.
    auto task = KPXDuplicateFilesTask::taskForFilesResponder({file("/Sketch.dorvo")}, outcome);
    task->cancel();
    task->runToCompletion();
    EXPECT_FALSE(present("/Sketch copy.dorvo"));
    ASSERT_EQ(outcome->faults.size(), 1u);
    EXPECT_EQ(outcome->faults[0]->localizedDescription(), "Could not duplicate the file.");
}

TEST_F(FileCommandsTest, SetCurrentFolderIsSeenFromTheClass) {
    makeFolder("/Folder");
    std::vector<std::string> seen;
    // The observed path starts at the class and goes through the current model instance down to
    // the folder. The token is kept in scope while both changes are made. Only new values are
    // asked for, so the root folder that is current at the start is not reported and the list
    // begins with "/Folder".
    auto token = ns::observeKeyPath(KPXModel::classObject(), "instance.organizerData.currentFolder.folder",
                                    ns::NSKeyValueObservingOptionNew, [&](const ns::KeyValueChange& change) {
                                        auto folder = change.newValue.objectAs<KPXFile>();
                                        seen.push_back(folder ? folder->path() : "<none>");
                                    });
    KPXOrganizerCommand::setCurrentFolder(file("/Folder"));
    KPXOrganizerCommand::setCurrentFolder(fileSystem()->rootFile());
    EXPECT_EQ(seen, (std::vector<std::string>{"/Folder", "/"}));
    EXPECT_EQ(organizer()->currentFolder()->folder(), fileSystem()->rootFile());
}

}  // namespace
