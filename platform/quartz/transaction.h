#pragma once
// Groups layer changes. Changes show on the next frame whether or not a transaction is open; a transaction
// adds settings (no actions, a duration for animations its actions make) and a completion block that runs
// once every animation added while it was open has stopped (at commit when there was none).

#include <functional>
#include <memory>

namespace ca {

class Animation;

class Transaction {
public:
    static void begin();
    static void commit();
    // Nothing is pending between frames here; kept for callers that ask for it.
    static void flush() {}

    static bool disableActions();
    static void setDisableActions(bool disable);
    static double animationDuration();
    static void setAnimationDuration(double seconds);
    static void setCompletionBlock(std::function<void()> block);

    // Called by layers.
    static void noteAnimationAdded(const std::shared_ptr<Animation>& animation);
    static void noteAnimationStopped(const std::shared_ptr<Animation>& animation);
};

}  // namespace ca
