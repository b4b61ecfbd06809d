/*
 * Finds the system's version and the user's localisation for the kit. The version text comes from
 * uname and is read by ParseOSVersion; GetOSVersion keeps the two numbers in a pair of atomics,
 * and the version checks go through it. The localisation is not cached: each call asks the main
 * bundle again.
 */
#include "assetkit/core/common/system_environment.h"

#include <sys/utsname.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cstddef>
#include <vector>

#include "platform/foundation/bundle.h"

namespace assetra::ios {

namespace {

// The leading integer of `text` the way a string's integer value is read: white space, an
// optional sign, then digits; anything else ends it. Saturates instead of overflowing.
long long LeadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) {
            // One past INT_MAX is as far as the value needs to go: a positive number is cut back
            // to INT_MAX below, and a negated one becomes -2147483648, which still fits an int.
            // Stopping here also keeps a long run of digits from overflowing the long long.
            value = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (negative) return -value;
    return value > INT_MAX ? INT_MAX : value;
}

std::string SystemVersionString() {
    utsname names{};
    // A failed call gives an empty text, which parses as 0 and 0.
    if (uname(&names) != 0) return {};
    return names.release;
}

// Filled on first use without a lock: racing first calls compute the same numbers.
std::atomic<int> sMajor{-1};
std::atomic<int> sMinor{-1};

}  // namespace

namespace detail {

void ParseOSVersion(const std::string& version, int& major, int& minor) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = version.find('.', start);
        parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // The loop pushes a part before it can break, so even an empty text leaves parts[0] to read.
    long long first = LeadingInteger(parts[0]);
    long long second = parts.size() >= 2 ? LeadingInteger(parts[1]) : 0;
    major = first < 0 ? 0 : static_cast<int>(first);
    minor = second < 0 ? 0 : static_cast<int>(second);
}

}  // namespace detail

void GetOSVersion(int& major, int& minor) {
    if (sMajor.load() == -1) {
        int parsedMajor = 0;
        int parsedMinor = 0;
        detail::ParseOSVersion(SystemVersionString(), parsedMajor, parsedMinor);
        // The minor goes in first: a thread that finds the major set can then count on the minor.
        // Parsed numbers are not negative, so -1 stays free to mean "not read yet".
        sMinor.store(parsedMinor);
        sMajor.store(parsedMajor);
    }
    major = sMajor.load();
    minor = sMinor.load();
}

bool IsSystem5orNewer() {
    int major = 0;
    int minor = 0;
    GetOSVersion(major, minor);
    return major > 4;
}

bool IsSystem6orNewer() {
    int major = 0;
    int minor = 0;
    GetOSVersion(major, minor);
    return major > 5;
}

std::string GetPreferredLocalization() {
    std::vector<std::string> localizations = ns::Bundle::main()->preferredLocalizations();
    return localizations.empty() ? std::string("en") : localizations.front();
}

}  // namespace assetra::ios
