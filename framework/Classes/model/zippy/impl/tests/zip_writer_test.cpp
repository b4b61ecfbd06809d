/*
 * Tests the zip writer by building archives in memory and checking their bytes at the offsets the
 * format gives to each field. Entries pass one at a time from the writer through an entry stream
 * into a shared sink, and ending the archive adds the central directory and end record. Some tests
 * open the result with the library's reader or inflate it with zlib to confirm it from the other
 * side. Others check refusals: duplicate names, values too large for their fields, calls out of
 * order and sinks that run full. The last ones update an existing archive through a clone made by
 * the reader.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <ctime>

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

// An archive in progress. The sink stays reachable next to the writer, so tests can look at the
// bytes before and after the archive is ended. The constructor already calls BeginCreate, so tests
// must not call it again.
struct Written {
    SmartPtr<MemoryWriteStream> sink{new MemoryWriteStream};
    SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
    Written() { writer->BeginCreate(sink); }
    // The entry stream is released when Add returns, which completes the entry and allows the next
    // Add. An entry without data is released without a single write.
    void Add(const std::string& name, const std::vector<std::uint8_t>& data, bool compress = false, int level = -1) {
        SmartPtr<WriteStream> entry = writer->AddSubStream(name, compress, level, 0, nullptr, 0, nullptr, 0);
        if (!data.empty()) entry->WriteBytes(data.data(), static_cast<std::uint32_t>(data.size()));
    }
    std::vector<std::uint8_t> End() {
        writer->EndCreate();
        return sink->bytes;
    }
};

// Offsets of the parts of an archive, found by walking its end record and central directory.
struct CentralHeader {
    // Counted from the start of the archive to the header's signature.
    std::size_t at;
    std::string name;
};

// Needs an archive without a comment, because it takes the last 22 bytes as the end record. It
// does no checks and follows the count at offset 10 and the directory offset at 16 as they stand,
// so it suits archives a test has just written.
std::vector<CentralHeader> CentralHeaders(const std::vector<std::uint8_t>& archive) {
    std::size_t end = archive.size() - 22;
    std::size_t at = U32(archive, end + 16);
    std::vector<CentralHeader> result;
    for (int i = 0; i < U16(archive, end + 10); ++i) {
        std::uint16_t n = U16(archive, at + 28);
        result.push_back({at, std::string(archive.begin() + at + 46, archive.begin() + at + 46 + n)});
        // The next header starts after the 46 fixed bytes, the name, the extra field and the
        // comment. The one-letter "x" entry with 5 extra bytes and a 4-byte comment takes 56.
        at += 46 + n + U16(archive, at + 30) + U16(archive, at + 32);
    }
    return result;
}

TEST(ZipWriter, EmptyArchiveIsTheEndRecordAlone) {
    Written w;
    std::vector<std::uint8_t> archive = w.End();
    // Just the signature and 18 zero bytes: both counts, the directory size and offset, and the
    // comment length are all 0. The reader has to accept this as a valid archive without entries.
    const std::vector<std::uint8_t> expected = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(archive, expected);

    SmartPtr<IZipFileReader> reader = CreateZipFileReader();
    ASSERT_TRUE(reader->Open(SmartPtr<ReadStream>(new MemoryReadStream(archive))));
    EXPECT_EQ(reader->GetFileCount(), 0u);
}

TEST(ZipWriter, StoredEntryHeadersAndData) {
    Written w;
    const std::vector<std::uint8_t> data = Bytes("hello, zip");
    // The name has 12 bytes and the data 10. The name therefore runs from 30 to 42, the data to
    // 52, the central header to 52 + 46 + 12 = 110, and the end record to 132.
    w.Add("dir/file.txt", data);
    std::vector<std::uint8_t> a = w.End();
    const std::uint32_t crc = crc32(0, data.data(), static_cast<uInt>(data.size()));

    EXPECT_EQ(U32(a, 0), 0x04034B50u);
    EXPECT_EQ(U16(a, 4), 20);
    // Bit 11 of the flags marks the name as UTF-8. It must be set in the central header as well,
    // which is checked further down.
    EXPECT_EQ(U16(a, 6), 0x0800);
    EXPECT_EQ(U16(a, 8), 0);
    // CRC and sizes are known once the data has passed, yet they must stand in the local header,
    // which comes before it.
    EXPECT_EQ(U32(a, 14), crc);
    EXPECT_EQ(U32(a, 18), data.size());
    EXPECT_EQ(U32(a, 22), data.size());
    EXPECT_EQ(U16(a, 26), 12);
    EXPECT_EQ(U16(a, 28), 0);
    EXPECT_EQ(std::string(a.begin() + 30, a.begin() + 42), "dir/file.txt");
    EXPECT_EQ(std::vector<std::uint8_t>(a.begin() + 42, a.begin() + 42 + data.size()), data);

    std::vector<CentralHeader> central = CentralHeaders(a);
    ASSERT_EQ(central.size(), 1u);
    std::size_t c = central[0].at;
    EXPECT_EQ(c, 42 + data.size());
    EXPECT_EQ(U32(a, c), 0x02014B50u);
    EXPECT_EQ(U16(a, c + 4), 20);
    EXPECT_EQ(U16(a, c + 6), 20);
    EXPECT_EQ(U16(a, c + 8), 0x0800);
    EXPECT_EQ(U16(a, c + 10), 0);
    EXPECT_EQ(U16(a, c + 12), U16(a, 10)) << "time as in the local header";
    EXPECT_EQ(U16(a, c + 14), U16(a, 12)) << "date as in the local header";
    EXPECT_EQ(U32(a, c + 16), crc);
    EXPECT_EQ(U32(a, c + 20), data.size());
    EXPECT_EQ(U32(a, c + 24), data.size());
    EXPECT_EQ(U32(a, c + 38), 0u);
    // Offset 42 holds the position of the local header. It is 0 because this is the first entry.
    EXPECT_EQ(U32(a, c + 42), 0u);
    EXPECT_EQ(central[0].name, "dir/file.txt");

    std::size_t end = a.size() - 22;
    EXPECT_EQ(end, c + 46 + 12);
    EXPECT_EQ(U16(a, end + 8), 1);
    EXPECT_EQ(U16(a, end + 10), 1);
    // The directory size covers the central headers alone and leaves out the end record.
    EXPECT_EQ(U32(a, end + 12), 46u + 12);
    EXPECT_EQ(U32(a, end + 16), c);
}

TEST(ZipWriter, EntryDateIsNowInLocalTime) {
    std::time_t before = std::time(nullptr);
    Written w;
    w.Add("a", {});
    std::vector<std::uint8_t> a = w.End();
    std::tm local{};
    localtime_r(&before, &local);
    std::uint16_t date = U16(a, 12);
    // The upper seven bits of a DOS date count years from 1980, and the next four bits hold the
    // month from 1 to 12. Day and time are not compared, as they could change between taking the
    // time and writing the entry.
    EXPECT_EQ((date >> 9) + 1980, local.tm_year + 1900);
    EXPECT_EQ((date >> 5) & 15, local.tm_mon + 1);
}

TEST(ZipWriter, ExtraFieldAndCommentGoToTheCentralDirectoryOnly) {
    Written w;
    // The stream is released at once, since the entry needs no data and must be complete before
    // End.
    w.writer->AddSubStream("x", false, -1, 0x81A40000u, "EXTRA", 5, "note", 4).reset();
    std::vector<std::uint8_t> a = w.End();
    EXPECT_EQ(U16(a, 28), 0) << "no extra field in the local header";
    std::size_t c = CentralHeaders(a)[0].at;
    EXPECT_EQ(U16(a, c + 30), 5);
    EXPECT_EQ(U16(a, c + 32), 4);
    EXPECT_EQ(U32(a, c + 38), 0x81A40000u);
    // The variable parts follow the 46 fixed bytes in the order name, extra field, comment: 1 + 5
    // + 4 = 10 bytes. The reader depends on this order to find each part by adding up lengths.
    EXPECT_EQ(std::string(a.begin() + c + 46, a.begin() + c + 56), "xEXTRAnote");

    SmartPtr<IZipFileReader> reader = CreateZipFileReader();
    ASSERT_TRUE(reader->Open(SmartPtr<ReadStream>(new MemoryReadStream(a))));
    IZipFileReader::Data data;
    ASSERT_TRUE(reader->GetFileData("x", data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.extra), data.extraLength), "EXTRA");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.comment), data.commentLength), "note");
    EXPECT_EQ(data.externalAttributes, 0x81A40000u);
}

TEST(ZipWriter, OneLeadingSlashIsDropped) {
    struct Case { std::string given, stored; };
    // A second leading slash stays, and so does a trailing one. Both the local and the central
    // name must show the stored form, or a reader comparing them would see two different entries.
    for (const Case& c : {Case{"/a.txt", "a.txt"}, Case{"//a", "/a"}, Case{"b/c", "b/c"}, Case{"d/", "d/"}}) {
        Written w;
        w.Add(c.given, {});
        std::vector<std::uint8_t> a = w.End();
        EXPECT_EQ(std::string(a.begin() + 30, a.begin() + 30 + U16(a, 26)), c.stored);
        EXPECT_EQ(CentralHeaders(a)[0].name, c.stored);
    }
}

TEST(ZipWriter, DOSDateAndTime) {
    struct Case { DateAndTime value; bool valid; std::uint16_t date, time; };
    // The date packs as (year - 1980) << 9 | month << 5 | day: 33, 5 and 14 give 0x42AE. The time
    // packs as hour << 11 | minute << 5 | second / 2: 10, 30 and 13 give 0x53CD, so an odd second
    // is rounded down. The years run from 1980 to 2107 because seven bits hold 0 to 127.
    const Case cases[] = {
        {{2013, 5, 14, 10, 30, 27}, true, 0x42AE, 0x53CD},
        {{1980, 1, 1, 0, 0, 0}, true, 0x0021, 0},
        {{2107, 12, 31, 23, 59, 59}, true, 0xFF9F, 0xBF7D},
        {{1979, 12, 31, 23, 59, 59}, false, 0, 0},
        {{2013, 0, 14, 10, 30, 27}, false, 0, 0},
        {{2013, 13, 14, 10, 30, 27}, false, 0, 0},
        {{2013, 5, 14, 24, 30, 27}, false, 0, 0},
        {{2013, 5, 14, 10, 60, 27}, false, 0, 0},
        {{2013, 5, 14, 10, 30, 60}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 1 shows that a refused value sets both results to 0 and does not leave
        // them as they were.
        std::uint16_t date = 1, time = 1;
        EXPECT_EQ(DateAndTimeToDOSDateAndTime(c.value, date, time), c.valid);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.time);
    }
}

TEST(ZipWriter, DeflatedEntryIsARawDeflateStream) {
    const std::vector<std::uint8_t> data = testing::SampleBytes(100000);
    for (int level : {-1, 1, 4, 9}) {
        Written w;
        w.Add("big.fxg", data, true, level);
        std::vector<std::uint8_t> a = w.End();
        EXPECT_EQ(U16(a, 8), 8);
        std::uint32_t compressed = U32(a, 18);
        EXPECT_EQ(U32(a, 22), data.size());
        EXPECT_EQ(U32(a, 14), crc32(0, data.data(), static_cast<uInt>(data.size())));
        std::vector<std::uint8_t> inflated;
        // The data starts at 30 + 7 = 37, after the name "big.fxg". RawInflate insists on using up
        // its input, so this also proves that the recorded compressed size is exact.
        ASSERT_TRUE(testing::RawInflate(a.data() + 30 + 7, compressed, inflated));
        EXPECT_EQ(inflated, data);
        EXPECT_EQ(CentralHeaders(a)[0].at, 30 + 7 + compressed) << "the directory follows the data";
    }
}

TEST(ZipWriter, EntryReleasedWithoutWritesIsEmpty) {
    Written w;
    w.Add("s", {}, false);
    w.Add("d", {}, true);
    std::vector<std::uint8_t> a = w.End();
    EXPECT_EQ(U32(a, 14), 0u);
    EXPECT_EQ(U32(a, 18), 0u);
    EXPECT_EQ(U32(a, 22), 0u);
    // The first entry is a bare header with a one-byte name and no data: 30 + 1 = 31 bytes. The
    // second has the same header length, which puts its data at 31 + 31 = 62.
    std::size_t second = 31;
    EXPECT_EQ(U32(a, second + 22), 0u);
    std::vector<std::uint8_t> inflated;
    // A deflated entry without content still needs a complete deflate stream. Its compressed size
    // is therefore above 0, while its uncompressed size is 0.
    EXPECT_TRUE(testing::RawInflate(a.data() + second + 31, U32(a, second + 18), inflated));
    EXPECT_TRUE(inflated.empty());
}

TEST(ZipWriter, OneEntryStreamAtATime) {
    Written w;
    SmartPtr<WriteStream> first = w.writer->AddSubStream("a", false, -1, 0, nullptr, 0, nullptr, 0);
    try {
        w.writer->AddSubStream("b", false, -1, 0, nullptr, 0, nullptr, 0);
        FAIL() << "a second entry stream was handed out";
    } catch (const ZippyException& e) {
        EXPECT_STREQ(e.what(), "Logic error: invalid call to AddSubStream");
    }
    // Releasing the first stream ends its entry and lifts the refusal. The refused call in between
    // must not have spoiled the writer.
    first.reset();
    EXPECT_NO_THROW(w.writer->AddSubStream("b", false, -1, 0, nullptr, 0, nullptr, 0));
}

TEST(ZipWriter, BeginCreateTwiceIsRefused) {
    Written w;
    try {
        // The constructor of Written has already begun an archive, so this is the second call.
        w.writer->BeginCreate(SmartPtr<WriteStream>(new MemoryWriteStream));
        FAIL();
    } catch (const ZippyException& e) {
        EXPECT_STREQ(e.what(), "Logic error: Invalid call to BeginCreate");
    }
}

TEST(ZipWriter, DeleteSubFileRemovesTheFirstEntryOfThatName) {
    struct Case { std::vector<std::string> added; std::string deleted; std::vector<std::string> left; };
    const Case cases[] = {
        {{"a", "b", "c"}, "a", {"b", "c"}},
        {{"a", "b", "c"}, "b", {"a", "c"}},
        {{"a", "b", "c"}, "c", {"a", "b"}},
        {{"a", "b"}, "zzz", {"a", "b"}},
    };
    for (const Case& c : cases) {
        Written w;
        for (const auto& n : c.added) w.Add(n, Bytes(n));
        // Deleting a name that is not there changes nothing and does not throw. The expected lists
        // show that the remaining entries keep their order.
        w.writer->DeleteSubFile(c.deleted);
        std::vector<std::string> names;
        for (const auto& h : CentralHeaders(w.End())) names.push_back(h.name);
        EXPECT_EQ(names, c.left);
    }
}

TEST(ZipWriter, DuplicateNamesAreRefusedBeforeAnythingIsWritten) {
    // Names compare as NUL-terminated strings after the one leading "/" is dropped.
    const struct { const char* first; std::string second; } cases[] = {
        {"a", "a"},
        {"a", "/a"},
        {"dir/", "dir/"},
        {"a", std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        Written w;
        w.Add(c.first, Bytes("one"));
        // The size must not change on refusal. A stray local header would otherwise sit between
        // the entries without being listed in the directory.
        const std::size_t before = w.sink->bytes.size();
        EXPECT_THROW(w.Add(c.second, Bytes("two")), ZippyException);
        EXPECT_EQ(w.sink->bytes.size(), before);
        // The refusal concerns this name alone, so the writer must go on accepting others and the
        // archive must still end normally.
        w.Add("other", Bytes("still works"));
        std::vector<std::string> names;
        for (const auto& h : CentralHeaders(w.End())) names.push_back(h.name);
        EXPECT_EQ(names, (std::vector<std::string>{c.first, "other"}));
    }
    // A deleted name may be used again.
    Written w;
    w.Add("a", Bytes("old"));
    w.writer->DeleteSubFile("a");
    EXPECT_NO_THROW(w.Add("a", Bytes("new")));
}

TEST(ZipWriter, RefusesWhatTheClassicFormatCannotRecord) {
    // Entry count: the end record holds 16 bits.
    {
        Written w;
        // 65535 is the largest count that 16 bits can hold. Names are the entry numbers from 0, so
        // the last entry, at index 65534, is called "65534".
        for (int i = 0; i < 65535; ++i) w.Add(std::to_string(i), {});
        EXPECT_THROW(w.Add("one too many", {}), ZippyException);
        SmartPtr<IZipFileReader> reader = CreateZipFileReader();
        ASSERT_TRUE(reader->Open(SmartPtr<ReadStream>(new MemoryReadStream(w.End()))));
        EXPECT_EQ(reader->GetFileCount(), 65535u);
        std::string name;
        ASSERT_TRUE(reader->GetNthFile(65534, name, nullptr));
        EXPECT_EQ(name, "65534");
    }
    // Names: 16 bits of length.
    {
        Written w;
        EXPECT_THROW(w.Add(std::string(65536, 'n'), {}), ZippyException);
        // The refusal has to come before the local header is written, because its length field
        // would wrap to 0 for 65536 bytes.
        EXPECT_TRUE(w.sink->bytes.empty());
        w.Add(std::string(65535, 'n'), Bytes("longest"));
        SmartPtr<IZipFileReader> reader = CreateZipFileReader();
        ASSERT_TRUE(reader->Open(SmartPtr<ReadStream>(new MemoryReadStream(w.End()))));
        EXPECT_TRUE(reader->FileExists(std::string(65535, 'n')));
    }
    // Sizes: 32 bits. The size check comes before any byte is read, so the count alone is enough here.
    {
        Written w;
        SmartPtr<WriteStream> entry = w.writer->AddSubStream("huge", false, -1, 0, nullptr, 0, nullptr, 0);
        const std::uint8_t byte = 1;
        // One byte is recorded first, so that UINT32_MAX more would make 2^32, one above what the
        // size field holds. Either write alone would fit.
        EXPECT_EQ(entry->WriteBytes(&byte, 1), 1u);
        EXPECT_THROW(entry->WriteBytes(&byte, UINT32_MAX), ZippyException);
        // Releasing the entry does not clear the failure. EndCreate still has to refuse.
        entry.reset();
        EXPECT_THROW(w.writer->EndCreate(), ZippyException) << "an archive with a wrapped size is never ended";
    }
}

TEST(ZipWriter, ClearStartsOverAtPositionZero) {
    Written w;
    w.Add("gone", Bytes("0123456789"));
    w.writer->Clear();
    w.Add("k", Bytes("x"));
    // The sink is not shortened by Clear. The old entry took 30 + 4 + 10 = 44 bytes and the new
    // archive takes 32 + 47 + 22 = 101, so it covers them all. The end record is then the last 22
    // bytes, which CentralHeaders relies on.
    std::vector<std::uint8_t> a = w.End();
    std::vector<CentralHeader> central = CentralHeaders(a);
    ASSERT_EQ(central.size(), 1u);
    EXPECT_EQ(central[0].name, "k");
    EXPECT_EQ(U32(a, central[0].at + 42), 0u);
}

TEST(ZipWriter, ShortStoredDataFailsTheEntryAndTheArchive) {
    // The local header and name take 31 of the 40 bytes, so the entry opens normally and 9 bytes
    // are left for its data.
    SmartPtr<MemoryWriteStream> sink(new MemoryWriteStream(40));
    SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
    writer->BeginCreate(sink);
    SmartPtr<WriteStream> entry = writer->AddSubStream("a", false, -1, 0, nullptr, 0, nullptr, 0);
    const std::vector<std::uint8_t> data = testing::SampleBytes(100);
    EXPECT_THROW(entry->WriteBytes(data.data(), 100), ZippyException);
    entry.reset();
    // No entry stream is open any more, so this refusal comes from the earlier failure and not
    // from the one-at-a-time rule.
    EXPECT_THROW(writer->AddSubStream("b", false, -1, 0, nullptr, 0, nullptr, 0), ZippyException);
    EXPECT_THROW(writer->EndCreate(), ZippyException) << "a directory must not list an entry that is not whole";
}

TEST(ZipWriter, ShortDeflatedDataFailsTheArchive) {
    // The header and name fit, which leaves 169 bytes for the compressed data. That is too little,
    // but the shortage appears when the entry is released and its data is pushed out.
    SmartPtr<MemoryWriteStream> sink(new MemoryWriteStream(200));
    SmartPtr<IZipFileWriter> writer = CreateZipFileWriter();
    writer->BeginCreate(sink);
    {
        SmartPtr<WriteStream> entry = writer->AddSubStream("a", true, 9, 0, nullptr, 0, nullptr, 0);
        const std::vector<std::uint8_t> data = testing::SampleBytes(5000);
        entry->WriteBytes(data.data(), 5000);  // stays inside the deflater's buffer
    }
    // The release has no way to return an error, so the writer must remember it and report it
    // here. A caller who ignores EndCreate would miss the loss.
    EXPECT_THROW(writer->EndCreate(), ZippyException);
}

TEST(ZipWriter, CloneUpdateListsAddedEntriesFirstThenCarriedOnes) {
    Written source;
    source.Add("a", Bytes("alpha"), true, 4);
    source.Add("b", Bytes("old b"));
    source.Add("c", Bytes("gamma"));
    // The entry "a" is the first one, so its local header starts at byte 0 of the original. The
    // comparison further down depends on that.
    std::vector<std::uint8_t> original = source.End();

    SmartPtr<IZipFileReader> reader = CreateZipFileReader();
    ASSERT_TRUE(reader->Open(SmartPtr<ReadStream>(new MemoryReadStream(original))));
    SmartPtr<IZipFileWriter> clone(reader->CloneForUpdate());
    ASSERT_TRUE(clone);
    SmartPtr<MemoryWriteStream> sink(new MemoryWriteStream);
    clone->BeginCreate(sink);
    // The temporary stream lives until the end of this statement, so the entry is complete before
    // DeleteSubFile runs. Adding "b" replaces the carried entry of that name and is not refused as
    // a duplicate.
    clone->AddSubStream("b", false, -1, 0, nullptr, 0, nullptr, 0)->WriteBytes("new b!", 6);
    // "c" was not added here but comes from the source archive, so deletion has to reach the
    // carried entries too.
    clone->DeleteSubFile("c");
    clone->EndCreate();
    const std::vector<std::uint8_t>& updated = sink->bytes;

    std::vector<CentralHeader> central = CentralHeaders(updated);
    ASSERT_EQ(central.size(), 2u);
    EXPECT_EQ(central[0].name, "b");
    EXPECT_EQ(central[1].name, "a");
    // "a" is carried byte for byte: its local header, name and compressed data.
    std::size_t newOffset = U32(updated, central[1].at + 42);
    // Header, one-byte name and compressed data, whose size is read from offset 18 of the original
    // local header. The new "b" takes 30 + 1 + 6 = 37 bytes in front of it, so "a" moves while its
    // bytes stay the same.
    std::size_t oldLength = 30 + 1 + U32(original, 18);
    EXPECT_EQ(newOffset, 30 + 1 + 6u);
    EXPECT_EQ(std::vector<std::uint8_t>(updated.begin() + newOffset, updated.begin() + newOffset + oldLength),
              std::vector<std::uint8_t>(original.begin(), original.begin() + oldLength));

    SmartPtr<IZipFileReader> check = CreateZipFileReader();
    ASSERT_TRUE(check->Open(SmartPtr<ReadStream>(new MemoryReadStream(updated))));
    for (auto [name, text] : {std::pair<std::string, std::string>{"a", "alpha"}, {"b", "new b!"}}) {
        SmartPtr<ReadStream> in = check->OpenSubStream(name);
        ASSERT_TRUE(in);
        // Zeroed and longer than either text, so the bytes read end in a NUL and can be turned
        // into a string.
        char buffer[16] = {};
        in->ReadBytes(buffer, 16);
        EXPECT_EQ(std::string(buffer), text);
    }
    EXPECT_FALSE(check->FileExists("c"));
}

TEST(ZipWriter, CloneIsRefusedWhileAnEntryStreamIsOpen) {
    Written source;
    source.Add("a", Bytes("alpha"));
    SmartPtr<IZipFileReader> reader = CreateZipFileReader();
    ASSERT_TRUE(reader->Open(SmartPtr<ReadStream>(new MemoryReadStream(source.End()))));
    SmartPtr<ReadStream> open = reader->OpenSubStream("a");
    // The refusal is a null pointer, not an exception, so a caller must check the result. Once the
    // entry stream is released, the same reader can be cloned.
    EXPECT_EQ(reader->CloneForUpdate(), nullptr);
    open.reset();
    SmartPtr<IZipFileWriter> clone(reader->CloneForUpdate());
    EXPECT_TRUE(clone);
}

TEST(ZipWriter, ClearedCloneActsAsAPlainWriter) {
    Written source;
    source.Add("a", Bytes("alpha"));
    SmartPtr<IZipFileReader> reader = CreateZipFileReader();
    ASSERT_TRUE(reader->Open(SmartPtr<ReadStream>(new MemoryReadStream(source.End()))));
    SmartPtr<IZipFileWriter> clone(reader->CloneForUpdate());
    SmartPtr<MemoryWriteStream> sink(new MemoryWriteStream);
    clone->BeginCreate(sink);
    // Clear drops the entries carried over from the source along with those added, so "a" must not
    // appear in the directory. It comes after BeginCreate, and the writer goes on using the same
    // sink.
    clone->Clear();
    clone->AddSubStream("z", false, -1, 0, nullptr, 0, nullptr, 0).reset();
    clone->EndCreate();
    std::vector<CentralHeader> central = CentralHeaders(sink->bytes);
    ASSERT_EQ(central.size(), 1u);
    EXPECT_EQ(central[0].name, "z");
}

}  // namespace
}  // namespace kpx::zippy
