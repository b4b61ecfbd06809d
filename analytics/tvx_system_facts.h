#pragma once
// What the machine says about itself, as the device values of every hit need it.

#include <cstdint>
#include <optional>
#include <string>

struct TVXSystemFacts {
    // The kind of device, as the user agent names it: the operating system's name ("Linux").
    std::string deviceModelName;
    // The operating system's version: the leading numbers of the kernel release ("6.1.0").
    std::string systemVersion;
    // The hardware model: the machine name ("x86_64").
    std::string machine;
    // The user's locale in the platform's form ("en_GB"); "en_US_POSIX" for the C locale.
    std::string localeIdentifier;
    // The local time zone's offset from GMT now (3600 one hour east).
    long secondsFromGMT = 0;
};

// The facts of this machine, or those a test put in place.
TVXSystemFacts TVXCurrentSystemFacts();
// Replaces the machine's facts until called again with nothing.
void TVXSetSystemFactsForTesting(std::optional<TVXSystemFacts> facts);

// A moment as the device's calendar and clock show it: in the local time zone, or at the fixed offset from
// GMT of the facts a test put in place.
struct TVXLocalDate {
    int year = 1970;
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;     // 0 to 23
    int weekday = 5;  // 1 Sunday to 7 Saturday
};
TVXLocalDate TVXLocalDateAt(std::int64_t secondsSince1970);
