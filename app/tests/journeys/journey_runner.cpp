/*
 * Plays a named script on the application in a fresh child process and reports how that process
 * ended. runApp starts this same executable again with the script's name, the data root and the
 * folders in its environment; in the child, runScriptedAppIfAsked looks the name up in the
 * registry and plays the script once the host runs. Pictures, keepsakes and the record of launched
 * programs share one folder beside the data root, so a test's later runs can read what earlier
 * ones left until TearDown removes it. The script's verdict reaches the parent as the exit code.
 */
#include "app/tests/journeys/journey_runner.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "app/entry/dorvo_entry.h"
#include "app/tests/journeys/journey_driver.h"
#include "platform/host/desktop_host.h"
#include "platform/net/reachability.h"
#include "testing/fake_reachability_source.h"

extern char** environ;

namespace journeys {

namespace {

constexpr const char* kScriptVariable = "DORVO_JOURNEY_SCRIPT";
constexpr const char* kPicturesVariable = "DORVO_JOURNEY_PICTURES";

// Built on first use, because RegisteredScript objects in other source files fill it during static
// initialisation, whose order across files is not fixed.
std::map<std::string, JourneyScript>& scripts() {
    static std::map<std::string, JourneyScript> all;
    return all;
}

std::filesystem::path selfPath() { return std::filesystem::read_symlink("/proc/self/exe"); }

// Makes a name fit for one folder: "LayersJourney.ReorderByDragAndMerge" becomes
// "LayersJourney-ReorderByDragAndMerge". The cast matters, since isalnum is undefined for negative
// char values.
std::string safeName(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '-';
    return s;
}

constexpr const char* kKeepsakesVariable = "DORVO_JOURNEY_KEEPSAKES";

// Where a test's runs keep their pictures and keepsakes: beside the data root, never in it.
std::filesystem::path besideHome(const std::filesystem::path& home) {
    // "/tmp/t/home" gives "/tmp/t/home.journey". The path must not end in a slash, or its filename
    // is empty and the folder would land inside the data root.
    return home.parent_path() / (home.filename().string() + ".journey");
}

// Beside the executable, so that a run started from the checkout still writes into the build tree.
std::filesystem::path outputFolder() {
    if (const char* o = std::getenv("DORVO_JOURNEY_OUTPUT")) return o;
    return selfPath().parent_path() / "journey-output";
}

void makeDesktopPrograms(const std::filesystem::path& folder, const std::filesystem::path& record) {
    std::filesystem::create_directories(folder);
    for (const char* name : {"xdg-open", "xdg-email"}) {
        const auto program = folder / name;
        std::ofstream(program) << "#!/bin/sh\n"
                               << "{ echo \"" << name << "\"; for a in \"$@\"; do echo \"$a\"; done; echo --; } >> '"
                               << record.string() << "'\n";
        // The execute bit is what lets a search of PATH find the script.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
}

}  // namespace

std::filesystem::path launchedProgramsFile(const std::filesystem::path& home) {
    return besideHome(home) / "launched-programs.txt";
}

// Splits the record at its "--" lines, so "xdg-open", "a.pdf", "--" gives one call of two strings.
// Without a record the result is empty, and a block not yet closed by "--" is left out.
std::vector<std::vector<std::string>> launchedPrograms(const std::filesystem::path& home) {
    std::vector<std::vector<std::string>> launched;
    std::ifstream in(launchedProgramsFile(home));
    std::vector<std::string> current;
    for (std::string line; std::getline(in, line);) {
        if (line == "--") {
            launched.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    return launched;
}

// A second script registered under the same name replaces the first.
RegisteredScript::RegisteredScript(const std::string& name, JourneyScript script) {
    scripts()[name] = std::move(script);
}

std::filesystem::path JourneyTest::home() const {
    const char* home = std::getenv("DORVO_HOME");
    return home ? std::filesystem::path(home) : std::filesystem::path();
}

// The error code keeps a failed removal from throwing out of the teardown.
void JourneyTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(besideHome(home()), ignored);
}

AppRun runApp(const std::string& script, const std::filesystem::path& home, cg::Size windowSize) {
    AppRun run;
    static int runNumber = 0;
    // The counter runs through the whole test process, so playing "layers" twice gives "1-layers"
    // and "2-layers" and neither run overwrites the other's pictures.
    run.pictures = besideHome(home) / "pictures" / (std::to_string(++runNumber) + "-" + safeName(script));
    std::filesystem::create_directories(run.pictures);

    const std::string exe = selfPath().string();
    const std::string size = "--window-size=" + std::to_string(static_cast<int>(windowSize.width)) + "x" +
                             std::to_string(static_cast<int>(windowSize.height));
    std::vector<std::string> env;
    // Copies the runner's environment without the variables set anew below, so that the child
    // finds one value for each, and without the GTEST_ settings, which are meant for the runner.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("DORVO_HOME=", 0) == 0 || entry.rfind(kScriptVariable, 0) == 0 ||
            entry.rfind(kPicturesVariable, 0) == 0 || entry.rfind(kKeepsakesVariable, 0) == 0 ||
            entry.rfind("GTEST_", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("DORVO_HOME=" + home.string());
    env.push_back(std::string(kScriptVariable) + "=" + script);
    env.push_back(std::string(kPicturesVariable) + "=" + run.pictures.string());
    env.push_back(std::string(kKeepsakesVariable) + "=" + (besideHome(home) / "keepsakes").string());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    // The desktop's programs the application hands things to (the viewer, the mail program) are
    // stand-ins that note how they were called.
    const auto programs = besideHome(home) / "desktop-programs";
    makeDesktopPrograms(programs, launchedProgramsFile(home));
    const char* path = std::getenv("PATH");
    // Blanks the inherited PATH and then erases the empty entries. `path` stays valid, as it
    // points into the runner's own environment and not into these copies.
    for (auto& e : env)
        if (e.rfind("PATH=", 0) == 0) e.clear();
    env.erase(std::remove(env.begin(), env.end(), std::string()), env.end());
    env.push_back("PATH=" + programs.string() + ":" + (path ? path : "/usr/bin:/bin"));
    // These arrays hold bare pointers into the strings of `env`, `exeArg` and `sizeArg`, so
    // nothing may be added to or changed in those until the spawn is done. Both arrays must end in
    // a null pointer.
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exeArg = exe, sizeArg = size;
    argv = {exeArg.data(), sizeArg.data(), nullptr};

    pid_t pid = 0;
    // On failure the run keeps its defaults, exit code -1 among them, so a test comparing the code
    // with 0 fails as well.
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        ADD_FAILURE() << "could not start the application";
        return run;
    }
    int status = 0;
    // A signal handled by the runner can interrupt the wait; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exactly one of the two endings is filled in: a child killed by signal 9 gives exited false,
    // exitCode -1 and signal 9.
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;

    // The copy has to be made here, since TearDown deletes the originals. An older copy is removed
    // first so that pictures of two runs never mix, and errors in copying do not affect the run's
    // result.
    if (!run.exited || run.exitCode != 0 || std::getenv("DORVO_JOURNEY_KEEP_PICTURES")) {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string testName = test ? std::string(test->test_suite_name()) + "." + test->name() : "journey";
        const auto keep = outputFolder() / safeName(testName) / run.pictures.filename();
        std::error_code ignored;
        std::filesystem::remove_all(keep, ignored);
        std::filesystem::create_directories(keep.parent_path(), ignored);
        std::filesystem::copy(run.pictures, keep, std::filesystem::copy_options::recursive, ignored);
        std::cerr << "The window's pictures of " << script << ": " << keep.string() << std::endl;
    }
    return run;
}

// Returns -1 when no script is asked for, which main takes as the sign to run the tests; 2 for an
// unknown name, 1 after a failed check, and otherwise the application's own result.
int runScriptedAppIfAsked(int argc, char** argv) {
    const char* name = std::getenv(kScriptVariable);
    if (!name) return -1;
    auto it = scripts().find(name);
    if (it == scripts().end()) {
        std::cerr << "No journey script named " << name << std::endl;
        return 2;
    }
    const char* pictures = std::getenv(kPicturesVariable);
    const char* keepsakes = std::getenv(kKeepsakesVariable);
    // The journeys talk only to doubles on this machine: the application sees a network whether or not
    // the machine running them has one.
    auto network = std::make_shared<testing_support::FakeReachabilitySource>();
    network->set(net::ReachableViaWiFi);
    net::Reachability::setDefaultSourceForTesting(network);
    // Declared outside the callbacks so that it outlives them and its failures can still be read
    // after dorvoMain returns.
    std::unique_ptr<JourneyDriver> driver;
    const int result = dorvoMain(argc, argv, [&](host::DesktopHost& host) {
        driver = std::make_unique<JourneyDriver>(host, pictures ? pictures : "journey-pictures",
                                                 keepsakes ? keepsakes : "journey-keepsakes");
        // The start is noted before anything else, and the first picture waits for rest so that it
        // shows a settled window. Quitting follows here, so a script need not end the application
        // itself.
        host.whenRunningForTesting([&] {
            driver->noteRunning();
            driver->waitForIdle();
            driver->picture("launched");
            it->second(*driver);
            driver->quit();
        });
    });
    // A failed check counts even when the application itself ended with 0.
    if (driver && driver->failed()) return 1;
    return result;
}

}  // namespace journeys
