/*
 * Checks how a finger's speed is turned into a pressure. A sample's point and time give a speed in
 * points per millisecond, which is placed in the range 0.1 to 2.2, averaged with the value before
 * it and mapped to a pressure from 0.05 to 1. Type 1 presses harder with speed, type 2 lighter,
 * and type 0 stays at 1. Not-a-number means the sample gives no pressure, and the stored one
 * stays. State carries over between samples, so a stroke has to open with the fourth argument
 * true; the fifth turns the low-pass filter on.
 */
#include "shared/stylus/Classes/sty_finger_stylus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

std::shared_ptr<STYFingerStylus> fingerWithType(int velocityType) {
    auto finger = std::make_shared<STYFingerStylus>();
    finger->setVelocityType(velocityType);
    return finger;
}

// Seconds of the media clock for a sample `ms` milliseconds into the test.
double at(double ms) { return 50.0 + ms / 1000.0; }

TEST(STYFingerStylusTest, IsAnActiveFingerFromTheStart) {
    auto finger = std::make_shared<STYFingerStylus>();
    EXPECT_EQ(finger->brand(), STYStylusBrandFinger);
    EXPECT_EQ(finger->name(), "Finger");
    EXPECT_FALSE(finger->isPressureStylus());
    EXPECT_EQ(finger->stylusState(), STYStylusStateConnectedActive);
    EXPECT_EQ(finger->pressure(), 1.0f);
    EXPECT_EQ(finger->rawPressure(), 1.0f);
    EXPECT_EQ(finger->maxPressure(), 1.0f);
    // The worked numbers in the later tests rest on these defaults: a speed range 2.1 wide,
    // starting at 0.1, and a filter level of 0.6.
    EXPECT_EQ(finger->velocityFilterLevel(), 0.6f);
    EXPECT_EQ(finger->minVelocity(), 0.1f);
    EXPECT_EQ(finger->maxVelocity(), 2.2f);
}

TEST(STYFingerStylusTest, VelocityTypeZeroAlwaysGivesFullPressure) {
    auto finger = fingerWithType(0);
    EXPECT_EQ(finger->getFilteredPressureWithTimestamp({0, 0}, at(0), 10, true, true), 1.0f);
    // This sample comes 0.1 ms after the start, which types 1 and 2 answer with not-a-number; type
    // 0 gives full pressure even here.
    EXPECT_EQ(finger->getFilteredPressureWithTimestamp({0, 0}, at(0.1), 10, false, true), 1.0f);
    EXPECT_EQ(finger->getFilteredPressureWithTimestamp({500, 0}, at(5), 10, false, false), 1.0f);
    EXPECT_EQ(finger->pressure(), 1.0f);
}

TEST(STYFingerStylusTest, TheStrokeStartAndSamplesUnderAMillisecondAfterItGiveNoPressure) {
    for (int type : {1, 2}) {
        auto finger = fingerWithType(type);
        // A value the mapping did not produce, so that any store by the skipped samples would
        // show.
        finger->setPressure(0.3f);
        EXPECT_TRUE(std::isnan(finger->getFilteredPressureWithTimestamp({0, 0}, at(0), 10, true, false)));
        EXPECT_TRUE(std::isnan(finger->getFilteredPressureWithTimestamp({5, 0}, at(0.9), 10, false, false)));
        EXPECT_EQ(finger->pressure(), 0.3f) << "not-a-number results are not stored";
        // The limit itself counts: 0.9 ms after the start is skipped, 1.0 ms is not.
        EXPECT_FALSE(std::isnan(finger->getFilteredPressureWithTimestamp({5, 0}, at(1.0), 10, false, false)));
        EXPECT_FALSE(finger->isFirstFilteredSample());
    }
}

