// The message rules: which code a failure text gives, which codes stop or fail, and which errors are
// not worth reporting.

#include <cctype>
#include <random>

#include "sync/tests/sync_fixture.h"
#include "sync/tse_constants.h"
#include "sync/tse_sync_engine_error.h"
#include "sync/tse_sync_file_events.h"

namespace tse::testing {
namespace {

// Matching ignores letter case and looks for a rule's text anywhere in the message. Rules are
// tried in order: "Stopped by User while it said: cannot connect" fits both 36 and 14 and gives
// 36, while "Cannot open file /a.dorvo: no space left on device" fits 24 and 35 and gives 35. A
// text that fits no rule, the empty one included, gives 1.
TEST(SyncEngineErrorRulesTest, MessagesGiveTheFirstMatchingRulesCode) {
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        // Order decides between rules that both match.
        {"Stopped by User while it said: cannot connect", 36},
        {"sTOPPED BY uSER", 36},
        {"server answered with code 401 (unauthorized)", 8},
        {"Cannot open file /a.dorvo: no space left on device", 35},
        {"CANNOT CONNECT to host sync.example", 14},
        {"", 1},
        {"all is well", 1},
        {"code 40", 1},
        // One text per rule, in table order, each in another letter case and inside other words.
        {"Unexpected ID in answer", 3},
        {"root directory is not root /x", 4},
        {"EMPTY USERID", 5},
        {"Couldn't parse auth response", 6},
        {"access_token not present in auth response", 7},
        {"remote: File Not Found", 9},
        {"unexpected delete status 500", 10},
        {"Directory not empty: /d", 11},
        {"cannot delete old file when uploading /a", 12},
        {"listdir ID not found", 13},
        {"Error copying file: cannot download file: written less than requested for file /a", 35},
        {"not UNIX file system url", 15},
        {"cannot get free space on /", 16},
        {"cannot lstat file /a", 17},
        {"cannot stat link /l", 18},
        {"cannot set mod time of file /a", 19},
        {"cannot mod time of folder /d", 20},
        {"cannot read link /l", 21},
        {"link to non-file /l", 22},
        {"cannot create link /l", 23},
        {"Cannot Open File /a", 24},
        {"cannot close file /a", 25},
        {"error reading file /a", 26},
        {"cannot write local file /a", 27},
        {"cannot open folder /d", 28},
        {"cannot read folder /d", 29},
        {"user has exceeded quota", 30},
        {"The system cannot find the file specified.", 31},
        {"The system cannot find the folder specified.", 32},
        {"cannot delete file /a", 33},
        {"cannot rename temp file to destination file", 34},
        // Near misses.
        {"root directory is not root", 1},  // the rule wants the space after it
        {"unexpected delete status", 1},
        {"cannot delete the file", 1},
    };
    const auto& rules = TSESyncEngineError::get();
    for (const auto& c : cases) EXPECT_EQ(rules.codeFromMessage(c.text), c.code) << '"' << c.text << '"';
    // The rules are one shared object; asking again returns the same address.
    EXPECT_EQ(&TSESyncEngineError::get(), &rules);
}

TEST(SyncEngineErrorRulesTest, LongTextsAreSearchedWhole) {
    // A server's answer quoted in an item's message: the rule near its end still decides.
    std::mt19937 random(7);
    // The fixed seed makes the same text on every run. It consists of lowercase letters without a
    // space, so it cannot form one of the rules' multi-word texts by chance.
    std::string text;
    for (int i = 0; i < 400000; ++i) text += char('a' + random() % 26);
    // The match lies behind 400000 letters here and in front of them on the next line, so a search
    // limited to either end of the text would fail one of the two.
    EXPECT_EQ(TSESyncEngineError::get().codeFromMessage(text + " No Space Left On Device"), 35);
    EXPECT_EQ(TSESyncEngineError::get().codeFromMessage("stopped by user" + text), 36);
}

TEST(SyncEngineErrorRulesTest, StopAndFailCodes) {
    // The range runs past the codes used in the table above at both ends. The two sets do not
    // overlap: 7 and 8, the missing access token and the 401 answer, stop; 14, 30 and 35, no
    // connection, quota and full disk, fail. 36, the user's own stop, is in neither.
    for (int code = -1; code <= 40; ++code) {
        EXPECT_EQ(TSESyncEngineError::errorRequiresStopping(code), code == 7 || code == 8) << code;
        EXPECT_EQ(TSESyncEngineError::errorRequiresFailing(code), code == 14 || code == 30 || code == 35) << code;
    }
}

// Needs an initialised engine, because the rules for an item look at the files folder and at the
// current network state.
class SyncEngineSkipTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        initialise();
    }

    // The text is stored as the error's own description, which is what the text rules read. The
    // domain can be swapped to show that foreign errors are judged differently.
    static ns::ErrorPtr error(long code, const std::string& text, const std::string& domain = TSEErrorDomain) {
        return ns::Error::make(domain, code, {{ns::NSLocalizedDescriptionKey, text}});
    }
};

