#pragma once
// Extracts a whole zip archive into an existing folder, recreating its folders, skipping the litter of
// desktop archivers and every name that would reach outside the folder.

#include <cstdint>
#include <string>

#include "platform/foundation/error.h"

class KPXZipUnarchiver {
public:
    // Archives arrive from imports, so what one may unpack is bounded.
    struct Limits {
        std::uint32_t maxEntries = 10000;
        std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;
    };

    // Errors (NSCocoaErrorDomain, NSFilePathErrorKey in the user info):
    //   4    nothing at the archive path (archive path), or the folder is missing or not a folder (folder path);
    //   259  not a zip archive, or an entry whose bytes do not match its size or CRC-32 (archive path);
    //   256  anything else while reading the archive or writing entries, the limits included (archive path).
    // Entries written before a failure stay in the folder.
    static bool extractArchiveIntoDir(const std::string& archivePath, const std::string& folder,
                                      ns::ErrorPtr* error);
    static bool extractArchiveIntoDir(const std::string& archivePath, const std::string& folder,
                                      const Limits& limits, ns::ErrorPtr* error);
};
