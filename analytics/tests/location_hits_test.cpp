/*
 * Checks how a tracked location becomes a hit: the coordinate cut into text parts, the accuracy,
 * and the point of interest the location falls in. Each fixture test loads a configuration with
 * its own points, starts the worker, tracks through the SDK and reads what the local collection
 * service received. A match also goes into the Target persistent parameters, which outlive a
 * single call, so the fixture resets them before and after each test. usePoints() has to come
 * before track(), because it supplies both the service's address and the points.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_location.h"
#include "analytics/tvx_target_parameters.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace {

using test_services::AnalyticsCollectionService;

constexpr double kLatitude = 37.774929, kLongitude = -122.419416;

// Degrees of latitude for a distance north along the meridian.
double degreesNorth(double metres) { return metres / cl::kEarthMeanRadius * 180 / std::numbers::pi; }

// Builds one configuration entry in the order name, latitude, longitude, radius in metres. With
// metresNorth 149.9 and radius 150, a location at the base coordinate lies just inside.
ns::Value point(const char* name, double metresNorth, double radius) {
    return ns::Value(ns::Array{ns::Value(name), ns::Value(kLatitude + degreesNorth(metresNorth)), ns::Value(kLongitude),
                               ns::Value(radius)});
}

class LocationHitsTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        TVXTargetResetPersistentParametersForTesting();
    }
    void TearDown() override {
        TVXTargetResetPersistentParametersForTesting();
        AnalyticsTest::TearDown();
    }

    // Opting in by default lets hits leave at once instead of being held or dropped, and ssl is
    // off so that a server on this machine gets an http origin.
    void usePoints(ns::Array points) {
        useConfig({{"rsids", ns::Value("suite")},
                   {"server", ns::Value(service_.server())},
                   {"ssl", ns::Value(false)},
                   {"privacyDefault", ns::Value("optedin")},
                   {"poi", ns::Value(std::move(points))}});
        startWorker();
    }

    // Tracks one location and returns its hit. The count is compared with the one before the call
    // because the service keeps the hits of earlier calls in the same test.
    test_services::CollectedHit track(const cl::Location& location, const ns::Dictionary& data = {}) {
        std::size_t before = service_.hits().size();
        TVXAnalyticsTrackLocation(location, data);
        // The processing queue is drained before the worker is awaited; the other way round, the
        // worker could look idle before the hit has reached it.
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        waitIdle();
        auto hits = service_.hits();
        EXPECT_EQ(hits.size(), before + 1);
        return hits.back();
    }

    AnalyticsCollectionService service_;
};

TEST(CoordinatePartsTest, ACoordinateIsCutIntoThreePrecisions) {
    const struct {
        double degrees;
        const char *a, *b, *c;
    } cases[] = {
        {37.774929, "037.7", "74", "92"},  {-122.419416, "-122.4", "19", "41"}, {5.5, "005.5", "00", "00"},
        {0, "000.0", "00", "00"},          {-0.000001, "-000.0", "00", "00"},   {179.999999, "179.9", "99", "99"},
    };
    // The digits are cut, not rounded: 37.774929 gives 037.7, 74 and 92, and the last 9 is
    // dropped. The whole part is padded to three digits, and the sign stays even when all the
    // digits left are zero, as for -0.000001.
    for (const auto& c : cases) {
        auto parts = TVXCoordinatePartsOf(c.degrees);
        EXPECT_EQ(parts.a, c.a) << c.degrees;
        EXPECT_EQ(parts.b, c.b) << c.degrees;
        EXPECT_EQ(parts.c, c.c) << c.degrees;
    }
}

TEST_F(LocationHitsTest, TheHitCarriesTheCoordinateAndTheAccuracy) {
    usePoints({});
    auto hit = track(cl::Location({kLatitude, kLongitude}, 65.4), {{"k", ns::Value("v")}});
    EXPECT_EQ(hit.value("c.a.internalaction"), "Location");
    EXPECT_EQ(hit.value("c.a.loc.lat.a"), "037.7");
    EXPECT_EQ(hit.value("c.a.loc.lat.b"), "74");
    EXPECT_EQ(hit.value("c.a.loc.lat.c"), "92");
    EXPECT_EQ(hit.value("c.a.loc.lon.a"), "-122.4");
    EXPECT_EQ(hit.value("c.a.loc.lon.b"), "19");
    EXPECT_EQ(hit.value("c.a.loc.lon.c"), "41");
    // The accuracy is sent as a whole number, so 65.4 becomes 65; the accuracy of 0 below leaves
    // the key out altogether.
    EXPECT_EQ(hit.value("c.a.loc.acc"), "65");
    EXPECT_EQ(hit.value("c.k"), "v");
    EXPECT_FALSE(hit.value("c.a.loc.poi"));
    EXPECT_FALSE(track(cl::Location({kLatitude, kLongitude}, 0)).value("c.a.loc.acc"));

    // Without a location there is nothing to send, so the count stays at the two hits tracked
    // above.
    TVXAnalyticsTrackLocation(std::nullopt, {});
    TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
    waitIdle();
    EXPECT_EQ(service_.hits().size(), 2u);
}

TEST_F(LocationHitsTest, TheFirstPointOfInterestWithinItsRadiusIsNamed) {
    const struct {
        const char* name;
        ns::Array points;
        const char* poi;  // nullptr: none
        const char* distance;
    } cases[] = {
        {"at the edge", {point("edge", 149.9, 150)}, "edge", "150"},
        {"just outside", {point("outside", 149.9, 149)}, nullptr, nullptr},
        {"first match wins",
         {ns::Value(ns::Array{ns::Value("three"), ns::Value(kLatitude), ns::Value(kLongitude)}), point("far", 500, 100),
          point("near", 20, 50), point("nearer", 0, 50)},
         "near", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration is loaded once and kept, so it has to be forgotten before the next
        // case can bring its own points.
        forgetSDK();
        usePoints(c.points);
        auto hit = track(cl::Location(kLatitude, kLongitude));
        auto parameters = TVXTargetGetPersistentParameters();
        if (c.poi) {
            EXPECT_EQ(hit.value("c.a.loc.poi"), c.poi);
            EXPECT_EQ(hit.value("c.a.loc.dist"), c.distance);
            EXPECT_EQ(parameters["a.loc.poi"], ns::Value(c.poi));
            EXPECT_EQ(parameters["a.loc.dist"], ns::Value(c.distance));
        } else {
            EXPECT_FALSE(hit.value("c.a.loc.poi"));
            // The case before this one matched "edge", so this also shows that no earlier point is
            // still named after a miss.
            EXPECT_FALSE(parameters.count("a.loc.poi"));
            EXPECT_FALSE(parameters.count("a.loc.dist"));
        }
    }
}

}  // namespace
