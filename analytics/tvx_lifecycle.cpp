/*
 * Decides whether a start resumes the stored session or begins a new one, and reports each new one
 * with counts and dates kept in user defaults. Application notifications lead to TVXLifecycleStart
 * or TVXLifecycleStop; the stop records a pause and a clean exit, and the next
 * TVXLifecycleStartSession compares that pause with the time-out. beginNewSession lets
 * measureReturn read the old values before it overwrites them, so its order matters.
 * LifecycleState holds what the process shares in memory, while user defaults carry the session
 * over to the next process.
 */
#include "analytics/tvx_lifecycle.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "analytics/tvx_cohortix.h"
#include "analytics/tvx_identifiers.h"
#include "analytics/tvx_lifecycle_start.h"
#include "analytics/tvx_log.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_system_facts.h"
#include "analytics/tvx_timed_actions.h"
#include "analytics/tvx_tracking.h"
#include "platform/foundation/format.h"
#include "platform/foundation/user_defaults.h"
#include "platform/uikit/application.h"

namespace {

constexpr const char* kInstallDateKey = "RWLX1";
constexpr const char* kLastVersionKey = "RWLX2";
constexpr const char* kUpgradeDateKey = "RWLX3";
constexpr const char* kLaunchesSinceUpgradeKey = "RWLX4";
constexpr const char* kLastUseKey = "RWLX5";
constexpr const char* kLaunchesKey = "RWLX6";
constexpr const char* kCleanExitKey = "RWLX7";
constexpr const char* kSessionStartKey = "YRDL_START";
constexpr const char* kPauseKey = "YRDL_PAUSE";

constexpr double kSecondsPerDay = 86400;

// The mutexes are separate so that the context data and the handler can be reached while a start
// holds the lifecycle lock. hasRun is atomic because TVXLifecycleStop clears it without that lock.
struct LifecycleState {
    std::mutex lock;  // the lifecycle lock: one start at a time
    std::atomic<bool> hasRun{false};
    std::mutex contextMutex;
    std::optional<ns::Dictionary> contextData;
    std::mutex handlerMutex;
    std::shared_ptr<TVXNotificationHandler> handler;
};

LifecycleState& lifecycleState() {
    static LifecycleState state;
    return state;
}

std::optional<std::int64_t> storedSeconds(const ns::UserDefaults& defaults, const char* key) {
    ns::Value value = defaults.objectForKey(key);
    if (!value.isDate()) return std::nullopt;
    return static_cast<std::int64_t>(std::floor(value.dateValue().unixTime()));
}

void storeSeconds(ns::UserDefaults& defaults, const char* key, std::int64_t seconds) {
    defaults.setObject(ns::Value(ns::Date::fromUnixTime(static_cast<double>(seconds))), key);
}

// "yyyy/M/d", "yyyy/M", "M/d/yyyy", "H" and "c" as an en_US_POSIX formatter in the device's zone writes them.
std::string dayText(std::int64_t seconds) {
    auto d = TVXLocalDateAt(seconds);
    return ns::format("%d/%d/%d", d.year, d.month, d.day);
}
// The year is part of the text, so the same month a year later counts as a new one.
std::string monthText(std::int64_t seconds) {
    auto d = TVXLocalDateAt(seconds);
    return ns::format("%d/%d", d.year, d.month);
}
std::string installDateText(std::int64_t seconds) {
    auto d = TVXLocalDateAt(seconds);
    return ns::format("%d/%d/%d", d.month, d.day, d.year);
}

// Counts full spans of 86400 seconds, not calendar days: 90000 seconds give 1, and 23 hours across
// midnight give 0 although dayText differs. A clock set back gives a negative count, as floor
// turns -0.5 into -1.
std::string wholeDays(std::int64_t from, std::int64_t to) {
    return ns::format("%1.0f", std::floor(static_cast<double>(to - from) / kSecondsPerDay));
}

void countLaunchSinceUpgrade(ns::UserDefaults& defaults, ns::Dictionary& data) {
    std::int64_t n = defaults.integerForKey(kLaunchesSinceUpgradeKey) + 1;
    data["a.LaunchesSinceUpgrade"] = ns::format("%ld", n);
    defaults.setInteger(n, kLaunchesSinceUpgradeKey);
    defaults.synchronize();
}

// Steps of a returning user's new session: engagement, days since, crash and upgrade.
void measureReturn(ns::UserDefaults& defaults, ns::Dictionary& data, std::int64_t now, std::int64_t installDate) {
    auto lastUse = storedSeconds(defaults, kLastUseKey);
    if (!lastUse || dayText(*lastUse) != dayText(now)) data["a.DailyEngUserEvent"] = "DailyEngUserEvent";
    if (!lastUse || monthText(*lastUse) != monthText(now)) data["a.MonthlyEngUserEvent"] = "MonthlyEngUserEvent";
    data["a.DaysSinceFirstUse"] = wholeDays(installDate, now);
    if (lastUse) data["a.DaysSinceLastUse"] = wholeDays(*lastUse, now);

    // A stop sets the flag and a start clears it, so false here means that the last process ended
    // while its session was running. With the pause and start removed, beginNewSession sends no
    // previous length and stores a fresh start.
    if (!defaults.boolForKey(kCleanExitKey)) {
        data["a.CrashEvent"] = "CrashEvent";
        defaults.removeObjectForKey(kPauseKey);
        defaults.removeObjectForKey(kSessionStartKey);
        defaults.synchronize();
    }

    auto upgradeDate = storedSeconds(defaults, kUpgradeDateKey);
    if (defaults.stringForKey(kLastVersionKey) == TVXGetApplicationVersion()) {
        if (upgradeDate) {
            data["a.DaysSinceLastUpgrade"] = wholeDays(*upgradeDate, now);
            countLaunchSinceUpgrade(defaults, data);
        }
    } else {
        data["a.UpgradeEvent"] = "UpgradeEvent";
        storeSeconds(defaults, kUpgradeDateKey, now);
        defaults.setInteger(0, kLaunchesSinceUpgradeKey);
        // upgradeDate still holds the date of the previous upgrade, so a first upgrade sends no
        // launch count; a later one resets the counter and sends 1.
        if (upgradeDate) countLaunchSinceUpgrade(defaults, data);
    }
}

void beginNewSession(ns::UserDefaults& defaults, std::int64_t now) {
    auto config = TVXMobileConfig::sharedInstance();
    ns::Dictionary data;
    // The install date tells a returning user from a new one. measureReturn must run before the
    // writes below, which replace the last use, version and exit flag it compares.
    if (auto installDate = storedSeconds(defaults, kInstallDateKey)) {
        measureReturn(defaults, data, now, *installDate);
    } else {
        data["a.InstallDate"] = installDateText(now);
        data["a.InstallEvent"] = "InstallEvent";
        data["a.DailyEngUserEvent"] = "DailyEngUserEvent";
        data["a.MonthlyEngUserEvent"] = "MonthlyEngUserEvent";
        storeSeconds(defaults, kInstallDateKey, now);
        defaults.synchronize();
    }

    std::int64_t launches = defaults.integerForKey(kLaunchesKey) + 1;
    auto local = TVXLocalDateAt(now);
    data["a.LaunchEvent"] = "LaunchEvent";
    data["a.Launches"] = ns::format("%ld", launches);
    data["a.AppID"] = TVXGetApplicationID();
    data["a.HourOfDay"] = ns::format("%d", local.hour);
    data["a.DayOfWeek"] = ns::format("%d", local.weekday);
    defaults.setInteger(launches, kLaunchesKey);
    storeSeconds(defaults, kLastUseKey, now);
    defaults.synchronize();

    // A start at 1000 and a pause at 1600 give a previous length of 600. Removing the start lets
    // the code below store a new one. After a crash the pause is already gone, and no length is
    // sent.
    auto pause = storedSeconds(defaults, kPauseKey);
    if (pause && static_cast<double>(now - *pause) > config->lifecycleTimeout()) {
        if (auto start = storedSeconds(defaults, kSessionStartKey))
            data["a.PrevSessionLength"] = ns::format("%1.0lf", static_cast<double>(*pause - *start));
        defaults.removeObjectForKey(kSessionStartKey);
        defaults.synchronize();
    }

    // The hit gets data alone; the copy with the device values goes to Cohortix and to
    // TVXLifecycleGetContextData.
    ns::Dictionary context = data;
    context["a.Resolution"] = TVXGetResolution();
    context["a.DeviceName"] = TVXGetPlatform();
    context["a.OSVersion"] = TVXGetOperatingSystem();
    context["a.CarrierName"] = TVXGetCarrier();
    {
        // The context is in place before the hit and the signal go out, and its mutex is released
        // by then, so code they reach can read it.
        auto& state = lifecycleState();
        std::lock_guard lock(state.contextMutex);
        state.contextData = context;
    }
    // One second early, so that the hit of the call that caused the start carries a later stamp.
    if (config->usingAnalytics()) TVXAnalyticsTrackInternal("Lifecycle", data, TVXGetTimeSince1970() - 1, false);
    if (config->usingCohortix()) TVXCohortixSubmitSignal(context, nullptr);

    if (!storedSeconds(defaults, kSessionStartKey)) storeSeconds(defaults, kSessionStartKey, now);
    defaults.setString(TVXGetApplicationVersion(), kLastVersionKey);
    // From here on the flag stays false until a stop, so a process that dies in between is
    // reported as a crash by the next one.
    defaults.setBool(false, kCleanExitKey);
    defaults.removeObjectForKey(kPauseKey);
    defaults.synchronize();
}

}  // namespace

