/*
 * Builds a zip archive on a seekable stream: each entry gets a local header with zeroed sizes,
 * then its data, and the sizes are patched in once the data has ended. AddSubStream returns a
 * ClientStreamWriter, whose destructor calls back into FinalizeStream, so a caller must release
 * that stream before adding the next entry or calling EndCreate. The entry list gathered on the
 * way becomes the central directory. The clone variant first copies the surviving entries of a
 * source archive, still compressed, behind the newly added ones. The entryOpen_ and entryFailed_
 * flags keep an unfinished or damaged entry from being listed.
 */
#include "framework/Classes/model/zippy/impl/zip_file_writer.h"

#include <sys/time.h>
#include <zlib.h>

#include <cstdint>
#include <ctime>

#include "framework/Classes/model/zippy/impl/stream_helpers.h"
#include "framework/Classes/model/zippy/impl/zip_file_reader.h"
#include "framework/Classes/model/zippy/impl/zip_streams.h"
#include "framework/Classes/model/zippy/impl/zippy_exception.h"

namespace kpx::zippy {

namespace {

// Uses local time, since DOS stamps carry no time zone. The tm fields count years from 1900 and
// months from 0, so tm_year 125 and tm_mon 0 become 2025 and 1.
void NowAsDOSDateAndTime(std::uint16_t& dosDate, std::uint16_t& dosTime) {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::time_t seconds = now.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    DateAndTime value;
    value.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    value.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    value.day = static_cast<std::uint16_t>(local.tm_mday);
    value.hour = static_cast<std::uint16_t>(local.tm_hour);
    value.minute = static_cast<std::uint16_t>(local.tm_min);
    value.second = static_cast<std::uint16_t>(local.tm_sec);
    DateAndTimeToDOSDateAndTime(value, dosDate, dosTime);
}

}  // namespace

SmartPtr<IZipFileWriter> CreateZipFileWriter() { return SmartPtr<IZipFileWriter>(new ZipFileWriterImpl); }

// A writer serves one stream at a time: a second call throws until EndCreate has released the
// first stream.
void ZipFileWriterImpl::BeginCreate(SmartPtr<WriteStream> stream) {
    if (stream_) throw ZippyException("Logic error: Invalid call to BeginCreate");
    stream_ = std::move(stream);
}

SmartPtr<WriteStream> ZipFileWriterImpl::AddSubStream(const std::string& name, bool compress, int level,
                                                      std::uint32_t externalAttributes, const void* extra,
                                                      std::uint16_t extraLength, const void* comment,
                                                      std::uint16_t commentLength) {
    if (entryOpen_ || !stream_) throw ZippyException("Logic error: invalid call to AddSubStream");
    ZipEntry entry;
    // Entry names are relative, so one leading slash is dropped: "/a/b" is stored as "a/b". The
    // length check and the duplicate check below both see the stripped name.
    entry.name = (!name.empty() && name[0] == '/') ? name.substr(1) : name;
    if (entry.name.size() > kMaxNameLength) throw ZippyException("Entry name too long for a zip archive");
    CheckRoomForEntry(entry.name);
    // Set only after the checks, so a rejected name leaves the writer usable, but before the first
    // write: if the header fails to go out, the flag stays set and both AddSubStream and EndCreate
    // refuse to go on.
    entryOpen_ = true;

    entry.localHeaderOffset = static_cast<std::uint32_t>(stream_->Mark());
    entry.method = compress ? kMethodDeflated : kMethodStored;
    if (extra && extraLength) {
        auto* p = static_cast<const std::uint8_t*>(extra);
        entry.extra.assign(p, p + extraLength);
    }
    if (comment && commentLength) {
        auto* p = static_cast<const std::uint8_t*>(comment);
        entry.comment.assign(p, p + commentLength);
    }
    entry.externalAttributes = externalAttributes;
    NowAsDOSDateAndTime(entry.date, entry.time);

    std::uint8_t header[kLocalHeaderSize] = {};
    PutLittleEndian32(header + 0, kLocalSig);
    PutLittleEndian16(header + 4, kVersion);
    PutLittleEndian16(header + 6, kFlagsUtf8);
    PutLittleEndian16(header + 8, entry.method);
    PutLittleEndian16(header + 10, entry.time);
    PutLittleEndian16(header + 12, entry.date);
    // CRC-32 and both sizes stay 0 until the entry is finished.
    PutLittleEndian16(header + 26, static_cast<std::uint16_t>(entry.name.size()));
    // The local extra length is 0 because the extra bytes go only into the central directory, so
    // the two headers of an entry differ here.
    PutLittleEndian16(header + 28, 0);
    ZipWriteStreamHelper out(stream_);
    out.Write(header, sizeof header);
    out.Write(entry.name.data(), static_cast<std::uint32_t>(entry.name.size()));

    // Measured rather than computed; FinalizeStream subtracts it to find the size of the data
    // alone.
    entry.localHeaderSize = static_cast<std::uint32_t>(stream_->Mark()) - entry.localHeaderOffset;
    AppendEntry(std::move(entry));

    // A stored entry writes straight to the archive stream, a compressed one through a deflater.
    // The raw deflater pointer lets ClientStreamWriter call Finish, while target holds the
    // reference that keeps the object alive.
    SmartPtr<WriteStream> target = stream_;
    ZipOutputStream* deflater = nullptr;
    if (compress) {
        deflater = new ZipOutputStream(stream_, level);
        target = SmartPtr<WriteStream>(deflater);
    }
    return SmartPtr<WriteStream>(new ClientStreamWriter(this, std::move(target), deflater));
}

// Works on the last entry in the list, which is the open one because AddSubStream appends it and
// allows no other until this call clears entryOpen_.
void ZipFileWriterImpl::FinalizeStream(std::uint32_t uncompressedSize, std::uint32_t crc32) {
    if (entries_.empty() || !entryOpen_) throw ZippyException("Logic error: invalid call to FinalizeStream");
    ZipEntry& entry = entries_.back();
    std::int32_t end = stream_->Mark();
    entry.uncompressedSize = uncompressedSize;
    entry.crc32 = crc32;
    // What lies between the end of the header and the current position is the data. An entry at
    // offset 100 with a 35-byte header and an end position of 185 holds 185 - 100 - 35 = 50 bytes.
    entry.compressedSize = static_cast<std::uint32_t>(end) - entry.localHeaderOffset - entry.localHeaderSize;
    if (entry.method == kMethodStored && entry.compressedSize != entry.uncompressedSize) {
        throw ZippyException("Logic error: Miscalculated compress size");
    }
    // Offset 14 of the local header holds the CRC-32, followed by the compressed and then the
    // uncompressed size, so the three writes must keep this order.
    stream_->Seek(static_cast<std::int32_t>(entry.localHeaderOffset + 14), Stream::kFromStart);
    ZipWriteStreamHelper out(stream_);
    out.WriteUint32(entry.crc32);
    out.WriteUint32(entry.compressedSize);
    out.WriteUint32(entry.uncompressedSize);
    // Back to the end of the data, or the next header would overwrite this entry.
    stream_->Seek(end, Stream::kFromStart);
    entryOpen_ = false;
}

void ZipFileWriterImpl::CheckRoomForEntry(const std::string& name) const {
    if (entries_.size() >= kMaxEntries) throw ZippyException("Too many entries for a zip archive");
    if (names_.count(ComparableName(name))) throw ZippyException("Duplicate entry name");
}

// Keeps names_ in step with entries_. Callers run CheckRoomForEntry first, as nothing is checked
// here.
void ZipFileWriterImpl::AppendEntry(ZipEntry entry) {
    names_.insert(ComparableName(entry.name));
    entries_.push_back(std::move(entry));
}

// Keeps the stream, so entries can be added again without another BeginCreate; writing restarts at
// position 0.
void ZipFileWriterImpl::Clear() {
    entries_.clear();
    names_.clear();
    if (stream_) stream_->Seek(0, Stream::kFromStart);
}

// Removes only the record: bytes already written stay in the archive, but the central directory
// won't point to them. The name becomes free to be added again, and an unknown name is ignored.
void ZipFileWriterImpl::DeleteSubFile(const std::string& name) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (*it == name) {
            names_.erase(ComparableName(it->name));
            entries_.erase(it);
            return;
        }
    }
}

