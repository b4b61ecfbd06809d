#pragma once
// Hex SHA-256 of a text: the version hashes of entities and models.

#include <string>

namespace store::detail {

std::string sha256Hex(const std::string& text);

}  // namespace store::detail
