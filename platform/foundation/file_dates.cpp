/*
 * Reads and writes item dates, keeping the creation date as decimal text in an extended attribute.
 * Setting encodes the date and stores it by path or by descriptor; reading decodes it and falls
 * back to the times that statx reports. Modification dates go to the kernel as a timespec. The
 * setters return 0 or an errno value, and the path versions do not follow a symbolic link.
 */
#include "platform/foundation/file_dates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace ns {

namespace {

Date dateFromTimestamp(std::int64_t seconds, std::uint32_t nanoseconds) {
    return Date::fromUnixTime(static_cast<double>(seconds) + nanoseconds / 1e9);
}

std::string encode(Date date) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, date.secondsSinceReferenceDate);
    return std::string(text, result.ptr);
}

std::optional<Date> decode(const char* text, std::size_t length) {
    double seconds = 0;
    auto result = std::from_chars(text, text + length, seconds);
    // The whole attribute must be one finite number: "12.5x" stops before the x and "inf" parses
    // but is refused, so both count as no stored date.
    if (result.ec != std::errc() || result.ptr != text + length || !std::isfinite(seconds)) return std::nullopt;
    return Date{seconds};
}

// Some file systems have no user attributes at all: nothing can be stored there, which callers treat as
// success without effect.
bool attributesUnsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

timespec timespecFromDate(Date date) {
    double unix = date.secondsSinceReferenceDate + 978307200.0;
    // Rounding down keeps the nanoseconds from going negative before 1970: -0.25 becomes second -1
    // plus 750000000 ns.
    double whole = std::floor(unix);
    timespec time{};
    time.tv_sec = static_cast<time_t>(whole);
    time.tv_nsec = static_cast<long>(std::llround((unix - whole) * 1e9));
    // Rounding can reach a full second, which the kernel rejects as a nanosecond count, so it is
    // carried into the seconds.
    if (time.tv_nsec >= 1000000000L) {
        time.tv_sec += 1;
        time.tv_nsec -= 1000000000L;
    }
    return time;
}

}  // namespace

std::optional<Date> storedCreationDate(const std::string& path) {
    char text[64];
    ssize_t length = ::lgetxattr(path.c_str(), kCreationDateAttribute, text, sizeof text);
    if (length <= 0) return std::nullopt;
    return decode(text, static_cast<std::size_t>(length));
}

std::optional<Date> creationDateOfItem(const std::string& path, int* posixError) {
    struct statx info {};
    // Asked first, so an item that cannot be reached reports its errno; the attribute lookup does
    // not tell that from a missing attribute.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) != 0) {
        if (posixError) *posixError = errno;
        return std::nullopt;
    }
    if (auto stored = storedCreationDate(path)) return stored;
    // The mask says whether the file system supplied a birth time.
    if (info.stx_mask & STATX_BTIME) return dateFromTimestamp(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
    return dateFromTimestamp(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
}

int setCreationDateOfItem(const std::string& path, Date date) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno;
    // The kernel keeps no user attributes on symbolic links.
    if (S_ISLNK(info.st_mode)) return 0;
    std::string text = encode(date);
    if (::lsetxattr(path.c_str(), kCreationDateAttribute, text.data(), text.size(), 0) != 0) {
        int err = errno;
        return attributesUnsupported(err) ? 0 : err;
    }
    return 0;
}

int setCreationDateOfDescriptor(int fd, Date date) {
    std::string text = encode(date);
    if (::fsetxattr(fd, kCreationDateAttribute, text.data(), text.size(), 0) != 0) {
        int err = errno;
        return attributesUnsupported(err) ? 0 : err;
    }
    return 0;
}

int setModificationDateOfItem(const std::string& path, Date date) {
    // UTIME_OMIT leaves the access time as it is.
    timespec times[2] = {{0, UTIME_OMIT}, timespecFromDate(date)};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int setModificationDateOfDescriptor(int fd, Date date) {
    timespec times[2] = {{0, UTIME_OMIT}, timespecFromDate(date)};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

}  // namespace ns
