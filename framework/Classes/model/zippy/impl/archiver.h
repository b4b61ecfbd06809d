#pragma once
// The work behind KPXZipArchiver: one archive file, its writer and the entry currently written.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Classes/model/zippy/impl/file_streams.h"
#include "framework/Classes/model/zippy/impl/zip_file_writer.h"

namespace ns {
class AtomicFile;
}

namespace kpx::zippy {

class Archiver {
public:
    Archiver();
    // Releases the entry stream, then the writer, then the archive stream. An archive that was opened
    // atomically and never closed is discarded; one opened in place keeps what was written so far.
    ~Archiver();
    Archiver(const Archiver&) = delete;
    Archiver& operator=(const Archiver&) = delete;

    // Creates or empties the file at once.
    void open(const std::string& path);
    // Writes a temporary file beside `path` (created exclusively in the same folder) that replaces
    // `path` only when close() succeeds; until then the old file stays as it was.
    void openAtomically(const std::string& path);

    void putStoredEntry(const std::string& name, const void* bytes, std::size_t count);
    void putDeflatedEntry(const std::string& name, int level);
    // A stored entry named name + "/", finished on the spot.
    void putDirectoryEntry(const std::string& name);
    void writeData(const void* bytes, std::size_t count);
    // Without followLinks a symbolic link at the path is refused (the folder walk checked it was a file).
    void writeFile(const std::string& path, bool followLinks = true);
    void closeEntry();
    // Finishes the archive and closes the file, checking that every byte reached it; an atomic archive
    // is synced and moved into place.
    void close();

private:
    void beginEntry(const std::string& name, bool compress, int level);
    void openOn(SmartPtr<FileWriteStream> stream);

    SmartPtr<FileWriteStream> archiveStream_;
    SmartPtr<IZipFileWriter> writer_;
    SmartPtr<WriteStream> entryStream_;
    std::unique_ptr<ns::AtomicFile> atomicFile_;
};

}  // namespace kpx::zippy
