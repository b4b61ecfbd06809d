/*
 * Writes archive entries to disk below a target folder, creating directories as needed. Data is
 * copied in chunks, and one byte count runs across all entries of the outputter, so the size limit
 * applies to the archive as a whole. Failures to create, write or stay within the limit end the
 * work with an exception.
 */
#include "framework/Classes/model/zippy/impl/archive_outputter.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "framework/Classes/model/zippy/impl/file_streams.h"
#include "framework/Classes/model/zippy/impl/path_names.h"
#include "framework/Classes/model/zippy/impl/zippy_exception.h"

namespace kpx::zippy {

ArchiveOutputter::ArchiveOutputter(std::string folder, std::uint64_t maxTotalBytes)
    : folder_(std::move(folder)), maxTotalBytes_(maxTotalBytes) {}

bool ArchiveOutputter::MakeDirectory(const std::string& path) {
    struct stat info {};
    // An existing path counts as success only if it is a directory; a plain file there gives
    // false.
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error;
}

void ArchiveOutputter::EnsureDirectoryExists(const std::string& path) {
    if (!MakeDirectory(path)) throw std::runtime_error("Failed to create directory: '" + path + "'");
}

void ArchiveOutputter::WriteDirectory(const std::string& name, const IZipFileReader::Data&) {
    EnsureDirectoryExists(AppendPathComponent(folder_, name));
}

void ArchiveOutputter::WriteData(const std::string& name, const IZipFileReader::Data&, ReadStream* stream) {
    const std::string path = AppendPathComponent(folder_, name);
    EnsureDirectoryExists(DeletingLastPathComponent(path));
    SmartPtr<FileWriteStream> file = OpenFileWriteStream(path.c_str());
    char buffer[16 * 1024];
    for (;;) {
        std::uint32_t got = stream->ReadBytes(buffer, sizeof buffer);
        if (got == 0) break;
        writtenBytes_ += got;
        // Checked before the write, so the chunk that crosses the limit is not stored.
        if (writtenBytes_ > maxTotalBytes_) throw std::runtime_error("Archive expands beyond the size limit");
        if (file->WriteBytes(buffer, got) < got) throw std::runtime_error("I/O error");
    }
    file->Close(false);
    // The check needs the entry read to its end, so it follows the loop.
    if (auto* entry = dynamic_cast<ClientStreamReader*>(stream)) entry->VerifyIntact();
}

}  // namespace kpx::zippy
