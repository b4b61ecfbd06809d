/*
 * Follows tracking calls to the hits that a local collection service receives, then checks the
 * pieces that build them: key cleaning, the context data tree, percent-encoding and the query
 * string. In the fixture tests a call is turned into a hit on a queue, the worker sends it, and
 * sent() waits for both before reading the service. The other tests need no worker and call the
 * building functions directly, partly on random input with fixed seeds. Their expected results
 * come from small reference functions here, which must stay independent of the SDK's code to be
 * worth comparing with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_context_data.h"
#include "analytics/tvx_query_string.h"
#include "analytics/tvx_tracking.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace {

using test_services::AnalyticsCollectionService;
using test_services::CollectedHit;
using test_services::parseHitQuery;

// --- An encoder and a key cleaner written from the rules alone, for comparison on random input. ---

std::string referenceEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned so that the shift below gives an index from 0 to 15 even for
    // bytes above 127. A space, 0x20, becomes %20, and the two bytes of "é" become %C3%A9.
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The random keys use only ASCII and "é" (a letter, two bytes), so letters are easy to tell here.
std::string referenceClean(const std::string& key) {
    std::string kept;
    // The first pass drops everything but letters, digits and dots; the second tidies the dots.
    // They can't be swapped: in "a.!.b" the dots become neighbours only once the "!" is gone.
    for (std::size_t i = 0; i < key.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        // Both bytes are taken together and the second is skipped, since neither counts as a
        // letter by itself. The length check comes first, so a key ending in the first byte isn't
        // read past its end.
        if (c == 0xC3 && i + 1 < key.size() && static_cast<unsigned char>(key[i + 1]) == 0xA9) {
            kept += "\xC3\xA9";
            ++i;
        } else if (std::isalnum(c) || c == '.') {
            kept.push_back(static_cast<char>(c));
        }
    }
    std::string folded;
    for (char c : kept) {
        // Drops a dot at the start or after another dot. ".a..b." becomes "a.b." here, and the
        // loop below takes off the last dot to give "a.b".
        if (c == '.' && (folded.empty() || folded.back() == '.')) continue;
        folded.push_back(c);
    }
    while (!folded.empty() && folded.back() == '.') folded.pop_back();
    return folded;
}

// Runs opted in with offline tracking on, so hits go out without waiting for consent and carry
// their time in "ts".
class HitBuildingTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        useConfig({{"rsids", ns::Value("suite1,suite2")},
                   {"server", ns::Value(service_.server())},
                   {"ssl", ns::Value(false)},
                   {"offlineEnabled", ns::Value(true)},
                   {"charset", ns::Value("UTF-8")},
                   {"privacyDefault", ns::Value("optedin")}});
        enableDebugLogging();
        startWorker();
    }

    // The hits the service received since the last call.
    std::vector<CollectedHit> sent() {
        // Hits are built and sent on other threads, so the service's list is complete only once
        // the worker is idle. seen_ then marks where the next call starts, and each hit is handed
        // out once.
        waitIdle();
        auto all = service_.hits();
        std::vector<CollectedHit> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }

    CollectedHit sentOne() {
        auto hits = sent();
        EXPECT_EQ(hits.size(), 1u);
        // An empty hit stands in when none came, so the test goes on to report its other checks
        // instead of reading the front of an empty list.
        return hits.empty() ? CollectedHit{} : hits.front();
    }

    AnalyticsCollectionService service_;
    // How many of the service's hits earlier calls of sent() have already returned.
    std::size_t seen_ = 0;
};

TEST_F(HitBuildingTest, AnActionHitCarriesTheStandardVariablesAndDeviceData) {
    TVXMobileConfigSetUserIdentifier(std::string("visitor 7"));
    // The value is above 2147483647, the largest signed 32-bit number, so a narrower stamp
    // anywhere on the way would change "ts".
    clock_->setNow(4102444800.0);  // 2100-01-01: stamps beyond 32 bits
    TVXAnalyticsTrackAction("ShareTo", {{"AssetType", ns::Value("Flickr")}}, false);
    CollectedHit hit = sentOne();
    EXPECT_TRUE(hit.wellFormedPath) << hit.target;
    EXPECT_TRUE(hit.query.wellFormed) << hit.target;
    EXPECT_EQ(hit.reportSuites, "suite1,suite2");
    EXPECT_EQ(hit.sdk, "OIP-4.0.0");
    EXPECT_EQ(hit.userAgent, TVXGetDefaultUserAgent());
    // The device values come from the fixture's facts, and the names from its Info.plist: "Demo
    // 1.2 (120)" joins the bundle's name, short version and version. Without a tracked state, the
    // page name falls back to "Demo/120".
    std::map<std::string, std::string> expected{
        {"AQB", "1"},
        {"ndh", "1"},
        {"pe", "lnk_o"},
        {"pev2", "QXACTION:ShareTo"},
        {"pageName", "Demo/120"},
        {"aid", AnalyticsCollectionService::validId()},
        {"vid", "visitor 7"},
        {"ts", "4102444800"},
        {"t", "00/00/0000 00:00:00 0 0"},
        {"ce", "UTF-8"},
        {"c.AssetType", "Flickr"},
        {"c.a.action", "ShareTo"},
        {"c.a.Resolution", "1024x768"},
        {"c.a.DeviceName", "x86_64"},
        {"c.a.OSVersion", "iOS 6.1.3"},
        {"c.a.CarrierName", "Unknown"},
        {"c.a.AppID", "Demo 1.2 (120)"},
        {"AQE", "1"},
    };
    // The whole map is compared, so a variable too many fails the test just as a missing one does.
    EXPECT_EQ(hit.query.values(), expected);
    // The parsed names are flat, such as "c.a.action", so the grouping itself can be checked only
    // on the raw text.
    EXPECT_NE(hit.target.find("&c.&AssetType=Flickr&a.&"), std::string::npos) << hit.target;
    EXPECT_NE(hit.target.find("&vid=visitor%20"), std::string::npos) << hit.target;
}

TEST_F(HitBuildingTest, ContextDataTable) {
    struct Case {
        const char* name;
        ns::Dictionary context;
        std::map<std::string, std::optional<std::string>> expected;  // nothing: the name must be absent
        std::vector<std::string> rawPieces;
    };
    // The raw pieces pin down what parsing hides. For "x" empty and "x.y" = 1 the text is
    // "&x.&y=1&.x": x opens and closes a group but has no pair of its own.
    const Case cases[] = {
        {"an empty value only brackets its children",
         {{"x", ns::Value("")}, {"x.y", ns::Value("1")}},
         {{"c.x", std::nullopt}, {"c.x.y", "1"}},
         {"&x.&y=1&.x"}},
        {"a && key becomes a hit variable",
         {{"&&events", ns::Value("event1")}, {"&&", ns::Value("kept")}},
         {{"events", "event1"}, {"c.events", std::nullopt}, {"c.&&events", std::nullopt}},
         {"&events=event1"}},
        {"keys are cleaned",
         {{"my key!.x", ns::Value("1")}, {".a..b.", ns::Value("2")}, {"\xC3\xA9t\xC3\xA9", ns::Value("3")}},
         {{"c.mykey.x", "1"}, {"c.a.b", "2"}, {"c.\xC3\xA9t\xC3\xA9", "3"}},
         {"&mykey.&x=1&.mykey", "&%C3%A9t%C3%A9=3"}},
        {"an array is joined by commas",
         {{"list", ns::Value(ns::Array{ns::Value("a"), ns::Value("b")})}},
         {{"c.list", "a,b"}},
         {"&list=a%2Cb"}},
        {"values are percent-encoded",
         {{"path", ns::Value("x y/z")}, {"n", ns::Value(42)}, {"r", ns::Value(2.5)}, {"yes", ns::Value(true)}},
         {{"c.path", "x y/z"}, {"c.n", "42"}, {"c.r", "2.5"}, {"c.yes", "1"}},
         {"&path=x%20y%2Fz"}},
        {"the application id replaces the caller's",
         {{"a.AppID", ns::Value("Forged 9.9")}, {"a.Resolution", ns::Value("1x1")}},
         {{"c.a.AppID", "Demo 1.2 (120)"}, {"c.a.Resolution", "1024x768"}},
         {}},
        {"a caller's ts stays in the context data",
         {{"ts", ns::Value("5")}},
         {{"c.ts", "5"}, {"ts", "1000"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVXAnalyticsTrackAction("Act", c.context, false);
        // Each hit is fetched before the next call, which ties it to its own row of the table.
        CollectedHit hit = sentOne();
        EXPECT_TRUE(hit.query.wellFormed) << hit.target;
        for (const auto& [name, value] : c.expected) EXPECT_EQ(hit.value(name), value) << name;
        for (const auto& piece : c.rawPieces) EXPECT_NE(hit.target.find(piece), std::string::npos) << hit.target;
    }
}

TEST_F(HitBuildingTest, StatesInternalEventsCoordinatesAndLifetimeValue) {
    TVXAnalyticsTrackState("", {});
    EXPECT_EQ(sentOne().value("pageName"), "Demo/120");
    TVXAnalyticsTrackState("Organizer", {});
    CollectedHit state = sentOne();
    EXPECT_EQ(state.value("pageName"), "Organizer");
    // A state has no "pe", whereas the action hit above carries lnk_o.
    EXPECT_EQ(state.value("pe"), std::nullopt);

    // The stamp passed in wins over the clock, which still stands at 1000.
    TVXAnalyticsTrackInternal("Lifecycle", {{"a.LaunchEvent", ns::Value("LaunchEvent")}}, 1777, false);
    CollectedHit internal = sentOne();
    EXPECT_EQ(internal.value("pev2"), "TVXINTERNAL:Lifecycle");
    EXPECT_EQ(internal.value("c.a.internalaction"), "Lifecycle");
    EXPECT_EQ(internal.value("ts"), "1777");

    // Both ends of the range are allowed, and the coordinates are written with two decimals.
    TVXAnalyticsTrackCoordinateSpace("floor", 1.0f, 0.0f, {});
    CollectedHit map = sentOne();
    EXPECT_EQ(map.value("c.a.map.name"), "floor");
    EXPECT_EQ(map.value("c.a.map.x"), "1.00");
    EXPECT_EQ(map.value("c.a.map.y"), "0.00");
    EXPECT_EQ(map.value("pev2"), "TVXINTERNAL:Coordinates");
    struct Refused {
        const char* name;
        float x, y;
    };
    // One value just past each end, then NaN, a blank name and an empty one. NaN compares false
    // with both bounds, so a check for "below 0 or above 1" alone would let it through.
    const Refused refused[] = {{"floor", 1.01f, 0.5f}, {"floor", 0.5f, -0.01f}, {"floor", NAN, 0.5f},
                               {" \n\t", 0.5f, 0.5f},  {"", 0.5f, 0.5f}};
    for (const Refused& r : refused) TVXAnalyticsTrackCoordinateSpace(r.name, r.x, r.y, {});
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(logCount("TVXMobile Warning: Analytics - Trackcoordinates failed, the coordinates (x:1.010, y:0.500) must "
                       "be between 0.0f & 1.0f."),
              1u);

    TVXMobileConfigSetLifetimeValue(TVXDecimal::fromString("2.5"));
    // An increase of zero is valid: it sends a hit with the unchanged total.
    TVXAnalyticsTrackLifetimeValueIncrease(TVXDecimal::fromString("0"), {});
    EXPECT_EQ(sentOne().value("c.a.ltv.amount"), "2.5");
    TVXAnalyticsTrackLifetimeValueIncrease(TVXDecimal::fromString("0.1"), {});
    TVXAnalyticsTrackLifetimeValueIncrease(TVXDecimal::fromString("0.2"), {});
    auto totals = sent();
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].value("c.a.ltv.amount"), "2.6");
    // The totals are exact decimals: 2.5 + 0.1 + 0.2 is 2.8, where doubles would give
    // 2.8000000000000003 for 2.6 + 0.2.
    EXPECT_EQ(totals[1].value("c.a.ltv.amount"), "2.8");
    EXPECT_EQ(totals[1].value("pev2"), "TVXINTERNAL:LifetimeValueIncrease");
    TVXAnalyticsTrackLifetimeValueIncrease(TVXDecimal::fromString("-1"), {});
    TVXAnalyticsTrackLifetimeValueIncrease(TVXDecimal::notANumber(), {});
    EXPECT_TRUE(sent().empty());
    // A refused amount must leave the total alone as well as send nothing.
    EXPECT_EQ(TVXMobileConfigGetLifetimeValue().stringValue(), "2.8");
    EXPECT_EQ(logCount("TVXMobile Warning: Unable to increment lifetime value(invalid amount specified '-1')"), 1u);
}

TEST_F(HitBuildingTest, UnknownStatusMarksHitsAndTheRandomPartHasNoLeadingZeros) {
    TVXMobileConfig::sharedInstance()->setPrivacyStatus(kTVXPrivacyStatusUnknown);
    TVXAnalyticsTrackAction("Waiting", {}, false);
    // The hit has to be built before the status changes, because the mark records the status at
    // building time. Sent later under consent, it still says "unknown".
    waitIdle();
    TVXMobileConfigSetPrivacyStatus(1);
    EXPECT_EQ(sentOne().value("c.a.privacy.mode"), "unknown");
    TVXAnalyticsTrackAction("Now", {}, false);
    EXPECT_EQ(sentOne().value("c.a.privacy.mode"), std::nullopt);

    // The digits are random, so many tails are tried. In "s123?AQB=1" the question mark is at 4,
    // and the 3 characters after the "s" are the number. A lone "0" is allowed.
    for (int i = 0; i < 200; ++i) {
        std::string tail = TVXHitTail({});
        ASSERT_TRUE(tail.starts_with("s"));
        std::string digits = tail.substr(1, tail.find('?') - 1);
        ASSERT_FALSE(digits.empty());
        ASSERT_LE(digits.size(), 8u) << tail;
        ASSERT_TRUE(digits == "0" || digits[0] != '0') << tail;
        EXPECT_EQ(tail.substr(tail.find('?')), "?AQB=1&ndh=1&AQE=1");
    }
}

TEST_F(HitBuildingTest, TheLifecycleStartRunsFirstOnTheCallersThreadWhenAsked) {
    std::vector<std::string> order;
    std::thread::id startedOn;
    TVXSetLifecycleStartFunction([&] {
        startedOn = std::this_thread::get_id();
        order.push_back("lifecycle");
    });
    TVXAnalyticsTrackAction("Quiet", {}, false);
    // The order is checked right after each call without waiting, so the start function must have
    // run before the tracking call returned.
    EXPECT_TRUE(order.empty());
    TVXAnalyticsTrackAction("Loud", {}, true);
    EXPECT_EQ(order, std::vector<std::string>{"lifecycle"});
    EXPECT_EQ(startedOn, std::this_thread::get_id());
    TVXAnalyticsTrackState("Page", {});
    EXPECT_EQ(order.size(), 2u);
    // Quiet, Loud and Page; the start function given here sends no hit of its own.
    EXPECT_EQ(sent().size(), 3u);
}

TEST(TVXQueryStringTest, ContextTreeSerialisesAsNestedGroups) {
    ns::Dictionary context{{"a.action", ns::Value("ShareTo")}, {"AssetType", ns::Value("Flickr")}};
    // Names are in byte order, so "AssetType" with its capital comes before the group "a".
    EXPECT_EQ(TVXSerializeToQueryString(TVXVariables{{"c", TVXTranslateContextData(context)}}),
              "&c.&AssetType=Flickr&a.&action=ShareTo&.a&.c");
    // An empty group keeps its brackets, while a pair with an empty name is left out.
    EXPECT_EQ(TVXSerializeToQueryString(ns::Dictionary{{"d", ns::Value(ns::Dictionary{})}, {"", ns::Value("x")}}),
              "&d.&.d");
    // "a" and "a.b" share one node, which holds a value and a child at the same time.
    auto tree = TVXTranslateContextData({{"a", ns::Value(1)}, {"a.b", ns::Value(2)}});
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.at("a")->value, ns::Value(1));
    EXPECT_EQ(tree.at("a")->subValues.at("b")->value, ns::Value(2));
}

TEST(TVXQueryStringTest, EncodingMatchesAReferenceEncoderOnRandomText) {
    // A fixed seed gives the same texts on each run, so a mismatch can be repeated. Multi-byte
    // characters are picked whole, which keeps the texts valid UTF-8.
    std::mt19937 random(20261217);
    const std::vector<std::string> pieces = {"a", "Z", "0", "-", ".", "_", "~", " ", "!", "*", "'", "(", ")", ";",
                                             ":", "@", "&", "=", "+", "$", ",", "/", "?", "%", "#", "[", "]", "\"",
                                             "<", "\\", "\x7f", "\x01", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x8E\xA8"};
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k) text += pieces[random() % pieces.size()];
        ASSERT_EQ(TVXURLEncode(text), referenceEncode(text)) << text;
    }
}

// Random context data through the tree and the serialiser, read back by the service's parser, against the
// names and values worked out directly from the rules.
TEST(TVXQueryStringTest, RandomContextDataRoundTripsThroughTheServicesParser) {
    std::mt19937 random(42);
    // The dot is listed twice to make nested, doubled and trailing dots more frequent.
    const std::vector<std::string> keyPieces = {"a", "b", "Z", "1", ".", ".", " ", "!", "&", "%", "\xC3\xA9", "="};
    const std::vector<std::string> valuePieces = {"x", "Y", "9", " ", "&", "=", "%", ".", "/", ",", "+", "\xC3\xA9"};
    auto randomText = [&](const std::vector<std::string>& pieces, int most) {
        std::string text;
        // The length runs from 0 to `most` inclusive, so empty keys and values occur too.
        int length = static_cast<int>(random() % (most + 1));
        for (int k = 0; k < length; ++k) text += pieces[random() % pieces.size()];
        return text;
    };
    for (int round = 0; round < 500; ++round) {
        ns::Dictionary context;
        int count = static_cast<int>(random() % 8);
        for (int k = 0; k < count; ++k) {
            std::string key = randomText(keyPieces, 5);
            switch (random() % 4) {
                // The cast comes before the subtraction because the generator's numbers are
                // unsigned: 5 - 1000 would wrap around instead of giving -995.
                case 0: context[key] = ns::Value(static_cast<long long>(random() % 2000) - 1000); break;
                case 1: context[key] = ns::Value(""); break;
                default: context[key] = ns::Value(randomText(valuePieces, 6)); break;
            }
        }
        std::map<std::string, std::string> expected;
        std::map<std::string, std::string> byCleanKey;
        for (const auto& [key, value] : context) {  // later keys win, in key order
            std::string clean = referenceClean(key);
            if (clean.empty()) continue;
            std::string text = value.isString() ? value.stringValue() : std::to_string(value.integerValue());
            // Different keys can clean to the same name. Of "a b" and "ab", the second comes later
            // in byte order and decides the value of "ab".
            byCleanKey[clean] = text;
        }
        for (const auto& [clean, text] : byCleanKey) {
            // Empty texts are removed only now: an empty later value must first replace an earlier
            // one, and then the name disappears altogether.
            if (!text.empty()) expected["c." + clean] = text;
        }
        std::string query = TVXSerializeToQueryString(TVXVariables{{"c", TVXTranslateContextData(context)}});
        auto parsed = parseHitQuery(query);
        ASSERT_TRUE(parsed.wellFormed) << query;
        ASSERT_EQ(parsed.values(), expected) << query;
        // A map would merge a name that was written twice, so the number of pairs is checked as
        // well.
        ASSERT_EQ(parsed.pairs.size(), expected.size()) << query;
    }
}

TEST(TVXContextDataTest, KeyCleaning) {
    struct Case {
        const char* key;
        const char* clean;
    };
    // Letters outside ASCII are kept, as "\xD0\x96" shows, whereas hyphens and underscores go. A
    // key of dots alone ends up empty.
    const Case cases[] = {{"my key!.x", "mykey.x"}, {".a..b.", "a.b"}, {"a...b", "a.b"}, {"...", ""},
                          {"&&events", "events"},   {"x-y_z", "xyz"},  {"\xD0\x96.1", "\xD0\x96.1"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(TVXCleanContextDataKey(c.key), c.clean) << c.key;
}

TEST(TVXContextDataTest, DescriptionShowsValuesAndChildren) {
    auto tree = TVXTranslateContextData({{"a", ns::Value("1")}, {"a.b", ns::Value("2")}});
    // The value stands before the braces and the children inside them; the spaces and \r are part
    // of the comparison.
    EXPECT_EQ(tree.at("a")->description(), "1     {\r            b = 2 \r        }");
}

}  // namespace