TEST(STYFingerStylusTest, SpeedMapsToPressureAtTheEndsOfTheRange) {
    struct Case {
        int type;
        float speed;
        float pressure;
    };
    // Speeds outside the range are held at its ends. 1.15 is the middle, (1.15 - 0.1) / 2.1 = 0.5,
    // and gives 0.05 + 0.95 * 0.5 = 0.525 for both types. A not-a-number speed gives type 1 its
    // lowest pressure rather than passing through.
    const Case cases[] = {
        {1, 0.0f, 0.05f}, {1, 0.05f, 0.05f}, {1, 0.1f, 0.05f}, {1, 2.2f, 1.0f}, {1, 9.0f, 1.0f},
        {2, 0.0f, 1.0f},  {2, 0.1f, 1.0f},   {2, 2.2f, 0.05f}, {2, 9.0f, 0.05f},
        {1, 1.15f, 0.525f}, {2, 1.15f, 0.525f}, {1, NAN, 0.05f},
    };
    for (const auto& c : cases) {
        auto finger = fingerWithType(c.type);
        // With the third argument true the speed is taken alone, with no earlier one averaged in.
        EXPECT_NEAR(finger->mapVelocity(c.speed, 20, true, false), c.pressure, 1e-6)
            << "type " << c.type << " speed " << c.speed;
    }
}

TEST(STYFingerStylusTest, LaterSpeedsAreAveragedWithThePreviousOne) {
    auto finger = fingerWithType(1);
    finger->mapVelocity(2.2f, 20, true, false);  // canonical 1
    // 0.1 alone would be canonical 0; averaged with the 1 before it, it becomes 0.5, so the
    // pressure is 0.525 instead of 0.05.
    EXPECT_NEAR(finger->mapVelocity(0.1f, 20, false, false), 0.05 + 0.95 * 0.5, 1e-6);
    EXPECT_NEAR(finger->canonicalVelocity(), 0.5f, 1e-6);
}

TEST(STYFingerStylusTest, TheFirstComputedSpeedOfAStrokeIsDamped) {
    struct Case {
        float distance;  // points moved in 20 ms
        double factor;
    };
    // Up to 0.5 pt/ms the factor is 0.05 and from 2.5 it is 1. 1.5 lies halfway between, so the
    // factor is 0.5 to the power 2.2, about 0.218, times 0.95 plus 0.05, or 0.257; the speed of
    // 1.5 is then kept as about 0.385.
    const Case cases[] = {
        {8.0f, 0.05},                                                         // 0.4 pt/ms: slow, 5 %
        {10.0f, 0.05},                                                        // 0.5 pt/ms exactly
        {30.0f, static_cast<float>(std::pow(0.5, 2.2)) * 0.95 + 0.05},        // 1.5 pt/ms
        {50.0f, 1.0},                                                         // 2.5 pt/ms: counts fully
        {60.0f, 1.0},
    };
    for (const auto& c : cases) {
        auto finger = fingerWithType(1);
        finger->getFilteredPressureWithTimestamp({0, 0}, at(0), 10, true, false);
        finger->getFilteredPressureWithTimestamp({c.distance, 0}, at(20), 10, false, false);
        EXPECT_NEAR(finger->velocity(), c.distance / 20.0 * c.factor, 1e-5) << c.distance;
        // A second sample is not damped.
        finger->getFilteredPressureWithTimestamp({2 * c.distance, 0}, at(40), 10, false, false);
        EXPECT_NEAR(finger->velocity(), c.distance / 20.0, 1e-5) << c.distance;
    }
}

TEST(STYFingerStylusTest, AStandstillAfterMovementIsDroppedOnceThenCountsAsSpeedZero) {
    auto finger = fingerWithType(1);
    finger->getFilteredPressureWithTimestamp({0, 0}, at(0), 10, true, false);
    EXPECT_FALSE(std::isnan(finger->getFilteredPressureWithTimestamp({60, 0}, at(20), 10, false, false)));
    // The dropped sample still sets the velocity to 0, although it gives no pressure.
    EXPECT_TRUE(std::isnan(finger->getFilteredPressureWithTimestamp({60, 0}, at(40), 10, false, false)));
    EXPECT_EQ(finger->velocity(), 0.0f);

    const float previous = finger->canonicalVelocity();
    // Speed zero enters the average as -0.1 / 2.1, about -0.048, without being raised to 0 first.
    // The clamp comes after the averaging; clamping earlier would give a pressure about 0.02
    // higher.
    const float expectedCanonical = (previous + (0.0f - 0.1f) / (2.2f - 0.1f)) * 0.5f;
    const float pressure = finger->getFilteredPressureWithTimestamp({60, 0}, at(60), 10, false, false);
    EXPECT_NEAR(pressure, 0.05 + 0.95 * std::clamp(expectedCanonical, 0.0f, 1.0f), 1e-6);
    EXPECT_EQ(finger->pressure(), pressure);
    EXPECT_EQ(finger->rawPressure(), pressure);
}

