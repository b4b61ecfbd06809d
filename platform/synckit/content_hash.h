#pragma once
// The hash by which the kit recognises a file's content wherever it meets it again (a file moved to
// another name): hex SHA-256 of the bytes.

#include <string>

#include "platform/synckit/file_info.h"
#include "platform/synckit/sib_term_err.h"

namespace synckit {

// The hash of a local file, read in blocks. With `expected` known, the hash counts only when the file
// read is that one from start to end (its identity the same before and after); otherwise the answer is
// false with code 12.
bool GsHashLocalFile(const std::string& localPath, const GsFileIdentity& expected, std::string* hash,
                     SibTermErr* error);

}  // namespace synckit
