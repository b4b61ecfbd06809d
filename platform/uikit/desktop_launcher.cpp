/*
 * Starts desktop programs through one replaceable launcher shared by the whole process; the
 * built-in one spawns the program and leaves a detached thread to wait for it.
 */
#include "platform/uikit/desktop_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace ui {

namespace {

DesktopLauncher& currentLauncher() {
    static DesktopLauncher launcher;
    return launcher;
}

}  // namespace

bool spawnDetachedProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp reads the arguments up to a null pointer, so this one must come last; the
    // others point into argv, which outlives the call.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // Reap the program when it ends so it never lingers as a zombie; nobody waits for its result.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool launchDesktopProgram(const std::vector<std::string>& argv) {
    const DesktopLauncher& launcher = currentLauncher();
    // An empty std::function tests false here, which is why installing null brings back real
    // starts.
    return launcher ? launcher(argv) : spawnDetachedProgram(argv);
}

DesktopLauncher setDesktopLauncher(DesktopLauncher launcher) {
    DesktopLauncher previous = std::move(currentLauncher());
    currentLauncher() = std::move(launcher);
    return previous;
}

}  // namespace ui