TVXNotificationHandler::TVXNotificationHandler() {
    auto center = ns::NotificationCenter::defaultCenter();
    for (const char* name : {ui::ApplicationDidFinishLaunchingNotification, ui::ApplicationDidEnterBackgroundNotification,
                             ui::ApplicationWillEnterForegroundNotification}) {
        // The handler lives for the process; the block reaches it through the singleton, not `this`.
        tokens_.push_back(center->addObserver(name, nullptr, [](const ns::Notification& notification) {
            if (auto handler = TVXNotificationHandlerBeginLifecycle()) handler->handleApplicationNotifications(notification);
        }));
    }
}

void TVXNotificationHandler::handleApplicationNotifications(const ns::Notification& notification) {
    const auto& info = notification.userInfo();
    // Both launch reasons are checked before the name, so such a launch counts as no session.
    if (info.count(ui::ApplicationLaunchOptionsNewsstandDownloadsKey)) {
        TVXLogDebugFormat(
            "Analytics - App start detected but suppressing lifecycle hit because it was triggered by a Newsstand "
            "download request");
        return;
    }
    if (info.count(ui::ApplicationLaunchOptionsLocationKey)) {
        TVXLogDebugFormat(
            "Analytics - App start detected but suppressing lifecycle hit because it was triggered by a location change");
        return;
    }
    const std::string& name = notification.name();
    if (name == ui::ApplicationDidFinishLaunchingNotification) {
        auto application = std::dynamic_pointer_cast<ui::Application>(notification.object());
        if (!application) application = ui::Application::sharedApplication();
        // A launch into the background starts nothing here; a later will-enter-foreground
        // notification does.
        if (application->applicationState() == ui::ApplicationState::Background) {
            TVXLogDebugFormat(
                "Analytics - App start detected but suppressing lifecycle hit because the application is in the "
                "background");
            return;
        }
        TVXLifecycleStart();
    } else if (name == ui::ApplicationDidEnterBackgroundNotification) {
        TVXLifecycleStop();
    } else if (name == ui::ApplicationWillEnterForegroundNotification) {
        TVXLifecycleStart();
    }
}

