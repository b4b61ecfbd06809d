#pragma once
// The lifecycle start that tracking calls may run first. The lifecycle handler fills the slot when it is
// built; while the slot is empty the start does nothing.

#include <functional>

// Runs the lifecycle start on the calling thread and returns when it is done.
void TVXLifecycleStart();
// Installs the start (nullptr empties the slot).
void TVXSetLifecycleStartFunction(std::function<void()> start);
