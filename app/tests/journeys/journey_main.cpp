// The journeys' executable is both the test runner and, started again by a journey, the application
// playing one script (see journey_runner.h).
#include <gtest/gtest.h>

#include "app/tests/journeys/journey_runner.h"
#include "testing/fresh_home_listener.h"

int main(int argc, char** argv) {
    if (int scripted = journeys::runScriptedAppIfAsked(argc, argv); scripted >= 0) return scripted;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
    return RUN_ALL_TESTS();
}
