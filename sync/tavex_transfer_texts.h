#pragma once
// The texts an upload sends: the MIME type of a path's extension and the Internet time of its query.

#include <cstdint>
#include <string>

namespace tse {

// The extension is the text after the last "." of the whole path. False with "no extension in file name"
// or "not found".
bool CsSibConvertExtensionToMimeType(const std::string& path, std::string* mimeType, std::string* error);

// "%d-%02d-%02dT%02d:%02d:%02d+00:00" of the UTC time.
bool UnixTimeToInetTime(std::int64_t unixTime, std::string* text, std::string* error);

// The time as an upload's query carries it: component-escaped, every ":" as "%3A".
bool TavexQueryTime(std::int64_t unixTime, std::string* text, std::string* error);

// The socket time-out of an upload of this many bytes: 120 s per GiB, at most 690, never below 90.
int TavexUploadTimeout(std::int64_t bytes);

}  // namespace tse
