/*
 * Runs the theme commands (add, delete, set, sync) against a model with a real store and checks
 * what each leaves in the themes, the save state, the presented errors, the analytics and the sync
 * requests. Tests that only need to know whether a sync was asked for install a recorder and read
 * its counters. The others let the engine talk to a test service and read the request lines it
 * received. Time is the main run loop's and moves only when a test advances it, so throttling is
 * checked without real waiting.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/Classes/control/commands/color_theme_commands.h"
#include "app/Classes/control/commands/stored_color_theme_commands.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/tests/package_files.h"
#include "app/Classes/model/tests/theme_sync_test_support.h"
#include "app/Classes/model/tintra_sync_operation.h"
#include "framework/Classes/model/kpx_command_error.h"
#include "platform/store/sqlite_database.h"
#include "testing/app/recording_tintra_sync_engine.h"

namespace theme_sync_testing {
namespace {

// Red steps by a quarter, so five colours have red 0, 0.25, 0.5, 0.75 and 1 and a swapped position
// shows up. Green tells one set from another.
std::vector<KPXColorValuePtr> colors(int count, float green = 0.5f) {
    std::vector<KPXColorValuePtr> out;
    for (int i = 0; i < count; ++i) out.push_back(KPXColorValue::colorWithRedGreenBlue(i / 4.0f, green, 1));
    return out;
}

// SetUp puts the stored implementation behind the static commands, and TearDown takes it out
// again, because that setting is shared by the whole process.
class StoredThemeCommandsTest : public ThemeSyncTest {
protected:
    void SetUp() override {
        ThemeSyncTest::SetUp();
        StoredColorThemeCommands::install();
    }
    void TearDown() override {
        // Closing the page goes through the model, so it has to come before the base class tears
        // its own state down.
        closePage();
        ColorThemeCommands::setImplementation(nullptr);
        ThemeSyncTest::TearDown();
    }
    // After this call the requests end up as counts on the returned recorder, so a test using it
    // checks that a sync was asked for, not what one does.
    std::shared_ptr<RecordingTintraSyncEngine> recordRequests() {
        auto recording = RecordingTintraSyncEngine::install();
        return recording;
    }
    void openPage() {
        openedPage = PageInstance::fetchPageAtPath(package_testing::freshFolder("page"), nullptr);
        // A failed ASSERT returns from this helper only; the calling test would carry on without a
        // page set in the model.
        ASSERT_TRUE(openedPage);
        model->setSketchBeingEdited(openedPage);
        model->setSketchEditingState(openedPage->editState());
    }
    void closePage() {
        // Undoes openPage in reverse: the editing state is taken from the model before the page it
        // came from is released.
        model->setSketchEditingState(nullptr);
        model->setSketchBeingEdited(nullptr);
        openedPage.reset();
    }
    // Any save fails while this theme holds a value its store cannot keep.
    void breakTheStore(const ColorThemePtr& theme) { theme->setValueForKey("themeID", ns::Variant(1LL << 40)); }

    std::shared_ptr<PageInstance> openedPage;
};

// Authentication 2 with network 1 or 2 leads to a request, and the flag picks the immediate or the
// throttled kind. The other rows make no request and clear the last sync date instead.
TEST_F(StoredThemeCommandsTest, TheRequestFollowsTheAccountSignedInAndOnlineOnly) {
    auto recording = recordRequests();
    struct Case {
        std::int32_t authentication, network;
        bool immediately;
        int immediate, throttled, clears;
    } cases[] = {
        {2, 1, true, 1, 0, 0}, {2, 2, false, 0, 1, 0}, {2, 0, true, 0, 0, 1},
        {1, 1, true, 0, 0, 1}, {0, 1, false, 0, 0, 1},
    };
    // The recorder is overwritten in place, so the installed object stays the same while its
    // counts start from zero for each row.
    for (const auto& c : cases) {
        *recording = RecordingTintraSyncEngine();
        account->setAuthenticationState(c.authentication);
        account->setNetworkState(c.network);
        TintraSyncOperation::performImmediately(c.immediately);
        EXPECT_EQ(recording->immediateSyncRequests, c.immediate) << c.authentication << "/" << c.network;
        EXPECT_EQ(recording->syncRequests, c.throttled) << c.authentication << "/" << c.network;
        EXPECT_EQ(recording->lastSyncDateClears, c.clears) << c.authentication << "/" << c.network;
    }
}

TEST_F(StoredThemeCommandsTest, AddingStoresFiveColoursSavesAsksForAnImmediateSyncAndCounts) {
    auto recording = recordRequests();
    const auto five = colors(5);
    AddColorThemeCommand::performWithColors(five);
    ASSERT_EQ(model->colorThemes()->numberOfThemes(), 1);
    ColorThemePtr theme = model->colorThemes()->getThemeAtIndex(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(theme->themeColor(i), five[i]);
    EXPECT_EQ(theme->themeID(), 0);
    // No pending changes means the command saved by itself; the test never calls save.
    EXPECT_FALSE(storage->context()->hasChanges());
    EXPECT_EQ(recording->immediateSyncRequests, 1);
    ASSERT_EQ(analytics->ids(), (std::vector<std::string>{"NewColorTheme", "ColorThemesCount"}));
    // The count is 1, not 0, so it was taken after the new theme went in.
    EXPECT_EQ(analytics->actions[1].context.at("ThemesCount").integerValue(), 1);

    // Fewer than five colours, or a missing one, make no theme (the service takes five swatches).
    auto withHole = colors(5);
    // This list still has five entries, so a check of the size alone would let it through.
    withHole[3] = nullptr;
    for (const auto& shorter : {colors(4), colors(0), withHole}) {
        AddColorThemeCommand::performWithColors(shorter);
        EXPECT_EQ(model->colorThemes()->numberOfThemes(), 1);
    }
    // Still the one request from the valid add: none of the three refused lists asked for a sync.
    EXPECT_EQ(recording->immediateSyncRequests, 1);
}

TEST_F(StoredThemeCommandsTest, AFailedSaveIsPresentedInTheCommandsWordsAndSkipsTheSync) {
    auto recording = recordRequests();
    ColorThemePtr first = addDeviceTheme(0.2f);
    ColorThemePtr second = addDeviceTheme(0.3f);
    // The broken theme stays among the unsaved changes, so each command below fails at its save,
    // whichever theme it touches.
    breakTheStore(addDeviceTheme(0.4f));
    // The position is looked up by identity, so the test doesn't depend on how the themes are
    // sorted. If the lookup found nothing, -1 would delete nothing, no error would appear and the
    // size check below would fail.
    int firstIndex = -1;
    for (int i = 0; i < model->colorThemes()->numberOfThemes(); ++i)
        if (model->colorThemes()->getThemeAtIndex(i) == first) firstIndex = i;
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {"add", [] { AddColorThemeCommand::performWithColors(colors(5)); }, "Could not add a theme."},
        {"delete", [&] { DeleteColorThemesCommand::performWithThemeAtIndex(firstIndex); }, "Could not delete a theme."},
        {"delete several", [&] { DeleteColorThemesCommand::performWithThemes({second}); }, "Could not delete a theme."},
    };
    for (const auto& c : cases) {
        presenter->errors.clear();
        c.run();
        ASSERT_EQ(presenter->errors.size(), 1u) << c.name;
        const auto* commandError = dynamic_cast<const KPXCommandError*>(presenter->errors[0].get());
        ASSERT_NE(commandError, nullptr) << c.name;
        EXPECT_EQ(commandError->domain(), kpx::kCommandErrorDomain);
        EXPECT_EQ(commandError->message(), c.message);
    }
    // These totals cover all three commands, as neither the recorder nor the analytics is reset
    // between cases.
    EXPECT_EQ(recording->immediateSyncRequests, 0);
    EXPECT_TRUE(analytics->actions.empty());
}

// A theme that cannot be stored (the disk is full) is not shown either: the failure is said in words,
// the themes are as they were, and the next save stores nothing of it.
TEST_F(StoredThemeCommandsTest, AnAddOnAFullDiskSaysSoAndLeavesTheThemesAsTheyWere) {
    auto recording = recordRequests();
    ColorThemePtr kept = addDeviceTheme(0.2f);
    // Saving first leaves a clean context, so changes found at the end could only come from the
    // failed add.
    ASSERT_EQ(model->save(), nullptr);
    const std::int32_t changes = model->colorThemes()->changeCount();
    // The hook answers true for every write, which makes each one fail with SQLITE_FULL.
    store::detail::setWriteFaultHookForTesting([](std::size_t) { return true; }, SQLITE_FULL);
    AddColorThemeCommand::performWithColors(colors(5, 0.9f));
    // The hook is global. It is removed before the first ASSERT, which could leave the test early
    // and let the fault reach later tests.
    store::detail::setWriteFaultHookForTesting({});

    ASSERT_EQ(presenter->errors.size(), 1u);
    const std::string text = presenter->errors[0]->localizedDescription();
    EXPECT_NE(text.find("Could not add a theme."), std::string::npos) << text;
    EXPECT_NE(text.find("not enough space on the disk"), std::string::npos) << text;
    EXPECT_EQ(text.find("SQLite"), std::string::npos) << text;
    // Counting pending deletes as well shows that the failed theme is really gone and not just
    // hidden by a delete mark.
    ASSERT_EQ(model->colorThemes()->numberOfThemesIncludingPendingDeletes(), 1);
    EXPECT_EQ(model->colorThemes()->getThemeAtIndex(0), kept);
    EXPECT_GT(model->colorThemes()->changeCount(), changes) << "the themes shown were not told to refresh";
    EXPECT_FALSE(storage->context()->hasChanges());
    EXPECT_EQ(recording->immediateSyncRequests, 0);
}

TEST_F(StoredThemeCommandsTest, DeletingRemovesANewThemeAtOnceAndMarksOneTheServiceHas) {
    auto recording = recordRequests();
    ColorThemePtr fresh = addDeviceTheme(0.1f);
    ColorThemePtr known = addDeviceTheme(0.9f);
    // The nonzero ID is what sets this theme apart as one the service has, so its delete has to be
    // marked until a sync can pass it on.
    known->setThemeID(77);
    ASSERT_EQ(model->save(), nullptr);
    // Worked out afresh for each delete, since removing one theme can shift the position of the
    // other.
    const auto indexOf = [&](const ColorThemePtr& theme) {
        for (int i = 0; i < model->colorThemes()->numberOfThemes(); ++i)
            if (model->colorThemes()->getThemeAtIndex(i) == theme) return i;
        return -1;
    };
    DeleteColorThemesCommand::performWithThemeAtIndex(indexOf(fresh));
    EXPECT_EQ(model->colorThemes()->numberOfThemesIncludingPendingDeletes(), 1);
    DeleteColorThemesCommand::performWithThemeAtIndex(indexOf(known));
    EXPECT_EQ(model->colorThemes()->numberOfThemes(), 0);
    // The two counts differ by the marked theme: 0 are shown, 1 is still stored.
    EXPECT_EQ(model->colorThemes()->numberOfThemesIncludingPendingDeletes(), 1);
    EXPECT_EQ(known->isDeletePending(), 1);
    EXPECT_FALSE(storage->context()->hasChanges());
    EXPECT_EQ(recording->immediateSyncRequests, 2);
    // An index past the end deletes nothing and asks for nothing.
    DeleteColorThemesCommand::performWithThemeAtIndex(0);
    // With no themes shown, index 0 is already past the end, so the call above and this one try
    // both sides of the range.
    DeleteColorThemesCommand::performWithThemeAtIndex(-1);
    EXPECT_EQ(recording->immediateSyncRequests, 2);
    // No themes: only the request.
    DeleteColorThemesCommand::performWithThemes({});
    EXPECT_EQ(recording->immediateSyncRequests, 3);
}

TEST_F(StoredThemeCommandsTest, AMarkedThemesDeleteAndANewThemesAddGoOutInOneSyncDeletionFirst) {
    const int onService = service.addTheme("Old", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}});
    initiate();
    engine->performSync();
    waitForSync();
    ASSERT_EQ(deviceThemeIDs(), std::vector<int>{onService});
    // The number of requests made so far, used below to cut the first sync's lines from the log.
    const auto before = service.server().requests().size();

    DeleteColorThemesCommand::performWithThemeAtIndex(0);
    AddColorThemeCommand::performWithColors(colors(5, 0.25f));
    // Four half-second steps give the run loop two seconds in all. Waiting after each step lets a
    // sync that has started finish before time moves on.
    for (int i = 0; i < 4; ++i) {
        ns::RunLoop::main().advance(0.5);
        waitForSync();
    }

    auto lines = requestLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    // The first request may have been cancelled before it reached the service; the one that ran deleted,
    // then added, then read the list.
    ASSERT_GE(lines.size(), 3u);
    // Only the last three lines are compared, because a cancelled first request may or may not
    // have left a line before them.
    const std::vector<std::string> last(lines.end() - 3, lines.end());
    EXPECT_EQ(last, (std::vector<std::string>{"DELETE /api/v2/themes/" + std::to_string(onService), "POST /api/v2/themes", page(0)}));
    ASSERT_EQ(service.themes().size(), 1u);
    // The device theme has taken over the ID the service gave it, which later deletes and syncs
    // rely on.
    EXPECT_EQ(deviceThemeIDs(), std::vector<int>{static_cast<int>(service.themes()[0].at("id").integerValue())});
    EXPECT_EQ(model->colorThemes()->numberOfThemesIncludingPendingDeletes(), 1);
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(StoredThemeCommandsTest, SettingAThemeFillsTheOpenPagesFiveSwatchesUnlessAnEditIsUnderWay) {
    const auto five = colors(5, 0.75f);
    SetColorThemeCommand::performWithColors(five);  // no page: nothing
    openPage();
    const auto before = openedPage->palette()->colors();
    openedPage->editState()->setEditMode(PageEditState::kEditModeEditing);
    // The same five colours are accepted further down, so the edit mode alone is what stops them
    // here.
    SetColorThemeCommand::performWithColors(five);
    EXPECT_EQ(openedPage->palette()->colors(), before);
    openedPage->editState()->setEditMode(PageEditState::kEditModeNone);
    // No edit is under way now, so this call is refused only for having four colours.
    SetColorThemeCommand::performWithColors(colors(4));
    EXPECT_EQ(openedPage->palette()->colors(), before);
    SetColorThemeCommand::performWithColors(five);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(openedPage->palette()->colorAtIndex(i), five[i]);
}

TEST_F(StoredThemeCommandsTest, TheColourPickersRequestIsThrottledAndCountsTheThemes) {
    initiate();
    SyncColorThemesCommand::perform();
    waitForSync();
    ASSERT_EQ(requestLines(), std::vector<std::string>{page(0)});
    EXPECT_EQ(analytics->ids(), (std::vector<std::string>{"ColorThemesCount", "ColorThemesCount"}));
    ns::RunLoop::main().advance(60);
    SyncColorThemesCommand::perform();
    waitForSync();
    EXPECT_EQ(service.server().requests().size(), 1u);
    // 60 seconds after the first sync was too soon; with 70 more, 130 have passed and a request
    // goes out. The throttle must therefore end somewhere between the two.
    ns::RunLoop::main().advance(70);
    SyncColorThemesCommand::perform();
    waitForSync();
    EXPECT_EQ(service.server().requests().size(), 2u);

    // Signed out: no request, and the throttle is reset.
    account->setAuthenticationState(KPXAccountModel::kSignedOut);
    SyncColorThemesCommand::perform();
    // Checked before waiting, because the call itself clears the date.
    EXPECT_FALSE(engine->lastSyncDate());
    waitForSync();
    EXPECT_EQ(service.server().requests().size(), 2u);
}

}  // namespace
}  // namespace theme_sync_testing
