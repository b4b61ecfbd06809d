/*
 * Tests the zip reader against archives that the library's own writer builds in memory. Most tests
 * make a sound archive, patch bytes at known header offsets, and check at which stage the reader
 * objects: when the archive is opened, when an entry stream is opened, or when an entry is
 * verified after reading. The offsets assume an archive comment of zero length, so the end record
 * is the last 22 bytes, and its field at offset 16 leads to the central directory. Others cover
 * look-up, enumeration, seeking and closing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/Classes/model/zippy/impl/tests/memory_streams.h"
#include "framework/Classes/model/zippy/impl/zip_file_reader.h"
#include "framework/Classes/model/zippy/impl/zip_file_writer.h"
#include "framework/Classes/model/zippy/impl/zippy_exception.h"

namespace kpx::zippy {
namespace {

using testing::Bytes;
using testing::MemoryReadStream;
using testing::MemoryWriteStream;
using testing::U16;
using testing::U32;

std::vector<std::uint8_t> Archive(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries,
                                  bool compress = false) {
    SmartPtr<MemoryWriteStream> sink(new MemoryWriteStream);
    SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
    writer->BeginCreate(sink);
    for (const auto& [name, data] : entries) {
        // The entry stream is released at the end of each pass. That has to happen before the next
        // AddSubStream, since the writer hands out one entry stream at a time.
        SmartPtr<WriteStream> entry = writer->AddSubStream(name, compress, 4, 0, nullptr, 0, nullptr, 0);
        if (!data.empty()) entry->WriteBytes(data.data(), static_cast<std::uint32_t>(data.size()));
    }
    writer->EndCreate();
    return sink->bytes;
}

// Gives a null pointer when Open refuses the bytes, so tests can check the result as a boolean.
SmartPtr<IZipFileReader> OpenReader(std::vector<std::uint8_t> bytes) {
    SmartPtr<IZipFileReader> reader = CreateZipFileReader();
    if (!reader->Open(SmartPtr<ReadStream>(new MemoryReadStream(std::move(bytes))))) return {};
    return reader;
}

// Stops at the first read that returns 0. Damaged deflate data ends the same way as a complete
// entry, so the caller must compare the bytes or call VerifyIntact to tell them apart.
std::vector<std::uint8_t> ReadAll(ReadStream& in, std::uint32_t chunk = 100) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(chunk);
    while (std::uint32_t got = in.ReadBytes(buffer.data(), chunk)) out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    return out;
}

std::vector<std::uint8_t> WithComment(std::vector<std::uint8_t> archive, std::size_t commentLength,
                                      std::size_t declared) {
    // Expects an archive without a comment, whose end record is its last 22 bytes. The comment
    // length sits at offset 20 of that record, low byte first: 65513 is stored as E9 FF. The
    // declared length is separate from the appended one so that a test can make them disagree.
    std::size_t end = archive.size() - 22;
    archive[end + 20] = static_cast<std::uint8_t>(declared);
    archive[end + 21] = static_cast<std::uint8_t>(declared >> 8);
    archive.resize(archive.size() + commentLength, 'c');
    return archive;
}

TEST(ZipReader, RejectsWhatItCannotRead) {
    const std::vector<std::uint8_t> good = Archive({{"a", Bytes("alpha")}});
    std::vector<std::uint8_t> prefixed = Bytes("#!/bin/sh\n");
    prefixed.insert(prefixed.end(), good.begin(), good.end());
    std::vector<std::uint8_t> split = good;
    // Offset 8 holds the number of entries on this disk and offset 10 the total. Changing the
    // first alone makes them differ, as in an archive spread over several disks.
    split[split.size() - 22 + 8] = 2;
    std::vector<std::uint8_t> badCentral = good;
    // Offset 16 of the end record holds the start of the central directory, so this hits the first
    // signature byte of the first central header.
    badCentral[U32(good, good.size() - 22 + 16)] = 'X';
    std::vector<std::uint8_t> badMethod = good;
    // Offset 10 of a central header is the compression method. The writer produces 0 for stored
    // and 8 for deflated entries, and 12 is neither.
    badMethod[U32(good, good.size() - 22 + 16) + 10] = 12;
    std::vector<std::uint8_t> directoryPastTheEnd = good;
    // The good archive has 105 bytes: 36 for the local header, name and data, 47 for the directory
    // and 22 for the end record. Its directory offset is 36, and the patch turns that into 240.
    directoryPastTheEnd[directoryPastTheEnd.size() - 22 + 16] = 0xF0;
    std::vector<std::uint8_t> truncatedDirectory = good;
    // Both counts are raised together so that they agree and the archive does not look split. The
    // reader has to notice that a second central header is not there.
    truncatedDirectory[truncatedDirectory.size() - 22 + 8] = 2;
    truncatedDirectory[truncatedDirectory.size() - 22 + 10] = 2;

    struct Case { const char* what; std::vector<std::uint8_t> bytes; bool opens; };
    // The comment limit follows from the record and its comment together: 22 + 65513 = 65535 is
    // accepted, 22 + 65514 = 65536 is refused. In the mismatch case one byte lies beyond the
    // declared comment, so the record does not end where the data ends.
    const Case cases[] = {
        {"empty", {}, false},
        {"one byte", {0x50}, false},
        {"not PK", Bytes("this is not a zip archive at all, not even close"), false},
        {"archive behind a prefix", prefixed, false},
        {"no end record", std::vector<std::uint8_t>(good.begin(), good.end() - 22), false},
        {"split archive", split, false},
        {"bad central signature", badCentral, false},
        {"unknown method", badMethod, false},
        {"directory past the end", directoryPastTheEnd, false},
        {"fewer central headers than counted", truncatedDirectory, false},
        {"longest comment", WithComment(good, 65513, 65513), true},
        {"comment too long", WithComment(good, 65514, 65514), false},
        {"comment length that does not reach the end", WithComment(good, 10, 9), false},
        {"good", good, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmartPtr<IZipFileReader> reader = CreateZipFileReader();
        EXPECT_EQ(reader->Open(SmartPtr<ReadStream>(new MemoryReadStream(c.bytes))), c.opens);
        // A refused Open must leave no entries behind, even if the directory was partly read
        // before the fault was found.
        EXPECT_EQ(reader->GetFileCount(), c.opens ? 1u : 0u);
    }
}

TEST(ZipReader, EndSignatureInsideTheDataIsNotTakenForTheRecord) {
    // An entry whose data ends with an end-record look-alike, right before the real directory.
    std::vector<std::uint8_t> fake = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The look-alike claims nine entries and an empty comment, but the real directory follows it.
    // A count of 1 shows that the real end record was used.
    SmartPtr<IZipFileReader> reader = OpenReader(Archive({{"x", fake}}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetFileCount(), 1u);
}

TEST(ZipReader, SignatureSplitAcrossTailChunksIsFound) {
    // Comments of every length around the 61-byte chunk stride put the signature at every chunk offset.
    const std::vector<std::uint8_t> good = Archive({{"a", Bytes("alpha")}});
    // 200 lengths cover more than three strides of 61 bytes, so the signature also falls across
    // the border between two chunks.
    for (std::size_t comment = 0; comment < 200; ++comment) {
        SCOPED_TRACE(comment);
        EXPECT_TRUE(OpenReader(WithComment(good, comment, comment)));
    }
}

TEST(ZipReader, LookUps) {
    SmartPtr<IZipFileReader> reader = OpenReader(Archive({{"a", Bytes("first")}, {"b", Bytes("bee")}, {"c", Bytes("second")}}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetFileCount(), 3u);
    EXPECT_TRUE(reader->FileExists("b"));
    EXPECT_FALSE(reader->FileExists("d"));
    IZipFileReader::Data data;
    ASSERT_TRUE(reader->GetFileData("a", data));
    EXPECT_EQ(data.uncompressedSize, 5u);
    // An absent extra field or comment is reported as a null pointer with length 0, so callers
    // must check before using the pointer.
    EXPECT_EQ(data.extra, nullptr);
    EXPECT_EQ(data.extraLength, 0u);
    EXPECT_EQ(data.comment, nullptr);
    EXPECT_FALSE(reader->GetFileData("d", data));

    std::string name = "unchanged";
    // An index equal to the count is out of range and must leave the caller's name as it was. The
    // data argument may be null when the name alone is wanted, as in the next call.
    EXPECT_FALSE(reader->GetNthFile(3, name, &data));
    EXPECT_EQ(name, "unchanged");
    ASSERT_TRUE(reader->GetNthFile(2, name, nullptr));
    EXPECT_EQ(name, "c");

    SmartPtr<ReadStream> first = reader->OpenSubStream("a");
    ASSERT_TRUE(first);
    EXPECT_EQ(ReadAll(*first), Bytes("first"));
    EXPECT_FALSE(reader->OpenSubStream("b")) << "one entry stream at a time";
    // Releasing the stream is what frees the reader for the next entry. Reading it to its end was
    // not enough, as the refusal above shows.
    first.reset();
    EXPECT_FALSE(reader->OpenNthSubStream(3));
    EXPECT_FALSE(reader->OpenSubStream("missing"));
    SmartPtr<ReadStream> third = reader->OpenNthSubStream(2);
    ASSERT_TRUE(third);
    EXPECT_EQ(ReadAll(*third), Bytes("second"));
}

TEST(ZipReader, EnumerateWalksInOrderAndStops) {
    SmartPtr<IZipFileReader> reader = OpenReader(Archive({{"a", {}}, {"b", {}}, {"c", {}}}));
    struct Collect : IZipFileReader::Enumerator {
        std::vector<std::string> names;
        std::size_t stopAfter = 99;
        // The entry is recorded before the decision to stop, so the one that returns false is
        // still listed. With stopAfter = 2, "a" gives 1 < 2 and goes on, "b" gives 2 < 2 and
        // stops, and "c" is not visited.
        bool Process(const std::string& name, const IZipFileReader::Data&) override {
            names.push_back(name);
            return names.size() < stopAfter;
        }
    };
    Collect all;
    reader->Enumerate(all);
    EXPECT_EQ(all.names, (std::vector<std::string>{"a", "b", "c"}));
    Collect two;
    two.stopAfter = 2;
    reader->Enumerate(two);
    EXPECT_EQ(two.names, (std::vector<std::string>{"a", "b"}));
}

TEST(ZipReader, SeekingAStoredEntry) {
    // The first entry takes 30 + 3 + 7 = 40 bytes, so the data of "s" starts at byte 71 of the
    // archive. Positions must nevertheless count from the start of the entry.
    SmartPtr<IZipFileReader> reader = OpenReader(Archive({{"pad", Bytes("xxxxxxx")}, {"s", Bytes("0123456789")}}));
    SmartPtr<ReadStream> in = reader->OpenSubStream("s");
    char c = 0;
    struct Case { std::int32_t offset; Stream::Origin origin; std::int32_t position; };
    // For an entry stream a positive offset from the end counts backwards: 10 - 5 = 5. The memory
    // streams add the offset instead. Targets outside the entry are clamped to 0 or 10.
    const Case cases[] = {
        {5, Stream::kFromEnd, 5},
        {3, Stream::kFromStart, 3},
        {2, Stream::kFromCurrent, 5},
        {-100, Stream::kFromCurrent, 0},
        {100, Stream::kFromStart, 10},
        {0, Stream::kFromEnd, 10},
    };
    for (const Case& k : cases) {
        in->Seek(k.offset, k.origin);
        EXPECT_EQ(in->Mark(), k.position);
        if (k.position < 10) {
            ASSERT_EQ(in->ReadBytes(&c, 1), 1u);
            EXPECT_EQ(c, '0' + k.position);
            // Undoes the one-byte read so that a following kFromCurrent case starts from the
            // position just checked: 3, then 3 + 2 = 5, then 5 - 100 clamped to 0.
            in->Seek(-1, Stream::kFromCurrent);
        } else {
            EXPECT_EQ(in->ReadBytes(&c, 1), 0u);
        }
    }
}

TEST(ZipReader, SeekingADeflatedEntryThrows) {
    SmartPtr<IZipFileReader> reader = OpenReader(Archive({{"d", testing::SampleBytes(3000)}}, true));
    SmartPtr<ReadStream> in = reader->OpenSubStream("d");
    EXPECT_THROW(in->Seek(5, Stream::kFromStart), ZippyException);
}

TEST(ZipReader, DeflatedEntriesReadBackAndVerify) {
    const std::vector<std::uint8_t> data = testing::SampleBytes(300000);
    SmartPtr<IZipFileReader> reader = OpenReader(Archive({{"big", data}, {"empty", {}}}, true));
    for (std::uint32_t chunk : {1u, 1024u, 65536u}) {
        // The stream lives for one pass of the loop, which lets the next pass open the same entry
        // again from its start.
        SmartPtr<ReadStream> in = reader->OpenSubStream("big");
        EXPECT_EQ(ReadAll(*in, chunk), data);
        // VerifyIntact belongs to the concrete entry stream and not to ReadStream, hence the cast.
        // It is called once the entry has been read to its end.
        EXPECT_NO_THROW(static_cast<ClientStreamReader*>(in.get())->VerifyIntact());
    }
    SmartPtr<ReadStream> empty = reader->OpenSubStream("empty");
    EXPECT_TRUE(ReadAll(*empty).empty());
    EXPECT_NO_THROW(static_cast<ClientStreamReader*>(empty.get())->VerifyIntact());
}

TEST(ZipReader, LocalHeadersWithoutSizesReadFromTheDirectory) {
    std::vector<std::uint8_t> archive = Archive({{"s", Bytes("stored data")}});
    // Clears the CRC at offset 14, the compressed size at 18 and the uncompressed size at 22. The
    // range stops before 26, where the name length starts, because the reader still needs it to
    // find the data.
    std::fill(archive.begin() + 14, archive.begin() + 26, 0);
    SmartPtr<IZipFileReader> reader = OpenReader(archive);
    SmartPtr<ReadStream> in = reader->OpenSubStream("s");
    EXPECT_EQ(ReadAll(*in), Bytes("stored data"));
}

// Renames the entry at `index` in both its local and its central header (same length).
void Rename(std::vector<std::uint8_t>& archive, int index, const std::string& name) {
    std::size_t central = U32(archive, archive.size() - 22 + 16);
    // Each central header is 46 fixed bytes followed by name, extra field and comment, whose
    // lengths stand at offsets 28, 30 and 32.
    for (int i = 0; i < index; ++i) central += 46 + U16(archive, central + 28) + U16(archive, central + 30) + U16(archive, central + 32);
    // The name is overwritten in place, so a different length would run into the bytes behind it.
    // On a mismatch this leaves Rename before anything is changed.
    ASSERT_EQ(U16(archive, central + 28), name.size());
    // Offset 42 of the central header gives the local header, where the name starts after 30 fixed
    // bytes. Both copies are changed so that the duplicate is the sole fault in the archive.
    std::size_t local = U32(archive, central + 42);
    std::copy(name.begin(), name.end(), archive.begin() + central + 46);
    std::copy(name.begin(), name.end(), archive.begin() + local + 30);
}

TEST(ZipReader, DuplicateNamesRefuseTheArchive) {
    // Other tools take the last of two copies and this reader would take the first: one container,
    // two documents. None is opened.
    const struct { const char* what; int index; std::string name; } cases[] = {
        {"same name", 2, "aa"},
        {"same name, next to each other", 1, "aa"},
        {"first and last", 0, "cc"},
        {"equal up to a NUL", 1, std::string("a\0", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> archive = Archive({{"a", Bytes("first")}, {"aa", Bytes("a")}, {"bb", Bytes("b")}, {"cc", Bytes("last")}});
        // The added 1 skips the one-letter entry "a", since the new names have two bytes. Index 2
        // turns "cc" into "aa", index 1 turns "bb" into "aa" right after the existing one, and
        // index 0 turns "aa" into "cc". In the last case "bb" becomes an "a" with a NUL, which
        // counts as equal to "a".
        Rename(archive, c.index + 1, c.name);
        EXPECT_FALSE(OpenReader(archive));
    }
    EXPECT_TRUE(OpenReader(Archive({{"a", {}}, {"aa", {}}, {"A", {}}}))) << "names differing in case or length are distinct";
}

TEST(ZipReader, SizesComeFromTheDirectoryAndMustAgreeWithTheLocalHeader) {
    const std::vector<std::uint8_t> data = testing::SampleBytes(1000, 3);
    // Stores v with the low byte first, as zip headers do: 999, or 0x3E7, becomes E7 03 00 00.
    auto patch32 = [](std::vector<std::uint8_t>& a, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) a[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    struct Case { const char* what; bool compress; std::function<void(std::vector<std::uint8_t>&)> damage; bool opens; };
    // The single entry puts its local header at byte 0, with the compressed size at 18 and the
    // uncompressed size at 22. The central header has them at 20 and 24. Flipping the lowest bit
    // of 1000 gives 1001, enough for a mismatch. Zero in the local header counts as not recorded
    // there and is accepted.
    const Case cases[] = {
        {"local uncompressed huge", false, [&](auto& a) { patch32(a, 22, 0xFFFFFFF0); }, false},
        {"local compressed huge", false, [&](auto& a) { patch32(a, 18, 0xFFFFFFF0); }, false},
        {"local sizes larger by one", false, [&](auto& a) { a[22] ^= 1; a[18] ^= 1; }, false},
        {"deflated, local uncompressed differs", true, [&](auto& a) { patch32(a, 22, 999); }, false},
        {"central size smaller", true, [](auto& a) { a[U32(a, a.size() - 22 + 16) + 24] ^= 1; }, false},
        {"central compressed size differs", false, [](auto& a) { a[U32(a, a.size() - 22 + 16) + 20] ^= 1; }, false},
        {"local sizes left at zero", true, [&](auto& a) { patch32(a, 18, 0); patch32(a, 22, 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> archive = Archive({{"e", data}}, c.compress);
        c.damage(archive);
        SmartPtr<IZipFileReader> reader = OpenReader(archive);
        // Opening the archive does not compare the two headers. The disagreement shows up when the
        // entry is opened, which then gives a null stream.
        ASSERT_TRUE(reader) << "the directory itself is sound";
        SmartPtr<ReadStream> in = reader->OpenSubStream("e");
        ASSERT_EQ(static_cast<bool>(in), c.opens);
        if (in) {
            EXPECT_EQ(ReadAll(*in), data);
        }
    }
}

TEST(ZipReader, DamageIsCaughtOnlyByVerification) {
    const std::vector<std::uint8_t> data = testing::SampleBytes(40000, 5);
    struct Case { const char* what; bool compress; std::function<void(std::vector<std::uint8_t>&)> damage; };
    // With a one-letter name the entry data starts at byte 31. Bytes 60 to 89 therefore lie inside
    // the deflated data, and byte 100 is byte 69 of the stored data. The third case leaves the
    // data whole and changes the expected CRC, at offset 16 of the central header.
    const Case cases[] = {
        {"deflated bytes flipped", true, [](auto& a) { for (int i = 60; i < 90; ++i) a[i] ^= 0x5A; }},
        {"stored byte flipped", false, [](auto& a) { a[100] ^= 1; }},
        {"central CRC wrong", false, [](auto& a) { a[U32(a, a.size() - 22 + 16) + 16] ^= 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> archive = Archive({{"e", data}}, c.compress);
        c.damage(archive);
        SmartPtr<IZipFileReader> reader = OpenReader(archive);
        ASSERT_TRUE(reader);
        SmartPtr<ReadStream> in = reader->OpenSubStream("e");
        ASSERT_TRUE(in);
        // Reading does not report damage, so code that trusts the bytes must call VerifyIntact
        // after the last read.
        EXPECT_NO_THROW(ReadAll(*in));
        EXPECT_THROW(static_cast<ClientStreamReader*>(in.get())->VerifyIntact(), ZipIntegrityException);
    }
}

TEST(ZipReader, CloseForgetsEverything) {
    SmartPtr<IZipFileReader> reader = OpenReader(Archive({{"a", Bytes("alpha")}}));
    reader->Close();
    EXPECT_EQ(reader->GetFileCount(), 0u);
    // Index 0 was valid before Close, so this checks that the directory is dropped and not merely
    // the count.
    EXPECT_FALSE(reader->OpenNthSubStream(0));
}

}  // namespace
}  // namespace kpx::zippy
