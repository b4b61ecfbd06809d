/*
 * Checks the folder helpers against a data root taken from DORVO_HOME, which has to be set before
 * the tests start because its value goes straight into a std::string. The tests share that
 * process-wide variable and the folders under it, so the one that changes it puts the old value
 * back at the end for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/paths.h"

namespace fs = std::filesystem;

namespace {

TEST(Paths, SandboxFoldersLiveUnderTheDataRootAndExist) {
    const std::string home = std::getenv("DORVO_HOME");
    EXPECT_EQ(ns::paths::dataRoot(), home);
    const struct { std::string path; std::string expected; } cases[] = {
        {ns::paths::documentsDirectory(), home + "/Documents"},
        {ns::paths::libraryDirectory(), home + "/Library"},
        {ns::paths::cachesDirectory(), home + "/Library/Caches"},
        {ns::paths::temporaryDirectory(), home + "/tmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, c.expected);
        EXPECT_TRUE(fs::is_directory(c.path)) << c.path;
    }
}

TEST(Paths, DataRootFollowsTheEnvironment) {
    const std::string home = std::getenv("DORVO_HOME");
    // The trailing slash must be gone from the reported root, and the folder must exist after the
    // call although the test does not create it.
    setenv("DORVO_HOME", (home + "/other/").c_str(), 1);
    EXPECT_EQ(ns::paths::dataRoot(), home + "/other");
    EXPECT_TRUE(fs::is_directory(home + "/other"));

    // Without DORVO_HOME the XDG data folder is used.
    unsetenv("DORVO_HOME");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the text getenv returned. From here on oldXdg
    // only tells whether the variable was set, so that an unset one is unset again rather than
    // left empty.
    std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", (home + "/xdg").c_str(), 1);
    EXPECT_EQ(ns::paths::dataRoot(), home + "/xdg/dorvo");
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    setenv("DORVO_HOME", home.c_str(), 1);
}

TEST(Paths, UniqueDirectoriesAreNewAndEmpty) {
    std::string a = ns::paths::makeUniqueDirectory("import-");
    std::string b = ns::paths::makeUniqueDirectory("import-");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path().string(), ns::paths::temporaryDirectory());
    // Searching backwards from position 0 can only match at the start, so 0 means the name begins
    // with the prefix.
    EXPECT_EQ(fs::path(a).filename().string().rfind("import-", 0), 0u);
    EXPECT_TRUE(fs::is_empty(a));

    // Neither "deep" nor "er" is made here first, so missing parent folders have to be created
    // too.
    std::string nested = ns::paths::makeUniqueDirectory("x", ns::paths::cachesDirectory() + "/deep/er");
    EXPECT_TRUE(fs::is_directory(nested));
    // A slash in the prefix never escapes the parent.
    std::string slashed = ns::paths::makeUniqueDirectory("../evil");
    EXPECT_EQ(fs::path(slashed).parent_path().string(), ns::paths::temporaryDirectory());
}

TEST(Paths, UniqueDirectoryReportsFailure) {
    // A parent that is a plain file can hold no folder (and fails even for root).
    std::string file = ns::paths::dataRoot() + "/plain";
    { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    ns::ErrorPtr error;
    EXPECT_EQ(ns::paths::makeUniqueDirectory("x", file, &error), "");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSPOSIXErrorDomain);
    EXPECT_EQ(error->code(), ENOTDIR);
}

}  // namespace
