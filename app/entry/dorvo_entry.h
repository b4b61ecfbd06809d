#pragma once
// How the `dorvo` program starts: the desktop host runs the application's delegate in a window
// (headless when the Qt platform is "offscreen") and the result is the host's once the application
// has quit and its saves have ended. The whole-application journeys start the application through
// this same function; `beforeRun` lets them schedule their input on the host before it runs.

#include <functional>

namespace host {
class DesktopHost;
}

int dorvoMain(int argc, char** argv, const std::function<void(host::DesktopHost&)>& beforeRun = {});
