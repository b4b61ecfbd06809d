// Downloads and uploads through the cloud file system against the cloud double: the shapes of the requests,
// the guard on replacements, terminal errors, the probe of an upload whose answer never came, and files
// that stay whole when a download goes wrong.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "platform/synckit/kit_temporary.h"
#include "platform/synckit/local_file_sys.h"
#include "sync/tavex_transfer_texts.h"
#include "sync/tests/tavex_fixture.h"
#include "testing/http_server/body_digest.h"
#include "testing/http_server/hostile_answers.h"

namespace tse::testing {
namespace {

using synckit::SibTermErr;

// Formats Unix seconds as the fixed GMT form that HTTP date headers use, so 1'700'000'101 becomes
// "Tue, 14 Nov 2023 22:15:01 GMT". The day and month names come from the C locale, which must stay
// at its English default for comparisons with a header to hold.
std::string httpDate(std::int64_t unix) {
    std::time_t when = unix;
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// Each test starts with three files in the cloud, a file system whose cached records already list
// them, and an empty-handed local folder. A file put into the double after SetUp is therefore
// unknown to the cache, or newer than its record, and several tests rest on that gap.
class TavexTransfersTest : public TavexTest {
protected:
    void SetUp() override {
        TavexTest::SetUp();
        // The pause is static and outlives the fixture, so TearDown sets it back to 500. At zero,
        // the case that searches 100 times doesn't wait between searches.
        TavexFS::SetProbePauseForTesting(0);
        cloud.putFile("/Pages/a.dorvo", "old A", 1'700'000'100);
        cloud.putFile("/Other/a.dorvo", "other A", 1'700'000'100);
        cloud.putFile("/_gsdata_/x", "");
        // Must come after the putFile calls, since the cache learns of the files here.
        fs = populated();
        local = ns::paths::dataRoot() + "/local";
        std::filesystem::create_directories(local);
    }
    void TearDown() override {
        TavexFS::SetProbePauseForTesting(500);
        TavexTest::TearDown();
    }

    // Writes a local file and gives it fixed times, the same for created and modified. The
    // default, 1367403630, is 2013-05-01 10:20:30 UTC, which the query of a create must repeat.
    std::string localFile(const std::string& name, const std::string& content, std::int64_t modified = 1367403630) {
        const std::string path = local + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // Were it still open when the times are set, the late write would move the modification
        // time again.
        std::ofstream(path, std::ios::binary) << content;
        SibTermErr error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a string.
        EXPECT_TRUE(synckit::GsSetLocalTimes(path, modified, modified, &error));
        return path;
    }

    // Runs the upload through offMain and hands back its result. The lambda holds references to
    // locals, which is sound because the result is only there once the call has ended.
    bool upload(const std::string& localPath, const std::string& cloudPath, SibTermErr* error) {
        synckit::GsFileToRead source{localPath, 0, 0, 0};
        return offMain([&] { return fs->UploadFile(source, cloudPath, error); });
    }

    // Needs at least one recorded request, as back() on an empty list is undefined.
    test_http::RecordedRequest lastRequest() { return cloud.server().requests().back(); }

    // Counts the temporary files directly in the folder, not in its subfolders, by adding each
    // name check as 0 or 1. After a download, whether it worked or failed, the count must be 0.
    static int kitTemporariesIn(const std::string& folder) {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) count += synckit::GsIsKitTemporaryName(entry.path().filename().string());
        return count;
    }

    // Reads in binary, so the comparison is byte for byte. A file that can't be opened gives an
    // empty string, the same as an empty file.
    std::string readLocal(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<TavexFS> fs;
    std::string local;
};

TEST_F(TavexTransfersTest, ACreateAndAReplaceCarryTheirTimesAndTheGuard) {
    SibTermErr error;
    ASSERT_TRUE(upload(localFile("page.dorvo", "new page"), "/Pages/page.dorvo", &error)) << error.text;
    auto created = lastRequest();
    EXPECT_EQ(created.method, "POST");
    // The colons and the plus of the times are escaped; a bare plus in a query is commonly read as
    // a space.
    EXPECT_EQ(created.target, "/api/sync/files?name=page.dorvo&directory=" + idOf("/Pages") +
                                  "&created=2013-05-01T10%3A20%3A30%2B00%3A00&modified=2013-05-01T10%3A20%3A30%2B00%3A00");
    EXPECT_EQ(created.header("Content-type"), "application/vnd.tavex.dorvo");
    // A create has no earlier version to protect, so it carries no guard.
    EXPECT_FALSE(created.header("If-Unmodified-Since"));
    EXPECT_EQ(cloud.fileContent("/Pages/page.dorvo"), "new page");
    const std::string id = idOf("/Pages/page.dorvo");
    EXPECT_EQ(id, cloud.idOf("/Pages/page.dorvo"));
    EXPECT_TRUE(g_TavexFileList.Find(id)->hasOwnChange(kOwnChangeCreated));
    // The record is filled from what was sent: "new page" is 8 bytes, and the time is that of the
    // local file.
    EXPECT_EQ(g_TavexFileList.Find(id)->size, 8);
    EXPECT_EQ(g_TavexFileList.Find(id)->modTime, 1367403630);

    // Taken before the upload, to show afterwards that a replacement keeps the file's id.
    const std::string a = idOf("/Pages/a.dorvo");
    ASSERT_TRUE(upload(localFile("a.dorvo", "edited A", 1'700'000'500), "/Pages/a.dorvo", &error)) << error.text;
    auto replaced = lastRequest();
    EXPECT_EQ(replaced.method, "PUT");
    EXPECT_EQ(replaced.target, "/api/sync/files/" + a + "?created=2023-11-14T22%3A21%3A40%2B00%3A00&modified=2023-11-14T22%3A21%3A40%2B00%3A00");
    // The guard is built from the cached time of the cloud's version, 1'700'000'100, plus one
    // second. It is not the local file's 1'700'000'500, which travels in the query instead.
    EXPECT_EQ(replaced.header("If-Unmodified-Since"), httpDate(1'700'000'101));
    EXPECT_EQ(cloud.fileContent("/Pages/a.dorvo"), "edited A");
    EXPECT_EQ(idOf("/Pages/a.dorvo"), a);
    EXPECT_EQ(g_TavexFileList.Find(a)->modTime, 1'700'000'500);

    // The state folder's files go without the guard and raise no events.
    ASSERT_TRUE(upload(localFile("x", "state"), "/_gsdata_/x", &error)) << error.text;
    EXPECT_FALSE(lastRequest().header("If-Unmodified-Since"));
    EXPECT_EQ(lastRequest().header("X-Driftcell-No-Events"), "true");
    // The name x has no extension, for which the type conversion finds nothing; the upload goes
    // out all the same, with the general binary type.
    EXPECT_EQ(lastRequest().header("Content-type"), "application/octet-stream");
}

// Not terminal: the cached record takes the newer version's size and time, so that the job, looking again,
// sees both versions changed and keeps both.
TEST_F(TavexTransfersTest, AReplaceOfAFileChangedElsewhereIsRefusedAndTheRecordRefreshed) {
    // The cache still holds 1'700'000'100, so the guard says 1'700'000'101 while the cloud's file
    // is now at 1'700'000'900, and the service refuses.
    cloud.putFile("/Pages/a.dorvo", "changed in the cloud", 1'700'000'900);
    SibTermErr error;
    EXPECT_FALSE(upload(localFile("a.dorvo", "mine"), "/Pages/a.dorvo", &error));
    EXPECT_EQ(error.code, synckit::kSibErrChangedMeanwhile);
    // rfind with position 0 can only match at the start, so this tests the prefix. "Error" here
    // stands against "Terminal Error" for a failure that ends the job.
    EXPECT_EQ(error.text.rfind("Error uploading /Pages/a.dorvo: ", 0), 0u) << error.text;
    EXPECT_EQ(cloud.fileContent("/Pages/a.dorvo"), "changed in the cloud");
    // Unlike a refused create, this refusal must leave the cache filled, or there would be no
    // record to refresh.
    ASSERT_FALSE(g_TavexFileList.IsEmpty());
    const CFileInfoTavexEx* record = g_TavexFileList.Find(idOf("/Pages/a.dorvo"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->modTime, 1'700'000'900);
    // The length of "changed in the cloud", where the old record said 5.
    EXPECT_EQ(record->size, 20);
}

// The service folds case; the device does not. A file whose name differs from a cloud file's only in case
// never replaces it.
TEST_F(TavexTransfersTest, AnUploadNeverReplacesAFileWhoseNameDiffersOnlyInCase) {
    const std::string a = idOf("/Pages/a.dorvo");
    // The count is compared after the upload: the clash is found in the cached records, before
    // anything is sent.
    const std::size_t before = cloud.server().requests().size();
    SibTermErr error;
    EXPECT_FALSE(upload(localFile("A.dorvo", "another page"), "/Pages/A.dorvo", &error));
    EXPECT_EQ(error.code, 7);
    EXPECT_NE(error.text.find("differs only in case"), std::string::npos) << error.text;
    EXPECT_EQ(cloud.server().requests().size(), before);
    EXPECT_EQ(cloud.fileContent("/Pages/a.dorvo"), "old A");
    EXPECT_EQ(g_TavexFileList.Find(a)->name, "a.dorvo");
}

TEST_F(TavexTransfersTest, ACreateRefusedAsExistingEmptiesTheCache) {
    // Put there after the cache was filled, so the upload finds no record, tries a create and is
    // told that the name exists.
    cloud.putFile("/Pages/late.dorvo", "made elsewhere");
    // A planted transaction, to show that emptying the cache drops the transactions along with the
    // records.
    g_TavexFileList.AddTransaction("t-1", "x");
    SibTermErr error;
    EXPECT_FALSE(upload(localFile("late.dorvo", "mine"), "/Pages/late.dorvo", &error));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.text.rfind("Terminal Error uploading /Pages/late.dorvo", 0), 0u) << error.text;
    EXPECT_TRUE(g_TavexFileList.IsEmpty());
    EXPECT_EQ(g_TavexFileList.TransactionCount(), 0u);
    // The name b.dorvo clashes with nothing. With the cache emptied, later uploads are refused as
    // well.
    EXPECT_FALSE(upload(localFile("b.dorvo", "b"), "/Pages/b.dorvo", &error));
    EXPECT_EQ(error.code, 11);
}

TEST_F(TavexTransfersTest, ACreateWithoutLocationFails) {
    // A 201 says the file was made, but without a Location header there is no id to record. The
    // upload must fail and leave no record behind.
    cloud.answerNext({test_http::Answer::text(201, "")});
    SibTermErr error;
    EXPECT_FALSE(upload(localFile("n.dorvo", "n"), "/Pages/n.dorvo", &error));
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(idOf("/Pages/n.dorvo"), "");
}

TEST_F(TavexTransfersTest, ADroppedUploadIsFoundByItsNameInItsFolder) {
    const std::string processing = R"([{"id":"/api/v1/assets/$LAST_UPLOAD","status":{"code":202}}])";
    cloud.dropAnswerAfterNextUpload();
    // The first search shows the upload still processing (202), the second no longer lists it.
    // Having been seen and then gone from the list counts as arrived; an empty list at the first
    // search does not, as the next test shows.
    cloud.setSearchAnswers({processing, "[]"});
    SibTermErr error;
    ASSERT_TRUE(upload(localFile("dropped.dorvo", "dropped body"), "/Pages/dropped.dorvo", &error)) << error.text;
    const auto id = cloud.idOf("/Pages/dropped.dorvo");
    ASSERT_TRUE(id);
    EXPECT_EQ(idOf("/Pages/dropped.dorvo"), *id);
    auto searches = requestsTo("/api/search");
    ASSERT_EQ(searches.size(), 2u);
    // Braces, quotes and commas of the JSON query are escaped, while colons and slashes stay as
    // they are.
    EXPECT_EQ(searches[0].target,
              "/api/search?q=%7B%22type%22:%22application/vnd.tavex.driftcell.protoresource%22%2C%22name%22:%22dropped.dorvo%22%7D&metadata=true");
}

TEST_F(TavexTransfersTest, ADroppedUploadIsNotMistakenForAFileElsewhereOrStillProcessing) {
    const std::string elsewhere = *cloud.idOf("/Other/a.dorvo");
    struct Case {
        const char* what;
        std::vector<std::string> answers;
        // How many searches the probe makes before it gives up. One is enough for a server
        // failure, an empty list or an unreadable answer; an entry that isn't the upload leads to
        // a second look; an upload that stays in processing is asked about 100 times and no more,
        // the one listed answer serving them all.
        std::size_t searches;
    };
    int round = 0;
    for (const Case& c : std::vector<Case>{
             {"a file of that name in another folder",
              {R"([{"id":"/api/v1/assets/)" + elsewhere + R"(","status":{"code":202}}])", "[]"}, 2},
             {"processing for ever", {R"([{"id":"/api/v1/assets/$LAST_UPLOAD","status":{"code":202}}])"}, 100},
             {"failed on the server", {R"([{"id":"/api/v1/assets/x","status":{"code":500,"message":"disk"}}])"}, 1},
             {"no entries", {"[]"}, 1},
             {"not JSON", {"<html>"}, 1}}) {
        SCOPED_TRACE(c.what);
        // Each round starts from a newly filled cache, so nothing a failed round did to the
        // records reaches the next.
        resetCache();
        fs = populated();
        // The double's record of requests grows over all rounds, so only the difference belongs to
        // this one.
        const std::size_t before = requestsTo("/api/search").size();
        cloud.dropAnswerAfterNextUpload();
        cloud.setSearchAnswers(c.answers);
        SibTermErr error;
        // A new name each round, new1 to new5, because the cloud may hold the file of an earlier
        // round whose answer was dropped.
        const std::string name = "/Other/new" + std::to_string(++round) + ".dorvo";
        EXPECT_FALSE(upload(localFile("a.dorvo", "mine"), name, &error));
        EXPECT_NE(error.code, 0);
        EXPECT_EQ(requestsTo("/api/search").size() - before, c.searches);
        EXPECT_EQ(idOf(name), "");
        // The file the search pointed at must keep its own record and id.
        EXPECT_EQ(idOf("/Other/a.dorvo"), elsewhere);
    }
}

TEST_F(TavexTransfersTest, ADownloadWritesTheFileWithTheCloudTimes) {
    const std::string target = local + "/a.dorvo";
    std::int64_t bytes = 0;
    SibTermErr error;
    ASSERT_TRUE(offMain([&] { return fs->DownloadFile("/Pages/a.dorvo", target, &bytes, &error); })) << error.text;
    EXPECT_EQ(readLocal(target), "old A");
    EXPECT_EQ(bytes, 5);
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The local file takes the cloud's modification time, not the moment of the download.
    EXPECT_EQ(status.st_mtime, 1'700'000'100);
    EXPECT_EQ(kitTemporariesIn(local), 0);
    // A path with no cached record fails with the terminal code 11.
    EXPECT_FALSE(offMain([&] { return fs->DownloadFile("/Pages/none", target, &bytes, &error); }));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.text, "error getting id");
}

// A download has exactly the length the listing gave (five bytes here), or it is not the file: the service
// lies through the shared hostile mode, with a whole answer too short or empty, one cut short of the length
// it announced, one a byte over, or one without end.
TEST_F(TavexTransfersTest, ACutShortOrOverlongDownloadLeavesTheFileWhole) {
    struct Case {
        test_http::Hostility lie;
        const char* body;
        // 4 is expected where the connection breaks before the announced length, 7 where the body
        // has the wrong length.
        int code;
    };
    using enum test_http::Hostility;
    for (const Case& c : std::vector<Case>{{ShortBody, "ol", 7},
                                           {ShortBody, "", 7},
                                           {CutConnection, "ne", 4},
                                           {BodyJustOverCap, "ne", 7},
                                           {EndlessChunkedBody, "ne", 7}}) {
        SCOPED_TRACE(std::string(test_http::hostilityName(c.lie)) + " \"" + c.body + "\"");
        // Written anew each round, so every lie is tried against a whole file.
        const std::string target = localFile("kept.dorvo", "what the device had");
        std::int64_t bytes = 0;
        SibTermErr error;
        {
            // The lie lasts for this block only and touches only the path of this file. The cap is
            // the listed length, 5, so a body just over it has 6 bytes.
            test_http::HostileMode lying(cloud.server(), c.lie,
                                         {.cap = 5, .acceptableBody = c.body, .paths = {"/api/sync/files/" + idOf("/Pages/a.dorvo")}});
            EXPECT_FALSE(offMain([&] { return fs->DownloadFile("/Pages/a.dorvo", target, &bytes, &error); }));
        }
        EXPECT_EQ(error.code, c.code) << error.text;
        EXPECT_EQ(error.text.rfind("Error downloading /Pages/a.dorvo: ", 0), 0u) << error.text;
        EXPECT_EQ(readLocal(target), "what the device had");
        EXPECT_EQ(kitTemporariesIn(local), 0);
    }
}

// A body larger than the double keeps arrives in many reads: the double counts and digests what came, and
// that is the whole file, byte for byte. Smaller bodies are still kept.
TEST_F(TavexTransfersTest, ALargeUploadArrivesWholeWhereTheDoubleOnlyCountsIt) {
    cloud.keepBodiesUpTo(64 * 1024);
    std::string content(3 * 1024 * 1024 + 123, '\0');
    // The values repeat every 251 bytes and shift by one after each 4093, so a piece lost, doubled
    // or out of place changes the digest. Index 0 gives 0, index 1 gives 131, index 2 gives 262 %
    // 251 = 11.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + i / 4093) % 251);
    SibTermErr error;
    ASSERT_TRUE(upload(localFile("big.dorvo", content), "/Pages/big.dorvo", &error)) << error.text;
    const auto held = cloud.fileSummary("/Pages/big.dorvo");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->size, content.size());
    EXPECT_EQ(held->sha256, test_http::BodyDigest::of(content));
    EXPECT_FALSE(cloud.fileContent("/Pages/big.dorvo"));
    // The flag tells a body that was counted but not kept from one that was really empty.
    EXPECT_FALSE(lastRequest().bodyKept);
    EXPECT_TRUE(lastRequest().body.empty());

    ASSERT_TRUE(upload(localFile("small.dorvo", "small page"), "/Pages/small.dorvo", &error)) << error.text;
    EXPECT_EQ(cloud.fileContent("/Pages/small.dorvo"), "small page");
    EXPECT_EQ(cloud.fileSummary("/Pages/small.dorvo")->sha256, test_http::BodyDigest::of("small page"));
}

TEST(TavexTransferTexts, MimeTypesTimesAndTimeOuts) {
    struct MimeRow {
        const char* path;
        bool found;
        // The type when one is found, otherwise the error text.
        const char* result;
    };
    // The look-up minds case, so JPG is not found though jpg is. A dot in a folder name is taken
    // for the start of an extension, hence "not found" for /a.b/file, while a dot with nothing
    // after it counts as no extension.
    for (const MimeRow& row : std::vector<MimeRow>{{"/a/page.dorvo", true, "application/vnd.tavex.dorvo"},
                                                   {"photo.jpg", true, "image/jpeg"},
                                                   {"photo.JPG", false, "not found"},
                                                   {"/notes/readme", false, "no extension in file name"},
                                                   {"/a.b/file", false, "not found"},
                                                   {"trailing.", false, "no extension in file name"},
                                                   {"x.txt", true, "text/plain"},
                                                   {"x.mp4", true, "video/mpeg"},
                                                   {"x.csv", true, "application/octet-stream"},
                                                   {"x.aif", true, "audio/x-aiff"},
                                                   {"x.aiff", true, "audio/aiff"}}) {
        SCOPED_TRACE(row.path);
        std::string type;
        std::string error;
        EXPECT_EQ(CsSibConvertExtensionToMimeType(row.path, &type, &error), row.found);
        EXPECT_EQ(row.found ? type : error, row.result);
    }
    struct TimeoutRow {
        double gib;
        int seconds;
    };
    // 120 seconds for each GiB, held between 90 and 690. So 0.5 would give 60 and is raised to 90,
    // 0.76 gives 91.2 and is cut to 91, and 6 would give 720 and is lowered to 690.
    for (const TimeoutRow& row : std::vector<TimeoutRow>{{0, 90}, {0.5, 90}, {0.76, 91}, {5, 600}, {5.75, 690}, {6, 690}, {100, 690}}) {
        EXPECT_EQ(TavexUploadTimeout(static_cast<std::int64_t>(row.gib * double(1 << 30))), row.seconds) << row.gib;
    }
    std::string text;
    std::string error;
    ASSERT_TRUE(UnixTimeToInetTime(1367403630, &text, &error));
    EXPECT_EQ(text, "2013-05-01T10:20:30+00:00");
    // Zero is a real time, the start of 1970, and not a sign for "no time".
    ASSERT_TRUE(TavexQueryTime(0, &text, &error));
    EXPECT_EQ(text, "1970-01-01T00%3A00%3A00%2B00%3A00");
}

}  // namespace
}  // namespace tse::testing
