/*
 * Checks the audience calls against a local service that records what reaches it: traits go out in
 * a query string, the answer's user id and profile are stored, and the partner addresses it lists
 * are fetched afterwards. The callback and the partner calls both need passes of the main run
 * loop, so the helpers that wait for them run that loop themselves. A loaded configuration stays
 * in memory, which is why a test that changes it must also drop the shared one. Stored ids and
 * profiles carry over from one signal to the next within a test.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_cohortix.h"
#include "testing/http_server/hostile_answers.h"
#include "testing/services/audience/audience_segment_service.h"

namespace {

using test_services::AudienceSegmentService;
using Shape = AudienceSegmentService::Shape;

class AudienceTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        TVXCohortixResetForTesting();
        useConfig({{"ssl", ns::Value(false)}, {"privacyDefault", ns::Value("optedin")}},
                  {{"cohortix", ns::Value(ns::Dictionary{{"server", ns::Value(service_.server())}})}});
        // This comes after useConfig because it loads the configuration, and the bundle must be in
        // place by then.
        enableDebugLogging();
    }
    void TearDown() override {
        TVXCohortixResetForTesting();
        AnalyticsTest::TearDown();
    }

    // The signal's answer as the callback got it (on the main thread).
    std::optional<ns::Dictionary> signal(const ns::Dictionary& traits) {
        // The callback writes to these locals by reference, so the method stays in the run loop
        // until it has come. Nothing as a result means the callback got no profile; an empty
        // dictionary is a readable answer without segments.
        bool answered = false;
        std::optional<ns::Dictionary> profile;
        TVXCohortixSubmitSignal(traits, [&](const std::optional<ns::Dictionary>& p) {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            profile = p;
            answered = true;
        });
        ns::RunLoop::main().runUntil([&] { return answered; });
        return profile;
    }

    // Returns only the part after the question mark, so that tests compare parameters without the
    // service's address.
    std::string query(const ns::Dictionary& traits) {
        auto url = TVXCohortixBuildSchemaRequestURL(traits);
        EXPECT_TRUE(url);
        std::string prefix = service_.url("/event?");
        EXPECT_TRUE(url && url->starts_with(prefix)) << url.value_or("");
        return url ? url->substr(prefix.size()) : "";
    }

    // The partner calls start and end on the main run loop, whose passes this runs until they have come.
    bool destinationCallsArrive(std::size_t count) {
        // The wait uses >= and the result ==, so a surplus call already recorded gives false
        // instead of a wait for a count that has been passed.
        ns::RunLoop::main().runUntil([&] { return service_.destinationCalls().size() >= count; });
        return service_.destinationCalls().size() == count;
    }

    // Reads the defaults directly, past the SDK's own copy in memory, to show what the next launch
    // would find.
    static std::optional<std::string> storedUserId() {
        return ns::UserDefaults::standard()->stringForKey(kTVXCohortixUserIdDefaultsKey);
    }

    // Built before SetUp, which puts its address into the configuration, and destroyed after
    // TearDown.
    AudienceSegmentService service_;
};

TEST_F(AudienceTest, TheSignalCarriesEncodedTraitsAndIds) {
    // A trait's name gets the prefix "c_" and its dots become underscores, so "a.b" with "x y"
    // gives c_a_b=x%20y. The three fixed parameters close the query.
    EXPECT_EQ(query({{"a.b", ns::Value("x y")}, {"n", ns::Value(5)}}), "c_a_b=x%20y&c_n=5&d_ptfm=ios&d_dst=1&d_rtbd=json");
    EXPECT_EQ(query({}), "d_ptfm=ios&d_dst=1&d_rtbd=json");
    // Names and values are both encoded, which keeps an & or = inside them from splitting the
    // pair. The array has no text form here and its trait is left out.
    EXPECT_EQ(query({{"k&x", ns::Value("1&2=3")}, {"skipped", ns::Value(ns::Array{})}}),
              "c_k%26x=1%262%3D3&d_ptfm=ios&d_dst=1&d_rtbd=json");

    // The two ids go out only as a pair: with the second one missing, neither appears.
    TVXCohortixSetDpidAndDpuuid(std::string("dp"), std::nullopt);
    EXPECT_EQ(query({}), "d_ptfm=ios&d_dst=1&d_rtbd=json");
    TVXCohortixSetDpidAndDpuuid(std::string("d&p"), std::string("u=1"));
    EXPECT_EQ(TVXCohortixGetDpid(), "d&p");
    EXPECT_EQ(TVXCohortixGetDpuuid(), "u=1");
    TVXCohortixSetUuid(std::string("id&x=1"));
    EXPECT_EQ(query({}), "d_uuid=id%26x%3D1&d_dpid=d%26p&d_dpuuid=u%3D1&d_ptfm=ios&d_dst=1&d_rtbd=json");
}

TEST_F(AudienceTest, AnAnswerKeepsTheUserIdAndProfileAcrossLaunches) {
    auto profile = signal({{"a", ns::Value("1")}});
    ASSERT_TRUE(profile);
    EXPECT_EQ(*profile, (ns::Dictionary{{"seg", ns::Value(1)}}));
    EXPECT_EQ(storedUserId(), "u1");
    EXPECT_EQ(TVXCohortixGetVisitorProfile(), profile);
    EXPECT_TRUE(destinationCallsArrive(1));

    // The second signal has no traits, so the id learnt from the first answer stands directly
    // after the question mark.
    signal({});
    ASSERT_EQ(service_.signals().size(), 2u);
    EXPECT_NE(service_.signals()[1].target.find("?d_uuid=u1&"), std::string::npos) << service_.signals()[1].target;

    // Both resets are needed: one drops the SDK's copies, the other the defaults object, and what
    // is read next can only come from storage.
    TVXCohortixResetForTesting();  // a new launch
    ns::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(TVXCohortixGetVisitorProfile(), profile);
    EXPECT_NE(query({}).find("d_uuid=u1"), std::string::npos);
}

TEST_F(AudienceTest, MalformedAnswersAreSkippedPieceByPiece) {
    struct Case {
        Shape shape;
        std::optional<ns::Dictionary> profile;  // what the callback gets and is stored
        std::optional<std::string> userId;      // stored afterwards
    };
    // The order matters, since each answer replaces what the one before stored. The last case
    // leaves seg 4 and u4, which the unreadable answers below must not change.
    const Case cases[] = {
        {Shape::Partial, ns::Dictionary{{"kept", ns::Value("yes")}}, std::nullopt},
        {Shape::StuffNotArray, ns::Dictionary{}, "u2"},
        {Shape::DestsNotArray, ns::Dictionary{{"seg", ns::Value(3)}}, "u3"},
        {Shape::EntriesNotObjects, ns::Dictionary{{"seg", ns::Value(4)}}, "u4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        service_.answerWith(c.shape);
        EXPECT_EQ(signal({}), c.profile);
        EXPECT_EQ(TVXCohortixGetVisitorProfile(), c.profile);
        EXPECT_EQ(storedUserId(), c.userId);
    }
    // Unreadable answers leave what was stored.
    for (Shape shape : {Shape::NotAnObject, Shape::NotJSON}) {
        service_.answerWith(shape);
        EXPECT_EQ(signal({}), std::nullopt);
        EXPECT_EQ(TVXCohortixGetVisitorProfile(), (ns::Dictionary{{"seg", ns::Value(4)}}));
        EXPECT_EQ(storedUserId(), "u4");
    }
    EXPECT_EQ(logCount("TVXMobile Warning: Cohortix - 'stuff' is not a list, skipping it"), 1u);
    EXPECT_EQ(logCount("TVXMobile Warning: Cohortix - 'dests' is not a list, skipping it"), 1u);
    EXPECT_TRUE(destinationCallsArrive(2));  // StuffNotArray and EntriesNotObjects
}

TEST_F(AudienceTest, OnlyPartnerCallsOverHttpsOrToTheAudienceServerAreFetched) {
    // The permitted address stands last, so its arrival also shows that the refused ones before it
    // did not stop the list.
    service_.setDestinations({"file:///etc/passwd", "http://10.0.0.1/x", "ftp://127.0.0.1/y", service_.url("/dest/ok")});
    ASSERT_TRUE(signal({}));
    ASSERT_TRUE(destinationCallsArrive(1));
    EXPECT_EQ(service_.destinationCalls().at(0).path(), "/dest/ok");
    EXPECT_EQ(logCount("TVXMobile Warning: Cohortix - skipping 'dests' request (file:///etc/passwd)"), 1u);
    EXPECT_EQ(logCount("TVXMobile Warning: Cohortix - skipping 'dests' request (http://10.0.0.1/x)"), 1u);
    EXPECT_EQ(logCount("TVXMobile Warning: Cohortix - skipping 'dests' request (ftp://127.0.0.1/y)"), 1u);
    // logCount compares whole lines, so this text must match the logged one letter for letter,
    // "fowarding" included.
    EXPECT_EQ(logCount("TVXMobile Debug: Cohortix - fowarding 'dests' request (" + service_.url("/dest/ok") + ")"), 1u);
}

// A partner call on the audience server's own origin that answers with a redirect is followed only where the
// rule allows the next address too, hop by hop.
TEST_F(AudienceTest, ThePartnerRuleHoldsForEveryHop) {
    test_http::OtherOrigin elsewhere;
    auto& server = service_.loopbackServer();
    const std::string localhost = "http://localhost:";
    server.route("/dest/elsewhere", test_http::Answer::redirect(302, localhost + std::to_string(elsewhere.server().port()) + "/pixel"));
    // The same machine and port under another host name is not the audience server's host.
    server.route("/dest/renamed", test_http::Answer::redirect(302, localhost + std::to_string(server.port()) + "/dest/landed"));
    server.route("/dest/onward", test_http::Answer::redirect(302, service_.url("/dest/landed")));
    service_.setDestinations({service_.url("/dest/elsewhere"), service_.url("/dest/renamed"), service_.url("/dest/onward")});
    ASSERT_TRUE(signal({}));

    // Counts the partner requests that ended in failure: the two whose redirects lead to localhost
    // are expected here.
    auto refused = [&] {
        std::size_t n = 0;
        for (const auto& line : logLines()) n += line.starts_with("TVXMobile Debug: Cohortix - 'dests' request failed (") ? 1 : 0;
        return n;
    };
    auto landed = [&] {
        for (const auto& call : service_.destinationCalls())
            if (call.path() == "/dest/landed") return true;
        return false;
    };
    // A generous bound keeps a broken rule from hanging the suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The calls may end in any order, so both outcomes are awaited together. The bound uses real
    // time because the SDK's clock moves only when a test or a pause moves it.
    ns::RunLoop::main().runUntil([&] { return (refused() == 2 && landed()) || std::chrono::steady_clock::now() > deadline; });
    EXPECT_EQ(refused(), 2u);
    EXPECT_TRUE(landed());
    EXPECT_TRUE(elsewhere.requests().empty());
    // "/dest/landed" is reached rightly through "/dest/onward", so its path alone can't show
    // whether "/dest/renamed" was followed too. The Host header tells them apart.
    for (const auto& call : service_.destinationCalls()) EXPECT_EQ(call.header("Host").value_or("").rfind("localhost", 0), std::string::npos);
}

TEST_F(AudienceTest, NoAnswerGivesTheCallbackNothing) {
    // The id is stored and then dropped from memory, so the check at the end reads a value that a
    // failed request could have overwritten.
    TVXCohortixSetUuid(std::string("before"));
    TVXCohortixResetForTesting();
    useConfig({{"ssl", ns::Value(false)}, {"privacyDefault", ns::Value("optedin")}},
              {{"cohortix", ns::Value(ns::Dictionary{{"server", ns::Value("127.0.0.1:" + std::to_string(
                                                                               test_http::LoopbackServer::unusedPort()))}})}});
    // SetUp has already loaded the first configuration; without this the SDK would go on using the
    // service's address instead of the unused port.
    TVXMobileConfig::resetSharedInstanceForTesting();
    EXPECT_EQ(signal({}), std::nullopt);
    EXPECT_EQ(storedUserId(), "before");
}

TEST_F(AudienceTest, RequestsLeaveTheMachineOverHttps) {
    TVXCohortixResetForTesting();
    useConfig({}, {{"cohortix", ns::Value(ns::Dictionary{{"server", ns::Value("audience.example.com")}})}});
    TVXMobileConfig::resetSharedInstanceForTesting();
    // Only the URL is built and nothing is sent, so the host need not exist. This configuration
    // has no "ssl" entry, unlike the one in SetUp.
    EXPECT_EQ(TVXCohortixBuildSchemaRequestURL({}), "https://audience.example.com/event?d_ptfm=ios&d_dst=1&d_rtbd=json");
}

}  // namespace
