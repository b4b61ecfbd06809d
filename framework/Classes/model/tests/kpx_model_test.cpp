/*
 * Drives the model through build, restore, start, suspend and resume, then inspects what this
 * leaves on disk, in the keychains, in the organizer and at a loopback HTTP server. The fixture's
 * build() creates the model and installs it as the shared instance; stored state takes effect only
 * once restore() or initiate() has run. A second application run is imitated inside one process:
 * the instance is cleared, the model released and the shared file system reset, while the files
 * under the root stay. Two helpers read and write the model data file directly, so its format is
 * tested apart from the round trip.
 */
#include "framework/Classes/model/kpx_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "framework/Classes/model/tests/kpx_model_test_support.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/property_list.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

using kpx::testing::ModelTest;
using test_http::Answer;
using test_http::LoopbackServer;

// Anything but a dictionary gives an empty set, so a wrongly typed entry shows up as a failed
// comparison of keys.
std::set<std::string> KeysOf(const ns::Value& value) {
    std::set<std::string> keys;
    if (value.isDictionary())
        for (const auto& [key, _] : value.dictionaryValue()) keys.insert(key);
    return keys;
}

// Bypasses the model and reads the file itself; nullopt stands for a file that could not be read.
std::optional<ns::Value> StoredModelData() {
    const auto bytes = ns::readFile(KPXModel::modelDataPath());
    if (!bytes) return std::nullopt;
    return ns::propertyListFromData(*bytes);
}

void StoreModelData(const ns::Dictionary& data) {
    // The file is written before build() lays out the root, so the directory has to be ensured
    // here.
    ns::FileManager::defaultManager()->createDirectoryAtPath(KPXModel::rootPath(), true);
    // ASSERT_TRUE returns from this helper alone: after a failed write the calling test is marked
    // failed but runs on.
    ASSERT_TRUE(ns::writeFileAtomically(KPXModel::modelDataPath(),
                                        *ns::dataFromPropertyList(ns::Value(data), ns::PropertyListFormat::Xml)));
}

// Looks at what construction alone provides, with neither restore() nor start() called: the
// folders and parts exist, while the colour capture state and the account token are still null.
TEST_F(ModelTest, BuildingLaysOutTheRootAndMakesItsParts) {
    build();
    EXPECT_EQ(KPXModel::rootPath(), ns::paths::libraryDirectory() + "/Private Documents/documents");
    EXPECT_TRUE(exists(KPXModel::rootPath() + "/sync"));
    // Other tests read state through KPXSyncFileSystem::instance(), so the organizer has to hold
    // that very object and not one of its own.
    EXPECT_EQ(fileSystem(), KPXSyncFileSystem::instance());
    EXPECT_EQ(organizer()->currentFolder()->folder(), fileSystem()->rootFile());
    EXPECT_EQ(organizer()->documentType(), type);
    EXPECT_EQ(model->thumbnailCache()->documentType(), type);
    ASSERT_NE(model->accountData(), nullptr);
    EXPECT_EQ(model->colorCaptureState(), nullptr);
    EXPECT_EQ(model->filePickerDownloadDirectory(), ns::paths::temporaryDirectory() + "/file_picker_download");
    EXPECT_EQ(model->getAccountToken(), nullptr);
}

// One row of the table below: the options handed in, then the expected on/off state and the
// expected quiet period in seconds.
struct LanguagePackOptions {
    const char* what;
    ns::Dictionary options;
    bool enabled;
    std::int32_t quietPeriod;
};

