/*
 * Finds the end record at the archive's tail, loads the central directory into a vector of entries
 * and hands out entries as streams. Open must succeed before anything can be listed or opened;
 * lookups by name or index use that vector, and OpenEntry then reads the local header to find the
 * data. Entry streams share the archive stream and its position, so entryOpen_ blocks a second
 * entry, and cloning for update, until the current one is destroyed. ClientStreamReader keeps a
 * running CRC-32 that VerifyIntact checks after a sequential read.
 */
#include "framework/Classes/model/zippy/impl/zip_file_reader.h"

#include <zlib.h>

#include <algorithm>
#include <unordered_set>

#include "framework/Classes/model/zippy/impl/stream_helpers.h"
#include "framework/Classes/model/zippy/impl/zip_file_writer.h"
#include "framework/Classes/model/zippy/impl/zip_streams.h"
#include "framework/Classes/model/zippy/impl/zippy_exception.h"

namespace kpx::zippy {

// Fields stand in their on-disk order, but ReadZIPHeader fills them one by one from raw bytes, so
// padding and host byte order do not matter.
struct ZipFileReaderImpl::EndRecord {
    std::uint32_t signature = 0;
    std::uint16_t thisDisk = 0;
    std::uint16_t directoryDisk = 0;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t totalEntries = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
    std::uint16_t commentLength = 0;
};

namespace {

constexpr std::uint32_t kMaxCommentSpan = 65535;
// Also the size of the stack buffer: a chunk tests up to 61 positions and needs three more bytes
// to complete a signature starting at the last one.
constexpr std::uint32_t kTailChunk = 64;

}  // namespace

SmartPtr<IZipFileReader> CreateZipFileReader() { return SmartPtr<IZipFileReader>(new ZipFileReaderImpl); }

// Returns the matching end record nearest the end of the stream, or throws. It leaves the stream
// position wherever the search stopped, so the caller must seek before reading on.
ZipFileReaderImpl::EndRecord ZipFileReaderImpl::ReadZIPHeader(ReadStream& stream) {
    std::uint8_t magic[2];
    if (stream.ReadBytes(magic, 2) != 2 || magic[0] != 0x50 || magic[1] != 0x4B) {
        throw ZippyException("Invalid signature");
    }
    stream.Seek(0, Stream::kFromEnd);
    const std::uint32_t length = static_cast<std::uint32_t>(stream.Mark());
    const std::uint32_t lowest = length >= 65536 ? length - kMaxCommentSpan : 0;
    // Must precede the subtraction below, which would wrap around for a stream shorter than the
    // record.
    if (length < kEndRecordSize) throw ZippyException("Failed to locate end record");

    // Walk the tail backwards in chunks that overlap by three bytes, so a signature split between two
    // chunks is still seen whole.
    const std::uint32_t highestCandidate = length - kEndRecordSize;
    std::uint32_t chunkEnd = highestCandidate + 1;  // candidates below this are still to test
    while (chunkEnd > lowest) {
        // With a length of 100 and no comment, chunkEnd starts at 79, so the first chunk starts at
        // 18 and reads 64 bytes, filling the buffer exactly. The next one covers positions 0 to 17
        // and reads 21 bytes.
        std::uint32_t chunkStart = chunkEnd - std::min(chunkEnd - lowest, kTailChunk - 3);
        std::uint32_t readLength = std::min(chunkEnd + 3, length) - chunkStart;
        std::uint8_t chunk[kTailChunk];
        stream.Seek(static_cast<std::int32_t>(chunkStart), Stream::kFromStart);
        if (stream.ReadBytes(chunk, readLength) != readLength) throw ZippyException("I/O Failure");
        // The test runs before the decrement, so the body sees chunkEnd - 1 down to chunkStart and
        // the unsigned counter is safe to use when chunkStart is 0.
        for (std::uint32_t p = chunkEnd; p-- > chunkStart;) {
            const std::uint8_t* at = chunk + (p - chunkStart);
            if (at[0] != 0x50 || at[1] != 0x4B || at[2] != 0x05 || at[3] != 0x06) continue;
            std::uint8_t record[kEndRecordSize];
            stream.Seek(static_cast<std::int32_t>(p), Stream::kFromStart);
            if (stream.ReadBytes(record, kEndRecordSize) != kEndRecordSize) throw ZippyException("I/O Failure");
            EndRecord end;
            end.signature = LittleEndian32(record + 0);
            end.thisDisk = LittleEndian16(record + 4);
            end.directoryDisk = LittleEndian16(record + 6);
            end.entriesOnDisk = LittleEndian16(record + 8);
            end.totalEntries = LittleEndian16(record + 10);
            end.directorySize = LittleEndian32(record + 12);
            end.directoryOffset = LittleEndian32(record + 16);
            end.commentLength = LittleEndian16(record + 20);
            // The signature bytes may also occur inside the archive comment, so a candidate counts
            // only if its comment reaches exactly to the end: at position 90 of 122 bytes the
            // length must be 10.
            if (end.commentLength == length - p - kEndRecordSize) return end;
        }
        chunkEnd = chunkStart;
    }
    throw ZippyException("Failed to locate end record");
}

// Returns false if an archive is already open or the stream is null. Errors inside become false
// too, with the entries cleared and stream_ still empty, so Open can be tried again.
bool ZipFileReaderImpl::Open(SmartPtr<ReadStream> stream) {
    if (stream_ || !stream) return false;
    try {
        EndRecord end = ReadZIPHeader(*stream);
        if (end.entriesOnDisk != end.totalEntries) throw ZippyException("Split archives not supported");
        stream->Seek(static_cast<std::int32_t>(end.directoryOffset), Stream::kFromStart);
        ZipReadStreamHelper in(stream);
        entries_.reserve(end.entriesOnDisk);
        for (std::uint32_t i = 0; i < end.entriesOnDisk; ++i) {
            // The fixed part is followed by name, extra field and comment, in that order. All
            // three must be consumed, even when unused, because the next header starts right after
            // them.
            std::uint8_t header[kCentralHeaderSize];
            in.Read(header, sizeof header);
            if (LittleEndian32(header) != kCentralSig) throw ZippyException("Invalid CEN signature");
            ZipEntry entry;
            entry.method = LittleEndian16(header + 10);
            entry.time = LittleEndian16(header + 12);
            entry.date = LittleEndian16(header + 14);
            entry.crc32 = LittleEndian32(header + 16);
            entry.compressedSize = LittleEndian32(header + 20);
            entry.uncompressedSize = LittleEndian32(header + 24);
            std::uint16_t nameLength = LittleEndian16(header + 28);
            std::uint16_t extraLength = LittleEndian16(header + 30);
            std::uint16_t commentLength = LittleEndian16(header + 32);
            entry.externalAttributes = LittleEndian32(header + 38);
            entry.localHeaderOffset = LittleEndian32(header + 42);
            std::vector<char> name(nameLength);
            ReadBufferNoFail(stream.get(), name);
            entry.name.assign(name.begin(), name.end());
            if (extraLength) {
                entry.extra.resize(extraLength);
                ReadBufferNoFail(stream.get(), entry.extra);
            }
            if (commentLength) {
                entry.comment.resize(commentLength);
                ReadBufferNoFail(stream.get(), entry.comment);
            }
            if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
                throw ZippyException("Invalid compression");
            }
            entries_.push_back(std::move(entry));
        }
        // Readers disagree on which of two entries with one name counts, so one container could hold
        // two different documents depending on who opens it.
        std::unordered_set<std::string> names;
        names.reserve(entries_.size());
        for (const ZipEntry& entry : entries_) {
            // Names that differ only after a NUL count as duplicates, because Find could never
            // reach the second one.
            if (!names.insert(ComparableName(entry.name)).second) throw ZippyException("Duplicate entry name");
        }
        stream_ = std::move(stream);
        return true;
    } catch (const std::exception&) {
        entries_.clear();
        return false;
    }
}

