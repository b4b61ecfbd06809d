/*
 * Wraps zlib's deflate and inflate as streams, each passing compressed bytes through a 1024-byte
 * buffer. The output side hands its buffer to the target when it is full and needs Finish to
 * complete the data; the input side refills from its source on demand and remembers whether it
 * ended or failed.
 */
#include "framework/Classes/model/zippy/impl/zip_streams.h"

#include "framework/Classes/model/zippy/impl/zippy_exception.h"

namespace kpx::zippy {

namespace {

// Returns null instead of throwing, because zlib is C code that expects a null pointer when memory
// runs out. The count is widened before multiplying.
voidpf ZipAlloc(voidpf, uInt items, uInt size) {
    return new (std::nothrow) unsigned char[static_cast<std::size_t>(items) * size];
}

void ZipFree(voidpf, voidpf address) {
    delete[] static_cast<unsigned char*>(address);
}

void PrepareStream(z_stream& stream) {
    stream.zalloc = ZipAlloc;
    stream.zfree = ZipFree;
    stream.opaque = nullptr;
    stream.data_type = Z_UNKNOWN;
}

// A negative value tells zlib to leave out its header and trailer, as zip entries require; 15
// stands for a 32 KB window. Both directions use it.
constexpr int kRawDeflateWindowBits = -15;
constexpr int kMemoryLevel = 8;

}  // namespace

ZipOutputStream::ZipOutputStream(SmartPtr<WriteStream> target, int level) : target_(std::move(target)) {
    PrepareStream(stream_);
    if (deflateInit2(&stream_, level, Z_DEFLATED, kRawDeflateWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw ZippyException("Failed to init flate library");
    }
    initialized_ = true;
    stream_.next_out = buffer_;
    stream_.avail_out = sizeof buffer_;
}

ZipOutputStream::~ZipOutputStream() {
    try {
        Finish();
    } catch (...) {
        // Destruction cannot report; callers that care call Finish themselves.
    }
    if (initialized_) deflateEnd(&stream_);
}

void ZipOutputStream::Seek(std::int32_t, Origin) { throw ZippyException("Zip streams aren't seekable"); }

std::int32_t ZipOutputStream::Mark() const { throw ZippyException("Zip streams can't tell position"); }

// Sends only the filled part: with 1000 of 1024 bytes still free, 24 go out. The buffer is then
// empty again, which WriteBytes and Finish rely on.
void ZipOutputStream::WriteOutBuffer() {
    std::uint32_t pending = static_cast<std::uint32_t>(sizeof buffer_ - stream_.avail_out);
    if (pending > 0 && target_->WriteBytes(buffer_, pending) < pending) {
        throw ZippyException("I/O error: Write failure");
    }
    stream_.next_out = buffer_;
    stream_.avail_out = sizeof buffer_;
}

std::uint32_t ZipOutputStream::WriteBytes(const void* bytes, std::uint32_t count) {
    if (finished_) throw ZippyException("Zip error");
    stream_.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    stream_.avail_in = count;
    while (stream_.avail_in > 0) {
        // deflate can't make progress without output space and would report an error, so a full
        // buffer is emptied first. Compressed bytes may stay buffered after the return.
        if (stream_.avail_out == 0) WriteOutBuffer();
        if (deflate(&stream_, Z_NO_FLUSH) != Z_OK) throw ZippyException("Zip error");
    }
    return count;
}

void ZipOutputStream::Finish() {
    if (finished_) return;
    // Set before the work, so that after a failure the destructor doesn't try again on a broken
    // stream.
    finished_ = true;
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    for (;;) {
        WriteOutBuffer();
        int result = deflate(&stream_, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END) throw ZippyException("Zip error");
        // A completely filled buffer means zlib may hold more output, so the loop empties it and
        // calls again. The last piece is written after the loop.
        if (result == Z_STREAM_END || stream_.avail_out != 0) break;
    }
    WriteOutBuffer();
}

ZipInputStream::ZipInputStream(SmartPtr<ReadStream> source) : source_(std::move(source)) {
    PrepareStream(stream_);
}

ZipInputStream::~ZipInputStream() {
    if (initialized_) inflateEnd(&stream_);
}

void ZipInputStream::Seek(std::int32_t offset, Origin origin) {
    if (offset != 0 || origin != kFromStart) throw ZippyException("Zip streams aren't seekable");
    // Nothing rewinds the source; the stream only forgets its inflate state.
    if (initialized_) inflateEnd(&stream_);
    stream_ = z_stream{};
    PrepareStream(stream_);
    initialized_ = ended_ = failed_ = false;
    produced_ = 0;
}

std::int32_t ZipInputStream::Mark() const { return static_cast<std::int32_t>(produced_); }

// Sets up inflate on the first call. Compressed input left over from one call stays in buffer_ for
// the next.
std::uint32_t ZipInputStream::ReadBytes(void* buffer, std::uint32_t count) {
    if (!initialized_) {
        stream_.next_in = buffer_;
        stream_.avail_in = 0;
        if (inflateInit2(&stream_, kRawDeflateWindowBits) != Z_OK) return 0;
        initialized_ = true;
    }
    if (ended_ || failed_ || count == 0) return 0;
    stream_.next_out = static_cast<Bytef*>(buffer);
    stream_.avail_out = count;
    while (stream_.avail_out > 0) {
        if (stream_.avail_in == 0) {
            stream_.next_in = buffer_;
            // A source that has run dry gives 0 bytes; inflate then reports that it can't
            // progress, which sets failed_ and ends the loop.
            stream_.avail_in = source_->ReadBytes(buffer_, sizeof buffer_);
        }
        int result = inflate(&stream_, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            ended_ = true;
            break;
        }
        if (result != Z_OK) {
            failed_ = true;
            break;
        }
    }
    // Bytes inflated before the end or an error are still returned: with 4096 requested and 1000
    // unfilled, the result is 3096.
    std::uint32_t produced = count - stream_.avail_out;
    produced_ += produced;
    return produced;
}

SmartPtr<ZipInputStream> OpenZipInputStream(SmartPtr<ReadStream> source) {
    return SmartPtr<ZipInputStream>(new ZipInputStream(std::move(source)));
}

}  // namespace kpx::zippy
