/*
 * Checks JsonValue on its own, without any decoding: which accessor answers for which type,
 * looking up members, copying, replacing and swapping payloads, and very deep nesting. Each test
 * builds its own values and shares no state with the others. Several change one value and then
 * read another, since independence between copies shows only that way.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assetkit/core/serialize/json_value.h"

namespace {

using assetra::serialize::Find;
using assetra::serialize::JsonValue;
using assetra::serialize::MismatchedType;

constexpr const char* kMismatchText =
    "Require failure: The invoked JsonValue method assumes a value type does not match the object's actual type";

// Tries all 30 pairs of six values and five accessors. The five on the diagonal must answer and
// the other 25 must throw. Null, at index 5, has no accessor of its own, so all five must throw on
// it.
TEST(JsonValueTest, EachTypeAnswersOnlyItsOwnAccessor) {
    const JsonValue values[] = {JsonValue(JsonValue::kMap),    JsonValue(JsonValue::kList),
                                JsonValue(std::string("text")), JsonValue(2.5),
                                JsonValue(true),                JsonValue()};
    const JsonValue::Type types[] = {JsonValue::kMap,    JsonValue::kList, JsonValue::kString,
                                     JsonValue::kNumber, JsonValue::kBool, JsonValue::kNull};
    // The order must follow that of `values` above, because a == v decides which call is expected
    // to succeed.
    const std::vector<std::function<void(const JsonValue&)>> accessors = {
        [](const JsonValue& v) { v.GetMap(); },    [](const JsonValue& v) { v.GetList(); },
        [](const JsonValue& v) { v.GetString(); }, [](const JsonValue& v) { v.GetNumber(); },
        [](const JsonValue& v) { v.GetBool(); },
    };
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(values[v].GetType(), types[v]);
        for (int a = 0; a < 5; ++a) {
            if (a == v) {
                EXPECT_NO_THROW(accessors[a](values[v])) << v;
                continue;
            }
            try {
                accessors[a](values[v]);
                // Records the failure without leaving the test, so the remaining pairs are still
                // tried.
                ADD_FAILURE() << "accessor " << a << " on type " << v << " did not throw";
            } catch (const MismatchedType& e) {
                EXPECT_STREQ(e.what(), kMismatchText);
            }
        }
    }
    // A value built from a type alone starts with that type's zero or empty payload.
    EXPECT_EQ(JsonValue(JsonValue::kNumber).GetNumber(), 0.0);
    EXPECT_FALSE(JsonValue(JsonValue::kBool).GetBool());
    EXPECT_TRUE(JsonValue(JsonValue::kString).GetString().empty());
    EXPECT_EQ(JsonValue(std::string("text")).GetString(), "text");
}

TEST(JsonValueTest, FindLooksUpMembersOfMapsOnly) {
    JsonValue::Map map;
    map["a"] = JsonValue(1.0);
    JsonValue value(map);
    // ASSERT rather than EXPECT: the next line dereferences the iterator, which must not be end().
    ASSERT_NE(Find(value, "a"), value.GetMap().end());
    EXPECT_EQ(Find(value, "a")->second.GetNumber(), 1.0);
    EXPECT_EQ(Find(value, "b"), value.GetMap().end());
    const JsonValue& constant = value;
    EXPECT_EQ(Find(constant, "b"), constant.GetMap().end());

    JsonValue list(JsonValue::kList);
    // A missing name in a map answers end(), but a value that is no map throws, even when it is
    // null.
    EXPECT_THROW(Find(list, "a"), MismatchedType);
    EXPECT_THROW(Find(JsonValue(), "a"), MismatchedType);
}

TEST(JsonValueTest, CopiesAreDeepAndIndependent) {
    JsonValue::Map inner;
    inner["name"] = JsonValue(std::string("leaf"));
    JsonValue::Map outer;
    outer["inner"] = JsonValue(inner);
    outer["flag"] = JsonValue(false);
    JsonValue source(outer);

    JsonValue copy(source);
    // Changes a string two maps down. If the copy shared the inner map with its source, the source
    // would read "changed" below.
    copy.GetMap()["inner"].GetMap()["name"].SetString("changed");
    copy.GetMap()["added"] = JsonValue(3.0);
    EXPECT_EQ(source.GetMap().at("inner").GetMap().at("name").GetString(), "leaf");
    EXPECT_EQ(source.GetMap().size(), 2u);

    JsonValue assigned;
    assigned = source;
    assigned.GetMap().erase("flag");
    EXPECT_EQ(source.GetMap().count("flag"), 1u);

    // One member is left by now, the two copied from source less the erased flag. An assignment
    // that cleared its target before reading the source would lose it.
    assigned = assigned;  // assignment to itself changes nothing
    EXPECT_EQ(assigned.GetMap().size(), 1u);

    std::vector<JsonValue> list{JsonValue(1.0), JsonValue(std::string("two"))};
    JsonValue listValue;
    listValue.SetList(list);
    // Changes the caller's vector after the call, to show that SetList took a copy of the
    // elements.
    list[1].SetString("changed");
    EXPECT_EQ(listValue.GetList()[1].GetString(), "two");
}

TEST(JsonValueTest, SettersReplaceThePayloadAndClearLeavesNull) {
    JsonValue value(std::string("text"));
    value.SetMap({});
    EXPECT_EQ(value.GetType(), JsonValue::kMap);
    value.SetList({JsonValue(true)});
    EXPECT_EQ(value.GetList().size(), 1u);
    value.SetString("again");
    EXPECT_EQ(value.GetString(), "again");
    value.SetNull();
    EXPECT_EQ(value.GetType(), JsonValue::kNull);
    value = JsonValue(4.0);
    value.Clear();
    EXPECT_EQ(value.GetType(), JsonValue::kNull);
}

TEST(JsonValueTest, SwapExchangesTypesAndPayloads) {
    JsonValue a(std::string("a"));
    JsonValue b(7.0);
    // This is the address of the string object, not of its characters, so it turns up in b only if
    // the payload itself changes hands.
    const std::string* payload = &a.GetString();
    swap(a, b);
    EXPECT_EQ(a.GetNumber(), 7.0);
    EXPECT_EQ(&b.GetString(), payload);  // moved, not copied
}

// A value nested far deeper than any stack of calls could follow is copied and destroyed.
TEST(JsonValueTest, HundredsOfThousandsOfLevelsAreCopiedAndDestroyedWithoutRecursion) {
    constexpr int kDepth = 300000;
    JsonValue root(JsonValue::kList);
    // At the top of each round the cursor points to an empty list. The pointers stay valid because
    // each list receives a single element, so no later insertion moves one already pointed to.
    JsonValue* cursor = &root;
    for (int i = 0; i < kDepth; ++i) {
        cursor->GetList().emplace_back(i % 2 ? JsonValue::kList : JsonValue::kMap);
        JsonValue* child = &cursor->GetList().back();
        // Even rounds add two levels, a map and the list under its member, and odd rounds add one.
        if (child->GetType() == JsonValue::kMap) {
            JsonValue& member = child->GetMap()["x"];
            member = JsonValue(JsonValue::kList);
            child = &member;
        }
        cursor = child;
    }
    // The string marks the bottom, so the walk below knows where to stop.
    cursor->GetList().emplace_back(std::string("bottom"));

    JsonValue copy(root);
    int depth = 0;
    const JsonValue* walk = &copy;
    // Every container on the way holds exactly one child, so following the first one visits each
    // level.
    while (true) {
        const JsonValue& first = walk->GetType() == JsonValue::kMap ? walk->GetMap().begin()->second
                                                                    : walk->GetList().front();
        if (first.GetType() == JsonValue::kString) {
            EXPECT_EQ(first.GetString(), "bottom");
            break;
        }
        walk = &first;
        ++depth;
    }
    // 150000 even rounds with two levels and 150000 odd ones with one make 450000 levels below the
    // root.
    EXPECT_EQ(depth, kDepth + kDepth / 2);
}

}  // namespace
