#pragma once
// The audience-segment client: signals (traits of the user) go to the configured audience server, which
// answers with a user id (sent back with every later signal), a visitor profile (segment name to value) and
// partner calls to forward. The user id and the profile are kept in user defaults ("VQSUserId",
// "VQSUserProfile"); the data provider ids only in memory. Every access to them holds one lock.
//
// Requests go over https unless the configuration turns ssl off for a loopback server; every value in the
// URL is percent-encoded. A partner call is fetched only when it is https or has the audience server's own
// scheme and host, without credentials and with a cap on its body.

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

using TVXCohortixCallback = std::function<void(const std::optional<ns::Dictionary>& profile)>;

inline constexpr const char* kTVXCohortixUserIdDefaultsKey = "VQSUserId";
inline constexpr const char* kTVXCohortixProfileDefaultsKey = "VQSUserProfile";
// The most bytes of a signal's answer read (a longer one fails the signal), and of a partner call's answer
// (read only to be dropped).
inline constexpr std::int64_t kTVXCohortixAnswerMaximumBytes = 1024 * 1024;
inline constexpr std::int64_t kTVXCohortixDestinationMaximumBytes = 64 * 1024;

// Sends the traits (texts and numbers; other values are skipped). The callback, if any, runs later on the
// main thread with the stored profile, or with nothing when the signal failed (the stored values then stay).
// Until the user has opted in nothing is sent and the callback gets nothing at once.
void TVXCohortixSubmitSignal(const ns::Dictionary& data, TVXCohortixCallback callback);
// The profile in memory, else the one in user defaults (then kept in memory), else nothing.
std::optional<ns::Dictionary> TVXCohortixGetVisitorProfile();
void TVXCohortixSetVisitorProfile(const std::optional<ns::Dictionary>& profile);
void TVXCohortixSetUuid(const std::optional<std::string>& uuid);
void TVXCohortixSetDpidAndDpuuid(const std::optional<std::string>& dpid, const std::optional<std::string>& dpuuid);
std::optional<std::string> TVXCohortixGetDpid();
std::optional<std::string> TVXCohortixGetDpuuid();

// The URL of a signal with these traits, or nothing when none can be made.
std::optional<std::string> TVXCohortixBuildSchemaRequestURL(const ns::Dictionary& data);

// Forgets what the client keeps in memory, as a new process would.
void TVXCohortixResetForTesting();
