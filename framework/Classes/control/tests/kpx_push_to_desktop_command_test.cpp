/*
 * Pushes a file to the desktop through local test services and checks the requests they receive
 * and the error the caller hears. A push first uploads the file with a PUT and then posts a
 * notification that names the upload; a 401 at either step leads to a token refresh and a retry.
 * The command takes the account and the service addresses from process-wide state, so the fixture
 * sets up the model instance, the host strings and the configured addresses before each test.
 * pushAndWait turns the completion callback into a return value by running the main loop.
 */
#include "framework/Classes/control/kpx_push_to_desktop_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/tests/kpx_account_test_support.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/system_log.h"
#include "platform/net/url_error.h"
#include "platform/uikit/application.h"
#include "testing/fake_reachability_source.h"
#include "testing/http_server/hostile_answers.h"
#include "testing/services/desktop_push_service.h"

namespace account_testing {
namespace {

using test_services::IdentityService;
using test_http::Answer;

class PushHostStrings : public kpx::testing::TestHostStrings {
public:
    // The same id is given to the push service double, and the upload must carry it in its
    // x-api-key header.
    std::string modelClientIDForHostApp() const override { return "dorvo-client"; }
};

class PushToDesktopCommandTest : public AccountServiceTest {
protected:
    void SetUp() override {
        AccountServiceTest::SetUp();
        net::Reachability::setDefaultSourceForTesting(network);
        // Has to come before the account is made, as the account takes its client id from the host
        // strings. That is why the account built with the fixture is replaced here.
        kpx::RegisterHostStrings(std::make_shared<PushHostStrings>());
        account = KPXAccountModel::createWithOptions({});  // with the host's client id
        configure(push.baseURL(), push.baseURL());
        framework->setAccountData(account);
        KPXModel::setInstance(framework);
        // A push with another token is answered with 401, which is how the "AT-stale" cases force
        // a refresh.
        push.acceptToken(IdentityService::accessToken(1));
        std::ofstream(file, std::ios::binary) << "<fxg>page</fxg>";
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, so that the shared model instance is gone before
        // the base fixture is torn down.
        KPXModel::setInstance(nullptr);
        net::Reachability::setDefaultSourceForTesting(nullptr);
        AccountServiceTest::TearDown();
    }
    void configure(const std::string& stage, const std::string& production) {
        // Both services get the same pair of addresses, so the upload and the notification reach
        // one server and appear in one list in the order they were sent.
        writeInfo(identity.environment(), production,
                  {{kKPXDesktopPushURLsKey, ns::Dictionary{{"stage", stage}, {"production", production}}},
                   {kKPXCloudStorageAPIURLsKey, ns::Dictionary{{"stage", stage}, {"production", production}}}});
    }
    // Signed in with this access token (and the double's device token behind it).
    void signIn(const std::string& accessToken) {
        // The device token is put in the keychain before the account reads its storage. No refresh
        // token is given below, so the device token is what a renewal has to go on.
        KPXKeychain::sharedKeychain()->setStringForKey(IdentityService::kDeviceToken, kKPXAccountLastDeviceTokenKey);
        account->refreshFromStorage(false);
        account->setUserId("u-1");
        std::dynamic_pointer_cast<KPXAccountService>(account->accountService())
            ->resetAccessTokenRefreshTokenDeviceToken(accessToken, std::nullopt, IdentityService::kDeviceToken);
    }
    // The push's one answer.
    ns::ErrorPtr pushAndWait(int application = 1) {
        // The completion writes to these locals by reference, so this method has to wait for it
        // before returning.
        bool done = false;
        int calls = 0;
        ns::ErrorPtr result;
        KPXPushToDesktopCommand::pushToDesktop(file, "Sketch.dorvo", "application/vnd.dorvo", application,
                                               [&](const ns::ErrorPtr& error) {
                                                   ++calls;
                                                   done = true;
                                                   result = error;
                                                   EXPECT_TRUE(ns::RunLoop::isMainThread());
                                               });
        EXPECT_TRUE(runUntil([&] { return done; }));
        // Runs whatever is still queued, so that a second call of the completion would be counted.
        // The completion must come exactly once, and on the main thread.
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(calls, 1);
        return result;
    }
    std::size_t requestsTo(const std::string& prefix) {
        std::size_t n = 0;
        // Counts the requests whose path starts with the prefix; the comparison adds 1 or 0.
        // Retries count too.
        for (const auto& r : push.server().requests()) n += r.path().rfind(prefix, 0) == 0;
        return n;
    }

