#pragma once
// Records the file systems and the job pass around: one item's information, one change seen by a monitor,
// and a local file opened as an upload's source.

#include <cstdint>
#include <string>

namespace synckit {

inline constexpr int kAttrNone = -1;
inline constexpr int kAttrFolder = 16;
inline constexpr int kAttrFile = 128;

// What tells a local file apart from another one and from an earlier state of itself: a save that
// replaces the file makes a new inode, one that writes into it moves the change time. Only file systems
// on this machine know it; zero elsewhere.
struct GsFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modTimeNs = 0;
    std::int64_t changeTimeNs = 0;

    bool known() const { return inode != 0; }
    friend bool operator==(const GsFileIdentity&, const GsFileIdentity&) = default;
};

struct CFileInfo {
    std::string name;
    int attributes = kAttrNone;
    std::int64_t size = 0;
    std::int64_t modTime = 0;     // Unix seconds
    std::int64_t createTime = 0;  // Unix seconds
    bool valid = true;
    GsFileIdentity identity;
    // The content's hash (hex SHA-256) where it is known; empty otherwise.
    std::string contentHash;

    bool isFolder() const { return attributes != kAttrNone && (attributes & kAttrFolder) != 0; }
    bool exists() const { return attributes != kAttrNone; }
};

struct CFsItemChange {
    enum fsChangeType : int {
        created = 0,
        deleted = 1,
        contentChanged = 2,
        movedFrom = 3,
        movedTo = 4,
        freeSpaceChanged = 7,
        channelLost = 9,
    };
    std::string path;  // the side's path, "" for its root
    fsChangeType type = created;
    std::uint32_t value = 0;
};

// A local file about to be sent: what the kit knows of it before the transfer and how far it got.
struct GsFileToRead {
    std::string path;
    std::int64_t size = 0;
    std::int64_t bytesRead = 0;
    std::int64_t blockSize = 0;  // fixed read blocks in bytes when positive
};

}  // namespace synckit
