// Usage analytics: the application, started with an analytics configuration that names a collection
// service and a user who opted in, counts its first launch: the service receives one "Lifecycle" hit
// with the install and launch metrics.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "analytics/tvx_analytics_worker.h"
#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/json.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace journeys {
namespace {

RegisteredScript firstLaunch("analytics-first-launch", [](JourneyDriver& d) {
    screens::pastTheUpsell(d);
    // The hit leaves on the SDK's own threads; the user quits only once they have nothing left to do.
    TVXAnalyticsWorker::sharedInstance()->waitUntilIdleForTesting();
    d.check(TVXAnalyticsWorker::sharedInstance()->queueSize() == 0, "no hit is left waiting");
});

// The application's resources with an analytics configuration of the test's own.
std::filesystem::path resourcesWithConfig(const std::filesystem::path& folder, const ns::Dictionary& analytics) {
    std::filesystem::remove_all(folder);
    std::filesystem::copy(ns::Bundle::main()->resourcePath(), folder, std::filesystem::copy_options::recursive);
    ns::Dictionary config{{"version", ns::Value("1.0")}, {"analytics", ns::Value(analytics)}};
    auto text = ns::dataFromJson(ns::Value(config));
    EXPECT_TRUE(text && ns::writeFileAtomically((folder / "TVXMobileConfig.json").string(),
                                                ns::Data(text->begin(), text->end())));
    return folder;
}

class AnalyticsJourney : public JourneyTest {
protected:
    void TearDown() override {
        unsetenv("DORVO_RESOURCES");
        JourneyTest::TearDown();
    }
};

TEST_F(AnalyticsJourney, TheFirstLaunchReachesTheCollectionService) {
    test_services::AnalyticsCollectionService service;
    auto resources = resourcesWithConfig(home().parent_path() / (home().filename().string() + "-resources"),
                                         {{"rsids", ns::Value("dorvo")},
                                          {"server", ns::Value(service.server())},
                                          {"ssl", ns::Value(false)},
                                          {"offlineEnabled", ns::Value(true)},
                                          {"lifecycleTimeout", ns::Value(300)},
                                          {"privacyDefault", ns::Value("optedin")}});
    setenv("DORVO_RESOURCES", resources.c_str(), 1);
    AppRun run = runApp("analytics-first-launch", home());
    std::filesystem::remove_all(resources);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);

    std::vector<test_services::CollectedHit> lifecycle;
    for (auto& hit : service.hits())
        if (hit.value("c.a.internalaction") == "Lifecycle") lifecycle.push_back(hit);
    ASSERT_EQ(lifecycle.size(), 1u);
    EXPECT_TRUE(lifecycle[0].wellFormedPath);
    EXPECT_EQ(lifecycle[0].reportSuites, "dorvo");
    EXPECT_EQ(lifecycle[0].value("c.a.InstallEvent"), "InstallEvent");
    EXPECT_EQ(lifecycle[0].value("c.a.LaunchEvent"), "LaunchEvent");
    EXPECT_EQ(lifecycle[0].value("c.a.Launches"), "1");
    EXPECT_EQ(lifecycle[0].value("c.a.CarrierName"), "Unknown");
}

}  // namespace
}  // namespace journeys
