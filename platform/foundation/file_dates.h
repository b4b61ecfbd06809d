#pragma once
// Creation and modification dates of files and folders.
//
// Linux keeps no settable creation date, yet a document's creation date must survive every save and the
// organizer sorts by it. The date is kept in a user extended attribute, which rename(2) and a copy that
// carries attributes keep; without the attribute an item answers its birth time, else its modification time.
// On a file system without user extended attributes setting succeeds without effect.

#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

namespace ns {

// Seconds since 2001-01-01 UTC as shortest round-trip decimal text.
inline constexpr const char* kCreationDateAttribute = "user.dorvo.creation-date";

// The item itself, never what a symbolic link points at. Errors are POSIX errors (the file manager makes
// Cocoa errors of them).
std::optional<Date> creationDateOfItem(const std::string& path, int* posixError = nullptr);
int setCreationDateOfItem(const std::string& path, Date date);   // 0 or the errno
int setCreationDateOfDescriptor(int fd, Date date);             // 0 or the errno
int setModificationDateOfItem(const std::string& path, Date date);
int setModificationDateOfDescriptor(int fd, Date date);
// The date the attribute holds, if any.
std::optional<Date> storedCreationDate(const std::string& path);

}  // namespace ns