void ZipFileWriterImpl::WriteCentralDirectory() {
    if (!stream_ || entryOpen_) throw ZippyException("Logic error: invalid call to EndCreate");
    // An entry whose data or header did not all reach the archive must not be listed as if whole.
    if (entryFailed_) throw ZippyException("I/O error: Write failure");
    if (entries_.size() > kMaxEntries) throw ZippyException("Too many entries for a zip archive");
    ZipWriteStreamHelper out(stream_);
    // The end record needs the directory's offset and length, so both ends are marked: a directory
    // from 1000 to 1200 is recorded as offset 1000, size 200.
    std::int32_t start = stream_->Mark();
    for (const ZipEntry& entry : entries_) {
        std::uint8_t header[kCentralHeaderSize] = {};
        PutLittleEndian32(header + 0, kCentralSig);
        PutLittleEndian16(header + 4, kVersion);
        PutLittleEndian16(header + 6, kVersion);
        PutLittleEndian16(header + 8, kFlagsUtf8);
        PutLittleEndian16(header + 10, entry.method);
        PutLittleEndian16(header + 12, entry.time);
        PutLittleEndian16(header + 14, entry.date);
        PutLittleEndian32(header + 16, entry.crc32);
        PutLittleEndian32(header + 20, entry.compressedSize);
        PutLittleEndian32(header + 24, entry.uncompressedSize);
        PutLittleEndian16(header + 28, static_cast<std::uint16_t>(entry.name.size()));
        PutLittleEndian16(header + 30, static_cast<std::uint16_t>(entry.extra.size()));
        PutLittleEndian16(header + 32, static_cast<std::uint16_t>(entry.comment.size()));
        // Disk number start and internal attributes stay 0.
        PutLittleEndian32(header + 38, entry.externalAttributes);
        PutLittleEndian32(header + 42, entry.localHeaderOffset);
        out.Write(header, sizeof header);
        out.Write(entry.name.data(), static_cast<std::uint32_t>(entry.name.size()));
        out.Write(entry.extra.data(), static_cast<std::uint32_t>(entry.extra.size()));
        out.Write(entry.comment.data(), static_cast<std::uint32_t>(entry.comment.size()));
    }
    std::int32_t end = stream_->Mark();
    std::uint8_t record[kEndRecordSize] = {};
    PutLittleEndian32(record + 0, kEndSig);
    // The count appears twice, for this disk and for the whole archive; they are equal because the
    // archive is never split.
    PutLittleEndian16(record + 8, static_cast<std::uint16_t>(entries_.size()));
    PutLittleEndian16(record + 10, static_cast<std::uint16_t>(entries_.size()));
    PutLittleEndian32(record + 12, static_cast<std::uint32_t>(end - start));
    PutLittleEndian32(record + 16, static_cast<std::uint32_t>(start));
    out.Write(record, sizeof record);
    stream_.reset();
}

