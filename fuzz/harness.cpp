/*
 * Keeps the table of targets for the replay build, reports failed checks and owns the process's
 * scratch folder. The table is left out of the libFuzzer build, which calls its single target
 * directly.
 */
#include "fuzz/harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace dorvo::fuzz {

std::map<std::string, Target>& targets();

#ifndef DORVO_FUZZ_LIBFUZZER
std::map<std::string, Target>& targets() {
    // Made on first use, because targets register from static initialisers in other files, whose
    // order is not fixed.
    static std::map<std::string, Target> all;
    return all;
}

bool registerTarget(const char* name, Target target) {
    targets()[name] = target;
    return true;
}
#endif

void fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what.c_str());
    std::abort();
}

namespace {

struct Scratch {
    std::string path;
    Scratch() {
        std::error_code ignored;
        std::string pattern = (std::filesystem::temp_directory_path(ignored) / "dorvo-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // afterwards.
        if (!mkdtemp(pattern.data())) fail(__FILE__, __LINE__, "cannot create a scratch folder");
        path = pattern;
        // Whatever a reader keeps of its own (defaults, caches) stays in here too, never in the
        // user's data.
        const std::string home = path + "/home";
        std::filesystem::create_directories(home, ignored);
        setenv("DORVO_HOME", home.c_str(), 1);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& scratchFolder() {
    // Created by the first call and removed by the destructor at normal exit. An abort skips
    // destructors, so the folder stays after a failed check.
    static Scratch scratch;
    return scratch.path;
}

}  // namespace dorvo::fuzz
