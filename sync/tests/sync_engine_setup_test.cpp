/*
 * Checks the life of the engine from an empty root folder to termination: what initialising
 * creates, how it fails, and what may be called in which state. The engine moves from not
 * initialised to initialised to started, and calls made in the wrong state raise a name and a
 * reason that are compared letter by letter. What the engine keeps is read back from disk and not
 * just through its getters. Failures are produced with plain files in place of folders, with a
 * hook on file operations, or by deleting a file. The fixture supplies the engine, the root path
 * and the log shared by these tests.
 */
#include <cerrno>

#include "platform/foundation/file_operations.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/value_object.h"
#include "sync/tests/sync_fixture.h"
#include "sync/tse_root_certificates.h"
#include "sync/tse_sync_engine_version.h"

namespace tse::testing {
namespace {

using SyncEngineSetupTest = SyncTest;

// Reads the file itself, so a check sees what was really written and not what the engine holds in
// memory. A missing or unreadable file gives an empty value instead of ending the test.
ns::Value propertyList(const std::string& path) {
    auto bytes = ns::readFile(path);
    if (!bytes) return {};
    return ns::propertyListFromData(*bytes).value_or(ns::Value());
}

TEST_F(SyncEngineSetupTest, FreshRootGetsExactlyItsFilesAndFolders) {
    initialise();
    EXPECT_TRUE(engine->isInitialized());
    auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(root);
    ASSERT_TRUE(names);
    // The whole listing is compared, so a leftover temporary file or a certificate bundle written
    // too early would fail here.
    EXPECT_EQ(*names, (std::vector<std::string>{"config", "files", "filestatus", "tmp", "version"}));
    EXPECT_EQ(readText(root + "/version"), "2.0");
    // Both files exist from the start and hold an empty dictionary, so later reads need no special
    // case for a new root.
    EXPECT_EQ(propertyList(root + "/config"), ns::Value(ns::Dictionary()));
    EXPECT_EQ(propertyList(root + "/filestatus"), ns::Value(ns::Dictionary()));
    bool isDirectory = false;
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(root + "/tmp", &isDirectory) && isDirectory);
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(root + "/files", &isDirectory) && isDirectory);
    EXPECT_EQ(engine->rootSyncDirectory(), root);
    EXPECT_EQ(engine->gsDataDirectory(), root + "/files/_gsdata_");
    EXPECT_EQ(engine->internalVersion(), "2.0");
}

TEST_F(SyncEngineSetupTest, BrokenRootsFailWithCode20AndLeaveTheFacadeNotInitialised) {
    struct Case {
        // This path gets a plain file where initialising expects a folder.
        const char* plainFile;  // relative to the root; "" is the root itself
        const char* description;
    } cases[] = {
        {"", "The root sync directory is not a directory."},
        {"/tmp", "The root sync directory does not contain an expected temporary directory."},
        {"/files", "The root sync directory does not contain an expected files directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plainFile);
        // The row before left a plain file behind, so every row starts from no root at all.
        ns::FileManager::defaultManager()->removeItemAtPath(root);
        // When the root itself is to be the plain file, no folder may be made in its place first.
        if (*c.plainFile) ns::FileManager::defaultManager()->createDirectoryAtPath(root, true);
        writeText(root + c.plainFile, "plain");
        ns::ErrorPtr error;
        EXPECT_FALSE(engine->initWithRootSyncDirectory(root, &error));
        // Asserted, since the next lines dereference the error.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), 20);
        EXPECT_EQ(error->localizedDescription(), c.description);
        // A failed attempt must leave the engine ready for another; otherwise the next row would
        // raise "already initialized" instead of returning its error.
        EXPECT_FALSE(engine->isInitialized());
        // The file in the way is neither deleted nor replaced.
        EXPECT_EQ(readText(root + c.plainFile), "plain");
    }
}

TEST_F(SyncEngineSetupTest, MisuseOfInitialisationRaises) {
    EXPECT_EQ(raised([&] { engine->initWithRootSyncDirectory(std::nullopt); }),
              Raised("Argument Error", "The root sync directory is nil."));
    // This name says "Operations" while most others say "Operation". Both spellings are compared
    // exactly, so callers may depend on either.
    EXPECT_EQ(raised([&] { engine->rootSyncDirectory(); }),
              Raised("Illegal Operations Error", "SyncEngine is not initialized."));
    initialise();
    EXPECT_EQ(raised([&] { engine->initWithRootSyncDirectory(root + "-other"); }),
              Raised("Illegal Operation Error", "SyncEngine is already initialized."));
    // The refusal comes before any work on disk, so the second root is never created.
    EXPECT_FALSE(exists(root + "-other"));
    engine->setIsStarted(true);
    EXPECT_EQ(raised([&] { engine->terminate(); }),
              Raised("Illegal Operation Error", "SyncEngine is started."));
    // The order for shutting down: the engine has to be stopped before terminate is accepted.
    engine->setIsStarted(false);
    engine->terminate();
    EXPECT_FALSE(engine->isInitialized());
}

// The bundle is not part of setting up the root. The first call to certFile writes it and returns
// its path, and the content must equal the built-in certificates exactly.
TEST_F(SyncEngineSetupTest, CertificateBundleIsWrittenOnFirstReadOnly) {
    initialise();
    EXPECT_FALSE(exists(root + "/cacert.pem"));
    auto path = engine->certFile();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, root + "/cacert.pem");
    EXPECT_NE(readText(*path).find("-----BEGIN CERTIFICATE-----"), std::string::npos);
    EXPECT_EQ(readText(*path), *TSERootCertificates::get());
}

