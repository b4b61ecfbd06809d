#pragma once
// Writes a zip archive on a path: stored or deflated entries from memory or files, and whole folders.
// Every call returns nullptr on success or an error (NSCocoaErrorDomain code 512) for any failure.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

namespace kpx::zippy {
class Archiver;
}

class KPXZipArchiver {
public:
    KPXZipArchiver();
    ~KPXZipArchiver();
    KPXZipArchiver(const KPXZipArchiver&) = delete;
    KPXZipArchiver& operator=(const KPXZipArchiver&) = delete;

    static std::shared_ptr<KPXZipArchiver> zipArchiver();

    // Creates or empties the archive file at once.
    ns::ErrorPtr open(const std::string& path);
    // Writes into a fresh temporary file beside `path` that replaces it only when close() succeeds; an
    // archiver released without a successful close leaves the old file as it was and no temporary behind.
    ns::ErrorPtr openAtomically(const std::string& path);

    ns::ErrorPtr putStoredEntryData(const std::string& name, const ns::Data& data);
    ns::ErrorPtr putDeflatedEntry(const std::string& name);
    ns::ErrorPtr writeData(const ns::Data& data);
    ns::ErrorPtr writeFile(const std::string& path);
    ns::ErrorPtr closeEntry();
    ns::ErrorPtr close();

    // Nothing at the path adds nothing; a folder is added with everything in it; a file is deflated. A
    // symbolic link, here or anywhere inside a folder, is refused (error 512 with the link's path in
    // NSFilePathErrorKey): following it could pack anything from outside the folder, and leaving it out
    // would pack less than the folder holds without anyone noticing.
    ns::ErrorPtr addItemName(const std::string& path, const std::string& name);
    ns::ErrorPtr addFileName(const std::string& path, const std::string& name);
    ns::ErrorPtr addDirectoryName(const std::string& path, const std::string& name);

    std::int32_t compressionLevel() const { return compressionLevel_; }
    void setCompressionLevel(std::int32_t level) { compressionLevel_ = level; }

    static bool createArchiveFromItem(const std::string& archivePath, const std::string& itemPath,
                                      ns::ErrorPtr* error);
    static bool createEmptyArchive(const std::string& path, ns::ErrorPtr* error);
    // NSCocoaErrorDomain 512; the exception's message is not carried over.
    static ns::ErrorPtr errorForException(const std::exception& exception);

private:
    std::unique_ptr<kpx::zippy::Archiver> impl_;
    std::int32_t compressionLevel_ = -1;
};
