// The event objects the facade and the bridge send: what they keep, what they refuse and how they read
// in a log line.

#include "platform/foundation/notification_center.h"
#include "platform/foundation/value_object.h"
#include "sync/tests/sync_fixture.h"
#include "sync/tse_constants.h"
#include "sync/tse_sync_engine_events.h"
#include "sync/tse_sync_file_events.h"

namespace tse::testing {
namespace {

// Collects in `posted`, in order of arrival, the text of each debug message sent through the
// notification center. These messages are a separate channel from the system log lines that the
// base fixture keeps in `log`.
class SyncEventsTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        initialise();
        debugMessages = ns::NotificationCenter::defaultCenter()->addObserver(
            kTavexSyncEngineDebugMessageNotification, nullptr, [this](const ns::Notification& note) {
                // A notification whose object is not a ValueObject is recorded as "<no text>", so
                // it shows up as a failed comparison and not as a null dereference.
                auto text = std::dynamic_pointer_cast<ns::ValueObject>(note.object());
                posted.push_back(text ? text->value().stringValue() : "<no text>");
            });
    }

    ns::ObserverToken debugMessages;
    std::vector<std::string> posted;
};

TEST_F(SyncEventsTest, Descriptions) {
    const auto a = TSESyncFile::create(std::string("/A.dorvo"));
    const auto b = TSESyncFile::create(std::string("/F/B.dorvo"));
    // Each pair holds an event and its exact log text. Two rows are easy to misread: the bridge
    // item event prints under the name TSESyncFileEvent and shows neither side nor action, and the
    // file progress event embeds the file's whole description, quotes included, where the other
    // file events print just the path.
    const auto cases = std::vector<std::pair<std::shared_ptr<TSESyncEvent>, std::string>>{
        {std::make_shared<TSESyncEngineErrorEvent>(30, "quota"), R"(TSESyncEngineErrorEvent: code="30" message="quota")"},
        {std::make_shared<TSESyncEngineProgressEvent>(42, "3 of 7"),
         R"(TSESyncEngineProgressEvent: percent_complete="42" debug_info="3 of 7")"},
        {std::make_shared<TSESyncFileEvent>(a), R"(TSESyncFileEvent: file="/A.dorvo")"},
        {std::make_shared<TSESyncEngineBridgeItemEvent>(a, 1, 2, nullptr), R"(TSESyncFileEvent: file="/A.dorvo")"},
        {std::make_shared<TSESyncFileProgressEvent>(a, 512, 2048),
         R"(TSESyncFileProgressEvent: file="TSESyncFile: path="/A.dorvo" status="1" activity="0"" bytes_completed="512" bytes_total="2048")"},
        {std::make_shared<TSESyncFileConflictEvent>(a, b),
         R"(TSESyncFileConflictEvent: file="/A.dorvo" renamed_file="/F/B.dorvo")"},
        {std::make_shared<TSESyncFileConflictEvent>(a, nullptr),
         R"x(TSESyncFileConflictEvent: file="/A.dorvo" renamed_file="(null)")x"},
        {std::make_shared<TSESyncFileMoveEvent>(a, b), R"(TSESyncFileMoveEvent: file="/A.dorvo" moved_file="/F/B.dorvo")"},
        {std::make_shared<TSESyncFileErrorEvent>(b, 24, "cannot open file"),
         R"(TSESyncFileErrorEvent: file="/F/B.dorvo" code="24" message="cannot open file")"},
    };
    for (const auto& [event, text] : cases) {
        EXPECT_EQ(event->description(), text);
        // The free function has to give the same text as the virtual call made through the base
        // pointer; the lines after the loop cover a plain file and null.
        EXPECT_EQ(describeSyncObject(event), text);
    }
    EXPECT_EQ(describeSyncObject(a), a->description());
    EXPECT_EQ(describeSyncObject(nullptr), "(null)");
}

// 100 is the last value accepted. Anything above it is replaced by 0, not clamped to 100, and
// leaves one log line. The value 4000000000 fits an unsigned 32-bit integer but would turn
// negative in a signed one, so it would expose a signed comparison or a signed print.
TEST_F(SyncEventsTest, PercentagesAboveAHundredAreRefused) {
    struct Case {
        unsigned given, kept;
        bool logged;
    } cases[] = {{0, 0, false}, {100, 100, false}, {101, 0, true}, {4000000000u, 0, true}};
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(TSESyncEngineProgressEvent(c.given, "").percentComplete(), c.kept) << c.given;
        EXPECT_EQ(logged("Invalid percentage: " + std::to_string(c.given)), c.logged) << c.given;
        // Together with the text check this shows that a refusal logs a single line and an
        // accepted value logs nothing.
        EXPECT_EQ(log.size(), c.logged ? 1u : 0u);
    }
}

