#pragma once
// Names as the client puts them into resource paths and query values.

#include <string>

namespace assetra::nimbo::detail {

// ASCII letters and digits stay; every other byte, each byte of a multi-byte character included,
// becomes "%XX" in upper-case hexadecimal.
std::string UrlEncode(const std::string& text);

}  // namespace assetra::nimbo::detail
