#pragma once
// Calls its target once per screen refresh. The desktop host ticks every link at the screen's refresh rate;
// tests tick them by hand with tickAll.

#include <functional>
#include <memory>

#include "platform/foundation/object.h"

namespace ca {

class DisplayLink : public ns::Object {
public:
    using Callback = std::function<void(DisplayLink&)>;
    // The link starts running (on the main run loop) at once, as if added to it.
    static std::shared_ptr<DisplayLink> make(Callback callback);
    // The target is held weakly; a link whose target is gone stops.
    static std::shared_ptr<DisplayLink> make(const ns::ObjectPtr& target, const ns::Selector& selector);
    explicit DisplayLink(Callback callback) : callback_(std::move(callback)) {}
    ~DisplayLink() override;

    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    // Calls the target every n-th refresh.
    int frameInterval() const { return frameInterval_; }
    void setFrameInterval(int n) { frameInterval_ = n < 1 ? 1 : n; }
    // Stops for good.
    void invalidate();
    bool isValid() const { return valid_; }
    // The time of the last tick and the refresh period.
    double timestamp() const { return timestamp_; }
    double duration() const { return duration_; }

    // One refresh at `time`: every running link is called. Main thread.
    static void tickAll(double time, double refreshPeriod = 1.0 / 60);
    // Whether any running link wants ticks (the host keeps its refresh timer on while so).
    static bool anyRunning();

private:
    void tick(double time, double period);
    Callback callback_;
    bool paused_ = false;
    bool valid_ = true;
    int frameInterval_ = 1;
    int skipped_ = 0;
    double timestamp_ = 0;
    double duration_ = 1.0 / 60;
};

}  // namespace ca
