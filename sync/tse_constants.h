/*
 * Holds the facade's shared vocabulary as compile-time values, with no functions or state behind
 * it. The enums are all based on int, so a mode or state can travel as a bare integer, as in the
 * poller maker's arguments or a notification's object, and a receiver has to cope with a number
 * that matches no member. Notifications are identified by the strings below, so sender and
 * observer should share the constant. The event poller, for one, observes several of these names
 * and posts others.
 */
#pragma once
// Names and numbers the facade shares with its clients: notification names, status, activity and network
// state values, the error domain and the default server.

namespace tse {

inline constexpr const char* TSEErrorDomain = "com.tavex.sync";
// Used by the poller's make when the caller gives no server. It is a bare host without a scheme;
// the poller passes it through CsBaseUrlForHost before adding a path.
inline constexpr const char* kTavexSyncEngineDefaultServerEndpoint = "sync.tavex.com";

// Names of the exceptions raised for misuse.
inline constexpr const char* kIllegalOperationError = "Illegal Operation Error";
// Differs from the name above by one letter, in the constant as well as in the text, so a handler
// comparing against one does not match the other.
inline constexpr const char* kIllegalOperationsError = "Illegal Operations Error";
inline constexpr const char* kArgumentError = "Argument Error";

// Numbering starts at 1, so a zero-initialised value is none of these states.
enum TSESyncFileStatus : int {
    kTSESyncFileStatusSynchronized = 1,
    kTSESyncFileStatusLocalChange = 2,
    kTSESyncFileStatusCloudChange = 3,
    kTSESyncFileStatusConflict = 4,
};

enum TSESyncFileActivity : int {
    kTSESyncFileActivityIdle = 0,
    kTSESyncFileActivityUp = 1,
    kTSESyncFileActivityDown = 2,
};

// Unknown is -1 and offline is 0, so a plain non-zero test would count unknown as connected. The
// poller stops on both when told of a change, but of the two only offline keeps it from probing
// for push.
enum TSENetworkState : int {
    kTSENetworkStateUnknown = -1,
    kTSENetworkStateOffline = 0,
    kTSENetworkStateWifi = 1,
    kTSENetworkStateMobile = 2,
};

// The poller stores a number outside this list but registers nothing for it.
enum TSEPushNotificationType : int {
    kTSEPushNotificationTypeDisabled = 0,
    kTSEPushNotificationTypeShortPolling = 1,
    kTSEPushNotificationTypeLongPolling = 2,
    kTSEPushNotificationTypeAPN = 3,
};

// Job item sides and actions, as the engine reports them.
enum TSEJobSide : int { kTSEJobSideDevice = 0, kTSEJobSideCloud = 1 };
enum TSEJobAction : int {
    kTSEJobActionNone = 0,
    kTSEJobActionCreate = 1,
    kTSEJobActionUpdate = 2,
    kTSEJobActionDelete = 3,
    kTSEJobActionConflictCopy = 4,
    kTSEJobActionMove = 5,
};

// Posted by the facade.
inline constexpr const char* kTavexSyncEngineStartedNotification = "TavexSyncEngineStarted";
inline constexpr const char* kTavexSyncEngineStoppedNotification = "TavexSyncEngineStopped";
inline constexpr const char* kTavexSyncEngineErrorNotification = "TavexSyncEngineError";
inline constexpr const char* kTavexSyncEngineSyncStartedNotification = "TavexSyncEngineSyncStarted";
inline constexpr const char* kTavexSyncEngineSyncProgressNotification = "TavexSyncEngineSyncProgress";
inline constexpr const char* kTavexSyncEngineSyncCompletedNotification = "TavexSyncEngineSyncCompleted";
inline constexpr const char* kTavexSyncEngineSyncAbortedNotification = "TavexSyncEngineSyncAborted";
inline constexpr const char* kTavexSyncEngineSyncFileStartedNotification = "TavexSyncEngineSyncFileStarted";
inline constexpr const char* kTavexSyncEngineSyncFileProgressNotification = "TavexSyncEngineSyncFileProgress";
inline constexpr const char* kTavexSyncEngineSyncFileCreatedNotification = "TavexSyncEngineSyncFileCreated";
inline constexpr const char* kTavexSyncEngineSyncFileUpdatedNotification = "TavexSyncEngineSyncFileUpdated";
inline constexpr const char* kTavexSyncEngineSyncFileDeletedNotification = "TavexSyncEngineSyncFileDeleted";
inline constexpr const char* kTavexSyncEngineSyncFileCompletedNotification = "TavexSyncEngineSyncFileCompleted";
inline constexpr const char* kTavexSyncEngineSyncFileErrorNotification = "TavexSyncEngineSyncFileError";
inline constexpr const char* kTavexSyncEngineSyncFileConflictStartedNotification =
    "TavexSyncEngineSyncFileConflictStarted";
inline constexpr const char* kTavexSyncEngineSyncFileConflictCompletedNotification =
    "TavexSyncEngineSyncFileConflictCompleted";
inline constexpr const char* kTavexSyncEngineSyncFileMoveStartedNotification = "TavexSyncEngineSyncFileMoveStarted";
inline constexpr const char* kTavexSyncEngineSyncFileMoveCompletedNotification =
    "TavexSyncEngineSyncFileMoveCompleted";
// The poller reads a TSENetworkState integer from the value object sent along; without one it
// assumes unknown and stops polling.
inline constexpr const char* kTavexSyncEngineNetworkStateChangedNotification = "TavexSyncEngineNetworkStateChanged";
// Carries its text as a string in a value object, which is how the poller's logDebug posts it.
inline constexpr const char* kTavexSyncEngineDebugMessageNotification = "TavexSyncEngineDebugMessage";
inline constexpr const char* kTavexSyncEngineNetworkStateRestrictionNotification =
    "kTavexSyncEngineNetworkStateRestriction";
inline constexpr const char* kTavexSyncEngineDeleteServerSyncCacheNotification = "TavexSyncEngineDeleteServerSyncCache";

// Of the change poller.
inline constexpr const char* kTavexSyncEngineSyncFromCloudNotification = "TavexSyncEngineSyncFromCloud";
// Expects the device token as binary data in a value object; the poller ignores any other form.
inline constexpr const char* kTavexSyncEngineRegisterAPNNotification = "TavexSyncEngineRegisterAPN";
// The text does not follow the constant's name, so an observer needs the constant or this exact
// string.
inline constexpr const char* kTavexSyncEngineEventRegistrationFailedNotification = "TavexSVRegistrationFailed";

// Of the engine bridge.
inline constexpr const char* kTavexSyncEngineBridgeErrorNotification = "TavexSyncEngineBridgeError";
inline constexpr const char* kTavexSyncEngineBridgeJobStartedNotification = "TavexSyncEngineBridgeJobStarted";
inline constexpr const char* kTavexSyncEngineBridgeJobProgressNotification = "TavexSyncEngineBridgeJobProgress";
inline constexpr const char* kTavexSyncEngineBridgeJobFinishedNotification = "TavexSyncEngineBridgeJobFinished";
inline constexpr const char* kTavexSyncEngineBridgeItemStartedNotification = "TavexSyncEngineBridgeItemStarted";
inline constexpr const char* kTavexSyncEngineBridgeItemProgressNotification = "TavexSyncEngineBridgeItemProgress";
inline constexpr const char* kTavexSyncEngineBridgeItemFinishedNotification = "TavexSyncEngineBridgeItemFinished";
inline constexpr const char* kTavexSyncEngineBridgeListChangedFilesNotification =
    "TavexSyncEngineBridgeListChangedFiles";

}  // namespace tse
