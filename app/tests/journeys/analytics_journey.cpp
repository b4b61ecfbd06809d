// Usage analytics: the application, started with an analytics configuration that names a collection
// service (and, in some runs, an audience-segment and a targeting service), counts its launches and reports
// what the user does. A user who opted in sends the "Lifecycle" hit with the install and launch metrics, the
// launch's audience signal and, once a layer is added, a "NewLayer" action. A user who opted out, or who has
// not chosen yet, opens no connection to any of the services from launch through drawing to quit: the
// services count connections, not only the hits they stored.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "analytics/tvx_analytics_worker.h"
#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/json.h"
#include "testing/services/analytics/analytics_collection_service.h"
#include "testing/services/audience/audience_segment_service.h"
#include "testing/services/targeting/targeting_service.h"

namespace journeys {
namespace {

using namespace screens;

// The usage-data question's "Learn More", the lowest of its three buttons: it leaves the question open.
constexpr double kLearnMoreBelowMiddle = 110;

// Draws a stroke on the open page and adds a layer; the SDK's threads have nothing left to do before the
// user quits.
void drawAndAddALayer(JourneyDriver& d) {
    d.mouseDrag(line({300, 400}, {720, 430}), "draw a stroke");
    d.click(kLayers, "layers panel");
    d.click({99, 561}, "add a layer");
    d.click(kLayers, "close the panel");
    TVXAnalyticsWorker::sharedInstance()->waitUntilIdleForTesting();
}

// Opted in (or out, when the configuration says so): the first page, a stroke, a layer.
RegisteredScript layerAdded("analytics-layer-added", [](JourneyDriver& d) {
    openTheFirstPage(d);
    drawAndAddALayer(d);
    d.check(TVXAnalyticsWorker::sharedInstance()->queueSize() == 0, "no hit is left waiting");
});

// Not chosen yet: the organizer asks; the user wants to learn more first and goes on without answering.
RegisteredScript undecided("analytics-undecided", [](JourneyDriver& d) {
    d.check(colourAt(d.screen(), {40, 40})[0] > 200, "the upsell page shows first");
    const cg::Size size = d.screenSize();
    d.click({size.width - (1024 - kNoThanks.x), size.height - (768 - kNoThanks.y)}, "no thanks");
    const cg::Point middle{size.width / 2, size.height / 2};
    d.picture("the usage-data question");
    d.check(colourAt(d.screen(), middle)[0] > 200, "the organizer asks whether usage data may be sent");
    d.click({middle.x, middle.y + kLearnMoreBelowMiddle}, "learn more");
    d.check(isPaper(colourAt(d.screen(), organizerTile(0))), "the organizer shows its first page");
    d.click(organizerTile(0), "open the first page");
    drawAndAddALayer(d);
    // The launch and the new layer are kept, to go out only if the user says yes one day.
    d.check(TVXAnalyticsWorker::sharedInstance()->queueSize() >= 2, "the hits wait in the store");
});

class AnalyticsJourney : public JourneyTest {
protected:
    void TearDown() override {
        unsetenv("DORVO_RESOURCES");
        JourneyTest::TearDown();
    }

    // Runs the application, on a data root of its own inside the test's, with its own resources and an
    // analytics configuration of the test's own: the collection service and the targeting service always, the
    // audience-segment service when asked. Each run is the installation's first launch.
    void runWith(const char* script, const char* privacyDefault, bool withAudience) {
        const auto runHome = home() / ("run-" + std::to_string(++runs_));
        std::filesystem::create_directories(runHome);
        auto folder = home().parent_path() / (home().filename().string() + "-resources");
        std::filesystem::remove_all(folder);
        std::filesystem::copy(ns::Bundle::main()->resourcePath(), folder, std::filesystem::copy_options::recursive);
        ns::Dictionary analytics{{"rsids", ns::Value("dorvo")},
                                 {"server", ns::Value(collection_.server())},
                                 {"ssl", ns::Value(false)},
                                 {"offlineEnabled", ns::Value(true)},
                                 {"lifecycleTimeout", ns::Value(300)},
                                 {"privacyDefault", ns::Value(privacyDefault)}};
        ns::Dictionary config{{"version", ns::Value("1.0")},
                              {"analytics", ns::Value(analytics)},
                              {"target", ns::Value(ns::Dictionary{{"clientCode", ns::Value("127.0.0.1")},
                                                                  {"domainSuffix", ns::Value(targeting_.suffix())}})}};
        if (withAudience) config["cohortix"] = ns::Value(ns::Dictionary{{"server", ns::Value(audience_.server())}});
        auto text = ns::dataFromJson(ns::Value(config));
        ASSERT_TRUE(text && ns::writeFileAtomically((folder / "TVXMobileConfig.json").string(),
                                                    ns::Data(text->begin(), text->end())));
        setenv("DORVO_RESOURCES", folder.c_str(), 1);
        AppRun run = runApp(script, runHome);
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
    }

