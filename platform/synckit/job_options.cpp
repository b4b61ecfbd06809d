#include "platform/synckit/job_options.h"

#include <fnmatch.h>

#include <algorithm>

namespace synckit {

bool CFileMask::AddTailIfNotFound(const std::string& piece) {
    if (std::ranges::find(pieces_, piece) != pieces_.end()) return false;
    pieces_.push_back(piece);
    return true;
}

bool CFileMask::Matches(const std::string& name, bool isFolder) const {
    for (const auto& piece : pieces_) {
        if (piece == "isfolder") {
            if (isFolder) return true;
            continue;
        }
        if (::fnmatch(piece.c_str(), name.c_str(), FNM_PERIOD) == 0) return true;
    }
    return false;
}

std::vector<std::string> GsSplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto first = line.find_first_not_of(" \t\r");
        auto last = line.find_last_not_of(" \t\r");
        if (first != std::string::npos) lines.push_back(line.substr(first, last - first + 1));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

void CJobOptions::SetDefaults(int newDirection) {
    *this = CJobOptions();
    direction = newDirection;
    conflictSuffix = kDefaultConflictSuffix;
}

}  // namespace synckit
