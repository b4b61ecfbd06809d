#pragma once
// Hands files and messages to the desktop's own programs (the default viewer, the mail program). Programs
// start with an argument vector, never through a shell, so no file name or text is ever parsed as a command.
// The launcher is replaceable: the headless host installs one that records instead of starting programs.

#include <functional>
#include <string>
#include <vector>

namespace ui {

// Starts argv[0] (looked up on PATH) with the rest as its arguments and does not wait for it; false when it
// could not be started.
using DesktopLauncher = std::function<bool(const std::vector<std::string>& argv)>;

bool launchDesktopProgram(const std::vector<std::string>& argv);
// Installs a launcher (null restores the one that starts real programs) and returns the previous one.
DesktopLauncher setDesktopLauncher(DesktopLauncher launcher);

// The launcher that starts real programs.
bool spawnDetachedProgram(const std::vector<std::string>& argv);

}  // namespace ui
