// The change poller against the cloud double on a manual clock: its settings, registration and its
// refusals and retries, short and long polling with the last notification carried, the network's effect,
// and push, which waits for a device token the desktop never gets.

#include <gtest/gtest.h>

#include "platform/foundation/json.h"
#include "platform/foundation/value_object.h"
#include "sync/tests/sync_fixture.h"
#include "sync/tests/tavex_fixture.h"
#include "sync/tse_event_poller.h"

namespace tse::testing {
namespace {

// Gives each test a poller aimed at the double and listens to what it posts. Texts of debug
// messages go to debug, the names of the other two notifications to heard, both under heardMutex.
// The tests make the poller themselves, because making it with a polling type already starts the
// registration.
class PollerTest : public SyncTest {
protected:
    test_services::CloudStorageDouble cloud{"token-1"};

    void SetUp() override {
        SyncTest::SetUp();
        pointBundleAtCloud(cloud, kClientSecret);
        // Set before a test makes its poller, so that it starts out online.
        network->set(net::ReachableViaWiFi);
        for (const char* name : {kTavexSyncEngineDebugMessageNotification, kTavexSyncEngineSyncFromCloudNotification,
                                 kTavexSyncEngineEventRegistrationFailedNotification}) {
            // The tokens are kept for the length of the test and dropped in TearDown. The
            // callbacks write into this fixture, so they must not outlive it.
            observers.push_back(ns::NotificationCenter::defaultCenter()->addObserver(
                name, nullptr, [this, name](const ns::Notification& note) {
                    std::lock_guard lock(heardMutex);
                    // Compares the text, as comparing two char pointers would only compare
                    // addresses.
                    if (std::string(name) == kTavexSyncEngineDebugMessageNotification) {
                        debug.push_back(std::dynamic_pointer_cast<ns::ValueObject>(note.object())->value().stringValue());
                    } else {
                        heard.push_back(name);
                    }
                }));
        }
    }
    void TearDown() override {
        // The poller goes first, while the observers and the bundle it was made with are still in
        // place.
        poller.reset();
        observers.clear();
        ns::Bundle::setMain(nullptr);
        SyncTest::TearDown();
    }

    std::string endpoint() { return "127.0.0.1:" + std::to_string(cloud.server().port()); }

    // Matches on the path without the query, so polls with different ids and uids are all found,
    // in the order they arrived.
    std::vector<test_http::RecordedRequest> notificationRequests(const std::string& method) {
        std::vector<test_http::RecordedRequest> found;
        for (auto& request : cloud.server().requests()) {
            if (request.path() == "/api/notification" && request.method == method) found.push_back(request);
        }
        return found;
    }
    // Runs the main loop until the double has read `count` such requests. A held request is no event of
    // the loop, so between passes the test waits on the server's own record.
    void runUntilRequests(const std::string& method, std::size_t count) {
        // There is no time limit here: if the requests never come, the test hangs instead of
        // failing.
        while (notificationRequests(method).size() < count) {
            // When the loop has nothing to do, this waits briefly for one request more than the
            // server has now, which keeps the test from spinning while a poll is held.
            if (!ns::RunLoop::main().runOnce()) {
                cloud.server().waitForRequests(cloud.server().requests().size() + 1, 0.01);
            }
        }
    }
    // Looks for the whole line, not a part of it.
    bool debugged(const std::string& line) {
        std::lock_guard lock(heardMutex);
        return std::find(debug.begin(), debug.end(), line) != debug.end();
    }
    int heardCount(const std::string& name) {
        // The lock is not recursive, so this helper and debugged must not be called by code that
        // already holds it.
        std::lock_guard lock(heardMutex);
        return int(std::count(heard.begin(), heard.end(), name));
    }

