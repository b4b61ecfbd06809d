// The whole job road (SL_RunJob, the kit, the cloud file system) against the cloud double while a user keeps
// working on both sides: saves, deletions and renames on the device, saves and deletions in the cloud, names
// that differ only in case (one name in the cloud), saves made while the job is at that very file, jobs that
// end in a crash at a random file call, and downloads a lying server answers too short, too long or with
// garbage. However the jobs end, those that follow leave both sides equal,
// no saved version is lost, and no temporary is left or uploaded.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/synckit/tests/random_user.h"
#include "sync/tests/sl_job_fixture.h"
#include "testing/http_server/hostile_answers.h"
#include "testing/crash_sweep.h"

namespace tse::testing {
namespace {

using synckit_test::Tree;
using synckit_test::UserSide;
using synckit_test::VersionLedger;

// What the job's callbacks tell the test; they are plain functions, so it is process-wide.
struct RoadHooks {
    std::function<void(int side, int action, const std::string& path)> onStart;
    std::function<void(const std::string& path)> onBytes;
    int itemsStarted = 0;
};
RoadHooks g_road;

void roadItemStarted(SLJobSide side, SLItemAction action, const char* path) {
    ++g_road.itemsStarted;
    if (g_road.onStart) g_road.onStart(side, action, path);
}
void roadItemProgress(std::uint64_t, std::uint64_t, const char* path) {
    if (g_road.onBytes) g_road.onBytes(path);
}
SLItemStartedFn g_roadItemStarted = roadItemStarted;
SLItemProgressFn g_roadItemProgress = roadItemProgress;

// The cloud as another client of the user's reaches it: one name for names that differ only in case.
class CloudUserSide : public UserSide {
public:
    explicit CloudUserSide(test_services::CloudStorageDouble& cloud) : cloud_(cloud) {}
    Tree tree() const override { return cloud_.tree(); }
    void write(const std::string& path, const std::string& content, std::int64_t modTime) override {
        cloud_.putFile(path, content, modTime);
    }
    void erase(const std::string& path) override { cloud_.removeFile(path); }
    bool foldsCase() const override { return true; }

private:
    test_services::CloudStorageDouble& cloud_;
};

class SyncRoadRandomTest : public SLJobFixture {
protected:
    void SetUp() override {
        SLJobFixture::SetUp();
        g_road = {};
        callbacks.itemStarted = &g_roadItemStarted;
        callbacks.itemProgress = &g_roadItemProgress;
        job = record();
    }
    void TearDown() override {
        g_road = {};
        SLJobFixture::TearDown();
    }

    SLReturnCode runJob() {
        g_road.itemsStarted = 0;
        return run(job);
    }

    void savesCrashesAndCaseOnlyNamesLoseNothing(std::uint32_t seed);

    // A file saved in the cloud, which the next job brings down; the service answers its download with a
    // whole answer shorter than the file, a body cut short, one over the listed length or one without end,
    // each beginning with garbage. The job may fail; no garbage may reach the device.
    void lyingServerBringsNothingDown(VersionLedger& ledger, UserSide& inCloud) {
        const std::string path = ledger.save(inCloud, VersionLedger::names()[ledger.pick(VersionLedger::names().size())]);
        const auto id = cloud.idOf(path);
        const auto content = cloud.fileContent(path);
        ASSERT_TRUE(id && content);
        constexpr test_http::Hostility kLies[] = {test_http::Hostility::ShortBody, test_http::Hostility::CutConnection,
                                                  test_http::Hostility::BodyJustOverCap, test_http::Hostility::EndlessChunkedBody};
        const test_http::Hostility lie = kLies[ledger.pick(std::size(kLies))];
        SCOPED_TRACE(test_http::hostilityName(lie));
        {
            test_http::HostileMode lying(cloud.server(), lie,
                                         {.cap = content->size(),
                                          .acceptableBody = std::string(1 + ledger.pick(content->size() - 1), '#'),
                                          .paths = {"/api/sync/files/" + *id}});
            runJob();
        }
        for (const auto& [file, text] : synckit_test::readTree(device)) {
            EXPECT_EQ(text.find('#'), std::string::npos) << file << " holds what the lying server sent";
        }
    }

