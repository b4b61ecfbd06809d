/*
 * Checks that tests in one process get separate, empty home folders: both leave a file named
 * "marker", which the other must not find.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::filesystem::path homeFolder() {
    const char* home = std::getenv("DORVO_HOME");
    return home ? std::filesystem::path(home) : std::filesystem::path();
}

// Two tests in one process must each see an empty home of their own.
TEST(FreshHome, IsSetEmptyAndWritable) {
    auto home = homeFolder();
    ASSERT_FALSE(home.empty());
    ASSERT_TRUE(std::filesystem::is_directory(home));
    EXPECT_TRUE(std::filesystem::is_empty(home));
    std::ofstream(home / "marker") << "x";
    EXPECT_TRUE(std::filesystem::exists(home / "marker"));
}

TEST(FreshHome, DoesNotSeeAnotherTestsFiles) {
    auto home = homeFolder();
    ASSERT_FALSE(home.empty());
    EXPECT_FALSE(std::filesystem::exists(home / "marker"));
    // Leaving a marker here too makes the check work in either order: IsSetEmptyAndWritable
    // expects an empty folder.
    std::ofstream(home / "marker") << "y";
}

}  // namespace
