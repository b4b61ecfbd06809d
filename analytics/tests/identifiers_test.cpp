/*
 * Checks what the SDK reports about the application, the device and the installation's id. The id
 * comes from the user defaults if one is stored there; otherwise, once the user has opted in, it
 * is asked of the configured server, and made locally if no usable answer arrives. These values
 * live in process-wide state, partly in the SDK's memory and partly in the standard user defaults.
 * A test that needs a fresh decision therefore clears both before it configures a server, while a
 * test about persistence clears only the memory.
 */
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "analytics/tests/analytics_fixture.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace {

class IdentifiersTest : public AnalyticsTest {
protected:
    // The id as the first caller off the main thread (the processing queue, normally) gets it.
    static std::optional<std::string> aidFromWorkerThread() {
        // std::launch::async is needed: under the default policy the call could be deferred and
        // run inside get() on the main thread, which takes a different path through TVXGetAID().
        return std::async(std::launch::async, [] { return TVXGetAID(); }).get();
    }

    // The default is "optedin" because without consent no id is requested or made; the privacy
    // test passes the other values.
    void useServer(const test_services::AnalyticsCollectionService& service, const char* privacyDefault = "optedin") {
        useConfig({{"rsids", ns::Value("suite")},
                   {"server", ns::Value(service.server())},
                   {"ssl", ns::Value(false)},
                   {"offlineEnabled", ns::Value(true)},
                   {"privacyDefault", ns::Value(privacyDefault)}});
    }

    // Accepts 16 upper-case hex digits, a dash and 16 more, with the first digit in 0-7 and the
    // first one after the dash in 0-3. "7FFFFFFFFFFFFFFF-3FFFFFFFFFFFFFFF" passes; a leading 8, or
    // a 4 after the dash, fails. The length is tested first, so the fixed indices are in range
    // even for the empty string that value_or("") yields.
    static bool hasLocalForm(const std::string& id) {
        if (id.size() != 33 || id[16] != '-') return false;
        for (std::size_t i = 0; i < id.size(); ++i) {
            if (i != 16 && std::string_view("0123456789ABCDEF").find(id[i]) == std::string_view::npos) return false;
        }
        return std::string_view("01234567").find(id[0]) != std::string_view::npos &&
               std::string_view("0123").find(id[17]) != std::string_view::npos;
    }
};

TEST_F(IdentifiersTest, ApplicationValuesComeFromTheBundle) {
    useBundle(configText({}));
    EXPECT_EQ(TVXGetApplicationName(), "Demo");
    EXPECT_EQ(TVXGetDefaultPageName(), "Demo/120");
    EXPECT_EQ(TVXGetApplicationID(), "Demo 1.2 (120)");
}

TEST_F(IdentifiersTest, DeviceValuesAndTheUserAgent) {
    useBundle(configText({}));
    TVXSystemFacts f = facts();
    f.deviceModelName = "iPad";
    f.systemVersion = "6.1.3";
    f.localeIdentifier = "en_GB";
    f.machine = "iPad2,1";
    TVXSetSystemFactsForTesting(f);
    // The size is in points and the resolution in pixels: 1024 x 768 at scale 2 gives "2048x1536".
    ui::Screen::mainScreen()->setSize({1024, 768});
    ui::Screen::mainScreen()->setScale(2);
    // The user agent rewrites separators: 6.1.3 becomes 6_1_3 and en_GB becomes en-GB, while the
    // operating system string keeps the dots.
    EXPECT_EQ(TVXGetDefaultUserAgent(), "Mozilla/5.0 (iPad; U; CPU iPhone OS 6_1_3 like Mac OS X; en-GB) Demo/120");
    EXPECT_EQ(TVXGetOperatingSystem(), "iOS 6.1.3");
    EXPECT_EQ(TVXGetPlatform(), "iPad2,1");
    EXPECT_EQ(TVXGetResolution(), "2048x1536");
    EXPECT_EQ(TVXGetCarrier(), "Unknown");

    // Kept for the process: a later change is not seen.
    TVXSetSystemFactsForTesting(facts());
    // If the resolution were worked out again, scale 1 would now give "1024x768".
    ui::Screen::mainScreen()->setScale(1);
    EXPECT_EQ(TVXGetPlatform(), "iPad2,1");
    EXPECT_EQ(TVXGetResolution(), "2048x1536");
}