// Linear scan. The pointer leads into entries_ and is invalid once Close clears the vector.
const ZipEntry* ZipFileReaderImpl::Find(const std::string& name) const {
    for (const ZipEntry& entry : entries_) {
        if (entry == name) return &entry;
    }
    return nullptr;
}

SmartPtr<ReadStream> ZipFileReaderImpl::OpenSubStream(const std::string& name) {
    const ZipEntry* entry = Find(name);
    if (!entry) return {};
    return OpenEntry(*entry);
}

SmartPtr<ReadStream> ZipFileReaderImpl::OpenNthSubStream(std::uint32_t index) {
    if (index >= entries_.size()) return {};
    return OpenEntry(entries_[index]);
}

// Returns an empty pointer on any refusal or read error. The flag is set only after the stream
// exists, so a failed attempt does not block the next one.
SmartPtr<ReadStream> ZipFileReaderImpl::OpenEntry(const ZipEntry& entry) {
    if (entryOpen_ || !stream_) return {};
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) return {};
    try {
        stream_->Seek(static_cast<std::int32_t>(entry.localHeaderOffset), Stream::kFromStart);
        std::uint8_t local[kLocalHeaderSize];
        ZipReadStreamHelper(stream_).Read(local, sizeof local);
        std::uint32_t localCompressedSize = LittleEndian32(local + 18);
        std::uint32_t localUncompressedSize = LittleEndian32(local + 22);
        // The central directory is what every reader lists; a local header claiming other sizes is refused
        // before any byte is handed out. Sizes of 0 stand for "in the directory" (data descriptors).
        if ((localUncompressedSize != 0 && localUncompressedSize != entry.uncompressedSize) ||
            (localCompressedSize != 0 && localCompressedSize != entry.compressedSize)) {
            return {};
        }
        // The lengths come from the local header, since its extra field may differ in length from
        // the directory's copy. For a header at 100 with an 8-byte name and 4 extra bytes, the
        // data starts at 142.
        std::uint16_t nameLength = LittleEndian16(local + 26);
        std::uint16_t extraLength = LittleEndian16(local + 28);
        stream_->Seek(nameLength + extraLength, Stream::kFromCurrent);
        auto dataPosition = static_cast<std::uint32_t>(stream_->Mark());

        // A stored entry is read straight from the archive stream, which already stands at its
        // data; a deflated one goes through the inflater, which source then owns.
        SmartPtr<ReadStream> source = stream_;
        ZipInputStream* inflater = nullptr;
        if (entry.method == kMethodDeflated) {
            inflater = new ZipInputStream(stream_);
            source = SmartPtr<ReadStream>(inflater);
        }
        std::uint32_t size = entry.uncompressedSize;
        SmartPtr<ReadStream> result(new ClientStreamReader(this, std::move(source), inflater, dataPosition, size, entry));
        entryOpen_ = true;
        return result;
    } catch (const std::exception&) {
        return {};
    }
}

