#pragma once
// Gives every test case DORVO_HOME pointing at a fresh, empty folder that is removed afterwards, so no
// test can see another's files or the developer's own data.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class FreshHomeListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvo-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        home_ = pattern;
        setenv("DORVO_HOME", home_.c_str(), 1);
    }

    void OnTestEnd(const testing::TestInfo&) override {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
        unsetenv("DORVO_HOME");
    }

private:
    std::string home_;
};
