// The synchronised file system: set-up of the facade, settings and their announcements, credentials,
// lookups, listings and the order of move notices.

#include "framework/Classes/model/tests/kpx_sync_fixture.h"

#include "framework/Classes/model/kpx_file_moved_notification.h"
#include "platform/foundation/key_value_observing.h"

namespace kpx::testing {
namespace {

using SyncFileSystemSetupTest = SyncFileSystemTest;

// Counts the notices raised for the key while `change` runs. The observer is in place before the
// change and its token goes when the function returns, so a notice posted to the main thread and
// delivered later by drain() is not counted.
int countAnnouncements(const std::shared_ptr<ns::Object>& object, const std::string& key, const std::function<void()>& change) {
    int count = 0;
    auto token = ns::observeKeyPath(object, key, 0, [&](const ns::KeyValueChange&) { ++count; });
    change();
    return count;
}

TEST_F(SyncFileSystemSetupTest, FacadeGetsTheFilterRootAndDefaults) {
    // The extension "dorvo" that the fixture passes to initializeAt comes back here as a pattern.
    EXPECT_EQ(engine->fileFilter(), std::optional<std::string>("*.dorvo, isfolder"));
    EXPECT_EQ(engine->rootSyncDirectory(), modelRoot + "/sync");
    EXPECT_EQ(system->syncRootPath(), modelRoot + "/sync");
    // Caches lie under data/files, beside the sync folder and not inside it, so unpacked pages
    // stay out of the directory the engine has as its root.
    EXPECT_EQ(system->cacheRootPath(), modelRoot + "/data/files");
    EXPECT_NE(engine->conflictResolutionSuffix().find("-CONFLICT"), std::string::npos);
    EXPECT_EQ(engine->pushNotificationType(), 2);
    EXPECT_FALSE(engine->debug());
    EXPECT_TRUE(system->isWifiOnly());
    // Wi-Fi only reads as 1 in the engine; turning it off gives 2, as the next test checks.
    EXPECT_EQ(engine->minimumNetworkStateForSynchronizing(), 1);
    EXPECT_EQ(system->percentSynchronized(), 0.0);
}

TEST_F(SyncFileSystemSetupTest, SwitchDoesNothingAndBandwidthAnnouncesRealChangesOnly) {
    // Asking for the switch to go on raises no notice because the value stays false.
    EXPECT_EQ(countAnnouncements(system, "isSynchronizingOn", [&] { system->setSynchronizingOn(true); }), 0);
    EXPECT_FALSE(system->isSynchronizingOn());
    // The limit is already 0 here, so setting 0 is no change and stays silent. The step to 64
    // raises one notice and is passed on to the engine.
    EXPECT_EQ(countAnnouncements(system, "downloadBandwidthLimit", [&] { system->setDownloadBandwidthLimit(0); }), 0);
    EXPECT_EQ(countAnnouncements(system, "downloadBandwidthLimit", [&] { system->setDownloadBandwidthLimit(64); }), 1);
    EXPECT_EQ(engine->downloadBandwidthLimit(), 64u);
    EXPECT_EQ(countAnnouncements(system, "uploadBandwidthLimit", [&] { system->setUploadBandwidthLimit(32); }), 1);
    EXPECT_EQ(engine->uploadBandwidthLimit(), 32u);
    EXPECT_EQ(countAnnouncements(system, "isWifiOnly", [&] { system->setIsWifiOnly(false); }), 1);
    EXPECT_EQ(engine->minimumNetworkStateForSynchronizing(), 2);
}

TEST_F(SyncFileSystemSetupTest, SettersBeforeSetUpOrAfterTerminateAreHarmless) {
    auto fresh = std::make_shared<KPXSyncFileSystem>();
    // Before initializeAt the value is dropped without an error: 10 goes in and 0 is read back.
    fresh->setDownloadBandwidthLimit(10);
    EXPECT_EQ(fresh->downloadBandwidthLimit(), 0u);
    system->terminate();
    system->setIsWifiOnly(false);  // the engine refuses; the process goes on
    system->setUploadBandwidthLimit(99);
    // The file system's own value has changed to false although the engine refused it.
    EXPECT_FALSE(system->isWifiOnly());
    EXPECT_TRUE(system->registry()->knownPaths().empty());
}

TEST_F(SyncFileSystemSetupTest, AnotherUserClearsTheErrors) {
    system->setCredentialsAccessTokenServerEndpoint("alice", nullptr, "https://a.example");
    system->setQuotaExceeded(true);
    system->setFileSystemFull(true);
    // Setting the same user and server again must leave both error flags standing; they are
    // cleared below, where the user and the server change together.
    system->setCredentialsAccessTokenServerEndpoint("alice", nullptr, "https://a.example");
    EXPECT_TRUE(system->isQuotaExceeded());
    EXPECT_TRUE(system->isFileSystemFull());
    system->setCredentialsAccessTokenServerEndpoint("bob", nullptr, "https://b.example");
    EXPECT_FALSE(system->isQuotaExceeded());
    EXPECT_FALSE(system->isFileSystemFull());
    EXPECT_EQ(system->userId(), std::optional<std::string>("bob"));
    EXPECT_EQ(system->serverEndPoint(), std::optional<std::string>("https://b.example"));
}

TEST_F(SyncFileSystemSetupTest, CaseInsensitiveExistence) {
    placeDocument("/Sketch.dorvo", "s");
    EXPECT_TRUE(system->fileExistsAtPathCaseInsensitive("/sketch.DORVO"));
    EXPECT_FALSE(system->fileExistsAtPathCaseInsensitive("/Other.dorvo"));
    // An existing empty folder gives a definite no. The folder in the last check does not exist,
    // and there the answer is yes, so a caller picking a free name will not take it.
    ns::FileManager::defaultManager()->createDirectoryAtPath(tree("/Empty"), true);
    EXPECT_FALSE(system->fileExistsAtPathCaseInsensitive("/Empty/A.dorvo"));
    EXPECT_TRUE(system->fileExistsAtPathCaseInsensitive("/Missing/A.dorvo"));  // cannot tell: refuse the name
}

TEST_F(SyncFileSystemSetupTest, FilePathsBreadthFirstWithoutFolders) {
    placeDocument("/Top.dorvo", "t");
    placeDocument("/F/Mid.dorvo", "m");
    placeDocument("/F/G/Deep.dorvo", "d");
    ns::ErrorPtr error;
    auto paths = system->filePathsAtPath(std::string("/"), &error);
    ASSERT_TRUE(paths);
    // Each file lies one level deeper than the one before it, so the list runs from shallow to
    // deep. /F and /F/G are walked through but not listed.
    EXPECT_EQ(*paths, (std::vector<std::string>{"/Top.dorvo", "/F/Mid.dorvo", "/F/G/Deep.dorvo"}));
    // Starting at /F narrows the walk, but the results are still full sync paths and not relative
    // to /F.
    paths = system->filePathsAtPath(std::string("/F"), &error);
    EXPECT_EQ(*paths, (std::vector<std::string>{"/F/Mid.dorvo", "/F/G/Deep.dorvo"}));
    // A missing folder gives no list and an error, which keeps it apart from an existing folder
    // that has no documents.
    EXPECT_FALSE(system->filePathsAtPath(std::string("/Nowhere"), &error));
    EXPECT_NE(error, nullptr);
}

TEST_F(SyncFileSystemSetupTest, MoveNoticeComesBeforeEitherFolderCount) {
    placeDocument("/A/Doc.dorvo", "d");
    ns::FileManager::defaultManager()->createDirectoryAtPath(tree("/B"), true);
    // Both folder objects are held for the whole test: the counts are raised on live objects, and
    // the observers below are attached to these two.
    auto a = file("/A");
    auto b = file("/B");
    std::vector<std::string> events;
    auto moved = ns::NotificationCenter::defaultCenter()->addObserver(
        KPXFileMovedNotification::kName, nullptr, [&](const ns::Notification& notification) {
            // The centre hands over the base type, so the cast proves that the typed notice was
            // posted and that its file objects can be read. The new path is also in userInfo as a
            // string.
            auto typed = dynamic_cast<const KPXFileMovedNotification*>(&notification);
            ASSERT_NE(typed, nullptr);
            EXPECT_EQ(typed->oldFile()->path(), "/A/Doc.dorvo");
            EXPECT_EQ(typed->newFile()->path(), "/B/Doc.dorvo");
            EXPECT_EQ(notification.userInfo().at(KPXFileMovedNotification::kNewFileKey).stringValue(), "/B/Doc.dorvo");
            events.push_back("moved");
        });
    auto tokenA = ns::observeKeyPath(a, "didChangeCount", 0, [&](const ns::KeyValueChange&) { events.push_back("A"); });
    auto tokenB = ns::observeKeyPath(b, "didChangeCount", 0, [&](const ns::KeyValueChange&) { events.push_back("B"); });
    ASSERT_EQ(file("/A/Doc.dorvo")->moveTo(file("/B/Doc.dorvo")), nullptr);
    drain();
    // Listeners must learn of the new path before a folder count makes them list again, and the
    // source folder is told before the destination.
    EXPECT_EQ(events, (std::vector<std::string>{"moved", "A", "B"}));
}

TEST_F(SyncFileSystemSetupTest, NoticeForAFolderWithoutALiveFileRaisesNothing) {
    placeDocument("/F/Doc.dorvo", "d");
    ASSERT_EQ(file("/F/Doc.dorvo")->deleteFile(), nullptr);
    drain();
    // This has to come before the next line, since file("/F") creates the object. The null entry
    // shows that the delete notice did not bring a folder object to life just to count on it.
    EXPECT_EQ(registry()->entryForPath("/F"), nullptr);
    EXPECT_EQ(file("/F")->didChangeCount(), 0);
}

}  // namespace
}  // namespace kpx::testing