// The mutex is held while the constructor runs, and the observer block calls this function too, so
// no notification may be delivered from inside the constructor: the same thread would wait for
// itself.
std::shared_ptr<TVXNotificationHandler> TVXNotificationHandlerBeginLifecycle() {
    auto& state = lifecycleState();
    std::lock_guard lock(state.handlerMutex);
    if (!state.handler) state.handler = std::make_shared<TVXNotificationHandler>();
    return state.handler;
}

void TVXLifecycleStop() {
    auto& state = lifecycleState();
    state.hasRun = false;
    TVXMobileConfigSetLifecycleKeepAlive(false);
    auto defaults = ns::UserDefaults::standard();
    // A pause already stored is kept, so a repeated stop does not move the time at which the
    // session paused.
    if (storedSeconds(*defaults, kPauseKey)) return;
    // Set at the pause because a process may be ended in the background without further notice;
    // that then counts as a clean exit.
    defaults->setBool(true, kCleanExitKey);
    storeSeconds(*defaults, kPauseKey, TVXGetTimeSince1970());
    defaults->synchronize();
}

void TVXLifecycleStartSession() {
    auto& state = lifecycleState();
    std::lock_guard lock(state.lock);
    // Checked under the lock so that a second caller returns only when the running start is done.
    // The lock is not recursive, so nothing called below may come back here on the same thread.
    if (state.hasRun.exchange(true)) return;
    auto defaults = ns::UserDefaults::standard();

    // With keep-alive set the session goes on without a hit. Its start is not moved, so the time
    // away counts in its length.
    if (TVXMobileConfigGetLifecycleKeepAlive()) {
        defaults->setBool(false, kCleanExitKey);
        defaults->removeObjectForKey(kPauseKey);
        defaults->synchronize();
        return;
    }

    std::int64_t now = TVXGetTimeSince1970();
    if (auto pause = storedSeconds(*defaults, kPauseKey)) {
        std::int64_t paused = now - *pause;
        TVXAnalyticsTrackTimedActionUpdateAdjustedStartTime(static_cast<int>(paused));
        auto start = storedSeconds(*defaults, kSessionStartKey);
        if (static_cast<double>(paused) < TVXMobileConfig::sharedInstance()->lifecycleTimeout() && start) {
            // Moving the start leaves the pause out of the length: start 1000, pause 1600 and
            // return 1700 give a start of 1100, so a next pause at 1900 measures 800, which is 600
            // + 200.
            storeSeconds(*defaults, kSessionStartKey, *start + paused);
            defaults->setBool(false, kCleanExitKey);
            defaults->removeObjectForKey(kPauseKey);
            defaults->synchronize();
            return;
        }
    }
    beginNewSession(*defaults, now);
}

std::optional<ns::Dictionary> TVXLifecycleGetContextData() {
    auto& state = lifecycleState();
    std::lock_guard lock(state.contextMutex);
    return state.contextData;
}

void TVXLifecycleResetForTesting() {
    auto& state = lifecycleState();
    // User defaults stay, so the next start acts like one in a relaunched app. The locks are taken
    // in the same order as in a start, lifecycle lock first.
    std::lock_guard lock(state.lock);
    state.hasRun = false;
    std::lock_guard contextLock(state.contextMutex);
    state.contextData.reset();
}
