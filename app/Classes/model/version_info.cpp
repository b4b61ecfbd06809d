/*
 * Splits a dotted text into at most four numbers, resetting all parts first so that nothing of an
 * earlier value remains; pieces after the fourth are ignored.
 */
#include "app/Classes/model/version_info.h"

#include <cstdlib>

void VersionInfo::assign(const std::string& text) {
    parts = {};
    std::size_t start = 0;
    for (std::size_t i = 0; i < parts.size() && start <= text.size(); ++i) {
        std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        // The integer value of the piece, as a leading number; 0 for anything else.
        const std::string piece = text.substr(start, dot - start);
        parts[i] = static_cast<std::int32_t>(std::strtol(piece.c_str(), nullptr, 10));
        // For "1.0.1" the start moves through 0, 2, 4 and 6; 6 is past the size of 5, so the loop
        // ends and the fourth part stays 0.
        start = dot + 1;
    }
}

VersionInfo VersionInfo::fromString(const std::string& text) {
    VersionInfo version;
    version.assign(text);
    return version;
}
