#pragma once
// Reads a classic zip archive through its central directory and opens entries as streams.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Classes/model/zippy/impl/stream.h"
#include "framework/Classes/model/zippy/impl/zip_entry.h"

namespace kpx::zippy {

class IZipFileWriter;
class ZipInputStream;

class IZipFileReader : public RefCountedObject {
public:
    // What the reader reports about an entry. The pointers point into the reader's own entry and stay
    // valid until the reader is closed or destroyed.
    struct Data {
        std::uint32_t compressedSize = 0;
        std::uint32_t uncompressedSize = 0;
        std::int32_t method = 0;
        std::uint16_t date = 0;
        std::uint16_t time = 0;
        const std::uint8_t* comment = nullptr;
        std::uint32_t commentLength = 0;
        const std::uint8_t* extra = nullptr;
        std::uint32_t extraLength = 0;
        std::uint32_t externalAttributes = 0;
    };

    class Enumerator {
    public:
        virtual ~Enumerator() = default;
        // False stops the walk.
        virtual bool Process(const std::string& name, const Data& data) = 0;
    };

    ~IZipFileReader() override = default;
    virtual bool Open(SmartPtr<ReadStream> stream) = 0;
    virtual SmartPtr<ReadStream> OpenSubStream(const std::string& name) = 0;
    virtual SmartPtr<ReadStream> OpenNthSubStream(std::uint32_t index) = 0;
    virtual void Close() = 0;
    virtual std::uint32_t GetFileCount() const = 0;
    virtual bool GetNthFile(std::uint32_t index, std::string& name, Data* data) const = 0;
    virtual void Enumerate(Enumerator& enumerator) = 0;
    virtual bool FileExists(const std::string& name) const = 0;
    virtual bool GetFileData(const std::string& name, Data& data) const = 0;
    // A writer that rewrites this archive with updates; it carries one reference. Null while an entry
    // stream of this reader is open.
    virtual IZipFileWriter* CloneForUpdate() = 0;
};

class ZipFileReaderImpl : public IZipFileReader {
public:
    ~ZipFileReaderImpl() override = default;
    bool Open(SmartPtr<ReadStream> stream) override;
    SmartPtr<ReadStream> OpenSubStream(const std::string& name) override;
    SmartPtr<ReadStream> OpenNthSubStream(std::uint32_t index) override;
    void Close() override;
    std::uint32_t GetFileCount() const override { return static_cast<std::uint32_t>(entries_.size()); }
    bool GetNthFile(std::uint32_t index, std::string& name, Data* data) const override;
    void Enumerate(Enumerator& enumerator) override;
    bool FileExists(const std::string& name) const override { return Find(name) != nullptr; }
    bool GetFileData(const std::string& name, Data& data) const override;
    IZipFileWriter* CloneForUpdate() override;

    const std::vector<ZipEntry>& Entries() const { return entries_; }
    ReadStream* ArchiveStream() const { return stream_.get(); }
    void EntryStreamClosed() { entryOpen_ = false; }

private:
    struct EndRecord;
    EndRecord ReadZIPHeader(ReadStream& stream);
    const ZipEntry* Find(const std::string& name) const;
    SmartPtr<ReadStream> OpenEntry(const ZipEntry& entry);
    static void Fill(const ZipEntry& entry, Data& data);

    SmartPtr<ReadStream> stream_;
    std::vector<ZipEntry> entries_;
    bool entryOpen_ = false;
};

// The stream of one entry of an open archive: yields the entry's uncompressed bytes.
class ClientStreamReader : public ReadStream {
public:
    ClientStreamReader(ZipFileReaderImpl* reader, SmartPtr<ReadStream> source, ZipInputStream* inflater,
                       std::uint32_t dataPosition, std::uint32_t size, const ZipEntry& entry);
    ~ClientStreamReader() override;
    // Offsets from the end count backwards; the result is clamped to the entry.
    void Seek(std::int32_t offset, Origin origin) override;
    std::int32_t Mark() const override { return static_cast<std::int32_t>(position_); }
    std::uint32_t ReadBytes(void* buffer, std::uint32_t count) override;

    // After the entry was read from start to end: throws ZipIntegrityException unless every byte the
    // central directory promises arrived, with its CRC-32, and (deflated) the deflate stream ended
    // exactly where the compressed data ends. Reading alone never checks, so a caller that extracts
    // must ask.
    void VerifyIntact();

private:
    ZipFileReaderImpl* reader_;  // not owned; outlives its entry streams
    SmartPtr<ReadStream> source_;
    ZipInputStream* inflater_;  // the source when the entry is deflated; owned through source_
    std::uint32_t dataPosition_;
    std::uint32_t position_ = 0;
    std::uint32_t size_;
    std::uint32_t expectedCrc_;
    std::uint32_t expectedUncompressedSize_;
    std::uint32_t expectedCompressedSize_;
    std::uint32_t crc_;
    bool sequential_ = true;
};

SmartPtr<IZipFileReader> CreateZipFileReader();

}  // namespace kpx::zippy
