// Every test case runs with DORVO_HOME pointing at a fresh, empty folder that is removed afterwards.
#include <gtest/gtest.h>

#include "testing/fresh_home_listener.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
    return RUN_ALL_TESTS();
}