// Pointers given out through Data die here. An entry stream still open holds its own reference to
// its source, and entryOpen_ stays set until that stream is destroyed.
void ZipFileReaderImpl::Close() {
    stream_.reset();
    entries_.clear();
}

// Comment and extra are not copied: the pointers lead into the entry, and are null when the field
// is empty.
void ZipFileReaderImpl::Fill(const ZipEntry& entry, Data& data) {
    data.compressedSize = entry.compressedSize;
    data.uncompressedSize = entry.uncompressedSize;
    data.method = entry.method;
    data.date = entry.date;
    data.time = entry.time;
    data.comment = entry.comment.empty() ? nullptr : entry.comment.data();
    data.commentLength = static_cast<std::uint32_t>(entry.comment.size());
    data.extra = entry.extra.empty() ? nullptr : entry.extra.data();
    data.extraLength = static_cast<std::uint32_t>(entry.extra.size());
    data.externalAttributes = entry.externalAttributes;
}

// Indexes follow central directory order, as in OpenNthSubStream. With an index out of range both
// outputs stay untouched; data may be null when only the name is wanted.
bool ZipFileReaderImpl::GetNthFile(std::uint32_t index, std::string& name, Data* data) const {
    if (index >= entries_.size()) return false;
    name = entries_[index].name;
    if (data) Fill(entries_[index], *data);
    return true;
}

