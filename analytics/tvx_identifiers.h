#pragma once
// The values that describe the installation and the device in every hit. Each is worked out on its first
// use and kept unchanged for the life of the process.

#include <optional>
#include <string>

std::string TVXGetApplicationName();          // the bundle's "CFBundleName"
std::string TVXGetApplicationVersion();       // "CFBundleVersion"
std::string TVXGetApplicationShortVersion();  // "CFBundleShortVersionString"
std::string TVXGetDefaultPageName();          // "name/version"
std::string TVXGetApplicationID();            // "name short-version (version)"
// "Mozilla/5.0 (model; U; CPU iPhone OS 6_1_3 like Mac OS X; en-GB) page-name"
std::string TVXGetDefaultUserAgent();
std::string TVXGetPlatform();         // the hardware model
std::string TVXGetResolution();       // main screen in pixels, "2048x1536"
std::string TVXGetCarrier();          // no telephony here: "Unknown"
std::string TVXGetOperatingSystem();  // "iOS " and the system version
// "00/00/0000 00:00:00 0 " and the minutes west of GMT.
std::string TVXGetTimestampString();

// The analytics id, 33 characters: the stored one; else, once the user has opted in, one the tracking server
// gives ("/id", a 2xx answer within half a second), or else one made here from a UUID. Stored once made.
// Before the user opted in and with none stored: nothing, and nobody is asked. The request never runs on the
// main thread; a first caller there waits at most the half second.
std::optional<std::string> TVXGetAID();
inline constexpr const char* kTVXAIDDefaultsKey = "TAVEXMOBILE_STOREDDEFAULTS_AID";
// A new id of the local form: 16 hexadecimal digits, "-", 16 more; the first digit 0-7, the 18th 0-3.
std::string TVXMakeLocalAID();

// Forgets every kept value (the analytics id too), so that the next use works it out again.
void TVXResetIdentifiersForTesting();
void TVXForgetAIDForTesting();
