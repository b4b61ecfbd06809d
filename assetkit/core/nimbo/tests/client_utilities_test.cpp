/*
 * Checks the client's small helpers without a connection: RFC 2047 decoding, URL encoding, path
 * splitting, file operations, copying of download options and the Data record. The text helpers
 * are compared with fixed tables, and the decoder also with a small encoder written in the test.
 * The file tests work in a temporary directory and check that a failed call leaves files and
 * output parameters as they were. The option tests rest on one rule: the type tag and the actual
 * class have to agree.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetkit/core/nimbo/data.h"
#include "assetkit/core/nimbo/download_options.h"
#include "assetkit/core/nimbo/file_functions.h"
#include "assetkit/core/nimbo/rfc2047.h"
#include "assetkit/core/nimbo/tests/storage_test_support.h"
#include "assetkit/core/nimbo/url_encode.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"

namespace {

using namespace assetra::nimbo;
using namespace assetra::nimbo::detail;
using nimbo_test::ReadFile;
using nimbo_test::WriteFile;

// The encoded word has to be the whole input: one space after it is enough to leave it undecoded.
// Charset and encoding letter match in either case. When decoding yields no bytes, the input comes
// back unchanged instead of an empty string.
TEST(Rfc2047DecodeValue, DecodesUtf8BWordsAndLeavesTheRest) {
    struct Case {
        const char* input;
        std::string expected;
    };
    // Four characters make three bytes, so cGFn gives "pag" and ZS0y gives "e-2". In the skipping
    // case the space and the two high bytes drop out, which leaves the same eight characters.
    const std::vector<Case> cases = {
        {"=?utf-8?b?cGFnZS0y?=", "page-2"},
        {"=?UTF-8?B?cGFnZS0y?=", "page-2"},
        {"=?Utf-8?b?cGFnZS0y?=", "page-2"},
        // Two and three values left over at the end make one and two bytes.
        {"=?utf-8?b?YQ==?=", "a"},
        {"=?utf-8?b?YWI=?=", "ab"},
        // Characters outside the alphabet (spaces, the fill character, bytes with the high bit) are skipped.
        {"=?utf-8?b?cGFn ZS0\xc3\xa9y?=", "page-2"},
        {"=?utf-8?b?w6l0w6k=?=", "\xc3\xa9t\xc3\xa9"},
        // Nothing to decode: the input comes back.
        {"=?utf-8?b?=?=", "=?utf-8?b?=?="},
        {"=?utf-8?b?*!?=", "=?utf-8?b?*!?="},
        {"=?iso-8859-1?b?cGFnZS0y?=", "=?iso-8859-1?b?cGFnZS0y?="},
        {"=?utf-8?x?abc?=", "=?utf-8?x?abc?="},
        {"page-2", "page-2"},
        {"", ""},
        {"=?utf-8?b?cGFnZS0y?= ", "=?utf-8?b?cGFnZS0y?= "},
        {"=?=", "=?="},
        // Q-words lose only their wrapper.
        {"=?UTF-8?Q?a=20b_c?=", "a=20b_c"},
    };
    for (const auto& c : cases) EXPECT_EQ(rfc2047DecodeValue(c.input), c.expected) << c.input;
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Lengths go from 1
// to 40 and so cover full groups of three as well as one and two bytes left over.
TEST(Rfc2047DecodeValue, AgreesWithAnEncoderOnRandomBytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    unsigned seed = 7;
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        int length = 1 + round % 40;
        for (int i = 0; i < length; ++i) {
            // A linear congruential step that relies on unsigned wrap-around. The byte is taken
            // from bits 16 to 23 because the low bits of such a generator repeat after few steps.
            seed = seed * 1103515245u + 12345u;
            bytes.push_back(static_cast<char>(seed >> 16));
        }
        std::string encoded;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            unsigned chunk = 0;
            std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
            for (std::size_t k = 0; k < 3; ++k) {
                // Bytes past the end count as zero, so the chunk is 24 bits wide even for a short
                // last group.
                chunk = (chunk << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
            }
            for (std::size_t k = 0; k < 4; ++k) {
                // A group of n bytes gives n + 1 letters and then fill: for n = 1, k = 0 and 1
                // give letters, k = 2 and 3 give '='. The shift runs through 18, 12, 6 and 0.
                encoded.push_back(k <= n ? kAlphabet[(chunk >> (18 - 6 * k)) & 63] : '=');
            }
        }
        EXPECT_EQ(rfc2047DecodeValue("=?utf-8?B?" + encoded + "?="), bytes) << encoded;
    }
}

TEST(DecodeBlock, AppendsOneByteFewerThanValuesAndNothingOutsideTwoToFour) {
    const unsigned char values[4] = {24, 22, 9, 34};  // "YWJi" = "abb"
    for (int n : {0, 1, 5, -1}) {
        // Starts non-empty, so clearing the output would show up just as adding to it would.
        std::string out = "x";
        decodeblock(values, n, out);
        EXPECT_EQ(out, "x") << n;
    }
    std::string out;
    // In six bits each the values are 011000 010110 001001 100010, which regroup to 01100001
    // 01100010 01100010, "abb". Three values hold 18 bits, so two whole bytes come out and the
    // last two bits are dropped.
    decodeblock(values, 4, out);
    EXPECT_EQ(out, "abb");
    out.clear();
    decodeblock(values, 3, out);
    EXPECT_EQ(out, "ab");
}

// Works on bytes, so a two-byte UTF-8 character becomes two escapes. The marks '-', '_', '.' and
// '~', which RFC 3986 leaves unreserved, are escaped too.
TEST(UrlEncode, KeepsOnlyAsciiLettersAndDigits) {
    EXPECT_EQ(UrlEncode("a b.png"), "a%20b%2Epng");
    EXPECT_EQ(UrlEncode("x/y"), "x%2Fy");
    EXPECT_EQ(UrlEncode("Az09-_~"), "Az09%2D%5F%7E");
    EXPECT_EQ(UrlEncode("\xc3\xa9"), "%C3%A9");
    // The explicit length keeps the leading zero byte; built from the literal alone, the string
    // would be empty.
    EXPECT_EQ(UrlEncode(std::string("\0\xff", 2)), "%00%FF");
    EXPECT_EQ(UrlEncode(""), "");
}

// The folder part keeps its slash, so the two parts joined give the input again: "/tmp/" and
// "a.png". Without a slash the folder part is empty.
TEST(PathFunctions, SplitAtTheLastSlash) {
    EXPECT_EQ(FSGetRemoveLastComponentFromPath("/tmp/a.png"), "/tmp/");
    EXPECT_EQ(FSGetRemoveLastComponentFromPath("a.png"), "");
    EXPECT_EQ(FSGetRemoveLastComponentFromPath("/"), "/");
    EXPECT_EQ(FSGetFileComponentFromPath("a.png"), "a.png");
    EXPECT_EQ(FSGetFileComponentFromPath("/tmp/a.png"), "a.png");
    EXPECT_EQ(FSGetFileComponentFromPath("/tmp/"), "");
}

class FileFunctions : public ::testing::Test {
protected:
    void SetUp() override { mFolder = ns::paths::temporaryDirectory(); }

    std::string mFolder;
};

TEST_F(FileFunctions, TemporaryFilesAreMadeDirectlyInTheFolderWithOrWithoutASlash) {
    for (const std::string& folder : {mFolder, mFolder + "/"}) {
        std::string path;
        ASSERT_TRUE(FSCreateTempFileAtPath(folder, path));
        EXPECT_EQ(FSGetRemoveLastComponentFromPath(path), mFolder + "/");
        std::string name = FSGetFileComponentFromPath(path);
        // Checked with ASSERT because substr(11) below throws on a name shorter than the 11
        // characters of "nimbo-temp.".
        ASSERT_EQ(name.size(), std::string("nimbo-temp.XXXXXX").size());
        EXPECT_EQ(name.substr(0, 11), "nimbo-temp.");
        EXPECT_NE(name.substr(11), "XXXXXX");
        EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(path));
        EXPECT_EQ(ReadFile(path), "");
    }
    // On failure the output parameter keeps its old value, so the returned bool has to be checked,
    // not the path.
    std::string untouched = "kept";
    EXPECT_FALSE(FSCreateTempFileAtPath(mFolder + "/missing", untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST_F(FileFunctions, MoveReplacesAnExistingFileAndDeleteRemoves) {
    const std::string source = mFolder + "/source";
    const std::string destination = mFolder + "/destination";
    WriteFile(source, "new");
    WriteFile(destination, "old content");
    ASSERT_TRUE(FSMoveFile(source, destination));
    EXPECT_EQ(ReadFile(destination), "new");
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(source));

    // A move that cannot happen leaves the destination whole.
    EXPECT_FALSE(FSMoveFile(source, destination));
    EXPECT_EQ(ReadFile(destination), "new");
    WriteFile(source, "across");
    // /proc is a file system of its own that takes no new files, so neither a rename nor a copy
    // can succeed. The source has to survive the attempt.
    EXPECT_FALSE(FSMoveFile(source, "/proc/nimbo-destination"));
    EXPECT_EQ(ReadFile(source), "across");

    EXPECT_TRUE(FSDeleteFile(destination));
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(destination));
    EXPECT_FALSE(FSDeleteFile(destination));
}

// Options that claim a type their class does not have.
class ClaimsRendition : public DownloadOptions {
public:
    ClaimsRendition() : DownloadOptions(kTypeRendition) {}
};
// Really a RenditionDownload but tagged as a page, so a copy that went by the tag alone would
// treat it as a PageDownload.
class ClaimsPage : public RenditionDownload {
public:
    ClaimsPage() : RenditionDownload(kTypePage, "png", 5, 6) {}
};
class ClaimsOther : public DownloadOptions {
public:
    ClaimsOther() : DownloadOptions(7) {}
};

// When tag and class disagree, Copy gives plain whole-file options. ClaimsPage shows how strict
// this is: its format and size are dropped, though it could have been kept as a rendition.
TEST(DownloadOptionsCopy, KeepsTheClassAndFieldsOrFallsBackToTheWholeFile) {
    std::unique_ptr<DownloadOptions> page = Copy(PageDownload("pdf", 1200, RenditionDownload::kNoLength, 3));
    ASSERT_EQ(page->GetType(), DownloadOptions::kTypePage);
    const auto* pageCopy = dynamic_cast<const PageDownload*>(page.get());
    ASSERT_NE(pageCopy, nullptr);
    EXPECT_EQ(pageCopy->GetFormat(), "pdf");
    EXPECT_EQ(pageCopy->GetWidth(), 1200u);
    EXPECT_EQ(pageCopy->GetHeight(), RenditionDownload::kNoLength);
    EXPECT_EQ(pageCopy->GetPage(), 3);

    std::unique_ptr<DownloadOptions> rendition = Copy(RenditionDownload("jpg", 30, 40));
    ASSERT_EQ(rendition->GetType(), DownloadOptions::kTypeRendition);
    const auto* renditionCopy = dynamic_cast<const RenditionDownload*>(rendition.get());
    ASSERT_NE(renditionCopy, nullptr);
    EXPECT_EQ(dynamic_cast<const PageDownload*>(rendition.get()), nullptr);
    EXPECT_EQ(renditionCopy->GetFormat(), "jpg");
    EXPECT_EQ(renditionCopy->GetWidth(), 30u);
    EXPECT_EQ(renditionCopy->GetHeight(), 40u);

    EXPECT_EQ(RenditionDownload::kNoLength, 4294967295u);
    const ClaimsRendition claimsRendition;
    const ClaimsPage claimsPage;
    const ClaimsOther claimsOther;
    const DownloadOptions plain;
    for (const DownloadOptions* options :
         std::vector<const DownloadOptions*>{&claimsRendition, &claimsPage, &claimsOther, &plain}) {
        std::unique_ptr<DownloadOptions> copy = Copy(*options);
        EXPECT_EQ(copy->GetType(), DownloadOptions::kTypeFile);
        EXPECT_EQ(dynamic_cast<const RenditionDownload*>(copy.get()), nullptr);
    }
}

TEST(DataRecord, HoldsAnImageOrACopyOfTheBytes) {
    const unsigned char pixel[4] = {255, 0, 0, 255};
    cg::ImagePtr image = cg::Image::fromPixels(pixel, 1, 1, 4, cg::PixelFormat::RGBAPremultiplied);
    std::shared_ptr<const Data> imageData = Data::Create("image/png", image);
    EXPECT_TRUE(imageData->IsImage());
    EXPECT_EQ(imageData->GetImage(), image);
    EXPECT_TRUE(imageData->GetBytes().empty());
    EXPECT_EQ(imageData->GetContentType(), "image/png");

    // The length of 6 counts the zero byte between "%PDF" and 'x', which a copy by C-string rules
    // would stop at.
    std::string bytes("%PDF\0x", 6);
    std::shared_ptr<const Data> byteData = Data::Create("application/pdf", bytes.data(), bytes.size());
    // Alters the caller's buffer after Create; the record must still show the old first byte.
    bytes[0] = 'X';
    EXPECT_FALSE(byteData->IsImage());
    EXPECT_EQ(byteData->GetImage(), nullptr);
    EXPECT_EQ(std::string(byteData->GetBytes().begin(), byteData->GetBytes().end()), std::string("%PDF\0x", 6));
}

}  // namespace
