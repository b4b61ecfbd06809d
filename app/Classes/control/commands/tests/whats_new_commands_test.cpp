#include <gtest/gtest.h>

#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/whats_new_commands.h"
#include "app/Classes/model/model_settings_storage.h"
#include "app/Classes/model/version_state.h"

namespace {

class WhatsNewCommands : public CommandTest {
protected:
    AppDataPtr relaunch() { return AppData::createAppData(appData().settings(), nullptr); }
};

TEST_F(WhatsNewCommands, UpsellDisplayedMarksTheUpsellViewed) {
    ASSERT_FALSE(appData().hasViewedUpsellPage());
    UpsellDisplayedCommand::perform();
    EXPECT_TRUE(appData().hasViewedUpsellPage());
}

TEST_F(WhatsNewCommands, WhatsNewDisplayedLastsForThisVersionOnly) {
    ASSERT_FALSE(appData().appVersionState().whatsNewDisplayed());
    WhatsNewDisplayedCommand::perform();
    EXPECT_TRUE(appData().appVersionState().whatsNewDisplayed());
    EXPECT_TRUE(relaunch()->appVersionState().whatsNewDisplayed());

    // What the previous version stored starts over in this one.
    auto settings = appData().settings();
    ns::Dictionary stored = settings->objectForKey("versionState").dictionaryValue();
    stored["version"] = ns::Value(std::string("0.0.1"));
    settings->setObjectForKey(ns::Value(stored), "versionState");
    EXPECT_FALSE(relaunch()->appVersionState().whatsNewDisplayed());
}

TEST_F(WhatsNewCommands, HideNewButtonSetsAndClearsTheFlag) {
    HideNewButtonCommand::performWithHideFlag(true);
    EXPECT_TRUE(appData().hideWhatsNewInformationButton());
    HideNewButtonCommand::performWithHideFlag(false);
    EXPECT_FALSE(appData().hideWhatsNewInformationButton());
}

}  // namespace
