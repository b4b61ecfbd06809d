/*
 * Checks the base object's calls by selector name, the Variant that carries their argument, and
 * the identity test for weak pointers. A class registers its selectors in its constructor, and
 * performSelector then looks the name up, passes the argument on and reports whether the name was
 * known. The objects are made with make_shared, and several tests depend on who owns them and for
 * how long.
 */
#include <gtest/gtest.h>

#include "platform/foundation/object.h"

namespace {

// Offers one selector without an argument and one that stores what it is given, so the tests can
// see both the calls and the values.
class Target : public ns::Object {
public:
    Target() {
        registerSelector("ping", [this] { ++pings; });
        registerSelector("result:", [this](const ns::Variant& v) { results.push_back(v); });
    }
    int pings = 0;
    std::vector<ns::Variant> results;
};

TEST(Object, PerformsRegisteredSelectorsWithAndWithoutArgument) {
    auto target = std::make_shared<Target>();
    EXPECT_TRUE(target->respondsToSelector("ping"));
    EXPECT_FALSE(target->respondsToSelector("pong"));

    EXPECT_TRUE(target->performSelector("ping"));
    EXPECT_TRUE(target->performSelector("ping", ns::Variant(7)));  // argument ignored
    EXPECT_EQ(target->pings, 2);

    auto error = ns::Error::make("Command", 1);
    EXPECT_TRUE(target->performSelector("result:", ns::Variant(std::string("done"))));
    EXPECT_TRUE(target->performSelector("result:", error));
    // The target now holds a strong reference to itself through its results, and would leak unless
    // they are cleared.
    EXPECT_TRUE(target->performSelector("result:", ns::Variant(std::static_pointer_cast<ns::Object>(target))));
    ASSERT_EQ(target->results.size(), 3u);
    EXPECT_EQ(target->results[0].stringValue(), "done");
    EXPECT_EQ(target->results[1].error(), error);
    EXPECT_EQ(target->results[2].objectAs<Target>(), target);

    // An unknown name answers false instead of failing.
    EXPECT_FALSE(target->performSelector("unknown:", ns::Variant(1)));
    target->results.clear();  // it held the target itself
}

TEST(Object, MethodMayDropLastOwnerOfItsReceiver) {
    struct SelfReleasing : ns::Object {
        std::shared_ptr<ns::Object> keep;
        SelfReleasing() {
            registerSelector("release", [this] { keep.reset(); });
        }
    };
    auto object = std::make_shared<SelfReleasing>();
    // From here the object is its own owner. Once the local pointer is reset, the member is all
    // that keeps it alive, and the selector clears that member while its own call is still
    // running.
    object->keep = object;
    ns::Object* raw = object.get();
    std::weak_ptr<ns::Object> weak = object;
    object.reset();
    // The call must still return normally, and the receiver must be gone straight after it, not
    // kept by a leftover reference.
    EXPECT_TRUE(raw->performSelector("release"));
    EXPECT_TRUE(weak.expired());
}

TEST(Variant, ComparesValuesByEqualityAndObjectsByIdentity) {
    auto a = std::make_shared<Target>();
    auto b = std::make_shared<Target>();
    EXPECT_EQ(ns::Variant(3), ns::Variant(ns::Value(3)));
    EXPECT_NE(ns::Variant(3), ns::Variant("3"));
    EXPECT_EQ(ns::Variant(a), ns::Variant(a));
    EXPECT_NE(ns::Variant(a), ns::Variant(b));
    EXPECT_TRUE(ns::Variant().isNil());
    // A null pointer of either kind becomes nil, not an object that happens to be null.
    EXPECT_TRUE(ns::Variant(std::shared_ptr<Target>()).isNil());
    EXPECT_TRUE(ns::Variant(ns::ErrorPtr()).isNil());
    EXPECT_FALSE(ns::Variant(a).isNil());
    // An object has no integer value, so the given default comes back.
    EXPECT_EQ(ns::Variant(a).integerValue(5), 5);
}

TEST(Object, SameObjectComparesOwnersEvenAfterDeath) {
    auto a = std::make_shared<Target>();
    std::weak_ptr<ns::Object> weakA = a;
    std::weak_ptr<Target> weakA2 = a;
    a.reset();
    auto b = std::make_shared<Target>();
    // Locking would give null for both, so the test has to compare owners. It works across the two
    // pointer types, and the new object cannot be mistaken for the dead one.
    EXPECT_TRUE(ns::sameObject(weakA, weakA2));
    EXPECT_FALSE(ns::sameObject(weakA, std::weak_ptr<ns::Object>(b)));
}

}  // namespace
