#pragma once
// A job's options: direction, masks, conflict suffix, bandwidth limits and the flags callers pass through.

#include <array>
#include <string>
#include <vector>

namespace synckit {

inline constexpr int kDirTwoWay = 0;
inline constexpr int kDirLeftToRight = 1;
inline constexpr int kDirRightToLeft = 2;

// Globs on an item's name, one per piece; the word "isfolder" matches every folder.
class CFileMask {
public:
    // Adds the piece unless an equal one (case included) is there; true when added.
    bool AddTailIfNotFound(const std::string& piece);
    bool IsEmpty() const { return pieces_.empty(); }
    const std::vector<std::string>& Pieces() const { return pieces_; }
    bool Matches(const std::string& name, bool isFolder) const;
    void RemoveAll() { pieces_.clear(); }

private:
    std::vector<std::string> pieces_;
};

// Splits a text at newlines into its non-empty, trimmed lines.
std::vector<std::string> GsSplitLines(const std::string& text);

class CJobOptions {
public:
    void SetDefaults(int direction);

    int direction = kDirTwoWay;
    CFileMask includeMask;
    CFileMask excludeMask;
    // Put before the extension of a device file that lost a conflict; "%YYYY%", "%MM%", "%DD%" become the date.
    std::string conflictSuffix;
    int integerOption = 0;
    int downloadLimit = 0;  // KiB/s, 0 for none
    int uploadLimit = 0;
    std::array<bool, 7> flags{};
    std::array<bool, 2> sideOption{};
};

inline constexpr const char* kDefaultConflictSuffix = "-conflict-%YYYY%-%MM%-%DD%";

}  // namespace synckit