    std::shared_ptr<TSESkyvaultEventPoller> poller;
    std::mutex heardMutex;
    std::vector<std::string> debug, heard;
    std::vector<ns::ObserverToken> observers;
};

TEST_F(PollerTest, SettingsKeepTheirBounds) {
    // Without a token no poller is made at all; the error is raised at once.
    EXPECT_EQ(raised([] { TSESkyvaultEventPoller::make(std::nullopt, std::nullopt, 0); }),
              Raised("Argument Error", "An access token is required."));
    poller = TSESkyvaultEventPoller::make(std::string("token-1"), std::nullopt, 0);
    EXPECT_EQ(poller->serverEndpoint(), kTavexSyncEngineDefaultServerEndpoint);
    EXPECT_EQ(poller->pollingTimeout(), 50);
    // A negative time-out is ignored and the earlier 50 stays, while 20 is taken as it is.
    poller->setPollingTimeout(-1);
    EXPECT_EQ(poller->pollingTimeout(), 50);
    poller->setPollingTimeout(20);
    EXPECT_EQ(poller->pollingTimeout(), 20);
    // A frequency of 30 doesn't take hold: it reads 60 afterwards. The larger 120 does.
    poller->setPollingFrequency(30);
    EXPECT_EQ(poller->pollingFrequency(), 60);
    poller->setPollingFrequency(120);
    EXPECT_EQ(poller->pollingFrequency(), 120);
    EXPECT_TRUE(cloud.server().requests().empty());
    // Two capital digits for each byte, so 0x0a keeps its leading zero, and a zero byte in the
    // middle doesn't end the text.
    EXPECT_EQ(TSEHexString(ns::Data{0x0a, 0xff, 0x00, 0x5c}), "0AFF005C");
    EXPECT_EQ(TSEHexString(ns::Data{}), "");
}

TEST_F(PollerTest, LongPollingCarriesTheLastNotificationEscaped) {
    // The space and the ampersand are there on purpose: unescaped, the ampersand would end the id
    // in the query and start another parameter.
    cloud.setRegistrationBody(R"({"registration_id": "reg a&b"})", "reg a&b");
    poller = TSESkyvaultEventPoller::make(std::string("token-1"), endpoint(), kTSEPushNotificationTypeLongPolling);
    // The first poll needs the id from the registration's answer, so once it is seen the POST is
    // on record too.
    runUntilRequests("GET", 1);
    auto registration = notificationRequests("POST").at(0);
    EXPECT_EQ(registration.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(registration.header("Content-Type"), "application/json");
    auto body = ns::jsonFromData(registration.body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->dictionaryValue().at("notification"),
              ns::Value(ns::Dictionary{{"type", "longpolling"}, {"timeout", 50}, {"verbose", false}}));
    const auto& resource = body->dictionaryValue().at("resources").arrayValue().at(0).dictionaryValue();
    EXPECT_EQ(resource.at("events"), ns::Value(ns::Array{"create", "update", "delete"}));
    // The first poll has no last_notification, since nothing has been received yet.
    EXPECT_EQ(notificationRequests("GET").at(0).target, "/api/notification?registration_id=reg%20a%26b");
    EXPECT_TRUE(poller->isRegistered());
    EXPECT_TRUE(poller->isPolling());

    // Another client's change answers the held poll; the next one goes out at once with its uid.
    cloud.notify(ns::Dictionary{{"event", "create"}});
    runUntilRequests("GET", 2);
    EXPECT_EQ(heardCount(kTavexSyncEngineSyncFromCloudNotification), 1);
    EXPECT_EQ(poller->lastNotification(), "uid-1");
    EXPECT_EQ(notificationRequests("GET").at(1).target, "/api/notification?registration_id=reg%20a%26b&last_notification=uid-1");

    // Offline stops polling; back online it polls again.
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineNetworkStateChangedNotification,
                                                  ns::ValueObject::make(ns::Value(kTSENetworkStateOffline)));
    // Checked straight after the post without running the loop, so the poller must have stopped
    // within the notification itself.
    EXPECT_FALSE(poller->isPolling());
    // A timer left behind would start polling again while offline.
    EXPECT_FALSE(poller->hasPollingTimer());
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineNetworkStateChangedNotification,
                                                  ns::ValueObject::make(ns::Value(kTSENetworkStateWifi)));
    EXPECT_TRUE(poller->isPolling());
    runUntilRequests("GET", 3);
}

TEST_F(PollerTest, ShortPollingWaitsForItsTimer) {
    // The double answers polls at once with nothing new, where it would otherwise hold them.
    cloud.answerEmptyPolls(true);
    poller = TSESkyvaultEventPoller::make(std::string("token-1"), endpoint(), kTSEPushNotificationTypeShortPolling);
    runUntilRequests("GET", 1);
    auto body = ns::jsonFromData(notificationRequests("POST").at(0).body);
    // Short polling registers with a time-out of 0, so the server is not asked to hold the poll.
    EXPECT_EQ(body->dictionaryValue().at("notification").dictionaryValue().at("timeout"), ns::Value(0));
    // The request being on record doesn't mean its answer was handled; that is so only when
    // polling ends.
    ns::RunLoop::main().runUntil([&] { return !poller->isPolling(); });
    EXPECT_EQ(notificationRequests("GET").size(), 1u);
    // Exactly the 60 of the default frequency. The clock is manual, so without this step the
    // second poll would never go out.
    clock->advance(60);
    runUntilRequests("GET", 2);
    // Even the empty answer left a uid, which the next poll carries.
    EXPECT_EQ(notificationRequests("GET").at(1).target, "/api/notification?registration_id=reg-1&last_notification=uid-1");
}

TEST_F(PollerTest, ARegistrationAnswered200IsARefusalNotRetried) {
    // The body holds a usable registration id, so it is the status alone that makes this a
    // refusal.
    cloud.answerNext({test_http::Answer::text(200, R"({"registration_id":"reg-x"})")});
    poller = TSESkyvaultEventPoller::make(std::string("token-1"), endpoint(), kTSEPushNotificationTypeLongPolling);
    ns::RunLoop::main().runUntil([&] { return debugged("Register polling response: {\"registration_id\":\"reg-x\"}"); });
    EXPECT_TRUE(debugged("ERROR: Tavex Skyvault registration failed: unknown error (200)"));
    EXPECT_FALSE(poller->isRegistered());
    // Gives a retry the chance to show itself before the requests are counted.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(notificationRequests("POST").size(), 1u);
    EXPECT_TRUE(notificationRequests("GET").empty());
    // A refusal by the server is only logged; the failure notification belongs to connections that
    // fail, as in the next test.
    EXPECT_EQ(heardCount(kTavexSyncEngineEventRegistrationFailedNotification), 0);
}

TEST_F(PollerTest, ThreeRefusedConnectionsReportOneFailure) {
    // Nothing listens on this port, so each attempt is refused at the connection and no answer
    // ever comes.
    poller = TSESkyvaultEventPoller::make(std::string("token-1"), "127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()),
                                          kTSEPushNotificationTypeLongPolling);
    ns::RunLoop::main().runUntil([&] { return heardCount(kTavexSyncEngineEventRegistrationFailedNotification) > 0; });
    // Lets a fourth attempt or a second report turn up, if there were one, before counting.
    ns::RunLoop::main().runUntilIdle();
    // Held over both counts, which is why the second uses std::count directly: heardCount would
    // lock the same mutex again and hang.
    std::lock_guard lock(heardMutex);
    EXPECT_EQ(std::count_if(debug.begin(), debug.end(),
                            [](const std::string& line) { return line.starts_with("ERROR: Unable to register with the Tavex Skyvault: "); }),
              3);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), kTavexSyncEngineEventRegistrationFailedNotification), 1);
}