    std::shared_ptr<testing_support::FakeReachabilitySource> network =
        std::make_shared<testing_support::FakeReachabilitySource>();
    test_services::DesktopPushService push{"dorvo-client"};
    std::shared_ptr<KPXModel> framework = std::make_shared<KPXModel>();
    std::shared_ptr<KPXAccountModel> account = KPXAccountModel::createWithOptions({});
    // Each fixture gets its own directory, so tests cannot meet each other's file.
    std::string file = ns::paths::makeUniqueDirectory("push-") + "/Sketch.dorvo";
};

TEST_F(PushToDesktopCommandTest, UploadsTheFileThenPostsTheNotification) {
    signIn(IdentityService::accessToken(1));
    // Taken before the push, in milliseconds, as the lower bound for the expiry checked further
    // down.
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_EQ(pushAndWait(1), nullptr);
    const auto requests = push.server().requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto& upload = requests[0];
    EXPECT_EQ(upload.method, "PUT");
    ASSERT_EQ(upload.path().rfind("/temp/", 0), 0u);
    // The prefix "/temp/" has six characters, so the rest is the generated name: 32 hexadecimal
    // digits and 4 hyphens make 36.
    const std::string guid = upload.path().substr(6);
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_EQ(upload.body, "<fxg>page</fxg>");
    EXPECT_EQ(upload.header("Authorization"), "Bearer " + IdentityService::accessToken(1));
    EXPECT_EQ(upload.header("x-api-key"), "dorvo-client");
    EXPECT_EQ(upload.header("Content-type"), "application/vnd.dorvo");

    const auto& post = requests[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path(), "/ntf/v1/notifications");
    EXPECT_EQ(post.header("Accept"), "application/json");
    EXPECT_EQ(post.header("Content-type"), "application/json");
    EXPECT_EQ(post.header("Content-length"), std::to_string(post.body.size()));
    const auto document = ns::jsonFromData(post.body);
    ASSERT_TRUE(document);
    // The notification sits in a list with one level of nesting above it, and its payload is a
    // JSON document stored as a string, which has to be parsed a second time.
    const ns::Value& note = (*document)["notifications"]["notification"].arrayValue().at(0);
    EXPECT_EQ(note["user-id"].stringValue(), "u-1");
    EXPECT_EQ(note["type"].stringValue(), "com.tavex.push.desktop.v1");
    EXPECT_EQ(note["sub-type"].stringValue(), "asset.desktop.push");
    EXPECT_EQ(note["state"].stringValue(), "NEW");
    ASSERT_TRUE(note["payload"].isString());  // embedded as text
    const auto payload = ns::jsonFromData(note["payload"].stringValue());
    ASSERT_TRUE(payload);
    // This ties the two requests together: the notification names the upload by its generated
    // name, without the "/temp" part of the path.
    EXPECT_EQ((*payload)["asset"]["uri"].stringValue(), "/" + guid);
    EXPECT_EQ((*payload)["asset"]["name"].stringValue(), "Sketch.dorvo");
    EXPECT_EQ((*payload)["asset"]["type"].stringValue(), "application/vnd.dorvo");
    // The payload has an id of its own, which must differ from the name of the upload.
    EXPECT_NE((*payload)["id"].stringValue(), guid);
    EXPECT_EQ((*payload)["id"].stringValue().size(), 36u);
    const auto& target = (*payload)["targets"].arrayValue().at(0);
    EXPECT_EQ(target["type"].stringValue(), "appLaunch");
    EXPECT_EQ(target["target"]["identifier"].stringValue(), "VKTR");
    // The placeholder is sent literally; it is not replaced by a path on this side.
    EXPECT_EQ(target["target"]["context"]["args"].arrayValue().at(0).stringValue(), "[ASSET_PATH]");
    const std::int64_t expiry = (*payload)["expiryTimeStamp"].integerValue();
    // The push expires 8 hours after it is made: 8 x 3600 x 1000 = 28800000 milliseconds. The
    // upper bound leaves ten minutes for a slow run.
    EXPECT_GE(expiry, before + 28800000);
    EXPECT_LT(expiry, before + 28800000 + 600000);

    // The number of the application chooses the identifier: 1 gives "VKTR" as above, 2 gives
    // "RSTL". The newest notification is last in the list.
    EXPECT_EQ(pushAndWait(2), nullptr);
    const auto again = ns::jsonFromData(push.notifications().back());
    const auto payload2 = ns::jsonFromData((*again)["notifications"]["notification"].arrayValue().at(0)["payload"].stringValue());
    EXPECT_EQ((*payload2)["targets"].arrayValue().at(0)["target"]["identifier"].stringValue(), "RSTL");
}

TEST_F(PushToDesktopCommandTest, AnswersOfTheServicesDecideTheOutcome) {
    const Answer unauthorized = Answer::text(401, "{\"error\": \"expired\"}", {{"Content-Type", "application/json"}});
    struct Case {
        const char* name;
        std::string initialToken;
        std::string path;
        // Answers for the path above, used up in order; after them the service answers as usual.
        // An empty list leaves the decision to the token.
        std::vector<Answer> answers;
        long code;  // 0: success
        std::size_t uploads, notifications, tokenRequests;
    };
    // Only a 401 is tried again, and once: the second 401 ends the push with an authentication
    // error after two uploads and no notification. A 403 or 500 fails at once as an unknown error.
    // When the notification gets the 401, it alone is repeated, so the counts are one upload, two
    // notifications and one token request.
    const Case cases[] = {
        {"upload 401: one silent refresh and a retry", "AT-stale", "/temp/", {}, 0, 2, 1, 1},
        {"upload 401 twice", IdentityService::accessToken(1), "/temp/", {unauthorized, unauthorized},
         net::NSURLErrorUserAuthenticationRequired, 2, 0, 1},
        {"upload 403", IdentityService::accessToken(1), "/temp/", {Answer::text(403, "no")}, net::NSURLErrorUnknown, 1, 0, 0},
        {"upload 500", IdentityService::accessToken(1), "/temp/", {Answer::text(500, "oops")}, net::NSURLErrorUnknown, 1, 0, 0},
        {"notification 401 then accepted", IdentityService::accessToken(1), "/ntf/v1/notifications", {unauthorized}, 0,
         1, 2, 1},
        {"notification 500", IdentityService::accessToken(1), "/ntf/v1/notifications", {Answer::text(500, "oops")},
         net::NSURLErrorUnknown, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New services for each case let the request counts start from zero and keep leftover
        // answers out of the next case.
        IdentityService freshIdentity;
        test_services::DesktopPushService freshPush{"dorvo-client"};
        freshPush.acceptToken(IdentityService::accessToken(1));
        writeInfo(freshIdentity.environment(), freshPush.baseURL(),
                  {{kKPXDesktopPushURLsKey, ns::Dictionary{{"stage", freshPush.baseURL()}, {"production", freshPush.baseURL()}}}});
        // Made after the new addresses are written, and put in the model before the sign-in,
        // because signIn works on this member and the push reads the account from the model.
        account = KPXAccountModel::createWithOptions({});
        framework->setAccountData(account);
        signIn(c.initialToken);
        freshPush.setAnswers(c.path, c.answers);
        const auto error = pushAndWait();
        if (c.code == 0) {
            EXPECT_EQ(error, nullptr);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), ns::NSURLErrorDomain);
            EXPECT_EQ(error->code(), c.code);
        }
        std::size_t uploads = 0, notifications = 0;
        for (const auto& r : freshPush.server().requests()) {
            uploads += r.path().rfind("/temp/", 0) == 0;
            notifications += r.path() == "/ntf/v1/notifications";
        }
        EXPECT_EQ(uploads, c.uploads);
        EXPECT_EQ(notifications, c.notifications);
        // Counts the refreshes. Cases without a 401 must not ask for a token at all.
        EXPECT_EQ(freshIdentity.requests("/qis/token").size(), c.tokenRequests);
    }
}

TEST_F(PushToDesktopCommandTest, WithoutATokenOrAnEndpointNothingIsSent) {
    // No account service: no token object at all.
    const auto noToken = pushAndWait();
    ASSERT_TRUE(noToken);
    // Nobody has signed in yet, so the push ends with an authentication error and not with a
    // network error.
    EXPECT_EQ(noToken->code(), net::NSURLErrorUserAuthenticationRequired);
    // An endpoint that is not configured.
    signIn(IdentityService::accessToken(1));
    // Writes the configuration again without the two address tables. The push then reports that it
    // is not connected, and the empty request list shows that it stops before the upload.
    writeInfo(identity.environment(), push.baseURL());
    const auto noEndpoint = pushAndWait();
    ASSERT_TRUE(noEndpoint);
    EXPECT_EQ(noEndpoint->code(), net::NSURLErrorNotConnectedToInternet);
    EXPECT_TRUE(push.server().requests().empty());
}

TEST_F(PushToDesktopCommandTest, TheEnvironmentChoosesTheEndpoints) {
    configure("https://stage.example.com", "https://push.example.com");
    // Environment 0 uses the stage address, while 1 and 2 both use the production one. Only the
    // addresses are built here; nothing is sent to these hosts.
    for (const auto& [environment, host] : {std::pair{0, "https://stage.example.com"},
                                            std::pair{1, "https://push.example.com"},
                                            std::pair{2, "https://push.example.com"}}) {
        account->setEnvironment(environment);
        EXPECT_EQ(KPXPushToDesktopCommand::storageBaseURL(), host);
        EXPECT_EQ(KPXPushToDesktopCommand::notificationURL(), std::string(host) + "/ntf/v1/notifications");
    }
    // The loop left the environment at 2, so the first check meets the ftp address and the one
    // after the switch to 0 meets the http address. A refused address comes back as an empty
    // string.
    configure("http://stage.example.com", "ftp://push.example.com");  // refused: not https
    EXPECT_EQ(KPXPushToDesktopCommand::notificationURL(), "");
    account->setEnvironment(0);
    EXPECT_EQ(KPXPushToDesktopCommand::notificationURL(), "");
}

// The application quitting cancels a push that waits on the network: its request ends at once and the
// completion hears of the cancellation, from a service that takes the request and never answers.
TEST_F(PushToDesktopCommandTest, QuittingCancelsAPushThatWaitsOnTheService) {
    signIn(IdentityService::accessToken(1));
    // Only the notification path stays silent, so the upload succeeds and the push is caught
    // waiting in its second step.
    test_http::HostileMode silent(push.server(), test_http::Hostility::NeverAnswer, {.paths = {"/ntf/v1/notifications"}});
    // Waits on a thread of its own because the main thread is busy in pushAndWait. The second
    // request is the notification, after the upload. The quit notice is then posted on the main
    // thread, whose loop pushAndWait keeps running.
    std::thread quitting([&] {
        push.server().waitForRequests(2, 60);
        ns::RunLoop::main().performOnMainThread([] {
            ns::NotificationCenter::defaultCenter()->post(ui::ApplicationWillTerminateNotification, nullptr, {});
        });
    });
    const auto error = pushAndWait();
    // Joined before the assertions, since a failed ASSERT would return and destroy a thread that
    // is still joinable, which ends the program.
    quitting.join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSURLErrorDomain);
    EXPECT_EQ(error->code(), net::NSURLErrorCancelled);
    // A cancelled request is not sent again.
    EXPECT_EQ(requestsTo("/ntf/v1/notifications"), 1u);
}

TEST_F(PushToDesktopCommandTest, NoTokenReachesALogLineOrAnError) {
    std::vector<std::string> lines;
    auto previous = ns::setSystemLogSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    // The stale token is refused and renewed during the push, so both tokens are in use and both
    // are searched for below. The 500 for the notification then provides an error whose text can
    // be checked.
    signIn("AT-stale");
    push.setAnswers("/ntf/v1/notifications", {Answer::text(500, "oops")});
    const auto error = pushAndWait();
    // Put back before the assertions, because the sink writes to a local list and a failed ASSERT
    // would leave the test with the sink still installed.
    ns::setSystemLogSinkForTesting(previous);
    ASSERT_TRUE(error);
    for (const auto& secret : {std::string("AT-stale"), IdentityService::accessToken(1)}) {
        EXPECT_EQ(error->localizedDescription().find(secret), std::string::npos);
        for (const auto& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace account_testing