TEST_F(IdentifiersTest, TimestampStringCarriesTheMinutesWestOfGMT) {
    struct Case {
        long secondsFromGMT;
        const char* expected;
    };
    // The last field is the offset in minutes with its sign turned round: -5 * 3600 is -18000
    // seconds, hence 300, and 5 h 45 min east is 20700 seconds, hence -345. The part-hour zones
    // catch rounding to whole hours.
    const Case cases[] = {{-5 * 3600, "00/00/0000 00:00:00 0 300"},
                          {3600, "00/00/0000 00:00:00 0 -60"},
                          {0, "00/00/0000 00:00:00 0 0"},
                          {5 * 3600 + 45 * 60, "00/00/0000 00:00:00 0 -345"},
                          {-(3 * 3600 + 30 * 60), "00/00/0000 00:00:00 0 210"}};
    for (const Case& c : cases) {
        // Drops what the previous case left behind, so that each offset is read afresh.
        TVXResetIdentifiersForTesting();
        TVXSystemFacts f = facts();
        f.secondsFromGMT = c.secondsFromGMT;
        TVXSetSystemFactsForTesting(f);
        EXPECT_EQ(TVXGetTimestampString(), c.expected);
    }
}

TEST_F(IdentifiersTest, TheMachineFactsReadTheLocaleFromTheEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    // An empty LC_ALL counts as unset and lets LANG decide, and a non-empty one wins over LANG.
    // The codeset after the dot and the modifier after the @ are cut off; "C" or nothing at all
    // gives "en_US_POSIX".
    const Case cases[] = {{"", "en_GB.UTF-8", "en_GB"}, {"", "de_CH@euro", "de_CH"}, {"fr_FR.UTF-8", "en_GB", "fr_FR"},
                          {"", "C", "en_US_POSIX"},       {"", "", "en_US_POSIX"}};
    // Without injected facts, TVXCurrentSystemFacts() reads the machine itself.
    TVXSetSystemFactsForTesting(std::nullopt);
    // Copies, because the pointers getenv() returns may not outlive the setenv() and unsetenv()
    // calls below.
    std::optional<std::string> savedAll, savedMessages, savedLang;
    if (const char* v = getenv("LC_ALL")) savedAll = v;
    if (const char* v = getenv("LC_MESSAGES")) savedMessages = v;
    if (const char* v = getenv("LANG")) savedLang = v;
    // Removed so that a value from the developer's shell cannot influence the cases.
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(TVXCurrentSystemFacts().localeIdentifier, c.expected) << c.lcAll << " " << c.lang;
    }
    // A variable that was unset is removed again rather than left as an empty string. The loop
    // uses EXPECT, which does not return on failure, so the restoring is reached after a mismatch
    // too.
    auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    restore("LC_ALL", savedAll);
    restore("LC_MESSAGES", savedMessages);
    restore("LANG", savedLang);
}

