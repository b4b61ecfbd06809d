#pragma once
// Writes the entries of an archive being extracted into a folder.

#include <cstdint>
#include <string>

#include "framework/Classes/model/zippy/impl/stream.h"
#include "framework/Classes/model/zippy/impl/zip_file_reader.h"

namespace kpx::zippy {

class Outputter {
public:
    virtual ~Outputter() = default;
    virtual void WriteDirectory(const std::string& name, const IZipFileReader::Data& data) = 0;
    virtual void WriteData(const std::string& name, const IZipFileReader::Data& data, ReadStream* stream) = 0;
};

class ArchiveOutputter : public Outputter {
public:
    // Archives arrive from imports: `maxTotalBytes` caps what all entries together may write, so a small
    // archive that expands without end (a zip bomb) fails instead of filling the disk.
    ArchiveOutputter(std::string folder, std::uint64_t maxTotalBytes);
    void WriteDirectory(const std::string& name, const IZipFileReader::Data& data) override;
    // Writes the entry's bytes to folder + name and closes the file, checking every write; then checks that
    // the entry arrived whole (its size and CRC-32), throwing ZipIntegrityException when it did not.
    void WriteData(const std::string& name, const IZipFileReader::Data& data, ReadStream* stream) override;

private:
    static void EnsureDirectoryExists(const std::string& path);
    static bool MakeDirectory(const std::string& path);

    std::string folder_;
    std::uint64_t maxTotalBytes_;
    std::uint64_t writtenBytes_ = 0;
};

}  // namespace kpx::zippy
