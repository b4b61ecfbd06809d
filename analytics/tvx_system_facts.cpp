/*
 * Reads the operating system's name, version, locale and time zone, and breaks moments into local
 * calendar fields. Facts set for a test replace the machine's, as a whole in TVXCurrentSystemFacts
 * and through their offset in TVXLocalDateAt. One mutex guards them and is released before the
 * system is asked.
 */
#include "analytics/tvx_system_facts.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

struct Override {
    std::mutex mutex;
    std::optional<TVXSystemFacts> facts;
};

Override& override() {
    static Override o;
    return o;
}

// "6.1.0-13-amd64" gives "6.1.0", and "5.10.x" gives "5.10" because trailing dots are dropped. A
// release with no leading number is returned whole.
std::string leadingVersionNumbers(const std::string& release) {
    std::size_t end = 0;
    while (end < release.size() && (std::isdigit(static_cast<unsigned char>(release[end])) || release[end] == '.')) ++end;
    while (end > 0 && release[end - 1] == '.') --end;
    return end > 0 ? release.substr(0, end) : release;
}

// LC_ALL, LC_MESSAGES, LANG in the order the C library weighs them; "en_GB.UTF-8@euro" gives "en_GB".
std::string localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset. The first one with text decides, so LC_ALL=C wins
        // over LANG=en_GB.
        if (!value || !*value) continue;
        std::string text(value);
        text = text.substr(0, text.find_first_of(".@"));
        if (text.empty() || text == "C" || text == "POSIX") return "en_US_POSIX";
        return text;
    }
    return "en_US_POSIX";
}

long localOffsetFromGMT() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return local.tm_gmtoff;
}

}  // namespace

TVXSystemFacts TVXCurrentSystemFacts() {
    {
        std::lock_guard lock(override().mutex);
        if (override().facts) return *override().facts;
    }
    TVXSystemFacts facts;
    struct utsname names {};
    // If uname fails, these three texts stay empty and the other facts are still filled in.
    if (uname(&names) == 0) {
        facts.deviceModelName = names.sysname;
        facts.systemVersion = leadingVersionNumbers(names.release);
        facts.machine = names.machine;
    }
    facts.localeIdentifier = localeFromEnvironment();
    facts.secondsFromGMT = localOffsetFromGMT();
    return facts;
}

void TVXSetSystemFactsForTesting(std::optional<TVXSystemFacts> facts) {
    std::lock_guard lock(override().mutex);
    override().facts = std::move(facts);
}

TVXLocalDate TVXLocalDateAt(std::int64_t secondsSince1970) {
    std::optional<long> fixedOffset;
    {
        std::lock_guard lock(override().mutex);
        if (override().facts) fixedOffset = override().facts->secondsFromGMT;
    }
    std::tm fields{};
    if (fixedOffset) {
        // Adding the offset and reading the sum as GMT gives the shifted wall clock: second 0 at
        // offset 3600 is 01:00 on 1 January 1970.
        std::time_t shifted = static_cast<std::time_t>(secondsSince1970 + *fixedOffset);
        gmtime_r(&shifted, &fields);
    } else {
        std::time_t moment = static_cast<std::time_t>(secondsSince1970);
        // The zone's rules for that moment apply, daylight saving included, rather than today's
        // offset.
        localtime_r(&moment, &fields);
    }
    TVXLocalDate date;
    // The C fields count years from 1900 and months and weekdays from 0, so 70, 0 and 4 become
    // 1970, 1 and 5 (Thursday).
    date.year = fields.tm_year + 1900;
    date.month = fields.tm_mon + 1;
    date.day = fields.tm_mday;
    date.hour = fields.tm_hour;
    date.weekday = fields.tm_wday + 1;
    return date;
}
