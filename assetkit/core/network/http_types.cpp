#include "assetkit/core/network/http_types.h"

#include <algorithm>
#include <cctype>

namespace assetra::network {

bool StringCaseInsensitiveCompare::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace assetra::network