TEST_F(IdentifiersTest, TheServersAnswerDecidesTheIdOnlyWhenItIsThirtyThreeCharacters) {
    using Answer = test_services::AnalyticsCollectionService::IdAnswer;
    struct Case {
        const char* name;
        Answer answer;
        bool fromServer;
    };
    const Case cases[] = {{"valid", Answer::Valid, true},
                          {"32 characters", Answer::ThirtyTwoCharacters, false},
                          {"not JSON", Answer::NotJSON, false},
                          {"no answer within half a second", Answer::Late, false},
                          {"not found", Answer::NotFound, false},
                          {"an error status, whatever its body says", Answer::ErrorWithValidBody, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case starts its request count at zero, so the count of one below
        // belongs to this case alone.
        test_services::AnalyticsCollectionService service;
        service.answerIdWith(c.answer);
        forgetSDK();
        // An id stored by the previous case would be used without asking the server.
        ns::UserDefaults::standard()->removeObjectForKey(kTVXAIDDefaultsKey);
        useServer(service);
        std::string id = aidFromWorkerThread().value_or("");
        EXPECT_EQ(service.idRequests(), 1u);
        if (c.fromServer) {
            EXPECT_EQ(id, test_services::AnalyticsCollectionService::validId());
        } else {
            EXPECT_TRUE(hasLocalForm(id)) << id;
        }
        // Whether served or made locally, the id is written to the defaults, and a later call from
        // the main thread returns the same one.
        EXPECT_EQ(ns::UserDefaults::standard()->stringForKey(kTVXAIDDefaultsKey), id);
        EXPECT_EQ(TVXGetAID(), id);
        auto request = service.requests().at(0);
        EXPECT_EQ(request.target, "/id");
    }
}

TEST_F(IdentifiersTest, AStoredIdIsUsedWithoutAskingAndNeverChanges) {
    test_services::AnalyticsCollectionService service;
    useServer(service);
    // "STORED" has neither the length nor the form of a real id, so getting it back shows that a
    // stored value is taken as it is.
    ns::UserDefaults::standard()->setString("STORED", kTVXAIDDefaultsKey);
    EXPECT_EQ(aidFromWorkerThread(), "STORED");
    forgetSDK();
    EXPECT_EQ(aidFromWorkerThread(), "STORED");
    EXPECT_EQ(service.idRequests(), 0u);
}

TEST_F(IdentifiersTest, AnIdMadeOnceIsKeptAcrossLaunches) {
    useBundle(configText({{"privacyDefault", ns::Value("optedin")}}));  // no server: nothing to ask
    std::string id = aidFromWorkerThread().value_or("");
    EXPECT_TRUE(hasLocalForm(id)) << id;
    forgetSDK();
    // With the SDK's memory and the defaults object both dropped, the second id can match only if
    // the first reached lasting storage; a newly made one would differ.
    ns::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(aidFromWorkerThread(), id);
}

TEST_F(IdentifiersTest, TheMainThreadNeverLoadsTheIdItselfAndStopsWaitingAfterHalfASecond) {
    test_services::AnalyticsCollectionService service;
    service.answerIdWith(test_services::AnalyticsCollectionService::IdAnswer::Late);
    useServer(service);
    // The premise of the test: on another thread the call would load the id itself.
    ASSERT_TRUE(ns::RunLoop::isMainThread());
    std::string id = TVXGetAID().value_or("");
    EXPECT_TRUE(hasLocalForm(id)) << id;
}

TEST_F(IdentifiersTest, BeforeTheUserOptsInNobodyIsAskedAndNoIdIsMade) {
    for (const char* privacyDefault : {"optedout", "optunknown"}) {
        SCOPED_TRACE(privacyDefault);
        test_services::AnalyticsCollectionService service;
        forgetSDK();
        ns::UserDefaults::standard()->removeObjectForKey(kTVXAIDDefaultsKey);
        // The opt-in at the end of the previous pass would otherwise outlast it and override the
        // configured default.
        ns::UserDefaults::standard()->removeObjectForKey(kTVXPrivacyStatusDefaultsKey);
        useServer(service, privacyDefault);
        startWorker();
        EXPECT_EQ(aidFromWorkerThread(), std::nullopt);
        EXPECT_EQ(TVXGetAID(), std::nullopt);
        EXPECT_FALSE(ns::UserDefaults::standard()->objectForKey(kTVXAIDDefaultsKey).isString());
        // Counts connections rather than id requests, so that contact of another kind would fail
        // the test as well.
        EXPECT_EQ(service.connections(), 0u);

        // The user says yes: now the server is asked, once.
        TVXMobileConfigSetPrivacyStatus(kTVXPrivacyStatusOptIn);
        EXPECT_EQ(aidFromWorkerThread(), test_services::AnalyticsCollectionService::validId());
        EXPECT_EQ(service.idRequests(), 1u);
    }
    // An id stored earlier stays this installation's id whatever the user chose since; reading it sends nothing.
    test_services::AnalyticsCollectionService service;
    // The defaults are left alone here: they still hold the id from the loop's last pass.
    forgetSDK();
    useServer(service, "optedout");
    EXPECT_EQ(aidFromWorkerThread(), test_services::AnalyticsCollectionService::validId());
    EXPECT_EQ(service.connections(), 0u);
}

TEST_F(IdentifiersTest, LocallyMadeIdsHaveTheConstrainedForm) {
    std::set<char> firstDigits, eighteenthDigits;
    std::set<std::string> ids;
    // With even draws, the chance that one given first digit out of eight is missing after 2000
    // ids is (7/8)^2000, practically zero, so the set sizes below are stable.
    for (int i = 0; i < 2000; ++i) {
        std::string id = TVXMakeLocalAID();
        ASSERT_TRUE(hasLocalForm(id)) << id;
        firstDigits.insert(id[0]);
        eighteenthDigits.insert(id[17]);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 2000u);
    // Every allowed digit turns up: the replacements are drawn from the whole set.
    EXPECT_EQ(firstDigits.size(), 8u);
    EXPECT_EQ(eighteenthDigits.size(), 4u);
}

}  // namespace