// Each count is checked by itself: a negative one becomes 0 while its valid neighbour is kept, as
// in -5 of 2048, which reads back as 0 of 2048. The refusal is posted as a debug message
// notification, unlike the percentage case, which is looked up in the system log.
TEST_F(SyncEventsTest, NegativeByteCountsAreRefusedWithADebugMessage) {
    const TSESyncFileProgressEvent completed(std::string("/a.dorvo"), -5, 2048);
    EXPECT_EQ(completed.bytesCompleted(), 0);
    EXPECT_EQ(completed.bytesTotal(), 2048);
    const TSESyncFileProgressEvent total(std::string("/a.dorvo"), 7, -2147483648LL);
    EXPECT_EQ(total.bytesCompleted(), 7);
    EXPECT_EQ(total.bytesTotal(), 0);
    EXPECT_EQ(posted, (std::vector<std::string>{"Invalid bytes completed: -5", "Invalid total bytes: -2147483648"}));
    // An event built from a path string holds the same shared file object that create() returns
    // for that path, so comparing the pointers is enough.
    EXPECT_EQ(completed.file(), TSESyncFile::create(std::string("/a.dorvo")));
}

// 3 GiB is 3221225472, above the signed 32-bit limit of 2147483647, and 6 GiB is 6442450944, above
// the unsigned limit of 4294967295. Narrowing to 32 bits at any step would change at least one of
// them; 6 GiB, for example, would come out as 2147483648.
TEST_F(SyncEventsTest, ByteCountsBeyondTwoGibibytesStayWhole) {
    constexpr std::int64_t GiB = 1LL << 30;
    const TSESyncFileProgressEvent event(std::string("/big.dorvo"), 3 * GiB, 6 * GiB);
    EXPECT_EQ(event.bytesCompleted(), 3 * GiB);
    EXPECT_EQ(event.bytesTotal(), 6 * GiB);
    EXPECT_TRUE(posted.empty());
    EXPECT_NE(event.description().find(R"(bytes_completed="3221225472" bytes_total="6442450944")"), std::string::npos);
}

TEST_F(SyncEventsTest, ErrorsOfTheFacadesDomain) {
    const TSESyncEngineErrorEvent described(35, "no space left on device");
    EXPECT_EQ(described.error()->domain(), "com.tavex.sync");
    EXPECT_EQ(described.error()->code(), 35);
    EXPECT_EQ(described.error()->localizedDescription(), "no space left on device");

    const TSESyncEngineErrorEvent bare(8, std::nullopt);
    EXPECT_EQ(bare.error()->code(), 8);
    // Without a message the user info stays empty, so no blank description is stored under the
    // description key.
    EXPECT_TRUE(bare.error()->userInfo().empty());

    const TSESyncFileErrorEvent fileError(TSESyncFile::create(std::string("/a")), 9, std::nullopt);
    EXPECT_EQ(fileError.error()->domain(), TSEErrorDomain);
    EXPECT_TRUE(fileError.error()->userInfo().empty());
}

TEST_F(SyncEventsTest, BridgeItemsKeepTheirOwnCopyOfTheError) {
    const auto given = ns::Error::make("Other", 24, {{ns::NSLocalizedDescriptionKey, "cannot open file"}, {"k", 3}});
    const TSESyncEngineBridgeItemEvent item(std::string("/b.dorvo"), kTSEJobSideCloud, kTSEJobActionMove, given);
    ASSERT_TRUE(item.error());
    // The pointers must differ while domain, code and user info match, which proves a copy and not
    // a shared error object.
    EXPECT_NE(item.error(), given);
    EXPECT_EQ(item.error()->domain(), "Other");
    EXPECT_EQ(item.error()->code(), 24);
    EXPECT_EQ(item.error()->userInfo(), given->userInfo());
    // The literal numbers pin the values of the side and action constants passed in above, so
    // renumbering either constant fails here.
    EXPECT_EQ(item.side(), 1);
    EXPECT_EQ(item.action(), 5);
    EXPECT_EQ(item.file(), TSESyncFile::create(std::string("/b.dorvo")));
    // A null error stays null; no empty error object is made in its place.
    EXPECT_EQ(TSESyncEngineBridgeItemEvent(item.file(), 0, 0, nullptr).error(), nullptr);

    std::vector<std::string> paths{"/a", "/b"};
    const TSESyncEngineBridgeItemListEvent list(paths);
    // Growing the caller's vector after the event was built must not show in the event, so the
    // list has to own its strings.
    paths.push_back("/c");
    EXPECT_EQ(list.files(), (std::vector<std::string>{"/a", "/b"}));
}

}  // namespace
}  // namespace tse::testing