void ZipFileReaderImpl::Enumerate(Enumerator& enumerator) {
    // The size is read anew on each pass, so a callback that closes the reader ends the walk.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Data data;
        Fill(entries_[i], data);
        // Copy the name: the enumerator may open entries, and it must not hold a reference into the vector.
        std::string name = entries_[i].name;
        if (!enumerator.Process(name, data)) return;
    }
}

bool ZipFileReaderImpl::GetFileData(const std::string& name, Data& data) const {
    const ZipEntry* entry = Find(name);
    if (!entry) return false;
    Fill(*entry, data);
    return true;
}

IZipFileWriter* ZipFileReaderImpl::CloneForUpdate() {
    if (entryOpen_) return nullptr;
    return new CloneZipFileWriterImpl(this);
}

// The expected values are copied, so VerifyIntact does not depend on the entry staying in the
// reader's vector.
ClientStreamReader::ClientStreamReader(ZipFileReaderImpl* reader, SmartPtr<ReadStream> source,
                                       ZipInputStream* inflater, std::uint32_t dataPosition, std::uint32_t size,
                                       const ZipEntry& entry)
    : reader_(reader),
      source_(std::move(source)),
      inflater_(inflater),
      dataPosition_(dataPosition),
      size_(size),
      expectedCrc_(entry.crc32),
      expectedUncompressedSize_(entry.uncompressedSize),
      expectedCompressedSize_(entry.compressedSize),
      crc_(crc32(0, nullptr, 0)) {}

// Lets the reader open another entry, which is why the reader must still be alive here.
ClientStreamReader::~ClientStreamReader() { reader_->EntryStreamClosed(); }

// Computed in 64 bits so that no sum overflows before the clamp. With a size of 100, offset 10
// from the end gives 90, and offset -5 gives 105, clamped to 100.
void ClientStreamReader::Seek(std::int32_t offset, Origin origin) {
    std::int64_t target;
    switch (origin) {
        case kFromStart: target = offset; break;
        case kFromCurrent: target = static_cast<std::int64_t>(position_) + offset; break;
        default: target = static_cast<std::int64_t>(size_) - offset; break;
    }
    position_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(target, 0, size_));
    // Any seek, even to the current position, ends the running CRC for good, and VerifyIntact will
    // then throw.
    sequential_ = false;
    source_->Seek(static_cast<std::int32_t>(dataPosition_ + position_), kFromStart);
}

std::uint32_t ClientStreamReader::ReadBytes(void* buffer, std::uint32_t count) {
    // position_ never exceeds size_, so the difference cannot wrap. The limit also keeps a stored
    // entry from running on into the archive bytes behind it.
    std::uint32_t want = std::min(count, size_ - position_);
    if (want == 0) return 0;
    std::uint32_t got = source_->ReadBytes(buffer, want);
    // Only the bytes that actually arrived are summed, so a short read keeps the CRC in step with
    // position_.
    if (sequential_) crc_ = crc32(crc_, static_cast<const Bytef*>(buffer), got);
    position_ += got;
    return got;
}

void ClientStreamReader::VerifyIntact() {
    if (!sequential_) throw ZipIntegrityException("Entry was not read in sequence");
    if (position_ != size_ || size_ != expectedUncompressedSize_) throw ZipIntegrityException("Entry size mismatch");
    if (inflater_) {
        // The deflate stream must end right here: not cut short, not longer than the entry says.
        unsigned char extra;
        // The inflater can have delivered the last byte without having processed the end of the
        // deflate stream. Asking for one more byte makes it go on; if a byte does come back, the
        // data is longer than the entry claims.
        if (!inflater_->ReachedStreamEnd() && inflater_->ReadBytes(&extra, 1) != 0) {
            throw ZipIntegrityException("Entry longer than its size");
        }
        if (!inflater_->ReachedStreamEnd()) throw ZipIntegrityException("Deflate stream does not end");
        if (inflater_->CompressedBytesConsumed() != expectedCompressedSize_) {
            throw ZipIntegrityException("Compressed size mismatch");
        }
    } else if (expectedCompressedSize_ != expectedUncompressedSize_) {
        throw ZipIntegrityException("Compressed size mismatch");
    }
    if (crc_ != expectedCrc_) throw ZipIntegrityException("CRC-32 mismatch");
}

}  // namespace kpx::zippy
