// Usage analytics: the application, started with an analytics configuration that names a collection
// service, counts its first launch and reports what the user does: a user who opted in sends one
// "Lifecycle" hit with the install and launch metrics and, once a layer is added, a "NewLayer" action; a
// user who opted out sends nothing at all.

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

RegisteredScript layerAdded("analytics-layer-added", [](JourneyDriver& d) {
    screens::openTheFirstPage(d);
    d.click(screens::kLayers, "layers panel");
    d.click({99, 561}, "add a layer");
    d.click(screens::kLayers, "close the panel");
    // Hits leave on the SDK's own threads; the user quits only once they have nothing left to do.
    TVXAnalyticsWorker::sharedInstance()->waitUntilIdleForTesting();
    d.check(TVXAnalyticsWorker::sharedInstance()->queueSize() == 0, "no hit is left waiting");
});

class AnalyticsJourney : public JourneyTest {
protected:
    void TearDown() override {
        unsetenv("DORVO_RESOURCES");
        JourneyTest::TearDown();
    }

    // Runs the application on its own resources with an analytics configuration of the test's own.
    void runWithPrivacyDefault(const char* privacyDefault) {
        auto folder = home().parent_path() / (home().filename().string() + "-resources");
        std::filesystem::remove_all(folder);
        std::filesystem::copy(ns::Bundle::main()->resourcePath(), folder, std::filesystem::copy_options::recursive);
        ns::Dictionary analytics{{"rsids", ns::Value("dorvo")},
                                 {"server", ns::Value(service_.server())},
                                 {"ssl", ns::Value(false)},
                                 {"offlineEnabled", ns::Value(true)},
                                 {"lifecycleTimeout", ns::Value(300)},
                                 {"privacyDefault", ns::Value(privacyDefault)}};
        auto text = ns::dataFromJson(ns::Value(ns::Dictionary{{"version", ns::Value("1.0")}, {"analytics", ns::Value(analytics)}}));
        ASSERT_TRUE(text && ns::writeFileAtomically((folder / "TVXMobileConfig.json").string(),
                                                    ns::Data(text->begin(), text->end())));
        setenv("DORVO_RESOURCES", folder.c_str(), 1);
        AppRun run = runApp("analytics-layer-added", home());
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
    }

    std::vector<test_services::CollectedHit> hitsWhere(const std::string& name, const std::string& value) {
        std::vector<test_services::CollectedHit> found;
        for (auto& hit : service_.hits())
            if (hit.value(name) == value) found.push_back(hit);
        return found;
    }

    test_services::AnalyticsCollectionService service_;
};

TEST_F(AnalyticsJourney, AnOptedInUsersLaunchAndNewLayerReachTheCollectionService) {
    runWithPrivacyDefault("optedin");
    auto lifecycle = hitsWhere("c.a.internalaction", "Lifecycle");
    ASSERT_EQ(lifecycle.size(), 1u);
    EXPECT_TRUE(lifecycle[0].wellFormedPath);
    EXPECT_EQ(lifecycle[0].reportSuites, "dorvo");
    EXPECT_EQ(lifecycle[0].value("c.a.InstallEvent"), "InstallEvent");
    EXPECT_EQ(lifecycle[0].value("c.a.LaunchEvent"), "LaunchEvent");
    EXPECT_EQ(lifecycle[0].value("c.a.Launches"), "1");
    EXPECT_EQ(lifecycle[0].value("c.a.CarrierName"), "Unknown");
    auto newLayer = hitsWhere("c.a.action", "NewLayer");
    ASSERT_EQ(newLayer.size(), 1u);
    EXPECT_EQ(newLayer[0].value("pev2"), "QXACTION:NewLayer");
}

TEST_F(AnalyticsJourney, AnOptedOutUserSendsNothing) {
    runWithPrivacyDefault("optedout");
    EXPECT_TRUE(service_.hits().empty());
}

}  // namespace
}  // namespace journeys
