/*
 * Builds one zip archive at a time: an open call creates the archive stream and a writer on top of
 * it, and each entry is a sub-stream of that writer. At most one entry stream is held, so starting
 * an entry ends the one before. Entry calls need an open archive and data calls need an open
 * entry; otherwise they throw std::runtime_error. After a successful close() the same object can
 * open another archive.
 */
#include "framework/Classes/model/zippy/impl/archiver.h"

#include "framework/Classes/model/zippy/impl/file_errors.h"
#include "platform/foundation/file_errors.h"

#include <stdexcept>

#include "platform/foundation/atomic_file.h"

namespace kpx::zippy {

Archiver::Archiver() = default;

Archiver::~Archiver() {
    // The temporary file goes last, because destroying the archive stream still flushes its buffer
    // into that file.
    entryStream_.reset();
    writer_.reset();
    archiveStream_.reset();
    atomicFile_.reset();
}

void Archiver::openOn(SmartPtr<FileWriteStream> stream) {
    archiveStream_ = std::move(stream);
    writer_ = CreateZipFileWriter();
    writer_->BeginCreate(archiveStream_);
}

void Archiver::open(const std::string& path) {
    if (writer_ || archiveStream_) throw std::runtime_error("Archive already open");
    openOn(OpenFileWriteStream(path.c_str()));
}

void Archiver::openAtomically(const std::string& path) {
    if (writer_ || archiveStream_) throw std::runtime_error("Archive already open");
    ns::ErrorPtr error;
    std::unique_ptr<ns::AtomicFile> file = ns::AtomicFile::create(path, &error);
    if (!file) {
        NoteFileFailure(ns::posixErrorOf(error));
        throw std::runtime_error("Failed to open file");
    }
    openOn(OpenFileWriteStreamOnDescriptor(file->fileDescriptor()));
    atomicFile_ = std::move(file);
}

void Archiver::beginEntry(const std::string& name, bool compress, int level) {
    if (!writer_) throw std::runtime_error("Archive not open");
    // Assigning the new stream alone would release the old one only after AddSubStream had already
    // run.
    entryStream_.reset();
    entryStream_ = writer_->AddSubStream(name, compress, level, 0, nullptr, 0, nullptr, 0);
}

void Archiver::putStoredEntry(const std::string& name, const void* bytes, std::size_t count) {
    beginEntry(name, false, -1);
    writeData(bytes, count);
}

void Archiver::putDeflatedEntry(const std::string& name, int level) { beginEntry(name, true, level); }

void Archiver::putDirectoryEntry(const std::string& name) {
    beginEntry(name + "/", false, -1);
    entryStream_.reset();
}

void Archiver::writeData(const void* bytes, std::size_t count) {
    if (!entryStream_) throw std::runtime_error("No entry open");
    auto* at = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        // Streams take 32-bit counts, so large data goes in blocks of at most 1 GiB: 2.5 GiB is
        // written as 1, 1 and 0.5 GiB.
        auto block = static_cast<std::uint32_t>(std::min<std::size_t>(count, 1u << 30));
        if (entryStream_->WriteBytes(at, block) < block) throw std::runtime_error("Failed to write data");
        at += block;
        count -= block;
    }
}

void Archiver::writeFile(const std::string& path, bool followLinks) {
    if (!entryStream_) throw std::runtime_error("No entry open");
    SmartPtr<FileReadStream> file =
        followLinks ? OpenFileReadStream(path.c_str()) : OpenFileReadStreamNoFollow(path.c_str());
    // A read error would otherwise look like the end of the file and leave a shortened entry.
    if (!CopyStreamToStream(file.get(), entryStream_.get()) || file->Failed()) {
        throw std::runtime_error("Failed to copy: " + path);
    }
}

void Archiver::closeEntry() { entryStream_.reset(); }

void Archiver::close() {
    if (!writer_) throw std::runtime_error("Archive not open");
    entryStream_.reset();
    writer_->EndCreate();
    writer_.reset();
    SmartPtr<FileWriteStream> stream = std::move(archiveStream_);
    // The sync comes before commit(), so the old file is replaced only once the new bytes are on
    // the disk. An archive opened in place is flushed and closed without a sync.
    stream->Close(atomicFile_ != nullptr);
    if (atomicFile_) {
        std::unique_ptr<ns::AtomicFile> file = std::move(atomicFile_);
        ns::ErrorPtr error;
        if (!file->commit(&error)) {
            NoteFileFailure(ns::posixErrorOf(error));
            throw std::runtime_error("I/O Failure");
        }
    }
}

}  // namespace kpx::zippy
