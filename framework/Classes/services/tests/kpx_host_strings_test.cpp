/*
 * Checks the global slot for the host's texts: the last registered object answers, and the slot
 * keeps it alive. Callers read it through narrower group interfaces, and localised answers are
 * looked up at the time of asking. The slot is emptied before and after each test because it is
 * shared by the whole process.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"

namespace {

class HostStringsTest : public testing::Test {
protected:
    void SetUp() override { kpx::RegisterHostStrings(nullptr); }
    void TearDown() override { kpx::RegisterHostStrings(nullptr); }
    kpx::testing::TextsForTesting texts;
};

TEST_F(HostStringsTest, TheLastRegisteredObjectAnswers) {
    EXPECT_EQ(kpx::HostStrings(), nullptr);
    auto first = std::make_shared<kpx::testing::TestHostStrings>();
    auto second = std::make_shared<kpx::testing::TestHostStrings>();
    kpx::RegisterHostStrings(first);
    EXPECT_EQ(kpx::HostStrings(), first);
    kpx::RegisterHostStrings(second);
    EXPECT_EQ(kpx::HostStrings(), second);
    // The slot holds its object strongly.
    std::weak_ptr<KPXAllStrings> weakSecond = second;
    // Gives up the test's own reference, so only the slot can still keep the object alive.
    second.reset();
    EXPECT_FALSE(weakSecond.expired());
}

TEST_F(HostStringsTest, AnswersAreAskedThroughTheGroupProtocols) {
    kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
    // Added after the object was registered, yet the title asked for below is already translated.
    // The OK button has no entry and falls back to its default.
    texts.translate("$$$/Application/ErrorDialog/Title", "Erreur");
    // One object serves all three interfaces; each reference narrows it to the questions of one
    // group.
    const KPXAlertPresenterStrings& alerts = *kpx::HostStrings();
    const KPXSettingsViewStrings& settings = *kpx::HostStrings();
    const KPXModelStrings& model = *kpx::HostStrings();
    EXPECT_EQ(alerts.alertPresenterDefaultTitle(), "Erreur");  // answers are localised when asked
    EXPECT_EQ(alerts.alertPresenterOkButton(), "OK");
    EXPECT_EQ(settings.settingsViewCloseButton(), "settingsViewCloseButton");
    EXPECT_EQ(model.modelEnvironment(), 1);
    EXPECT_EQ(model.modelSharedKeychainAccessGroup(), std::nullopt);
}

}  // namespace