    SLJob job;
};

void SyncRoadRandomTest::savesCrashesAndCaseOnlyNamesLoseNothing(std::uint32_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    VersionLedger ledger(seed);
    synckit_test::LocalUserSide onDevice(device);
    CloudUserSide inCloud(cloud);
    std::array<UserSide*, 2> user{&onDevice, &inCloud};
    for (int i = 0; i < 3; ++i) ledger.save(*user[ledger.pick(2)], VersionLedger::names()[ledger.pick(VersionLedger::names().size())]);
    ASSERT_EQ(runJob(), 0) << SL_GetReturnCodeText(1);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int steps = 1 + static_cast<int>(ledger.pick(4)); steps > 0; --steps) ledger.act(*user[ledger.pick(2)]);
        const std::size_t mode = ledger.pick(4);
        if (mode == 2) {
            const std::size_t call = 1 + ledger.pick(50);
            dorvo::testing::runUntilCrashAt(call, [&] { std::thread([&] { SL_RunJob(&job); }).join(); });
            continue;
        }
        if (mode == 3) {
            lyingServerBringsNothingDown(ledger, inCloud);
            continue;
        }
        // The device's names the user saves again while the job transfers them or starts on them; the cloud's
        // files another client saves as the job starts to replace or delete them.
        std::set<std::string> onTheDevice, inTheCloud;
        if (mode == 1) {
            for (int n = 1 + static_cast<int>(ledger.pick(3)); n > 0; --n) {
                const std::string& name = VersionLedger::names()[ledger.pick(VersionLedger::names().size())];
                (ledger.pick(3) == 0 ? inTheCloud : onTheDevice).insert(name);
            }
        }
        auto saveOnDevice = [&](const std::string& path) {
            if (onTheDevice.erase(path)) ledger.saveWhileSyncing(onDevice, inCloud, path);
        };
        g_road.onBytes = saveOnDevice;
        g_road.onStart = [&](int side, int action, const std::string& path) {
            if (side == SLJobSideCloud && (action == SLItemActionUpdate || action == SLItemActionDelete) && inTheCloud.erase(path)) {
                ledger.saveWhileSyncing(inCloud, onDevice, path);
            } else if (side == SLJobSideLocal && ledger.pick(2) == 0) {
                saveOnDevice(path);
            }
        };
        EXPECT_EQ(runJob(), 0) << SL_GetReturnCodeText(1);
        g_road.onBytes = nullptr;
        g_road.onStart = nullptr;
    }
    // The user stops; the jobs catch up.
    bool settled = false;
    for (int catchUp = 0; catchUp < 4 && !settled; ++catchUp) {
        ASSERT_EQ(runJob(), 0) << SL_GetReturnCodeText(1);
        settled = g_road.itemsStarted == 0;
    }
    EXPECT_TRUE(settled) << "jobs still find work";
    const Tree onDeviceNow = synckit_test::readTree(device), inCloudNow = cloud.tree();
    EXPECT_EQ(onDeviceNow, inCloudNow);
    EXPECT_EQ(ledger.lost(onDeviceNow, inCloudNow), std::vector<std::string>{});
    EXPECT_EQ(VersionLedger::temporaries(onDeviceNow), std::vector<std::string>{});
    EXPECT_EQ(VersionLedger::temporaries(inCloudNow), std::vector<std::string>{});
    for (const auto& request : cloud.server().requests()) {
        EXPECT_EQ(request.target.find("name=.synckit-"), std::string::npos) << "uploaded: " << request.target;
    }
}

TEST_F(SyncRoadRandomTest, RandomChangesMatchTheModel) {
    const std::uint32_t first = synckit_test::randomSeed(77);
    for (int scenario = 0; scenario < synckit_test::randomRounds(3) && !HasFatalFailure(); ++scenario) {
        savesCrashesAndCaseOnlyNamesLoseNothing(first + static_cast<std::uint32_t>(scenario));
        // Each scenario starts from an empty device and an empty cloud.
        std::filesystem::remove_all(device);
        std::filesystem::create_directories(device);
        for (const auto& [path, content] : cloud.tree()) {
            if (!path.ends_with("/")) cloud.removeFile(path);
        }
    }
}

}  // namespace
}  // namespace tse::testing
