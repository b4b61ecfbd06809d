/*
 * Runs an organizer's data mediator against a model and its file system, and checks the tiles it
 * offers, how folders are entered and left, when storage and sync alerts appear, and how a title
 * edit renames a file. SampleMediator turns the mediator's outward actions into logs, Organizer
 * hands that mediator to the screen, and SyncTexts gives the alerts known wording. Tests that
 * place files or folders call drain() before they read the current folder, while the alert tests
 * set flags on the file system and read the log. SetUp ties mediator and screen to each other, and
 * TearDown tells the mediator that the screen is going before the model is taken down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/control/kpx_organizer_command.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_folder_index.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/tests/kpx_model_test_support.h"
#include "framework/Classes/view/kpx_organizer_data_model_mediator.h"
#include "framework/Classes/view/kpx_organizer_document_tile.h"
#include "framework/Classes/view/kpx_organizer_sample_tile.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "platform/quartz/transition.h"

namespace kpx::testing {
namespace {

// Two sample tiles; records the alerts it would raise and the documents it is asked to open.
class SampleMediator : public KPXOrganizerDataModelMediator {
public:
    // This count is also the offset of the folder's own items at the root: with 2 samples, items 0
    // and 1 are samples and item 2 is the folder's first entry.
    std::int32_t getNumberOfSampleTiles() override { return samples; }
    void getSampleTileAt(std::int32_t index, ui::ImagePtr&, std::optional<std::string>& label) override {
        label = "Sample " + std::to_string(index);
    }
    // Shares one log with editExistingDocument(), so a single comparison covers both kinds of item
    // and the order in which they were opened.
    void showSampleContentAction(std::int32_t index) override { opened.push_back("sample " + std::to_string(index)); }
    void editExistingDocument(const std::shared_ptr<KPXDocument>& document) override {
        opened.push_back(document->file()->name());
    }
    // A pending alert is shown again at every observed change until it is dismissed; count it once.
    void showSynchAlert() override {
        if (onScreen) return;
        onScreen = true;
        // Title and message are joined by a bar so that one string identifies the alert; a missing
        // part becomes empty text.
        alerts.push_back(alertTitle().value_or("") + "|" + alertMessage().value_or(""));
    }
    // The flag is cleared before the call, so an alert raised from inside dismissSynchAlert()
    // would be counted as a new one.
    void dismiss() {
        onScreen = false;
        dismissSynchAlert();
    }
    bool onScreen = false;
    void showAuthenticationExpiredAlert() override { alerts.push_back("expired"); }
    int samples = 2;
    std::vector<std::string> alerts;
    std::vector<std::string> opened;
};

// The screen gets its data through this override, so mediator has to be assigned before the screen
// is shown or asked for items; until then it is null.
class Organizer : public KPXOrganizerViewController {
public:
    std::shared_ptr<KPXOrganizerDataMediator> organizerDataMediator() const override { return mediator; }
    std::shared_ptr<SampleMediator> mediator;
};

// Quota and full device have different messages because they share a title, and the message is
// what tells them apart. The %d takes the error code, so code 7 reads "code 7".
class SyncTexts : public ApplicationTexts {
public:
    std::string quotaExceededTitleString() const override { return "Insufficient Storage"; }
    std::string quotaExceededString() const override { return "quota"; }
    std::string fileSystemFullString() const override { return "device full"; }
    std::string synchronizationErrorDialogMessageString() const override { return "Sync Error"; }
    std::string synchronizationErrorString() const override { return "code %d"; }
};

class OrganizerMediator : public ModelTest {
protected:
    // The order matters to whoever extends this: the base fixture first, then the strings and the
    // model, then the mediator, which is given its organizer before init(). The screen receives
    // the mediator last.
    void SetUp() override {
        ModelTest::SetUp();
        kpx::RegisterHostStrings(std::make_shared<SyncTexts>());
        build();
        organizerScreen = std::make_shared<Organizer>();
        mediator = std::make_shared<SampleMediator>();
        mediator->setOrganizer(organizerScreen);
        mediator->init();
        organizerScreen->mediator = mediator;
    }
    // Runs while the model still exists, so the mediator can let go of the screen before the base
    // fixture takes the rest away.
    void TearDown() override {
        mediator->organizerViewControllerDeallocating();
        ModelTest::TearDown();
    }
    // Calls the appearance callbacks directly, so a test can switch visibility without putting the
    // screen in a window.
    void makeVisible(bool visible) {
        if (visible) organizerScreen->viewDidAppear(false);
        else organizerScreen->viewDidDisappear(false);
    }
    // Fetched anew at each use, because entering or leaving a folder changes which index is
    // current.
    std::shared_ptr<KPXFolderIndex> current() { return organizer()->currentFolder(); }
    // Null when the model's file system is not a synchronising one, which is why the first alert
    // test asserts it before use.
    std::shared_ptr<KPXSyncFileSystem> files() { return std::dynamic_pointer_cast<KPXSyncFileSystem>(fileSystem()); }

    std::shared_ptr<Organizer> organizerScreen;
    std::shared_ptr<SampleMediator> mediator;
};

TEST_F(OrganizerMediator, SampleTilesComeFirstAtTheRootThenTheFolderInOrder) {
    place("/a.dorvo");
    place("/b.dorvo");
    place("/c.dorvo");
    drain();
    ASSERT_EQ(current()->count(), 3);
    // Three files plus two samples make 5, so the valid items are 0 to 4. Item 2 + i corresponds
    // to entry i of the folder, and 5 and -1 are the nearest indices outside the range.
    EXPECT_EQ(mediator->getNumberOfItems(), 5);
    for (int i = 0; i < 2; ++i) {
        auto tile = std::dynamic_pointer_cast<KPXOrganizerSampleTile>(mediator->getTileViewForItem(i));
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->identifier().integerValue(-1), i);
        EXPECT_EQ(tile->labelText(), "Sample " + std::to_string(i));
        EXPECT_FALSE(tile->shouldTileBeCached());
        // A sample tile is built anew every time.
        EXPECT_NE(mediator->getTileViewForItem(i), tile);
        EXPECT_FALSE(mediator->allowSelection(*tile));
        EXPECT_FALSE(mediator->allowRenaming(*tile));
    }
    for (int i = 0; i < 3; ++i) {
        auto tile = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(mediator->getTileViewForItem(2 + i));
        ASSERT_TRUE(tile);
        ASSERT_TRUE(tile->file());
        // Compared with the folder's own order instead of fixed names, so the test does not depend
        // on how the folder sorts its files.
        EXPECT_EQ(tile->file()->path(), *current()->pathForItemAtIndex(i));
        EXPECT_EQ(tile->labelText() + ".dorvo", tile->file()->name());
        EXPECT_TRUE(tile->document());
        EXPECT_TRUE(mediator->allowSelection(*tile));
        EXPECT_TRUE(mediator->allowRenaming(*tile));
    }
    EXPECT_FALSE(mediator->getTileViewForItem(5));
    EXPECT_FALSE(mediator->getTileViewForItem(-1));
    EXPECT_FALSE(mediator->folderName());
    EXPECT_FALSE(mediator->showEmptyFolderMessage());

    // An integer identifier leads to the sample action, while the identifier taken from a document
    // tile leads to that document. Each call adds one entry to the log.
    mediator->editItemAction(ns::Variant(std::int64_t{1}));
    mediator->editItemAction(mediator->getTileViewForItem(2)->identifier());
    EXPECT_EQ(mediator->opened, (std::vector<std::string>{"sample 1", fileSystem()->fileAtPath(*current()->pathForItemAtIndex(0))->name()}));
}

TEST_F(OrganizerMediator, FoldersAreEnteredAndLeftButNeverSelectedAndTheRootHasNoParent) {
    makeFolder("/Sketches");
    drain();
    const auto rootPath = current()->folder()->path();
    auto folderTile = mediator->getTileViewForItem(2);
    ASSERT_TRUE(folderTile);
    EXPECT_FALSE(mediator->allowSelection(*folderTile));
    EXPECT_FALSE(mediator->allowRenaming(*folderTile));

    organizerScreen->view();
    mediator->editItemAction(folderTile->identifier());
    drain();
    EXPECT_EQ(current()->folder()->path(), "/Sketches");
    EXPECT_EQ(mediator->folderName(), std::optional<std::string>("Sketches"));
    // The samples are not counted inside a folder; if they were, this would be 2 and the
    // empty-folder message would have no reason to show.
    EXPECT_EQ(mediator->getNumberOfItems(), 0);
    EXPECT_TRUE(mediator->showEmptyFolderMessage());

    mediator->popFolderAction();
    drain();
    EXPECT_EQ(current()->folder()->path(), rootPath);
    // Above the root there is nothing: popping there leaves the root current.
    mediator->popFolderAction();
    drain();
    EXPECT_EQ(current()->folder()->path(), rootPath);
}

TEST_F(OrganizerMediator, EnteringRevealsFromTheRightAndLeavingFromTheLeft) {
    makeFolder("/Sketches");
    drain();
    organizerScreen->view()->layoutIfNeeded();
    // The second case leaves for the root, so the folder passed in is the destination in both
    // directions, and the last check of the loop expects it to have become current.
    const struct {
        bool push;
        const char* subtype;
    } cases[] = {{true, ca::kTransitionFromRight}, {false, ca::kTransitionFromLeft}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype);
        auto folder = c.push ? fileSystem()->fileAtPath("/Sketches") : fileSystem()->rootFile();
        mediator->animateFolderTransition(c.push, folder);
        auto grid = organizerScreen->organizerView()->gridView();
        ASSERT_TRUE(grid);
        // Exactly one key is expected, so the second case, started without waiting for the first
        // to end, must not pile up another animation on the grid.
        EXPECT_EQ(grid->layer()->animationKeys(), std::vector<std::string>{"reveal"});
        auto transition = std::dynamic_pointer_cast<ca::Transition>(grid->layer()->animationForKey("reveal"));
        ASSERT_TRUE(transition);
        EXPECT_EQ(transition->type, ca::kTransitionReveal);
        EXPECT_EQ(transition->subtype, c.subtype);
        EXPECT_EQ(transition->duration, ca::Transition().duration);
        // Three inner points are enough to tell the curve from a linear one, which would give 0.5
        // halfway where ease-in is still below it.
        for (double t : {0.25, 0.5, 0.75})
            EXPECT_EQ(transition->progressAt(transition->startTime() + t * transition->duration),
                      ca::MediaTimingFunction::easeIn().evaluate(t));
        EXPECT_EQ(current()->folder()->path(), folder->path());
    }
}

TEST_F(OrganizerMediator, StorageAndSyncAlertsFollowTheirFlagsAndWaitForTheOrganizer) {
    auto fs = files();
    ASSERT_TRUE(fs);
    makeVisible(true);
    // Codes of 0 or less never alert.
    fs->setSynchronizationErrorCode(0);
    fs->setSynchronizationErrorCode(-3);
    EXPECT_TRUE(mediator->alerts.empty());
    // Quota exceeded twice without clearing: one alert.
    fs->setQuotaExceeded(true);
    fs->setQuotaExceeded(true);
    ASSERT_EQ(mediator->alerts.size(), 1u);
    EXPECT_EQ(mediator->alerts[0], "Insufficient Storage|quota");
    mediator->dismiss();
    // After the quota alert, code 7 waits until the quota has cleared and the code has dropped below 1.
    fs->setSynchronizationErrorCode(7);
    EXPECT_EQ(mediator->alerts.size(), 1u);
    // Clearing the quota is not enough by itself: the code was already 7, so setting 7 again does
    // not count as a new error and the total stays at 1. Going to 0 and back to 7 brings the
    // second alert.
    fs->setQuotaExceeded(false);
    fs->setSynchronizationErrorCode(7);
    EXPECT_EQ(mediator->alerts.size(), 1u);
    fs->setSynchronizationErrorCode(0);
    fs->setSynchronizationErrorCode(7);
    ASSERT_EQ(mediator->alerts.size(), 2u);
    EXPECT_EQ(mediator->alerts[1], "Sync Error|code 7");
    mediator->dismiss();
    // Cleared and exceeded again: a second quota alert, but only once the organizer is visible.
    makeVisible(false);
    fs->setQuotaExceeded(true);
    EXPECT_EQ(mediator->alerts.size(), 2u);
    // The message is already there while the screen is hidden; just the showing is held back, and
    // the appearance callback below releases it.
    EXPECT_TRUE(mediator->alertMessage());
    makeVisible(true);
    ASSERT_EQ(mediator->alerts.size(), 3u);
    EXPECT_EQ(mediator->alerts[2], "Insufficient Storage|quota");
    // Dismissing with the sign-in expired goes on to the expired alert.
    model->accountData()->setAuthenticationExpired(true);
    mediator->dismiss();
    EXPECT_EQ(mediator->alerts.back(), "expired");
    EXPECT_FALSE(mediator->alertMessage());
}

TEST_F(OrganizerMediator, ADeviceFullAlertUsesTheQuotaTitle) {
    makeVisible(true);
    files()->setFileSystemFull(true);
    ASSERT_EQ(mediator->alerts.size(), 1u);
    EXPECT_EQ(mediator->alerts[0], "Insufficient Storage|device full");
    // A full device counts as a storage problem, not as a synchronisation error, although both go
    // through the same alert.
    EXPECT_FALSE(mediator->shouldShowSynchronizationError());
}

TEST_F(OrganizerMediator, ATitleEditRenamesOnlyToAFreeDifferentTitle) {
    place("/Alpha.dorvo");
    place("/Beta.dorvo");
    drain();
    // The rows run in sequence on the same file, so their order matters. The first three must
    // leave Alpha.dorvo in place, and the row that really renames comes last because the others
    // expect the old name. A null label means the title is not checked.
    const struct {
        const char* typed;
        bool endsEditing;
        const char* label;     // the tile's title afterwards
        const char* fileName;  // the document's file afterwards
    } cases[] = {
        {"Alpha  \t", true, "Alpha", "Alpha.dorvo"},  // the same title plus blanks changes nothing
        {"", true, "Alpha", "Alpha.dorvo"},            // an empty title restores the old one
        {"beta", false, "Alpha", "Alpha.dorvo"},       // another document's title, in any case
        {"ALPHA", true, nullptr, "ALPHA.dorvo"},       // a change of case only is allowed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::shared_ptr<KPXOrganizerDocumentTile> tile;
        // The tile is looked up again for each row, since the previous edit may have changed its
        // file. Sample tiles fail the cast, and Beta is passed over by name.
        for (int i = 0; i < mediator->getNumberOfItems() && !tile; ++i) {
            auto t = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(mediator->getTileViewForItem(i));
            if (t && t->file() && t->file()->name() != "Beta.dorvo") tile = t;
        }
        ASSERT_TRUE(tile);
        // Puts a different text in the label first, so that finding "Alpha" afterwards proves the
        // old title was restored and not just left untouched.
        tile->setLabelText("typed");
        EXPECT_EQ(tile->commitDocumentEditTitleRenameWithNewName(c.typed), c.endsEditing);
        drain();
        if (c.label) {
            EXPECT_EQ(tile->labelText(), c.label);
        }
        EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(tree(std::string("/") + c.fileName)));
    }
}

TEST_F(OrganizerMediator, DocumentTilesHideTheirSyncBadgingWhileSynchronisationIsOff) {
    place("/Alpha.dorvo");
    drain();
    auto tile = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(mediator->getTileViewForItem(2));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->hideSyncBadging());
    EXPECT_TRUE(tile->progressView()->isHidden());
    EXPECT_TRUE(tile->indeterminateProgressView()->isHidden());
    // The table of badge and bars for a document and a folder.
    tile->setSynchronizedStateIsFolder(false, false);
    EXPECT_FALSE(tile->progressView()->isHidden());
    EXPECT_TRUE(tile->indeterminateProgressView()->isHidden());
    tile->setSynchronizedStateIsFolder(false, true);
    EXPECT_TRUE(tile->progressView()->isHidden());
    EXPECT_FALSE(tile->indeterminateProgressView()->isHidden());
    // Progress is given in percent and stored as a fraction, so 50 becomes 0.5.
    tile->setProgress(50);
    EXPECT_DOUBLE_EQ(tile->progressView()->progress(), 0.5);
    // A recycled tile lets go of its thumbnail request.
    tile->refreshThumbnail();
    EXPECT_TRUE(tile->thumbnailRequest());
    tile->tileRecycled();
    EXPECT_FALSE(tile->thumbnailRequest());
}

}  // namespace
}  // namespace kpx::testing