TEST_F(PollerTest, PushWaitsForADeviceTokenAndFallsBackWithoutACourier) {
    poller = TSESkyvaultEventPoller::make(std::string("token-1"), endpoint(), kTSEPushNotificationTypeAPN);
    // Run until idle, so the empty list means that the poller is waiting, not that it had no time
    // to send.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(cloud.server().requests().empty());

    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineRegisterAPNNotification,
                                                  ns::ValueObject::make(ns::Value(ns::Data{0x01, 0xab})));
    runUntilRequests("POST", 1);
    auto body = ns::jsonFromData(notificationRequests("POST").at(0).body);
    const auto& notification = body->dictionaryValue().at("notification").dictionaryValue();
    // The token's bytes 0x01 and 0xab, written as hex digits, serve as the registration id that
    // the client sends itself.
    EXPECT_EQ(notification.at("registration_id"), ns::Value("01AB"));
    EXPECT_EQ(notification.at("type"), ns::Value("apn"));
    // Registered, the probe finds no courier host configured: long polling takes over.
    runUntilRequests("GET", 1);
    EXPECT_TRUE(debugged("ERROR: Unable to provide push notifications"));
    EXPECT_EQ(poller->pushNotificationType(), kTSEPushNotificationTypeLongPolling);
    // The last POST is a second registration: the push one can't be used for polling, so the
    // poller registers anew with the other type.
    auto longPoll = ns::jsonFromData(notificationRequests("POST").back().body);
    EXPECT_EQ(longPoll->dictionaryValue().at("notification").dictionaryValue().at("type"), ns::Value("longpolling"));
}

}  // namespace
}  // namespace tse::testing
