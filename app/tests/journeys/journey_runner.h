#pragma once
// Runs the application as the `dorvo` program runs: a fresh process of this executable starts it
// through the program's own entry, on a data root the test chooses, at a window size, and plays one
// named script on it. Scripts register themselves by name; the child process finds its script in the
// environment. A failed run keeps the window's picture of every step in the test's output folder.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/geometry.h"

namespace journeys {

class JourneyDriver;

using JourneyScript = std::function<void(JourneyDriver&)>;

// Registers a script under a name (at static initialisation).
struct RegisteredScript {
    RegisteredScript(const std::string& name, JourneyScript script);
};

// How a run of the application ended.
struct AppRun {
    bool exited = false;      // ended by itself rather than by a signal
    int exitCode = -1;
    int signal = 0;
    std::filesystem::path pictures;  // one picture of the window per step
    // What the application wrote to standard error (also passed on to the runner's own).
    std::string log;
};

// Every journey test: its runs' pictures and keepsakes live beside its data root and go with it.
class JourneyTest : public ::testing::Test {
protected:
    void TearDown() override;
    // The data root every run of the test shares: DORVO_HOME of the test.
    std::filesystem::path home() const;
};

// Starts the application on `home` with the script and waits for it to end. A run whose exit is not 0
// has its pictures copied to <output>/<test name>/<script name>.
AppRun runApp(const std::string& script, const std::filesystem::path& home, cg::Size windowSize = {1024, 768});

// A file beside the test's data root by which the test's doubles tell the running application's script that
// something has happened (a request the script waits for has arrived): the double creates it, the script
// waits for it. `home` is the test's data root (in the application: its DORVO_HOME).
std::filesystem::path journeyMark(const std::filesystem::path& home, const std::string& name);
void setJourneyMark(const std::filesystem::path& home, const std::string& name);
// Lets the application run until the mark exists.
void waitForMark(JourneyDriver& d, const std::string& name);
// Where the runs on `home` keep their pictures and texts for later runs (JourneyDriver::keepPicture,
// keepLine), beside the data root; a test may leave a text there for its next run.
std::filesystem::path keepsakesFolder(const std::filesystem::path& home);

// The desktop programs the application started during the test's runs, in order, each as its
// arguments (the program's name first). They are stand-ins on the runs' PATH that only note the call.
std::vector<std::vector<std::string>> launchedPrograms(const std::filesystem::path& home);
std::filesystem::path launchedProgramsFile(const std::filesystem::path& home);

// Child side: the script named in the environment, or none when this process is the test runner.
int runScriptedAppIfAsked(int argc, char** argv);

}  // namespace journeys
