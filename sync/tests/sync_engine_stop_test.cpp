// Stopping the facade while no job runs.

#include "platform/foundation/notification_center.h"
#include "sync/tests/sync_fixture.h"
#include "sync/tse_constants.h"

namespace tse::testing {
namespace {

// Counts the stopped notifications the engine posts, while the manual clock of the base fixture
// decides when delayed work runs.
class SyncEngineStopTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        initialise();
        token = ns::NotificationCenter::defaultCenter()->addObserver(
            kTavexSyncEngineStoppedNotification, nullptr, [this](const ns::Notification&) { ++stopped; });
    }

    ns::ObserverToken token;
    int stopped = 0;
};

TEST_F(SyncEngineStopTest, IdleFacadeIgnoresStop) {
    engine->stop();
    EXPECT_FALSE(engine->isStopping());
    // Five seconds is well past the two-second delay that the next test measures, so a stop
    // scheduled here would already have been counted.
    ns::RunLoop::main().advance(5);
    EXPECT_EQ(stopped, 0);
}

TEST_F(SyncEngineStopTest, StartedFacadeWithoutJobStopsTwoSecondsLater) {
    engine->setDebug(true);
    engine->setIsStarted(true);
    engine->stop();
    EXPECT_TRUE(engine->isStopping());
    EXPECT_TRUE(engine->isStarted());
    // The steps of 1.9 s and 0.1 s bracket the two-second mark: nothing is posted before it, and
    // exactly one notification at it.
    ns::RunLoop::main().advance(1.9);
    EXPECT_EQ(stopped, 0);
    ns::RunLoop::main().advance(0.1);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(engine->isStarted());
    EXPECT_FALSE(engine->isStopping());
    EXPECT_TRUE(logged("Sync Engine stopped asynchronously."));
}

}  // namespace
}  // namespace tse::testing
