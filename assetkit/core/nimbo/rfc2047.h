#pragma once
// Header values the service may send as an RFC 2047 encoded word ("=?utf-8?b?...?="), such as the
// paging header of member listings.

#include <string>

namespace assetra::nimbo {

// The decoded text of a UTF-8 B-encoded word. A UTF-8 Q-encoded word loses only its wrapper; anything
// else, and a B-word whose text decodes to nothing, comes back unchanged.
std::string rfc2047DecodeValue(const std::string& value);

// Appends the n - 1 bytes that n base-64 values (each 0..63) encode; n outside 2..4 appends nothing.
void decodeblock(const unsigned char values[4], int n, std::string& output);

}  // namespace assetra::nimbo
