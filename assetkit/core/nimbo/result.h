/*
 * Puts transport failures, HTTP answers and local failures into one 32-bit code space, so a caller
 * compares a single number. Accepted (111) and not modified (100) are codes of their own, so a
 * test against 0 does not cover them.
 */
#pragma once
// The cloud-storage client's outcome codes: of every request and of every task.

#include <cstdint>

namespace assetra::nimbo {

using Result = std::int32_t;

inline constexpr Result kResultSuccess = 0;
inline constexpr Result kResultNotFinished = 1;
inline constexpr Result kResultCancelled = 2;
inline constexpr Result kResultFailed = 3;
inline constexpr Result kResultNotSupported = 9;
inline constexpr Result kResultNotConnected = 50;
inline constexpr Result kResultConnectionLost = 51;
inline constexpr Result kResultCannotReachHost = 52;
inline constexpr Result kResultRoamingOff = 53;
inline constexpr Result kResultNotModified = 100;
// The one code that makes Send ask for a fresh token and try again.
inline constexpr Result kResultNotAuthorized = 101;
inline constexpr Result kResultBadRequest = 102;
inline constexpr Result kResultForbidden = 103;
inline constexpr Result kResultNotFound = 104;
inline constexpr Result kResultNotAcceptable = 105;
inline constexpr Result kResultServerError = 106;
inline constexpr Result kResultPreconditionFailed = 107;
inline constexpr Result kResultUnusableReply = 108;
inline constexpr Result kResultConflict = 110;
inline constexpr Result kResultAccepted = 111;
inline constexpr Result kResultInvalidArgument = 150;
// ResultFromHttpResult does not yield this: a 403 maps to kResultForbidden, and VirusDetected
// tells the two apart.
inline constexpr Result kResultInfected = 151;
inline constexpr Result kResultNoTemporaryFile = 200;
inline constexpr Result kResultNotMoved = 201;

}  // namespace assetra::nimbo
