/*
 * Checks that overall progress is the mean of the registered tasks' fractions, kept between 0 and
 * 1. A task has to be registered before its reports count, and a registered task without a known
 * size weighs in as 0. A new report replaces the task's earlier one.
 */
#include "assetkit/source/core/progress_calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using assetra::mui::ProgressCalculator;

TEST(ProgressCalculator, MeanOverRegisteredTasks) {
    ProgressCalculator calculator;
    EXPECT_EQ(calculator.Fraction(), 0.0f);  // no transfers yet
    calculator.RegisterTaskID(7);
    calculator.RegisterTaskID(9);
    // Task 7 is at 0.5 and task 9 at 0, so the mean is 0.25. These fractions are exact in binary,
    // which allows comparing with EXPECT_EQ.
    EXPECT_EQ(calculator.UpdateTaskProgressInfo(7, 50, 100), 0.25f);  // the second size is not known yet
    EXPECT_EQ(calculator.UpdateTaskProgressInfo(42, 100, 100), 0.25f);  // never registered
    // 0.5 and 0.25 make 0.75, halved to 0.375.
    EXPECT_EQ(calculator.UpdateTaskProgressInfo(9, 1, 4), 0.375f);
    EXPECT_EQ(calculator.UpdateTaskProgressInfo(7, 100, 100), 0.625f);
    EXPECT_EQ(calculator.UpdateTaskProgressInfo(9, 4, 4), 1.0f);
}

TEST(ProgressCalculator, NeverBeyondTheEndNorNaN) {
    ProgressCalculator calculator;
    EXPECT_EQ(calculator.UpdateTaskProgressInfo(1, 10, 10), 0.0f);
    calculator.RegisterTaskID(1);
    EXPECT_EQ(calculator.UpdateTaskProgressInfo(1, 150, 100), 1.0f);  // more than announced
    calculator.RegisterTaskID(2);
    // A size of 0 counts as no progress instead of dividing by zero: (1 + 0) / 2 is 0.5.
    EXPECT_EQ(calculator.UpdateTaskProgressInfo(2, 0, 0), 0.5f);
    EXPECT_EQ(calculator.UpdateTaskProgressInfo(2, UINT64_MAX, 1), 1.0f);
}

TEST(ProgressCalculator, MatchesAnIndependentMeanOnRandomReports) {
    // The fixed seed repeats the same reports on every run.
    std::mt19937_64 random(11);
    for (int round = 0; round < 50; ++round) {
        ProgressCalculator calculator;
        const int n = 1 + static_cast<int>(random() % 8);
        std::vector<double> fraction(n, 0.0);
        for (int t = 0; t < n; ++t) calculator.RegisterTaskID(static_cast<std::uint32_t>(100 + t));
        float got = 0;
        for (int step = 0; step < 20; ++step) {
            const int t = static_cast<int>(random() % n);
            const std::uint64_t expected = random() % 3 == 0 ? 0 : 1 + random() % 1000000;
            // The amount may exceed the announced size by up to a quarter, which exercises the cap
            // at 1.
            const std::uint64_t current = expected ? random() % (expected + expected / 4 + 1) : random() % 10;
            fraction[t] = expected ? std::min(1.0, double(current) / double(expected)) : 0.0;
            got = calculator.UpdateTaskProgressInfo(static_cast<std::uint32_t>(100 + t), current, expected);
        }
        double mean = 0;
        // Tasks that never reported stay at 0 but still count in n.
        for (double f : fraction) mean += f / n;
        EXPECT_NEAR(got, mean, 1e-5);
        EXPECT_LE(got, 1.0f);
        EXPECT_GE(got, 0.0f);
    }
}

}  // namespace
