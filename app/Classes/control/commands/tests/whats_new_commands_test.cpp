/*
 * Checks that first-launch answers and the what's-new state are stored and found again. The tests
 * look at three levels: the live application data, a second one built on the same settings, and
 * the defaults file read afresh. The last is the strictest, as it shows only what has been written
 * out.
 */
#include <gtest/gtest.h>

#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/whats_new_commands.h"
#include "app/Classes/model/model_settings_storage.h"
#include "app/Classes/model/version_state.h"
#include "platform/foundation/user_defaults.h"

#include <functional>

namespace {

class WhatsNewCommands : public CommandTest {
protected:
    // Plays a new launch: the new AppData shares the settings store but not the first one's
    // memory, so a flag found in it must have come from the store.
    AppDataPtr relaunch() { return AppData::createAppData(appData().settings(), nullptr); }
};

TEST_F(WhatsNewCommands, UpsellDisplayedMarksTheUpsellViewed) {
    ASSERT_FALSE(appData().hasViewedUpsellPage());
    UpsellDisplayedCommand::perform();
    EXPECT_TRUE(appData().hasViewedUpsellPage());
    EXPECT_TRUE(relaunch()->hasViewedUpsellPage()) << "the upsell would show again at the next launch";
}

// What a person answers on a first launch is on disk as soon as it is given: a kill right after it (no
// later pass of the run loop, no quit) keeps it.
TEST_F(WhatsNewCommands, FirstLaunchAnswersAreOnDiskAtOnce) {
    // Each row pairs an action with a check of the raw stored key, so renaming a key fails its row
    // even if setter and getter still agree. The storage version has no command here and goes
    // through its setter.
    const struct {
        const char* what;
        std::function<void()> answer;
        std::function<bool(const ns::UserDefaults&)> kept;
    } cases[] = {
        {"upsell", [] { UpsellDisplayedCommand::perform(); },
         [](const ns::UserDefaults& d) { return d.boolForKey("hasViewedUpsellPage"); }},
        {"what's new", [] { WhatsNewDisplayedCommand::perform(); },
         [](const ns::UserDefaults& d) {
             auto state = d.dictionaryForKey("versionState");
             auto shown = state ? state->find("whatsNewDisplayed") : state->end();
             return state && shown != state->end() && shown->second.boolValue();
         }},
        {"what's-new button", [] { HideNewButtonCommand::performWithHideFlag(true); },
         [](const ns::UserDefaults& d) { return d.boolForKey("hideWhatsNewInformationButton"); }},
        {"storage version", [this] { appData().setDocumentStorageVersion(2); },
         [](const ns::UserDefaults& d) { return d.integerForKey("documentStorageVersion") == 2; }},
    };
    for (const auto& c : cases) {
        c.answer();
        // Read back from the file, as the next process would.
        auto onDisk = ns::UserDefaults::make(ns::UserDefaults::standardPath());
        EXPECT_TRUE(c.kept(*onDisk)) << c.what;
    }
}

TEST_F(WhatsNewCommands, WhatsNewDisplayedLastsForThisVersionOnly) {
    ASSERT_FALSE(appData().appVersionState().whatsNewDisplayed());
    WhatsNewDisplayedCommand::perform();
    EXPECT_TRUE(appData().appVersionState().whatsNewDisplayed());
    EXPECT_TRUE(relaunch()->appVersionState().whatsNewDisplayed());

    // What the previous version stored starts over in this one.
    auto settings = appData().settings();
    // Only the version changes in this copy before it is written back. The displayed flag stays as
    // stored, so a relaunch that reports false must have dropped it because of the version.
    ns::Dictionary stored = settings->objectForKey("versionState").dictionaryValue();
    stored["version"] = ns::Value(std::string("0.0.1"));
    settings->setObjectForKey(ns::Value(stored), "versionState");
    EXPECT_FALSE(relaunch()->appVersionState().whatsNewDisplayed());
}

TEST_F(WhatsNewCommands, HideNewButtonSetsAndClearsTheFlag) {
    HideNewButtonCommand::performWithHideFlag(true);
    EXPECT_TRUE(appData().hideWhatsNewInformationButton());
    // The flag is true at this point, so reading false afterwards proves that it was cleared and
    // not merely left at a default.
    HideNewButtonCommand::performWithHideFlag(false);
    EXPECT_FALSE(appData().hideWhatsNewInformationButton());
}

}  // namespace
