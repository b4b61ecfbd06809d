/*
 * Drives the static calls of KPXSyncCommand and checks what arrives at the file system of the
 * installed model. The first test installs a fake that just records its limits; the later ones use
 * a fixture whose system is backed by an engine, so they can also check that values are passed on
 * to that engine. The command takes no model argument: it finds its target through
 * KPXModel::setInstance and its limit in the standard user defaults. Both outlive a test, so they
 * are put back at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/Classes/control/kpx_sync_command.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/tests/kpx_sync_fixture.h"
#include "platform/foundation/user_defaults.h"

namespace {

// Keeps the limits it is given.
class LimitedFileSystem : public KPXFileSystem {
public:
    std::uint32_t downloadBandwidthLimit() const override { return down; }
    void setDownloadBandwidthLimit(std::uint32_t limit) override { down = limit; }
    std::uint32_t uploadBandwidthLimit() const override { return up; }
    void setUploadBandwidthLimit(std::uint32_t limit) override { up = limit; }
    // Both start at 7, a value no case expects, so a limit that was never written fails the
    // comparison.
    std::uint32_t down = 7, up = 7;
};

}  // namespace

TEST(KPXSyncCommandPerformanceTest, LimitsFollowTheSettingAndAreLiftedAtTheEnd) {
    ns::UserDefaults::resetStandardUserDefaults();
    auto files = std::make_shared<LimitedFileSystem>();
    auto organizer = std::make_shared<KPXOrganizerModel>();
    organizer->setFileSystem(files);
    auto model = std::make_shared<KPXModel>();
    model->setOrganizerData(organizer);
    KPXModel::setInstance(model);

    struct Case {
        std::int64_t setting;  // -1: missing
        std::uint32_t want;
    };
    // A missing, zero or negative setting gives 100, while 250 is used as it is. The -5 case is
    // really stored, unlike -1, which removes the key.
    for (const Case& c : {Case{-1, 100}, Case{0, 100}, Case{250, 250}, Case{-5, 100}}) {
        auto defaults = ns::UserDefaults::standard();
        if (c.setting == -1)
            defaults->removeObjectForKey("prefSyncBandwidthLimit");
        else
            defaults->setInteger(c.setting, "prefSyncBandwidthLimit");
        KPXSyncCommand::beginPerformanceCritical();
        EXPECT_EQ(files->down, c.want) << c.setting;
        EXPECT_EQ(files->up, c.want) << c.setting;
        KPXSyncCommand::endPerformanceCritical();
        EXPECT_EQ(files->down, 0u);
        EXPECT_EQ(files->up, 0u);
    }

    // Without a model nothing happens.
    KPXModel::setInstance(nullptr);
    // No expectation follows: the test passes if both calls return normally without a model.
    KPXSyncCommand::beginPerformanceCritical();
    KPXSyncCommand::endPerformanceCritical();
    ns::UserDefaults::resetStandardUserDefaults();
}

// The command on the organizer's real file system.
namespace kpx::testing {
namespace {

class KPXSyncCommandOnSyncFileSystemTest : public SyncFileSystemTest {
protected:
    void SetUp() override {
        // The base class goes first because its system is handed to the organizer below.
        SyncFileSystemTest::SetUp();
        ns::UserDefaults::resetStandardUserDefaults();
        auto organizer = std::make_shared<KPXOrganizerModel>();
        organizer->setFileSystem(system);
        auto model = std::make_shared<KPXModel>();
        model->setOrganizerData(organizer);
        KPXModel::setInstance(model);
    }
    void TearDown() override {
        // The model is uninstalled before the base class tears down, so the global instance no
        // longer leads to this test's system.
        KPXModel::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        SyncFileSystemTest::TearDown();
    }
};

TEST_F(KPXSyncCommandOnSyncFileSystemTest, LimitsReachTheEngine) {
    KPXSyncCommand::beginPerformanceCritical();
    EXPECT_EQ(engine->downloadBandwidthLimit(), 100u);
    EXPECT_EQ(engine->uploadBandwidthLimit(), 100u);
    ns::UserDefaults::standard()->setInteger(40, "prefSyncBandwidthLimit");
    // A second begin without an end in between must pick up the changed setting, so the preference
    // cannot be cached from the first call.
    KPXSyncCommand::beginPerformanceCritical();
    EXPECT_EQ(system->downloadBandwidthLimit(), 40u);
    EXPECT_EQ(engine->downloadBandwidthLimit(), 40u);
    EXPECT_EQ(engine->uploadBandwidthLimit(), 40u);
    KPXSyncCommand::endPerformanceCritical();
    EXPECT_EQ(engine->downloadBandwidthLimit(), 0u);
    EXPECT_EQ(engine->uploadBandwidthLimit(), 0u);
}

TEST_F(KPXSyncCommandOnSyncFileSystemTest, SwitchRequestsAnswerYesAndChangeNothing) {
    for (const bool on : {false, true}) {
        // The answer is true for both requests, yet the system still reports off even after being
        // asked to turn on.
        EXPECT_TRUE(KPXSyncCommand::turnSynchronizationOn(on));
        EXPECT_FALSE(system->isSynchronizingOn());
    }
}

TEST_F(KPXSyncCommandOnSyncFileSystemTest, WifiOnlySetsTheEnginesMinimumNetwork) {
    struct Case {
        bool wifiOnly;
        int minimum;
    } cases[] = {{false, 2}, {true, 1}, {false, 2}, {true, 1}};
    for (const auto& c : cases) {
        KPXSyncCommand::wifiSynchronizationOnly(c.wifiOnly);
        EXPECT_EQ(system->isWifiOnly(), c.wifiOnly);
        EXPECT_EQ(engine->minimumNetworkStateForSynchronizing(), c.minimum);
    }
    // The last case left the flag true, so a false that still reached the system would show in the
    // check below.
    KPXModel::setInstance(nullptr);
    KPXSyncCommand::wifiSynchronizationOnly(false);  // without a model nothing happens
    EXPECT_TRUE(system->isWifiOnly());
}

}  // namespace
}  // namespace kpx::testing