TEST(STYFingerStylusTest, FilteringMovesFivePartsInEightOfTheWayAtTheDefaultLevel) {
    // The same stroke with and without the filter: the unfiltered one is the oracle.
    auto filtered = fingerWithType(1);
    auto raw = fingerWithType(1);
    const cg::Point points[] = {{0, 0}, {60, 0}, {62, 0}};
    const double times[] = {0, 20, 45};
    float filteredResults[3];
    float rawResults[3];
    for (int i = 0; i < 3; ++i) {
        filteredResults[i] = filtered->getFilteredPressureWithTimestamp(points[i], at(times[i]), 10, i == 0, true);
        rawResults[i] = raw->getFilteredPressureWithTimestamp(points[i], at(times[i]), 10, i == 0, false);
    }
    EXPECT_EQ(filteredResults[1], rawResults[1]) << "the first filtered sample passes unchanged";
    // The filter starts from its previous output and covers 0.625 of the way to the new raw value:
    // from 1.0 towards 0.6 it would stop at 0.75. This is checked for a gap of 25 ms at the
    // default level.
    const float expected = filteredResults[1] + 0.625f * (rawResults[2] - filteredResults[1]);
    EXPECT_NEAR(filteredResults[2], expected, 1e-6);
    // If the two were equal, the check above would pass without any filtering.
    EXPECT_NE(filteredResults[2], rawResults[2]);
}

TEST(STYFingerStylusTest, RandomStrokesGiveNoPressureOrAPressureInRange) {
    // The fixed seed makes a failing index come up again on the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> step(-40, 40);
    std::uniform_real_distribution<double> gap(0, 30);
    std::uniform_int_distribution<int> choice(0, 9);
    for (int type : {1, 2}) {
        auto finger = fingerWithType(type);
        double time = 0;
        cg::Point point{100, 100};
        bool useFilter = true;
        for (int i = 0; i < 5000; ++i) {
            const bool newStroke = choice(random) == 0 || i == 0;
            if (newStroke) useFilter = choice(random) > 4;  // callers keep one choice for a whole stroke
            if (choice(random) > 2) point = {point.x + step(random), point.y + step(random)};  // else stand still
            // About one sample in ten repeats the previous time and three in ten repeat the point,
            // so the paths that give no pressure are run as well.
            time += choice(random) == 0 ? 0.0 : gap(random);
            const float pressure =
                finger->getFilteredPressureWithTimestamp(point, at(time), 10, newStroke, useFilter);
            // Not-a-number is a valid answer here, but it would fail both comparisons below.
            if (std::isnan(pressure)) continue;
            ASSERT_GE(pressure, 0.05f - 1e-6f) << i;
            ASSERT_LE(pressure, 1.0f + 1e-6f) << i;
        }
    }
}

}  // namespace

namespace {

TEST(STYFingerStylusTest, ASampleAtTheSameTimeAsThePreviousIsSkipped) {
    auto finger = fingerWithType(1);
    finger->getFilteredPressureWithTimestamp({0, 0}, at(0), 10, true, false);
    const float first = finger->getFilteredPressureWithTimestamp({60, 0}, at(20), 10, false, false);
    EXPECT_TRUE(std::isnan(finger->getFilteredPressureWithTimestamp({90, 0}, at(20), 10, false, false)));
    EXPECT_EQ(finger->pressure(), first);
    // The next sample measures from the last one that counted: 30 points in 20 ms.
    const float canonical = finger->canonicalVelocity();
    // From 60 to 90 in 20 ms is 1.5 pt/ms, or 0.667 of the range before averaging. Had the skipped
    // sample moved the reference point, the distance here would be 0.
    const float pressure = finger->getFilteredPressureWithTimestamp({90, 0}, at(40), 10, false, false);
    const float c = (canonical + (1.5f - 0.1f) / 2.1f) * 0.5f;
    EXPECT_NEAR(pressure, 0.05 + 0.95 * std::clamp(c, 0.0f, 1.0f), 1e-6);
}

}  // namespace
