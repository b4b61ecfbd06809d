/*
 * Tests the layers below the archive format: the deflating and inflating streams, the exact-count
 * helpers, stream copying and file streams. Data is usually deflated into memory and inflated
 * again, by the library and by zlib directly, so a fault shared by both library halves cannot
 * hide. Other tests damage or cut the data, or use a target with little room, to pin down which
 * failures are thrown and which appear as short reads or a false result. The file tests create
 * their files below DORVO_HOME.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "framework/Classes/model/zippy/impl/file_streams.h"
#include "framework/Classes/model/zippy/impl/stream_helpers.h"
#include "framework/Classes/model/zippy/impl/tests/memory_streams.h"
#include "framework/Classes/model/zippy/impl/zip_streams.h"
#include "framework/Classes/model/zippy/impl/zippy_exception.h"

namespace kpx::zippy {
namespace {

using testing::Bytes;
using testing::MemoryReadStream;
using testing::MemoryWriteStream;

// DORVO_HOME must be set to an existing, writable directory before these tests run.
std::string HomePath(const std::string& name) { return std::string(std::getenv("DORVO_HOME")) + "/" + name; }

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& input, int level,
                                  std::size_t writeChunk = 1000) {
    SmartPtr<MemoryWriteStream> sink(new MemoryWriteStream);
    {
        // The inner block matters: releasing the deflater writes out what it still holds and ends
        // the deflate stream. Reading the sink before that would give incomplete data.
        SmartPtr<ZipOutputStream> deflater(new ZipOutputStream(sink, level));
        for (std::size_t at = 0; at < input.size(); at += writeChunk) {
            auto n = static_cast<std::uint32_t>(std::min(writeChunk, input.size() - at));
            EXPECT_EQ(deflater->WriteBytes(input.data() + at, n), n);
        }
    }
    return sink->bytes;
}

// The read size of 777 differs from the write size of 1000 in Deflate, so reads do not line up
// with the writes that made the data.
std::vector<std::uint8_t> InflateAll(std::vector<std::uint8_t> compressed, std::uint32_t readSize = 777) {
    SmartPtr<ZipInputStream> inflater = OpenZipInputStream(SmartPtr<ReadStream>(new MemoryReadStream(std::move(compressed))));
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> chunk(readSize);
    while (std::uint32_t got = inflater->ReadBytes(chunk.data(), readSize)) out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    return out;
}

TEST(ZipStreams, DeflatingNothingWritesACompleteEmptyStream) {
    // With no input the write loop does not run, so the whole output comes from releasing the
    // deflater.
    std::vector<std::uint8_t> compressed = Deflate({}, 4);
    ASSERT_FALSE(compressed.empty());
    std::vector<std::uint8_t> inflated;
    EXPECT_TRUE(testing::RawInflate(compressed.data(), compressed.size(), inflated));
    EXPECT_TRUE(inflated.empty());
}

TEST(ZipStreams, RoundTripAtEveryLevelThroughBothInflaters) {
    const std::vector<std::uint8_t> input = testing::SampleBytes(200000);
    for (int level : {-1, 0, 1, 4, 6, 9}) {
        SCOPED_TRACE(level);
        std::vector<std::uint8_t> compressed = Deflate(input, level);
        std::vector<std::uint8_t> independent;
        ASSERT_TRUE(testing::RawInflate(compressed.data(), compressed.size(), independent));
        EXPECT_EQ(independent, input);
        EXPECT_EQ(InflateAll(compressed), input);
        // Level 0 stores without compressing, so the size check does not apply to it. Level -1
        // selects zlib's default and is left out of the check too.
        if (level > 0) {
            EXPECT_LT(compressed.size(), input.size() / 2);
        }
    }
}

TEST(ZipStreams, InflaterReportsBytesProducedAndStreamEnd) {
    const std::vector<std::uint8_t> input = Bytes("hello hello hello hello");
    SmartPtr<ZipInputStream> inflater = OpenZipInputStream(SmartPtr<ReadStream>(new MemoryReadStream(Deflate(input, 9))));
    std::uint8_t buffer[64];
    EXPECT_EQ(inflater->ReadBytes(buffer, 5), 5u);
    // Mark counts the inflated bytes handed out, not the compressed bytes taken in. Of the 23
    // input bytes 5 are read here, so the next read asks for 64 and gets 18.
    EXPECT_EQ(inflater->Mark(), 5);
    EXPECT_FALSE(inflater->ReachedStreamEnd());
    EXPECT_EQ(inflater->ReadBytes(buffer, 64), input.size() - 5);
    EXPECT_TRUE(inflater->ReachedStreamEnd());
    // Reading past the end gives 0 and no exception, which is what the read loops in these tests
    // rely on.
    EXPECT_EQ(inflater->ReadBytes(buffer, 64), 0u);
    EXPECT_THROW(inflater->Seek(3, Stream::kFromStart), ZippyException);
    EXPECT_THROW(inflater->Seek(0, Stream::kFromEnd), ZippyException);
}

TEST(ZipStreams, DamagedDeflateDataEndsEarlyWithoutException) {
    const std::vector<std::uint8_t> input = testing::SampleBytes(50000, 7);
    std::vector<std::uint8_t> compressed = Deflate(input, 4);
    // XOR with a nonzero value changes each of the 40 bytes. The first 20 stay whole, so the
    // inflater begins normally and meets the damage on the way.
    for (std::size_t i = 20; i < 60; ++i) compressed[i] ^= 0xA5;
    SmartPtr<ZipInputStream> inflater = OpenZipInputStream(SmartPtr<ReadStream>(new MemoryReadStream(compressed)));
    // The buffer has exactly the size of the input. Each read asks for the room that is left, so
    // the loop cannot run past the buffer.
    std::vector<std::uint8_t> buffer(input.size());
    std::uint32_t total = 0;
    EXPECT_NO_THROW({
        while (std::uint32_t got = inflater->ReadBytes(buffer.data() + total, static_cast<std::uint32_t>(buffer.size() - total))) total += got;
    });
    EXPECT_LT(total, input.size());
    EXPECT_FALSE(inflater->ReachedStreamEnd());
    // The failure lasts: a later read with room in the buffer does not start inflating again.
    EXPECT_EQ(inflater->ReadBytes(buffer.data(), 10), 0u);
}

TEST(ZipStreams, TruncatedDeflateDataNeverReachesStreamEnd) {
    const std::vector<std::uint8_t> input = testing::SampleBytes(50000, 3);
    std::vector<std::uint8_t> compressed = Deflate(input, 4);
    compressed.resize(compressed.size() / 2);
    SmartPtr<ZipInputStream> inflater = OpenZipInputStream(SmartPtr<ReadStream>(new MemoryReadStream(compressed)));
    std::vector<std::uint8_t> buffer(1024);
    // A read of 0 bytes ends this loop for a finished stream and for a truncated one alike.
    // ReachedStreamEnd is what tells them apart.
    while (inflater->ReadBytes(buffer.data(), 1024)) {}
    EXPECT_FALSE(inflater->ReachedStreamEnd());
}

TEST(ZipStreams, OutputStreamRefusesSeekAndMark) {
    SmartPtr<ZipOutputStream> deflater(new ZipOutputStream(SmartPtr<WriteStream>(new MemoryWriteStream), 4));
    EXPECT_THROW(deflater->Seek(0, Stream::kFromStart), ZippyException);
    EXPECT_THROW(deflater->Mark(), ZippyException);
}

TEST(ZipStreams, OutputStreamNoticesATargetThatTakesTooFewBytes) {
    // At level 0 the bytes leave the deflater as they are, overflowing a 100-byte target.
    const std::vector<std::uint8_t> input = testing::SampleBytes(200000);
    SmartPtr<ZipOutputStream> deflater(new ZipOutputStream(SmartPtr<WriteStream>(new MemoryWriteStream(100)), 0));
    EXPECT_THROW(deflater->WriteBytes(input.data(), static_cast<std::uint32_t>(input.size())), ZippyException);

    // At level 9 the 500 bytes wait inside the deflater, so this write meets no error. The 3-byte
    // target is first overrun when Finish pushes the data out, which means a caller who needs to
    // know must call Finish.
    SmartPtr<ZipOutputStream> small(new ZipOutputStream(SmartPtr<WriteStream>(new MemoryWriteStream(3)), 9));
    small->WriteBytes(input.data(), 500);
    EXPECT_THROW(small->Finish(), ZippyException);
}

TEST(ZipStreams, ReadUint32IsLittleEndian) {
    ZipReadStreamHelper in(SmartPtr<ReadStream>(new MemoryReadStream({0x50, 0x4B, 0x05, 0x06, 0x01})));
    EXPECT_EQ(in.ReadUint32(), 0x06054B50u);
    // One byte is left of the five. A short read has to throw here and not return a number made of
    // partial data.
    EXPECT_THROW(in.ReadUint32(), ZippyException);
}

TEST(ZipStreams, ExactCountHelpersThrowOnShortness) {
    std::vector<char> four(4);
    MemoryReadStream shortSource({1, 2, 3});
    // Three bytes cannot fill a buffer of four. A short read that a plain stream reports by its
    // count becomes an exception in the helper.
    EXPECT_THROW(ReadBufferNoFail(&shortSource, four), ZippyException);
    ZipWriteStreamHelper out(SmartPtr<WriteStream>(new MemoryWriteStream(2)));
    // The first value fills the two-byte target exactly, which is still a success. The second
    // finds no room.
    EXPECT_NO_THROW(out.WriteUint16(7));
    EXPECT_THROW(out.WriteUint16(7), ZippyException);
}

TEST(ZipStreams, CopyStreamToStream) {
    MemoryWriteStream sink;
    EXPECT_FALSE(CopyStreamToStream(nullptr, &sink));
    MemoryReadStream source(testing::SampleBytes(5000));
    EXPECT_FALSE(CopyStreamToStream(&source, nullptr));
    EXPECT_EQ(source.Mark(), 0) << "nothing read when the target is missing";

    std::string empty = HomePath("empty");
    std::ofstream(empty).close();
    SmartPtr<FileReadStream> file = OpenFileReadStream(empty.c_str());
    // An empty source is a successful copy of nothing, unlike a missing source, which gives false.
    EXPECT_TRUE(CopyStreamToStream(file.get(), &sink));
    EXPECT_TRUE(sink.bytes.empty());

    // The source can be used again because the refused copy above left it at position 0.
    EXPECT_TRUE(CopyStreamToStream(&source, &sink));
    EXPECT_EQ(sink.bytes, testing::SampleBytes(5000));

    MemoryReadStream again(testing::SampleBytes(5000));
    MemoryWriteStream tooSmall(3000);
    // A target that fills up is reported by the return value, not by an exception. The first 3000
    // bytes may already be there, so false does not mean that the target is untouched.
    EXPECT_FALSE(CopyStreamToStream(&again, &tooSmall));
}

TEST(ZipStreams, FileStreams) {
    EXPECT_THROW(OpenFileReadStream(nullptr), std::runtime_error);
    EXPECT_THROW(OpenFileReadStream(HomePath("missing").c_str()), std::runtime_error);
    EXPECT_THROW(OpenFileWriteStream(HomePath("no/such/folder/x").c_str()), std::runtime_error);

    std::string path = HomePath("f");
    // The old text is longer than the six bytes written below, so leftovers would show if opening
    // did not empty the file.
    std::ofstream(path) << "old contents that must go";
    {
        SmartPtr<FileWriteStream> out = OpenFileWriteStream(path.c_str());
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << "emptied at once";
        EXPECT_EQ(out->WriteBytes("abcdef", 6), 6u);
        // Moves back over "cd" and replaces it, giving "abXYef". The length stays 6, which the
        // seek to the end then confirms.
        out->Seek(2, Stream::kFromStart);
        out->WriteBytes("XY", 2);
        out->Seek(0, Stream::kFromEnd);
        EXPECT_EQ(out->Mark(), 6);
        out->Close(true);
    }
    SmartPtr<FileReadStream> in = OpenFileReadStream(path.c_str());
    // The zeroed buffer is larger than the file, so the six bytes read are followed by a NUL and
    // can be compared as a string.
    char buffer[16] = {};
    EXPECT_EQ(in->ReadBytes(buffer, 16), 6u);
    EXPECT_STREQ(buffer, "abXYef");
    // File streams add the offset to the end, so -2 gives 6 - 2 = 4. A target before the start
    // throws, whereas the memory read stream clamps it to 0.
    in->Seek(-2, Stream::kFromEnd);
    EXPECT_EQ(in->Mark(), 4);
    EXPECT_THROW(in->Seek(-100, Stream::kFromStart), std::runtime_error);
}

TEST(ZipStreams, CloseReportsAFullDisk) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    SmartPtr<FileWriteStream> out = OpenFileWriteStream("/dev/full");
    // The bytes sit in the buffer; only the flush meets the full device.
    EXPECT_EQ(out->WriteBytes("abc", 3), 3u);
    // Close has to report this. WriteBytes has already claimed success, and a file lost to a full
    // disk would otherwise pass for a written one.
    EXPECT_THROW(out->Close(false), std::runtime_error);
}

}  // namespace
}  // namespace kpx::zippy
