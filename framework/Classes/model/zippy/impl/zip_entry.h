#pragma once
// One archive entry as the writer and the reader hold it, and the DOS date and time of its headers.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kpx::zippy {

struct ZipEntry {
    std::string name;
    std::uint32_t localHeaderOffset = 0;
    // Bytes from the local header's start to the data; 0 for entries read from an archive.
    std::uint32_t localHeaderSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t crc32 = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    std::vector<std::uint8_t> comment;
    std::vector<std::uint8_t> extra;
    std::uint32_t externalAttributes = 0;
};

// Names compare as NUL-terminated strings.
inline bool operator==(const ZipEntry& entry, const std::string& name) {
    return std::strcmp(entry.name.c_str(), name.c_str()) == 0;
}

// A name as the comparison above sees it: up to its first NUL.
inline std::string ComparableName(const std::string& name) { return std::string(name.c_str()); }

// What the classic format can record; the writer refuses anything beyond rather than write an archive
// that reads back differently.
inline constexpr std::size_t kMaxEntries = 0xFFFF;
inline constexpr std::size_t kMaxNameLength = 0xFFFF;

struct DateAndTime {
    std::uint16_t year = 0;    // calendar year, such as 2013
    std::uint16_t month = 0;   // 1 to 12
    std::uint16_t day = 0;     // 1 to 31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
};

bool IsValidDateAndTime(const DateAndTime& value);
// Both outputs are 0 and the result false for a value DOS cannot hold (before 1980, or out of range).
bool DateAndTimeToDOSDateAndTime(const DateAndTime& value, std::uint16_t& dosDate, std::uint16_t& dosTime);

// Record signatures as they appear on disk.
inline constexpr std::uint32_t kLocalSig = 0x04034B50;
inline constexpr std::uint32_t kCentralSig = 0x02014B50;
inline constexpr std::uint32_t kEndSig = 0x06054B50;

inline constexpr std::uint32_t kLocalHeaderSize = 30;
inline constexpr std::uint32_t kCentralHeaderSize = 46;
inline constexpr std::uint32_t kEndRecordSize = 22;

inline constexpr std::uint16_t kVersion = 20;
// Bit 11: the name is UTF-8. Bit 3 (data descriptor) is never set: sizes are patched in place.
inline constexpr std::uint16_t kFlagsUtf8 = 0x0800;

inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflated = 8;

}  // namespace kpx::zippy
