#pragma once
// Core Bluetooth's central manager as far as Dorvo uses it: the radio's state and the call that tells a
// delegate it changed. The state comes from a process-wide source: by default the desktop's, which reads
// powered on while the host reports a pen tablet and unsupported otherwise; tests put in a source of their
// own and announce its changes with centralStateDidChange().
//
// Like the platform's, a new central manager starts in the unknown state and reports the radio's state to
// its delegate on a later pass of the main run loop; after that it reports each change, always on the main
// thread. A central manager that has been released reports nothing more.

#include <memory>

#include "platform/foundation/object.h"

namespace cb {

enum CentralManagerState : int {
    CentralManagerStateUnknown = 0,
    CentralManagerStateResetting = 1,
    CentralManagerStateUnsupported = 2,
    CentralManagerStateUnauthorized = 3,
    CentralManagerStatePoweredOff = 4,
    CentralManagerStatePoweredOn = 5,
};

class CentralManager;

class CentralManagerDelegate {
public:
    virtual ~CentralManagerDelegate() = default;
    virtual void centralManagerDidUpdateState(CentralManager& central) = 0;
};

class CentralStateSource {
public:
    virtual ~CentralStateSource() = default;
    virtual int state() const = 0;
};

// Replaces the state source; null goes back to the desktop's. Live central managers take the new source's
// state as after centralStateDidChange().
void setCentralStateSource(std::shared_ptr<CentralStateSource> source);
// Tells every live central manager to read the source again (from any thread); those whose state differs
// take it and tell their delegates on a later pass of the main run loop.
void centralStateDidChange();

class CentralManager : public ns::Object {
public:
    // A central manager reporting to `delegate` (held weakly) on the main run loop.
    static std::shared_ptr<CentralManager> make(std::weak_ptr<CentralManagerDelegate> delegate);
    ~CentralManager() override;

    int state() const { return state_; }
    std::shared_ptr<CentralManagerDelegate> delegate() const { return delegate_.lock(); }

    // Made by make(); use that.
    explicit CentralManager(std::weak_ptr<CentralManagerDelegate> delegate);

private:
    friend void centralStateDidChange();
    // On the main thread: takes the source's state and tells the delegate when it changed (or, the first
    // time, in any case, as the platform reports its first state).
    void update();

    std::weak_ptr<CentralManagerDelegate> delegate_;
    int state_ = CentralManagerStateUnknown;
    bool reported_ = false;
};

}  // namespace cb
