#pragma once
// Runs work on the main thread: at once when already there, else through the main operation queue,
// waiting for it to finish unless `doNotWait` is set.

#include <functional>

namespace kpx {

void callBlockOnMainThread(bool doNotWait, std::function<void()> block);

}  // namespace kpx