TEST_F(SyncEngineSetupTest, CertificateBundleThatCannotBeWrittenGivesNoPath) {
    initialise();
    // The hook is asked at each file step; an errno value makes that step fail and 0 lets it go
    // on. Here writing fails as on a full disk.
    ns::FileFaults::setHook([](ns::fileops::Op step) { return step == ns::fileops::Op::Write ? ENOSPC : 0; });
    EXPECT_FALSE(engine->certFile());
    // Removed before the next write, which would otherwise fail for the wrong reason.
    ns::FileFaults::clear();
    // A failed write must not leave a partial bundle, which later calls could take for a finished
    // one.
    EXPECT_FALSE(exists(root + "/cacert.pem"));
    ASSERT_FALSE(log.empty());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // last line begins with "ERROR: ".
    EXPECT_EQ(log.back().rfind("ERROR: ", 0), 0u);

    // The second way to fail: the source of the certificates cannot be read.
    TSERootCertificates::setBundlePathForTesting(root + "/no-such-bundle.pem");
    EXPECT_FALSE(engine->certFile());
    TSERootCertificates::setBundlePathForTesting("");
    EXPECT_TRUE(engine->certFile());  // the next need tries again
    EXPECT_TRUE(exists(root + "/cacert.pem"));
}

// Runs the same setters through three states: not initialised, where all are refused; started,
// where the marked ones are refused; and stopped again, where all are accepted.
TEST_F(SyncEngineSetupTest, SettersCheckTheirPreconditions) {
    using Pair = std::pair<std::string, std::string>;
    const Pair notInitialised{"Illegal Operation Error", "SyncEngine is not initialized."};
    const Pair started{"Illegal Operation Error", "SyncEngine is already started."};
    struct Case {
        const char* name;
        std::function<void(TSESyncEngine&)> set;
        // True for the values that are fixed while the engine runs, such as the token, the user
        // and the proxy. The push type, bandwidth limits, minimum network state and the needs flag
        // may change at any time after initialising.
        bool refusedWhileStarted;
    } cases[] = {
        {"accessToken", [](TSESyncEngine& e) { e.setAccessToken("t"); }, true},
        {"userId", [](TSESyncEngine& e) { e.setUserId("u"); }, true},
        {"fileFilter", [](TSESyncEngine& e) { e.setFileFilter("*.kpx"); }, true},
        {"proxyHost", [](TSESyncEngine& e) { e.setProxyHost("proxy"); }, true},
        {"proxyPort", [](TSESyncEngine& e) { e.setProxyPort(8080); }, true},
        {"proxyUsername", [](TSESyncEngine& e) { e.setProxyUsername("me"); }, true},
        {"proxyPassword", [](TSESyncEngine& e) { e.setProxyPassword("pw"); }, true},
        {"suffix", [](TSESyncEngine& e) { e.setConflictResolutionSuffix("-CONFLICT"); }, true},
        {"pushType", [](TSESyncEngine& e) { e.setPushNotificationType(2); }, false},
        {"download", [](TSESyncEngine& e) { e.setDownloadBandwidthLimit(10); }, false},
        {"upload", [](TSESyncEngine& e) { e.setUploadBandwidthLimit(10); }, false},
        {"minimum", [](TSESyncEngine& e) { e.setMinimumNetworkStateForSynchronizing(1); }, false},
        {"needs", [](TSESyncEngine& e) { e.setNeedsSynchronizing(true); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raised([&] { c.set(*engine); }), notInitialised);
    }
    // Kept out of the table because it raises under the name with "Operations".
    EXPECT_EQ(raised([&] { engine->setServerEndpoint("host"); }),
              Pair("Illegal Operations Error", "SyncEngine is not initialized."));
    initialise();
    engine->setIsStarted(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty pair means that nothing was raised.
        EXPECT_EQ(raised([&] { c.set(*engine); }), c.refusedWhileStarted ? started : Pair());
    }
    engine->setIsStarted(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raised([&] { c.set(*engine); }), Pair());
    }
    // These values come from the last round, which shows that the accepted calls really stored
    // them.
    EXPECT_EQ(engine->accessToken(), "t");
    EXPECT_EQ(engine->proxyPort(), 8080u);
    EXPECT_EQ(engine->pushNotificationType(), 2);
    EXPECT_TRUE(logged("Push notification type: long polling"));
    // The values just outside 1 and 2. The 1 set by the table must survive the refused calls, as
    // the check after the loop shows.
    for (int bad : {0, -1, 3}) {
        EXPECT_EQ(raised([&] { engine->setMinimumNetworkStateForSynchronizing(bad); }),
                  Pair("Argument Error",
                       "The minimumNetworkStateForSynchronizing must be kTSENetworkStateMobile or kTSENetworkStateWifi."));
    }
    EXPECT_EQ(engine->minimumNetworkStateForSynchronizing(), 1);
}