TEST_F(ModelTest, OptionsConfigureTheLanguagePacks) {
    // The quiet period counts only together with a non-empty address: 60 on its own leaves the
    // default, 60 with an address gives 60. An address alone gives 86400 seconds, which is 24 *
    // 3600.
    const LanguagePackOptions cases[] = {
        {"no address: off, quiet period ignored", {{"dldQuietPeriod", 60}}, false, Dld::kDefaultQuietPeriod},
        {"no options at all", {}, false, Dld::kDefaultQuietPeriod},
        {"an empty address configures no server", {{"dldURL", ""}}, false, Dld::kDefaultQuietPeriod},
        {"address without quiet period: one day", {{"dldURL", "http://127.0.0.1:9/packs"}}, true, 86400},
        {"address and quiet period", {{"dldURL", "http://127.0.0.1:9/packs"}, {"dldQuietPeriod", 60}}, true, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The downloader is shared by the whole process, so it is reset before each row is applied
        // and fetched again afterwards; a pointer kept from an earlier row would show that row's
        // settings.
        Dld::resetSharedForTesting();
        kpx::ConfigureLanguagePacks(c.options);
        const auto packs = Dld::shared();
        EXPECT_EQ(packs->isEnabled(), c.enabled);
        EXPECT_EQ(packs->quietPeriod(), c.quietPeriod);
        if (c.enabled) {
            EXPECT_EQ(packs->url(), "http://127.0.0.1:9/packs");
            EXPECT_EQ(packs->defaultContext(), kDldDefaultContext);
            // Packs already on disk are loaded unasked, but fetching is not automatic: requests
            // come from the model's start() and resume(), as the server test below shows.
            EXPECT_TRUE(packs->autoLoadResources());
            EXPECT_FALSE(packs->autoDownloadResources());
            EXPECT_FALSE(packs->logMessages());
        }
    }
}

// The pack has to be on disk before build(), because loading happens while the model is being
// built. The path uses "en" since the fixture fixes the locale to that.
TEST_F(ModelTest, AStoredPackLoadsWhenTheModelIsBuiltWithAnAddress) {
    const auto packs = Dld::shared();
    // A pack nests its texts under a context, and each text is keyed by the part before the "=" of
    // the string passed to LocalizeZString.
    const ns::Dictionary pack{{kDldDefaultContext, ns::Dictionary{{"$$$/Model/DocumentTitleFormat", "Sans titre %d"}}}};
    writeText(packs->packPath("en"), [&] {
        auto bytes = *ns::dataFromPropertyList(ns::Value(pack), ns::PropertyListFormat::Xml);
        return std::string(bytes.begin(), bytes.end());
    }());

    build({{"dldURL", "http://127.0.0.1:9/packs"}});
    EXPECT_EQ(packs->getResource("$$$/Model/DocumentTitleFormat"), "Sans titre %d");
    // The pack's text wins over the fallback after the "=". The application's title format goes
    // through the same key, so the first document, with the counter at 1, becomes "Sans titre 1".
    EXPECT_EQ(kpx::LocalizeZString("$$$/Model/DocumentTitleFormat=Untitled %d"), "Sans titre %d");
    EXPECT_EQ(model->createDocument()->name(), "Sans titre 1");
}

TEST_F(ModelTest, StartAndResumeAskTheServerOutsideTheQuietPeriod) {
    LoopbackServer server;
    // A 304 answer brings no pack, yet it counts as a completed check: lastCheckDate is set
    // afterwards and the quiet period begins.
    server.route("/packs/en.plist", Answer::text(304, ""));
    build({{"dldURL", server.url("/packs")}, {"dldQuietPeriod", 3600}});
    const auto packs = Dld::shared();
    const auto idle = [&] { return !packs->downloader()->isDownloading(); };

    model->restore();
    model->start(false);
    // The request outlives the call to start(), so the main loop has to run until the downloader
    // is idle before the requests are counted.
    kpx::testing::runMainLoopUntil(idle);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/packs/en.plist");
    // With a fresh data root there is no stored pack, and the first request is unconditional.
    EXPECT_FALSE(server.requests()[0].header("If-Modified-Since").has_value());
    EXPECT_TRUE(packs->lastCheckDate().has_value());

    model->resume();  // inside the quiet period: nothing is sent
    // The wait matters even though no request is expected: one sent by mistake would have time to
    // arrive and raise the count.
    kpx::testing::runMainLoopUntil(idle);
    EXPECT_EQ(server.requests().size(), 1u);

    model->start(true);  // deleting the packs lifts the quiet period
    kpx::testing::runMainLoopUntil(idle);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(ModelTest, TheDeviceGuidIsMadeOnceAndReadBack) {
    build();
    // Building does not create the guid; restore() does, and it puts it in the shared keychain,
    // not the private one.
    EXPECT_FALSE(KPXKeychain::sharedKeychain()->stringForKey(kKPXModelDeviceGuidKey));
    model->restore();
    const auto guid = model->nonUserIdentifiableDeviceGuid();
    ASSERT_TRUE(guid.has_value());
    EXPECT_TRUE(kpx::isGuidString(*guid));
    EXPECT_EQ(KPXKeychain::sharedKeychain()->stringForKey(kKPXModelDeviceGuidKey), guid);
    EXPECT_FALSE(KPXKeychain::privateKeychain()->stringForKey(kKPXModelDeviceGuidKey));

    // The next run reads the same one.
    KPXModel::setInstance(nullptr);
    // The old model is let go before the file system is reset, the same order as in TearDown.
    // Resetting the keychain stores as well means the guid can match only if it was read back from
    // what the first run persisted.
    model.reset();
    KPXKeychain::resetStoresForTesting();
    KPXSyncFileSystem::resetSharedForTesting();
    build();
    model->restore();
    EXPECT_EQ(model->nonUserIdentifiableDeviceGuid(), guid);
}

TEST_F(ModelTest, SuspendWritesExactlyTheTwoDictionariesAndFiveKeys) {
    build();
    model->restore();
    makeFolder("/Folder");
    // Every value set here differs from its default (root folder, suffix 1, workflow on, Wi-Fi
    // only), so a restore that read nothing could not pass the checks at the end.
    organizer()->setCurrentFolder(fileSystem()->fileAtPath("/Folder")->folderIndex());
    organizer()->setNextDocumentTitleSuffix(7);
    organizer()->setFirstSaveWorkflowEnabled(false);
    fileSystem()->setIsWifiOnly(false);
    model->suspend();

    const auto stored = StoredModelData();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(KeysOf(*stored), (std::set<std::string>{"organizerData", "syncData"}));
    const auto& organizerData = (*stored)["organizerData"];
    // Whole key sets are compared, so an added key fails just as a missing one does. Changing the
    // stored format means changing these sets.
    EXPECT_EQ(KeysOf(organizerData),
              (std::set<std::string>{"nextDocumentTitleSuffix", "currentFolderPath", "firstSaveWorkflowEnabled"}));
    EXPECT_EQ(organizerData["nextDocumentTitleSuffix"], ns::Value(7));
    // The folder is stored as a path inside the file system, not as the device path under
    // "/sync/files".
    EXPECT_EQ(organizerData["currentFolderPath"], ns::Value("/Folder"));
    EXPECT_EQ(organizerData["firstSaveWorkflowEnabled"], ns::Value(false));
    const auto& syncData = (*stored)["syncData"];
    EXPECT_EQ(KeysOf(syncData), (std::set<std::string>{"wifiEnabled", "syncEnabled"}));
    EXPECT_EQ(syncData["wifiEnabled"], ns::Value(false));
    EXPECT_EQ(syncData["syncEnabled"], ns::Value(false));

    // The next run restores what was saved.
    KPXModel::setInstance(nullptr);
    // The tree on disk is left alone, so "/Folder" still exists when restore() looks it up; a
    // stored folder that is gone leads to the root instead.
    model.reset();
    KPXSyncFileSystem::resetSharedForTesting();
    build();
    model->restore();
    EXPECT_EQ(organizer()->nextDocumentTitleSuffix(), 7);
    EXPECT_EQ(organizer()->currentFolder()->folder()->path(), "/Folder");
    EXPECT_FALSE(organizer()->firstSaveWorkflowEnabled());
    EXPECT_FALSE(fileSystem()->isWifiOnly());
}

TEST_F(ModelTest, StoredStateThatIsPartOrMissingKeepsTheDefaults) {
    struct Case {
        const char* what;
        // nullopt means that no file is written, which differs from a file holding an empty
        // dictionary.
        std::optional<ns::Dictionary> stored;
        bool wifiOnly;
    };
    // Only the second row changes anything: wifiEnabled false clears the Wi-Fi-only setting. A
    // stored syncEnabled true does not switch synchronisation on by itself, so the loop expects it
    // off for every row.
    const Case cases[] = {
        {"no file", std::nullopt, true},
        {"only sync data", ns::Dictionary{{"syncData", ns::Dictionary{{"wifiEnabled", false}}}}, false},
        {"sync data without wifi", ns::Dictionary{{"syncData", ns::Dictionary{{"syncEnabled", true}}}}, true},
        {"a stored folder that is gone",
         ns::Dictionary{{"organizerData", ns::Dictionary{{"currentFolderPath", "/Gone"}}}}, true},
        {"organizer data that is no dictionary", ns::Dictionary{{"organizerData", "junk"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KPXModel::setInstance(nullptr);
        model.reset();
        KPXSyncFileSystem::resetSharedForTesting();
        // Takes away the file an earlier row may have written, so each row sees its own data or
        // none.
        ns::FileManager::defaultManager()->removeItemAtPath(KPXModel::modelDataPath());
        if (c.stored) StoreModelData(*c.stored);
        build();
        model->restore();
        EXPECT_EQ(fileSystem()->isWifiOnly(), c.wifiOnly);
        EXPECT_FALSE(fileSystem()->isSynchronizingOn());
        EXPECT_EQ(organizer()->nextDocumentTitleSuffix(), 1);
        EXPECT_EQ(organizer()->currentFolder()->folder(), fileSystem()->rootFile());
        EXPECT_TRUE(organizer()->firstSaveWorkflowEnabled());
    }
}

TEST_F(ModelTest, AnUnreadableModelDataFileKeepsTheDefaults) {
    ns::FileManager::defaultManager()->createDirectoryAtPath(KPXModel::rootPath(), true);
    // The XML breaks off inside an open element, so it cannot be parsed as a property list.
    writeText(KPXModel::modelDataPath(), "<plist><dict><key>organizerData");
    build();
    // Null means no error: damaged data is not reported as a failure, and restore() still provides
    // the device guid.
    EXPECT_EQ(model->restore(), nullptr);
    EXPECT_EQ(organizer()->nextDocumentTitleSuffix(), 1);
    EXPECT_TRUE(model->nonUserIdentifiableDeviceGuid().has_value());
}

TEST_F(ModelTest, CreateDocumentTakesTheNextFreeNumberedTitle) {
    build();
    model->restore();
    place("/Untitled 1.dorvo");
    place("/Untitled 2.dorvo");
    const auto document = model->createDocument();
    ASSERT_NE(document, nullptr);
    // The counter starts at 1; 1 and 2 are taken, so 3 is used and the counter moves on to 4.
    EXPECT_EQ(document->name(), "Untitled 3");
    EXPECT_EQ(document->path(), "/Untitled 3.dorvo");
    EXPECT_EQ(document->type(), type);
    // createDocument() only reserves a name and path in memory; nothing is written to the tree.
    EXPECT_FALSE(document->exists());
    EXPECT_FALSE(exists(tree("/Untitled 3.dorvo")));
    EXPECT_EQ(organizer()->nextDocumentTitleSuffix(), 4);

    // In a folder the document goes there.
    makeFolder("/Sub");
    organizer()->setCurrentFolder(fileSystem()->fileAtPath("/Sub")->folderIndex());
    // The counter belongs to the organizer and not to a folder: "/Sub" is empty, yet its first
    // document gets 4.
    EXPECT_EQ(model->createDocument()->path(), "/Sub/Untitled 4.dorvo");
}

TEST_F(ModelTest, DocumentsAndPathsComeFromTheFileSystem) {
    build();
    place("/A.dorvo");
    place("/Sub/B.dorvo");
    const auto document = model->documentForPath("/A.dorvo");
    // Compares the file objects themselves: the document has to refer to the one the file system
    // hands out for that path.
    EXPECT_EQ(document->file(), fileSystem()->fileAtPath("/A.dorvo"));
    EXPECT_TRUE(document->exists());
    EXPECT_FALSE(document->isOpen());
    ns::ErrorPtr error;
    // Without a path the listing starts at the root and includes subfolders. The result is sorted
    // because the test relies on no particular order.
    auto paths = model->documentPathsAtPath(std::nullopt, &error);
    ASSERT_TRUE(paths.has_value());
    std::sort(paths->begin(), paths->end());
    EXPECT_EQ(*paths, (std::vector<std::string>{"/A.dorvo", "/Sub/B.dorvo"}));
}

TEST_F(ModelTest, ReplacingTheInstanceIsAnnouncedOnlyWhenItChanges) {
    // Not installed yet, so that the observation begins while there is no instance.
    build(/*options*/ {}, /*install*/ false);
    std::vector<bool> calls;  // isPrior of each call
    // The key path runs through "instance", so replacing the model counts as a change of its
    // organizerData. The prior option gives two calls per change, one before and one after.
    auto token = ns::observeKeyPath(KPXModel::classObject(), "instance.organizerData",
                                    ns::NSKeyValueObservingOptionPrior | ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange& change) { calls.push_back(change.isPrior); });
    KPXModel::setInstance(model);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(KPXModel::instance(), model);
    EXPECT_EQ(KPXModel::classObject()->valueForKeyPath("instance.organizerData").object(), model->organizerData());

    // Setting the same model again must stay silent, hence still 2 calls; clearing the instance
    // adds another pair and makes 4.
    KPXModel::setInstance(model);
    EXPECT_EQ(calls.size(), 2u);

    KPXModel::setInstance(nullptr);
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(KPXModel::instance(), nullptr);
}

TEST_F(ModelTest, ASharedSignOutLeavesSynchronisationOffAndFirstSaveOn) {
    // A device token in the private keychain with none in the shared one is the state that
    // checkForSharedSignOut() reports as a sign-out.
    KPXKeychain::privateKeychain()->setStringForKey("device-token", kKPXAccountPrivateLastDeviceTokenKey);
    build();
    model->restore();
    // Turned off first, so that start() switching it back on can be seen.
    organizer()->setFirstSaveWorkflowEnabled(false);
    ASSERT_TRUE(model->accountData()->checkForSharedSignOut());
    model->start(false);
    EXPECT_TRUE(organizer()->firstSaveWorkflowEnabled());
    EXPECT_FALSE(fileSystem()->isSynchronizingOn());
    EXPECT_EQ(model->accountData()->authenticationState(), KPXAccountModel::kSignedOut);
    EXPECT_EQ(model->accountData()->userId(), std::nullopt);
}

TEST_F(ModelTest, StartHandsTheSignedInAccountToTheFileSystem) {
    // Signing in is imitated by keychain entries alone, written before the model is built.
    const auto shared = KPXKeychain::sharedKeychain();
    shared->setStringForKey("device-token", kKPXAccountLastDeviceTokenKey);
    shared->setStringForKey("user-7", kKPXAccountUserIdKey);
    shared->setStringForKey("user@example.com", kKPXAccountProfileEmailKey);
    build();
    model->restore();
    organizer()->setFirstSaveWorkflowEnabled(false);
    model->start(false);
    const auto system = KPXSyncFileSystem::instance();
    EXPECT_EQ(system->userId(), "user-7");
    EXPECT_EQ(model->accountData()->authenticationState(), KPXAccountModel::kSignedIn);
    EXPECT_EQ(model->accountData()->profileEmail(), "user@example.com");
    // Counterpart of the sign-out test: with an account present, start() leaves the workflow
    // setting as it was.
    EXPECT_FALSE(organizer()->firstSaveWorkflowEnabled());

    // A sign-out made elsewhere reaches the file system on the next resume.
    shared->resetValueForKey(kKPXAccountLastDeviceTokenKey);
    model->resume();
    // The test removed only the token, not the user id entry, so a missing token is enough to end
    // the sign-in.
    EXPECT_EQ(system->userId(), std::nullopt);
    EXPECT_EQ(model->accountData()->authenticationState(), KPXAccountModel::kSignedOut);
}

TEST_F(ModelTest, SuspendWritesTheRegistryAndResumeDropsIt) {
    build();
    model->restore();
    model->start(false);
    const auto registryFile = KPXModel::rootPath() + "/data/registry";
    // The registry file is expected only between suspend() and resume(): absent after start(),
    // written on suspend, gone again once resumed. The model data file is written by the same
    // suspend().
    EXPECT_FALSE(exists(registryFile));
    model->suspend();
    EXPECT_TRUE(exists(registryFile));
    EXPECT_TRUE(exists(KPXModel::modelDataPath()));
    model->resume();
    EXPECT_FALSE(exists(registryFile));
}

TEST_F(ModelTest, RestoreEmptiesTheFilePickerDownloads) {
    build();
    writeText(model->filePickerDownloadDirectory() + "/fetched.dorvo", "old");
    // Goes through initiate() instead of restore(); null again means no error. The whole directory
    // disappears, not just the file in it.
    EXPECT_EQ(model->initiate(false), nullptr);
    EXPECT_FALSE(exists(model->filePickerDownloadDirectory()));
}

// Finishes at its first step, noting whether it was cancelled first.
class OneStepTask : public KPXModelTask {
public:
    void start() override {
        // Read before finish(), so the flag tells whether cancellation came ahead of the first
        // step.
        cancelledAtStart = isCancelled();
        finish();
    }
    bool cancelledAtStart = false;
};

TEST_F(ModelTest, SuspendLetsTheTaskQueueSettle) {
    build();
    auto task = std::make_shared<OneStepTask>();
    KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    // Scheduling alone does not finish the task; it is still counted when suspend() begins.
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 1);
    model->suspend();
    // suspend() cancels the waiting task but still lets it start, so that it can finish itself and
    // leave the queue empty.
    EXPECT_TRUE(task->cancelledAtStart);
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
}

}  // namespace
