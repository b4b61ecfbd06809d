// The privacy status decides whether the SDK opens any connection: with the collection, audience and
// targeting services all configured, a user who opted out or has not chosen yet makes none at all, whatever
// the SDK is asked to do; the servers count connections, not only requests.

#include <gtest/gtest.h>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_awaited_aid.h"
#include "analytics/tvx_cohortix.h"
#include "analytics/tvx_lifecycle.h"
#include "analytics/tvx_mobile.h"
#include "analytics/tvx_target.h"
#include "analytics/tvx_target_parameters.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/uikit/application.h"
#include "testing/services/analytics/analytics_collection_service.h"
#include "testing/services/audience/audience_segment_service.h"
#include "testing/services/targeting/targeting_service.h"

namespace {

using test_services::AnalyticsCollectionService;

class PrivacyGateTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        resetParts();
    }
    void TearDown() override {
        resetParts();
        AnalyticsTest::TearDown();
    }
    static void resetParts() {
        TVXCohortixResetForTesting();
        TVXTargetResetForTesting();
        TVXTargetResetPersistentParametersForTesting();
        TVXLifecycleResetForTesting();
        net::HTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookiesForTesting();
        ui::Application::resetForTesting();
    }

    // A launch with every service configured, no analytics id and no choice stored yet.
    void launchWith(const char* privacyDefault) {
        forgetSDK();
        resetParts();
        ns::UserDefaults::standard()->removeObjectForKey(kTVXAIDDefaultsKey);
        ns::UserDefaults::standard()->removeObjectForKey(kTVXPrivacyStatusDefaultsKey);
        useConfig({{"rsids", ns::Value("suite")},
                   {"server", ns::Value(collection_.server())},
                   {"ssl", ns::Value(false)},
                   {"offlineEnabled", ns::Value(true)},
                   {"privacyDefault", ns::Value(privacyDefault)}},
                  {{"cohortix", ns::Value(ns::Dictionary{{"server", ns::Value(audience_.server())}})},
                   {"target", ns::Value(ns::Dictionary{{"clientCode", ns::Value("127.0.0.1")},
                                                       {"timeout", ns::Value(30)},
                                                       {"domainSuffix", ns::Value(targeting_.suffix())}})}});
        startWorker();
        TVXSetLifecycleStartFunction(TVXLifecycleStartSession);
        TVXNotificationHandlerBeginLifecycle();
        ui::Application::sharedApplication()->launch({}, false);
    }

    struct Answers {
        std::optional<std::string> identifier;
        bool signalAnswered = false;
        std::optional<ns::Dictionary> profile;
        std::optional<std::string> content;
    };

    // Every road out of the SDK: a tracked action, a page state, the analytics id, an audience signal and a
    // targeting request, each waited for to its end.
    Answers useEveryRoad() {
        Answers answers;
        // A context value that reads like the marker of an awaited id stays the caller's.
        TVXMobile::trackAction("Drew", {{"aid", ns::Value(kTVXAwaitedAIDPair)}});
        TVXMobile::trackState("Page", {});
        answers.identifier = TVXMobile::trackingIdentifier();
        TVXMobile::audienceSignal({{"trait", ns::Value("x")}}, [&](const std::optional<ns::Dictionary>& profile) {
            answers.profile = profile;
            answers.signalAnswered = true;
        });
        bool loaded = false;
        TVXMobile::targetLoadRequest(
            TVXTargetCreateRequestWithDefaultContentAndParameters(std::string("box"), std::string("default"), {}),
            [&](const std::optional<std::string>& content) {
                answers.content = content;
                loaded = true;
            });
        ns::RunLoop::main().runUntil([&] { return answers.signalAnswered && loaded; });
        waitIdle();
        ns::RunLoop::main().runUntilIdle();
        return answers;
    }

    std::size_t connections() const {
        return collection_.connections() + audience_.connections() + targeting_.connections();
    }

    AnalyticsCollectionService collection_;
    test_services::AudienceSegmentService audience_;
    test_services::TargetingService targeting_;
};

TEST_F(PrivacyGateTest, OptedOutOrUndecidedNoConnectionIsOpenedAtAll) {
    struct Case {
        const char* privacyDefault;
        unsigned storedHits;  // the launch's lifecycle hit, the action and the page state, while undecided
    };
    const Case cases[] = {{"optedout", 0}, {"optunknown", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.privacyDefault);
        launchWith(c.privacyDefault);
        const Answers answers = useEveryRoad();
        EXPECT_EQ(answers.identifier, std::nullopt);
        EXPECT_EQ(answers.profile, std::nullopt);
        EXPECT_EQ(answers.content, "default");
        EXPECT_EQ(worker_->queueSize(), c.storedHits);
        EXPECT_FALSE(ns::UserDefaults::standard()->objectForKey(kTVXAIDDefaultsKey).isString());
        // The app going to the background and coming back starts no request either.
        ui::Application::sharedApplication()->enterBackground();
        ui::Application::sharedApplication()->enterForeground();
        waitIdle();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(connections(), 0u);
    }
}

TEST_F(PrivacyGateTest, OnceOptedInTheStoredHitsGoOutUnderTheIdAskedForThen) {
    launchWith("optunknown");
    useEveryRoad();
    ASSERT_EQ(connections(), 0u);

    TVXMobile::setPrivacyStatus(kTVXPrivacyStatusOptIn);
    waitIdle();
    EXPECT_EQ(collection_.idRequests(), 1u);
    const auto hits = collection_.hits();
    ASSERT_EQ(hits.size(), 3u);
    std::vector<std::string> names;
    for (const auto& hit : hits) {
        EXPECT_EQ(hit.value("aid"), AnalyticsCollectionService::validId());
        EXPECT_EQ(hit.value("c.a.privacy.mode"), "unknown");
        auto name = hit.value("c.a.internalaction");
        if (!name) name = hit.value("c.a.action");
        if (!name) name = hit.value("pageName");
        names.push_back(name.value_or(""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Lifecycle", "Drew", "Page"}));
    EXPECT_EQ(hits[1].value("c.aid"), kTVXAwaitedAIDPair);

    // From now on every road is open: the audience signal and the targeting request reach their servers.
    const Answers answers = useEveryRoad();
    EXPECT_EQ(answers.identifier, AnalyticsCollectionService::validId());
    EXPECT_TRUE(answers.profile);
    EXPECT_EQ(answers.content, "offer");
    EXPECT_EQ(audience_.signals().size(), 1u);
    EXPECT_EQ(targeting_.queries().size(), 1u);
    EXPECT_EQ(collection_.idRequests(), 1u);
    ns::RunLoop::main().runUntil([&] { return !audience_.destinationCalls().empty(); });
}

TEST_F(PrivacyGateTest, AnOptedInLaunchSendsItsSessionToBothServers) {
    launchWith("optedin");
    waitIdle();
    ns::RunLoop::main().runUntil([&] { return !audience_.signals().empty(); });
    ASSERT_EQ(audience_.signals().size(), 1u);
    EXPECT_NE(audience_.signals()[0].target.find("c_a_LaunchEvent=LaunchEvent"), std::string::npos);
    ASSERT_EQ(collection_.hits().size(), 1u);
    EXPECT_EQ(collection_.hits()[0].value("c.a.internalaction"), "Lifecycle");
    ns::RunLoop::main().runUntil([&] { return !audience_.destinationCalls().empty(); });
}

}  // namespace
