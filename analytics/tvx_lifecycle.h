#pragma once
// Lifecycle metrics: installs, upgrades, launches, crashes, engaged days and months, and session lengths,
// counted from dates and counters in user defaults ("RWLX1" to "RWLX7", "YRDL_START", "YRDL_PAUSE").
// Each new session sends one internal "Lifecycle" hit; a return to the foreground within the lifecycle
// time-out resumes the session instead.
//
// The notification handler watches the application's did-finish-launching, did-enter-background and
// will-enter-foreground notifications; the application makes it as the program starts, before it finishes
// launching, and puts `TVXLifecycleStartSession` into the lifecycle-start slot that tracking calls use.

#include <memory>
#include <optional>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

class TVXNotificationHandler : public ns::Object {
public:
    TVXNotificationHandler();
    void handleApplicationNotifications(const ns::Notification& notification);

private:
    std::vector<ns::ObserverToken> tokens_;
};

// Makes the handler once; later calls return it.
std::shared_ptr<TVXNotificationHandler> TVXNotificationHandlerBeginLifecycle();

// Starts, resumes or keeps the session; all but the first call of a session return at once. Runs on the
// caller's thread under the lifecycle lock.
void TVXLifecycleStartSession();
// Records the pause (main thread).
void TVXLifecycleStop();
// The context data of the process's last new session with the device values; nothing before one.
std::optional<ns::Dictionary> TVXLifecycleGetContextData();

// Forgets what the process kept in memory (a new process); the handler stays registered.
void TVXLifecycleResetForTesting();
