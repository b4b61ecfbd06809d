#pragma once
// Writes a classic zip archive entry by entry (no data descriptors, no Zip64, no encryption), and
// rewrites an open archive with entries added, replaced or removed.

#include <cstdint>
#include <list>
#include <set>
#include <string>

#include "framework/Classes/model/zippy/impl/stream.h"
#include "framework/Classes/model/zippy/impl/zip_entry.h"

namespace kpx::zippy {

class ZipFileReaderImpl;
class ZipOutputStream;

class IZipFileWriter : public RefCountedObject {
public:
    ~IZipFileWriter() override = default;
    // The stream must support Seek and Mark; the offsets recorded are its Mark values.
    virtual void BeginCreate(SmartPtr<WriteStream> stream) = 0;
    // Writes the entry's local header and returns the stream that takes its uncompressed bytes. The
    // entry is finished when the last reference to that stream goes; one entry stream at a time.
    virtual SmartPtr<WriteStream> AddSubStream(const std::string& name, bool compress, int level,
                                               std::uint32_t externalAttributes, const void* extra,
                                               std::uint16_t extraLength, const void* comment,
                                               std::uint16_t commentLength) = 0;
    virtual void Clear() = 0;
    virtual void DeleteSubFile(const std::string& name) = 0;
    // Writes the central directory and the end record and releases the stream.
    virtual void EndCreate() = 0;
};

class ZipFileWriterImpl : public IZipFileWriter {
public:
    ~ZipFileWriterImpl() override = default;
    void BeginCreate(SmartPtr<WriteStream> stream) override;
    SmartPtr<WriteStream> AddSubStream(const std::string& name, bool compress, int level,
                                       std::uint32_t externalAttributes, const void* extra, std::uint16_t extraLength,
                                       const void* comment, std::uint16_t commentLength) override;
    void Clear() override;
    void DeleteSubFile(const std::string& name) override;
    void EndCreate() override;

    // Called by an entry stream as its last reference goes: patches the sizes and CRC-32 into the local header.
    void FinalizeStream(std::uint32_t uncompressedSize, std::uint32_t crc32);
    // Called by an entry stream whose bytes did not all reach the archive: the archive may no longer be ended.
    void MarkEntryFailed() { entryFailed_ = true; }

    const std::list<ZipEntry>& Entries() const { return entries_; }

protected:
    void WriteCentralDirectory();
    // Throws when one more entry named `name` could not be recorded: the format's entry count, or a
    // name already in the archive (readers disagree on which copy of a duplicate counts).
    void CheckRoomForEntry(const std::string& name) const;
    void AppendEntry(ZipEntry entry);

    SmartPtr<WriteStream> stream_;
    std::list<ZipEntry> entries_;
    std::set<std::string> names_;  // comparable names of entries_
    bool entryOpen_ = false;
    bool entryFailed_ = false;
};

class CloneZipFileWriterImpl : public ZipFileWriterImpl {
public:
    explicit CloneZipFileWriterImpl(ZipFileReaderImpl* source) : source_(source) {}
    void Clear() override;
    void DeleteSubFile(const std::string& name) override;
    void EndCreate() override;

private:
    void CarryOver(const ZipEntry& entry);

    ZipFileReaderImpl* source_;  // not owned; stays open until EndCreate has returned
    std::set<std::string> deletedNames_;
};

// The stream of one entry being added.
class ClientStreamWriter : public WriteStream {
public:
    ClientStreamWriter(ZipFileWriterImpl* writer, SmartPtr<WriteStream> target, ZipOutputStream* deflater);
    ~ClientStreamWriter() override;
    void Seek(std::int32_t offset, Origin origin) override {}
    std::int32_t Mark() const override { return static_cast<std::int32_t>(count_); }
    // Passes the bytes on, adding them to the CRC-32 and the count. Throws when the target takes fewer.
    std::uint32_t WriteBytes(const void* bytes, std::uint32_t count) override;

private:
    ZipFileWriterImpl* writer_;  // not owned; outlives its entry streams
    SmartPtr<WriteStream> target_;
    ZipOutputStream* deflater_;  // the target when deflating; owned through target_
    std::uint32_t count_ = 0;
    std::uint32_t crc_ = 0;
    bool failed_ = false;
};

SmartPtr<IZipFileWriter> CreateZipFileWriter();

}  // namespace kpx::zippy
