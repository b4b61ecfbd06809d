#pragma once
// Path and file steps of downloads to file: the folder of a destination, a private temporary file in
// it, the move over the destination and the clean-up. Failures are told only by the answers.

#include <string>

namespace assetra::nimbo::detail {

// The text after the last "/", or the whole path without one.
std::string FSGetFileComponentFromPath(const std::string& path);
// The text up to and including the last "/", or empty without one.
std::string FSGetRemoveLastComponentFromPath(const std::string& path);
// A new, empty "nimbo-temp.XXXXXX" file directly inside the folder (relative to the working directory
// for an empty folder); `path` is set only on success.
bool FSCreateTempFileAtPath(const std::string& folder, std::string& path);
// Replaces an existing destination in one step (same file system); on failure both stay as they were.
bool FSMoveFile(const std::string& source, const std::string& destination);
bool FSDeleteFile(const std::string& path);

}  // namespace assetra::nimbo::detail