void ZipFileWriterImpl::EndCreate() { WriteCentralDirectory(); }

// Dropping the source as well means that EndCreate carries nothing over, leaving only entries
// added after this call.
void CloneZipFileWriterImpl::Clear() {
    ZipFileWriterImpl::Clear();
    source_ = nullptr;
    deletedNames_.clear();
}

// The name may belong to an entry added in this session, to one in the source, or to both. The
// source archive isn't touched; the name is only remembered so that EndCreate skips it.
void CloneZipFileWriterImpl::DeleteSubFile(const std::string& name) {
    ZipFileWriterImpl::DeleteSubFile(name);
    if (source_ && source_->FileExists(name)) deletedNames_.insert(name);
}

// Copies header, name, extra field and data as raw bytes, without inflating them, so CRC-32 and
// sizes stay valid and only the offset changes.
void CloneZipFileWriterImpl::CarryOver(const ZipEntry& entry) {
    ReadStream* source = source_->ArchiveStream();
    if (!source) throw ZippyException("I/O Error");
    CheckRoomForEntry(entry.name);
    std::uint32_t newOffset = static_cast<std::uint32_t>(stream_->Mark());
    source->Seek(static_cast<std::int32_t>(entry.localHeaderOffset), Stream::kFromStart);

    std::uint8_t header[kLocalHeaderSize];
    if (source->ReadBytes(header, sizeof header) != sizeof header) throw ZippyException("I/O Error");
    // Name and extra lengths come from the local header just read, since its extra field may
    // differ in length from the central one. Lengths 5 and 10 with 2000 data bytes give 2015,
    // copied as blocks of 1024 and 991. The 64-bit sum can't wrap.
    std::uint64_t remaining = static_cast<std::uint64_t>(LittleEndian16(header + 26)) + LittleEndian16(header + 28) +
                              entry.compressedSize;
    if (stream_->WriteBytes(header, sizeof header) != sizeof header) throw ZippyException("I/O Error");
    std::uint8_t block[1024];
    while (remaining > 0) {
        auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining, sizeof block));
        if (source->ReadBytes(block, want) != want) throw ZippyException("I/O Error");
        if (stream_->WriteBytes(block, want) != want) throw ZippyException("I/O Error");
        remaining -= want;
    }
    ZipEntry copy = entry;
    copy.localHeaderOffset = newOffset;
    AppendEntry(std::move(copy));
}