TEST_F(SyncEngineSetupTest, ServerEndpointDefaultsUntilSet) {
    initialise();
    EXPECT_EQ(engine->serverEndpoint(), kTavexSyncEngineDefaultServerEndpoint);
    engine->setServerEndpoint("sync.example.test");
    EXPECT_EQ(engine->serverEndpoint(), "sync.example.test");
    // No value means back to the default endpoint, not an empty one.
    engine->setServerEndpoint(std::nullopt);
    EXPECT_EQ(engine->serverEndpoint(), kTavexSyncEngineDefaultServerEndpoint);
}

TEST_F(SyncEngineSetupTest, ConflictSuffixCarriesTheDeviceWordsAndKeepsTheDateWords) {
    initialise();
    // The default text has its device words filled in with the fixture's maker and model, while
    // the date words stay as they are in the returned text.
    EXPECT_EQ(engine->conflictResolutionSuffix(), " (Conflicted copy from Maker Model X on %YYYY%-%MM%-%DD%)");
    engine->setConflictResolutionSuffix("-CONFLICT");
    EXPECT_EQ(engine->conflictResolutionSuffix(), "-CONFLICT");
    // Every occurrence is replaced and letter case counts: both %MODEL% become "Model X",
    // %MANUFACTURER% becomes "Maker", and the lowercase %model% is left alone.
    engine->setConflictResolutionSuffix("%MODEL%/%MANUFACTURER%/%model%/%MODEL%");
    EXPECT_EQ(engine->conflictResolutionSuffix(), "Model X/Maker/%model%/Model X");
}

// The change number is the last part of the version text, so raising it means updating all three
// expectations.
TEST_F(SyncEngineSetupTest, VersionTexts) {
    EXPECT_EQ(TSESyncEngineVersion::change(), 28094);
    EXPECT_EQ(TSESyncEngineVersion::version(), "1.5.0.28094");
    EXPECT_EQ(engine->version(), "1.5.0.28094");
}

TEST_F(SyncEngineSetupTest, LastSuccessfulSyncIsKeptInTheConfig) {
    EXPECT_EQ(raised([&] { engine->lastSuccessfulSync(); }).second, "SyncEngine is not initialized.");
    initialise();
    EXPECT_FALSE(engine->lastSuccessfulSync());
    const ns::Date when{1000};
    engine->setLastSuccessfulSync(when);
    // Checked on disk straight after the call: the setter writes the config at once and does not
    // wait for terminate.
    EXPECT_EQ(propertyList(root + "/config")["lastSuccessfulSync"].dateValue(), when);
    // Ending and initialising again on the same root means that the date has to come from the
    // stored config.
    engine->terminate();
    initialise();
    EXPECT_EQ(engine->lastSuccessfulSync(), when);
    // Clearing the date removes its key, so a reader finds no entry instead of an empty one.
    engine->setLastSuccessfulSync(std::nullopt);
    EXPECT_FALSE(propertyList(root + "/config").contains("lastSuccessfulSync"));
}

TEST_F(SyncEngineSetupTest, PropertyFileReadersReportMissingFiles) {
    initialise();
    // Deleted after initialising, because initialising is what creates it.
    ns::FileManager::defaultManager()->removeItemAtPath(root + "/config");
    ns::ErrorPtr error;
    // A missing file is reported three ways: no result, an error with code 5, and the same text in
    // the log.
    EXPECT_FALSE(engine->readConfig(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 5);
    EXPECT_EQ(error->localizedDescription(), "SyncEngine config does not exist.");
    EXPECT_TRUE(logged("ERROR: SyncEngine config does not exist."));
}

TEST_F(SyncEngineSetupTest, DebugMessagesAreLoggedOnlyInDebugMode) {
    initialise();
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineDebugMessageNotification,
                                                  ns::ValueObject::make(ns::Value("hello")));
    // Checked before debug mode goes on. The same text is posted again afterwards, so an early
    // line would otherwise pass for the later one.
    EXPECT_FALSE(logged("hello"));
    engine->setDebug(true);
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineDebugMessageNotification,
                                                  ns::ValueObject::make(ns::Value("hello")));
    EXPECT_TRUE(logged("hello"));
}

}  // namespace
}  // namespace tse::testing
