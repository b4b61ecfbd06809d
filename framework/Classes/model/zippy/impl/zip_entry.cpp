/*
 * Packs a calendar date and time into two 16-bit DOS fields after a range check.
 */
#include "framework/Classes/model/zippy/impl/zip_entry.h"

namespace kpx::zippy {

bool IsValidDateAndTime(const DateAndTime& value) {
    return value.year >= 1980 && value.month >= 1 && value.month <= 12 && value.hour <= 23 && value.minute <= 59 &&
           value.second <= 59;
}

bool DateAndTimeToDOSDateAndTime(const DateAndTime& value, std::uint16_t& dosDate, std::uint16_t& dosTime) {
    dosDate = 0;
    dosTime = 0;
    if (!IsValidDateAndTime(value)) return false;
    dosDate = static_cast<std::uint16_t>(((value.year - 1980) << 9) | (value.month << 5) | value.day);
    // Seconds are stored halved to fit five bits: 13:45:31 packs to 28079 and reads back as
    // 13:45:30.
    dosTime = static_cast<std::uint16_t>((value.hour << 11) | (value.minute << 5) | (value.second / 2));
    return true;
}

}  // namespace kpx::zippy