    test_services::AnalyticsCollectionService collection_;
    test_services::AudienceSegmentService audience_;
    test_services::TargetingService targeting_;
    int runs_ = 0;
};

TEST_F(AnalyticsJourney, AnOptedInUsersLaunchAndNewLayerReachTheCollectionService) {
    for (bool withAudience : {false, true}) {
        SCOPED_TRACE(withAudience ? "with an audience server" : "without an audience server");
        const std::size_t before = collection_.hits().size();
        runWith("analytics-layer-added", "optedin", withAudience);
        const auto all = collection_.hits();
        ASSERT_GT(all.size(), before);
        const std::vector<test_services::CollectedHit> hits(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        auto named = [&](const std::string& key, const std::string& value) {
            std::vector<test_services::CollectedHit> found;
            for (const auto& hit : hits)
                if (hit.value(key) == value) found.push_back(hit);
            return found;
        };
        auto lifecycle = named("c.a.internalaction", "Lifecycle");
        ASSERT_EQ(lifecycle.size(), 1u);
        EXPECT_TRUE(lifecycle[0].wellFormedPath);
        EXPECT_EQ(lifecycle[0].reportSuites, "dorvo");
        EXPECT_EQ(lifecycle[0].value("c.a.InstallEvent"), "InstallEvent");
        EXPECT_EQ(lifecycle[0].value("c.a.LaunchEvent"), "LaunchEvent");
        EXPECT_EQ(lifecycle[0].value("c.a.Launches"), "1");
        EXPECT_EQ(lifecycle[0].value("c.a.CarrierName"), "Unknown");
        // The installation's id was asked for once, and every hit carries it.
        EXPECT_EQ(collection_.idRequests(), withAudience ? 2u : 1u);
        for (const auto& hit : hits) EXPECT_EQ(hit.value("aid"), test_services::AnalyticsCollectionService::validId());
        auto newLayer = named("c.a.action", "NewLayer");
        ASSERT_EQ(newLayer.size(), 1u);
        EXPECT_EQ(newLayer[0].value("pev2"), "QXACTION:NewLayer");
        // The launch's audience signal carries the session's data; nothing uses targeting.
        EXPECT_EQ(audience_.signals().size(), withAudience ? 1u : 0u);
        if (withAudience) {
            EXPECT_NE(audience_.signals()[0].target.find("c_a_LaunchEvent=LaunchEvent"), std::string::npos);
        }
        EXPECT_EQ(targeting_.connections(), 0u);
    }
}

TEST_F(AnalyticsJourney, AnOptedOutUserSendsNothing) {
    struct Case {
        const char* name;
        const char* privacyDefault;
        const char* script;
        bool withAudience;
    };
    const Case cases[] = {
        {"opted out", "optedout", "analytics-layer-added", false},
        {"opted out, with an audience server", "optedout", "analytics-layer-added", true},
        {"not chosen yet", "optunknown", "analytics-undecided", false},
        {"not chosen yet, with an audience server", "optunknown", "analytics-undecided", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runWith(c.script, c.privacyDefault, c.withAudience);
        // Launch, drawing and quit: not one connection to any of the services, hits or "/id" alike.
        EXPECT_EQ(collection_.connections(), 0u);
        EXPECT_EQ(audience_.connections(), 0u);
        EXPECT_EQ(targeting_.connections(), 0u);
        EXPECT_TRUE(collection_.hits().empty());
    }
}

}  // namespace
}  // namespace journeys
