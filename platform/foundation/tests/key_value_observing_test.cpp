/*
 * Checks key-value observing along key paths on a small model. Node declares its properties with
 * getters and wraps each announced change in changeValueForKey, which is what lets observers see
 * the old and the new value. observeKeyPath follows a path such as "child.child.name" and returns
 * a token that keeps the observation alive. The tests change objects on and off the path, then
 * compare the recorded callbacks. Callbacks run during the setter call, so results can be checked
 * right after it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/key_value_observing.h"

namespace {

// A small observable model: a node with a name, a number and a child node.
class Node : public ns::Object {
public:
    // The getters capture this and read the field when asked, so they give the current value,
    // before or after a change.
    Node() {
        declareProperty("name", [this] { return ns::Variant(name_); });
        declareProperty("count", [this] { return ns::Variant(count_); });
        declareProperty("child", [this] { return ns::Variant(child_); });
    }
    static std::shared_ptr<Node> make(std::string name, std::shared_ptr<Node> child = nullptr) {
        auto node = std::make_shared<Node>();
        // The fields are filled in directly, without changeValueForKey, so building a node
        // announces nothing.
        node->name_ = std::move(name);
        node->child_ = std::move(child);
        return node;
    }
    void setName(std::string name) {
        // The assignment has to happen inside the block: the old value can only be read before it
        // runs, and the new one after.
        changeValueForKey("name", [&] { name_ = std::move(name); });
    }
    void setCount(int count) {
        changeValueForKey("count", [&] { count_ = count; });
    }
    const std::shared_ptr<Node>& child() const { return child_; }
    void setChild(std::shared_ptr<Node> child) {
        changeValueForKey("child", [&] { child_ = std::move(child); });
    }

private:
    std::string name_;
    int count_ = 0;
    std::shared_ptr<Node> child_;
};

// Keeps a copy of each reported change. The callback holds a pointer to the recorder, so the
// recorder must outlive the token; the tests declare it first, which destroys it last.
struct Recorder {
    std::vector<ns::KeyValueChange> changes;
    ns::KeyValueObserver callback() {
        return [this](const ns::KeyValueChange& c) { changes.push_back(c); };
    }
};

TEST(KeyValueObserving, ReportsNewAndOldValuesAndAnnouncesUnchangedValues) {
    auto node = Node::make("a");
    Recorder recorder;
    auto token = ns::observeKeyPath(node, "name", ns::NSKeyValueObservingOptionNew | ns::NSKeyValueObservingOptionOld,
                                    recorder.callback());
    node->setName("b");
    node->setName("b");
    // Setting "b" over "b" counts as a change too: observers are told without any comparison of
    // values.
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes[0].oldValue.stringValue(), "a");
    EXPECT_EQ(recorder.changes[0].newValue.stringValue(), "b");
    EXPECT_EQ(recorder.changes[0].keyPath, "name");
    EXPECT_EQ(recorder.changes[0].object, node);
    EXPECT_EQ(recorder.changes[1].oldValue.stringValue(), "b");
    EXPECT_EQ(recorder.changes[1].newValue.stringValue(), "b");
}

TEST(KeyValueObserving, OptionsDecideWhatIsReportedAndWhen) {
    struct Case {
        unsigned options;
        std::vector<std::string> expected;  // per call: "initial|prior|change new=<n> old=<o>"
    };
    using namespace ns;
    // A value that was not asked for is nil and prints as empty text. The initial call comes while
    // observeKeyPath runs and has no old value. The prior call comes before the assignment, so its
    // new value is empty even when New is requested, while the old one is already there.
    const std::vector<Case> cases = {
        {0, {"change new= old="}},
        {NSKeyValueObservingOptionNew, {"change new=b old="}},
        {NSKeyValueObservingOptionOld, {"change new= old=a"}},
        {NSKeyValueObservingOptionInitial, {"initial new= old=", "change new= old="}},
        {NSKeyValueObservingOptionInitial | NSKeyValueObservingOptionNew, {"initial new=a old=", "change new=b old="}},
        {NSKeyValueObservingOptionPrior, {"prior new= old=", "change new= old="}},
        {NSKeyValueObservingOptionPrior | NSKeyValueObservingOptionOld | NSKeyValueObservingOptionNew,
         {"prior new= old=a", "change new=b old=a"}},
    };
    for (const auto& c : cases) {
        // A new node for each case, so that the name is "a" again and no earlier observer is
        // attached.
        auto node = Node::make("a");
        std::vector<std::string> calls;
        auto token = observeKeyPath(node, "name", c.options, [&](const KeyValueChange& change) {
            std::string kind = change.isInitial ? "initial" : change.isPrior ? "prior" : "change";
            calls.push_back(kind + " new=" + change.newValue.stringValue() + " old=" + change.oldValue.stringValue());
        });
        node->setName("b");
        EXPECT_EQ(calls, c.expected) << "options " << c.options;
    }
}

TEST(KeyValueObserving, ChangeAlongThePathRebindsTheRest) {
    auto leafA = Node::make("leafA");
    auto leafB = Node::make("leafB");
    auto middle = Node::make("middle", leafA);
    auto root = Node::make("root", middle);
    Recorder recorder;
    auto token = ns::observeKeyPath(root, "child.child.name",
                                    ns::NSKeyValueObservingOptionNew | ns::NSKeyValueObservingOptionOld,
                                    recorder.callback());

    leafA->setName("a2");
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes.back().oldValue.stringValue(), "leafA");
    EXPECT_EQ(recorder.changes.back().newValue.stringValue(), "a2");

    // No name changes here, but the value at the end of the path does: from "a2", the current name
    // of leafA, to "leafB".
    middle->setChild(leafB);  // re-binds to leafB
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes.back().oldValue.stringValue(), "a2");
    EXPECT_EQ(recorder.changes.back().newValue.stringValue(), "leafB");

    leafA->setName("ignored");  // no longer on the path
    EXPECT_EQ(recorder.changes.size(), 2u);
    leafB->setName("b2");
    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_EQ(recorder.changes.back().newValue.stringValue(), "b2");

    // A replacement near the root re-binds everything below it; a nil step ends the path.
    auto otherMiddle = Node::make("other", Node::make("leafC"));
    // This is the fourth change: the path now runs root, otherMiddle, leafC.
    root->setChild(otherMiddle);
    EXPECT_EQ(recorder.changes.back().newValue.stringValue(), "leafC");
    middle->setChild(leafA);
    leafB->setName("ignored too");
    // middle hangs below no observed node any more, so neither its new child nor the name of leafB
    // is reported, and the count stays at 4.
    EXPECT_EQ(recorder.changes.size(), 4u);
    otherMiddle->setChild(nullptr);
    ASSERT_EQ(recorder.changes.size(), 5u);
    EXPECT_TRUE(recorder.changes.back().newValue.isNil());
    otherMiddle->setChild(leafA);
    // leafA was renamed to "ignored" while it was off the path; joining the path again reports the
    // name it has now.
    EXPECT_EQ(recorder.changes.back().newValue.stringValue(), "ignored");
    EXPECT_EQ(recorder.changes.size(), 6u);
}

TEST(KeyValueObserving, InstanceRootOfASingletonClass) {
    // A singleton class observed from its class object, as "instance.child.count".
    auto modelClass = ns::ClassObject::make("Model");
    std::shared_ptr<Node> instance;
    // The getter reads the local variable by reference, so modelClass must not be asked for
    // "instance" after this test has ended.
    modelClass->declareProperty("instance", [&] { return ns::Variant(instance); });
    auto setInstance = [&](std::shared_ptr<Node> node) {
        // Announcing does not compare values, so a setter that wants to stay silent for the same
        // object has to check for itself.
        if (node == instance) return;
        modelClass->changeValueForKey("instance", [&] { instance = std::move(node); });
    };

    std::vector<std::int64_t> seen;
    auto token = ns::observeKeyPath(modelClass, "instance.child.count",
                                    ns::NSKeyValueObservingOptionNew | ns::NSKeyValueObservingOptionInitial,
                                    [&](const ns::KeyValueChange& c) { seen.push_back(c.newValue.integerValue(-1)); });
    auto first = Node::make("m1", Node::make("state"));
    setInstance(first);
    first->child()->setCount(3);
    auto second = Node::make("m2", Node::make("state2"));
    second->child()->setCount(9);
    setInstance(second);
    first->child()->setCount(4);  // the old instance is off the path
    second->child()->setCount(10);
    setInstance(nullptr);
    // In order: -1 at the start with no instance, 0 from the first state, 3 after its change, 9 on
    // the switch to the second, 10 after its change, and -1 when the instance is cleared. Setting
    // 9 before the switch and 4 after it adds nothing.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{-1, 0, 3, 9, 10, -1}));
}

TEST(KeyValueObserving, RemovalByTokenAlsoFromInsideTheCallback) {
    auto node = Node::make("a");
    int calls = 0;
    ns::ObserverToken token;
    // The token is declared beforehand so that the callback can reach it. Without the Initial
    // option there is no call before the assignment is done, so remove() acts on the real
    // observation.
    token = ns::observeKeyPath(node, "count", 0, [&](const ns::KeyValueChange&) {
        ++calls;
        token.remove();
    });
    EXPECT_TRUE(token.isActive());
    node->setCount(1);
    node->setCount(2);
    // The second setCount finds no observer, so the removal made during the first call took
    // effect.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(token.isActive());

    {
        auto scoped = ns::observeKeyPath(node, "count", 0, [&](const ns::KeyValueChange&) { ++calls; });
        node->setCount(3);
    }
    node->setCount(4);  // the dropped token removed the observation
    // One call from the first observer and one from the scoped one at count 3; the change to 4
    // comes after its token was destroyed.
    EXPECT_EQ(calls, 2);
}

TEST(KeyValueObserving, ObservationNeverOutlivesItsTarget) {
    int calls = 0;
    ns::ObserverToken token;
    auto leaf = Node::make("leaf");
    {
        auto root = Node::make("root", leaf);
        // The token does not keep root alive: root is released at the end of this block although
        // the token still exists. The leaf lives on through the test's own pointer.
        token = ns::observeKeyPath(root, "child.name", 0, [&](const ns::KeyValueChange&) { ++calls; });
        leaf->setName("x");
        EXPECT_EQ(calls, 1);
    }
    leaf->setName("y");  // the root is gone: nothing is reported
    EXPECT_EQ(calls, 1);
    token.remove();      // removing after the target is gone is harmless

    auto inactive = ns::observeKeyPath(nullptr, "name", 0, [&](const ns::KeyValueChange&) { ++calls; });
    // A null target yields an inactive token instead of a failure, so callers can test isActive().
    EXPECT_FALSE(inactive.isActive());
}

TEST(KeyValueObserving, SeveralObserversOfOneKeyAreAllToldAndRemovedSeparately) {
    auto node = Node::make("a");
    int first = 0, second = 0;
    auto t1 = ns::observeKeyPath(node, "name", 0, [&](const ns::KeyValueChange&) { ++first; });
    auto t2 = ns::observeKeyPath(node, "name", 0, [&](const ns::KeyValueChange&) { ++second; });
    node->setName("b");
    t1.remove();
    node->setName("c");
    EXPECT_EQ(first, 1);
    // The first observer hears only "b"; the second hears "b" and "c", since removing one token
    // leaves the other in place.
    EXPECT_EQ(second, 2);
}

TEST(KeyValueObserving, ValueForKeyPathFollowsObjects) {
    auto root = Node::make("root", Node::make("mid", Node::make("leaf")));
    EXPECT_EQ(root->valueForKeyPath("child.child.name").stringValue(), "leaf");
    // The leaf has no child, so the path meets a nil step and the result is nil; an undeclared
    // key, below, gives nil as well.
    EXPECT_TRUE(root->valueForKeyPath("child.child.child.name").isNil());
    EXPECT_TRUE(root->valueForKeyPath("nothing.name").isNil());
    EXPECT_TRUE(root->valueForKey("undeclared").isNil());
}

}  // namespace