// A null error counts as skippable. Code 33 is skipped when its text names the state folder, and
// that text does not help code 9. For other codes "stopped by user" in any letter case decides,
// even with code 14.
TEST_F(SyncEngineSkipTest, WithoutAnItem) {
    struct Case {
        ns::ErrorPtr error;
        bool skipped;
    } cases[] = {
        {nullptr, true},
        {error(33, "cannot delete file /.Z_GSDATA_/x", "NSPOSIXErrorDomain"), false},
        {error(33, "cannot delete file /._GSDATA_/state"), true},
        {error(9, "cannot delete file /._GSDATA_/state"), false},
        {error(33, "cannot delete file /a.dorvo"), false},
        {error(33, "job Stopped By User"), false},  // 33 asks only about the state folder
        {error(36, "job Stopped By User"), true},
        {error(14, "cannot connect, then stopped by user"), true},
        {error(14, "cannot connect"), false},
        {ns::Error::make(TSEErrorDomain, 36), false},  // no description of its own
    };
    // The rows have no names, so the running number tells which one failed.
    int row = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(TSESyncEngineError::get().errorCanBeSkipped(c.error), c.skipped) << "row " << row;
        // Leaving the item out and passing a null item must give the same answer.
        EXPECT_EQ(TSESyncEngineError::get().errorCanBeSkipped(c.error, nullptr), c.skipped) << "row " << row;
        ++row;
    }
}

// With an item, the file on disk decides. Code 24 is skipped when the file is missing, whichever
// side the item is on. Code 33 also needs the file missing, and on the cloud side the network must
// be offline as well: cloud with Wi-Fi and no file is kept, cloud offline and no file is skipped.
TEST_F(SyncEngineSkipTest, WithAnItemWhoseFileMayBeGone) {
    struct Case {
        long code;
        int side;
        int network;
        bool present;
        bool skipped;
        // Has a default so that rows can leave it out; the last row alone sets a foreign domain,
        // which is enough to keep an otherwise skippable error.
        const char* domain = TSEErrorDomain;
    } cases[] = {
        {33, kTSEJobSideDevice, kTSENetworkStateWifi, false, true},
        {33, kTSEJobSideDevice, kTSENetworkStateWifi, true, false},
        {33, kTSEJobSideCloud, kTSENetworkStateWifi, false, false},
        {33, kTSEJobSideCloud, kTSENetworkStateOffline, false, true},
        {33, kTSEJobSideCloud, kTSENetworkStateOffline, true, false},
        {24, kTSEJobSideCloud, kTSENetworkStateWifi, true, false},
        {24, kTSEJobSideCloud, kTSENetworkStateWifi, false, true},
        {24, kTSEJobSideDevice, kTSENetworkStateWifi, false, true},
        {9, kTSEJobSideDevice, kTSENetworkStateOffline, false, false},
        {36, kTSEJobSideDevice, kTSENetworkStateWifi, false, false},  // the item's rules replace the text rules
        {24, kTSEJobSideDevice, kTSENetworkStateWifi, false, false, "NSPOSIXErrorDomain"},
    };
    int row = 0;
    for (const auto& c : cases) {
        // Each row gets its own path, so a file written for one row cannot make a later row's file
        // look present.
        const std::string path = "/item" + std::to_string(row) + ".dorvo";
        if (c.present) writeText(files() + path, "x");
        engine->setNetworkState(c.network);
        const auto item = std::make_shared<TSESyncEngineBridgeItemEvent>(path, c.side, kTSEJobActionDelete, nullptr);
        // Every error here says "stopped by user", which would be skipped without an item. A false
        // result therefore shows that the text was not consulted.
        EXPECT_EQ(TSESyncEngineError::get().errorCanBeSkipped(error(c.code, "stopped by user", c.domain), item),
                  c.skipped)
            << "row " << row;
        ++row;
    }

    // The same item, before and after its file vanished.
    writeText(files() + "/open.dorvo", "x");
    // One item serves both checks, so the changed answer can come only from looking at the disk
    // again at each call.
    const auto item = std::make_shared<TSESyncEngineBridgeItemEvent>("/open.dorvo", 1, 2, nullptr);
    EXPECT_FALSE(TSESyncEngineError::get().errorCanBeSkipped(error(24, "cannot open file /open.dorvo"), item));
    // Asserted, because the last check means nothing if the file is still there.
    ASSERT_TRUE(ns::FileManager::defaultManager()->removeItemAtPath(files() + "/open.dorvo"));
    EXPECT_TRUE(TSESyncEngineError::get().errorCanBeSkipped(error(24, "cannot open file /open.dorvo"), item));
}

}  // namespace
}  // namespace tse::testing