void CloneZipFileWriterImpl::EndCreate() {
    if (source_ && stream_ && !entryOpen_ && !entryFailed_) {
        // CarryOver appends to entries_ during the loop, so the count is fixed beforehand and
        // source entries are compared only with those added by the caller.
        const std::size_t added = entries_.size();
        for (const ZipEntry& entry : source_->Entries()) {
            bool replaced = false;
            std::size_t i = 0;
            for (auto it = entries_.begin(); i < added; ++it, ++i) {
                if (*it == entry.name) {
                    replaced = true;
                    break;
                }
            }
            if (replaced || deletedNames_.count(entry.name)) continue;
            CarryOver(entry);
        }
    }
    ZipFileWriterImpl::EndCreate();
}

ClientStreamWriter::ClientStreamWriter(ZipFileWriterImpl* writer, SmartPtr<WriteStream> target,
                                       ZipOutputStream* deflater)
    : writer_(writer), target_(std::move(target)), deflater_(deflater), crc_(crc32(0, nullptr, 0)) {}

// The order matters: Finish pushes out the last compressed bytes, which FinalizeStream then counts
// from the stream position. No exception may leave a destructor, so a failure is kept as a mark on
// the writer that makes EndCreate throw.
ClientStreamWriter::~ClientStreamWriter() {
    try {
        // The deflater flushes its remaining output into the archive before the header is patched.
        if (deflater_) deflater_->Finish();
        target_.reset();
        if (failed_) writer_->MarkEntryFailed();
        writer_->FinalizeStream(count_, crc_);
    } catch (...) {
        writer_->MarkEntryFailed();
    }
}

std::uint32_t ClientStreamWriter::WriteBytes(const void* bytes, std::uint32_t count) {
    if (count == 0) return 0;
    // Sizes are 32-bit fields: a larger entry would be recorded with its size wrapped around.
    if (static_cast<std::uint64_t>(count_) + count > UINT32_MAX) {
        failed_ = true;
        throw ZippyException("Entry too large for a zip archive");
    }
    try {
        if (target_->WriteBytes(bytes, count) < count) throw ZippyException("I/O error: Write failure");
    } catch (...) {
        failed_ = true;
        throw;
    }
    // Checksum and count advance only after the target took the bytes, and both describe the
    // uncompressed data, also when deflating.
    crc_ = crc32(crc_, static_cast<const Bytef*>(bytes), count);
    count_ += count;
    return count;
}

}  // namespace kpx::zippy
