/*
 * Registers member functions as listeners and checks which are called, in what order, when events
 * are dispatched and the list changes. A listener writes its name to a log shared through Fixture
 * and can then run an action that removes, adds, throws or destroys the dispatcher in the middle
 * of the dispatch. The tests establish that a dispatch calls the listeners registered when it
 * began, and that changes take effect in the next one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/base/event_dispatcher.h"

namespace base {
namespace {

struct Ping : Event {
    int value = 0;
};
struct Pong : Event {};
// Derives from a type the dispatcher handles but is not in its list, to test matching by exact
// type.
struct DerivedPing : Ping {};
struct Other : Event {};

using Dispatcher = MultiEventDispatcher<Ping, Pong, NullEvent3, NullEvent4, NullEvent5, NullEvent6>;

// A listener that records its name into a shared log and may run an action while it is called.
struct Listener {
    std::string name;
    std::vector<std::string>* log;
    // Runs after the name is logged, so a listener that throws still appears in the log. Empty
    // means no action.
    std::function<void()> action;

    void onPing(const Ping&) {
        log->push_back(name);
        if (action) action();
    }
    void onPong(const Pong&) { log->push_back(name + ":pong"); }
    void onOtherPing(const Ping&) { log->push_back(name + ":other"); }
};

// The listeners point at this object's own log. A copy would keep writing to the original's log,
// so tests pass a fixture by reference.
struct Fixture {
    std::vector<std::string> log;
    Listener l1{"L1", &log, {}}, l2{"L2", &log, {}}, l3{"L3", &log, {}}, l4{"L4", &log, {}};
};

TEST(EventDispatcher, DuplicateRegistrationCollapses) {
    Fixture f;
    Dispatcher d;
    d.addEventListener(f.l1, &Listener::onPing);
    d.addEventListener(f.l1, &Listener::onPing);
    d.addEventListener(f.l2, &Listener::onPing);      // same handler, other object
    d.addEventListener(f.l1, &Listener::onOtherPing);  // same object, other handler
    // Object and handler together identify a listener: the repeated L1 registration collapses,
    // while another object or another handler counts as new.
    EXPECT_EQ(d.numEventListeners<Ping>(), 3u);
    d.dispatchEvent(Ping());
    EXPECT_EQ(f.log, (std::vector<std::string>{"L1", "L2", "L1:other"}));
}

TEST(EventDispatcher, RemovingUnknownListenersDoesNothing) {
    Fixture f;
    Dispatcher never;
    // This dispatcher has never had a listener, so removal must also cope with a list that was
    // never filled.
    never.removeEventListener(f.l1, &Listener::onPing);
    EXPECT_EQ(never.numEventListeners<Ping>(), 0u);
    Dispatcher d;
    d.addEventListener(f.l1, &Listener::onPing);
    d.removeEventListener(f.l2, &Listener::onPing);
    d.removeEventListener(f.l1, &Listener::onOtherPing);
    d.dispatchEvent(Ping());
    EXPECT_EQ(f.log, std::vector<std::string>{"L1"});
    d.removeEventListener(f.l1, &Listener::onPing);
    f.log.clear();
    d.dispatchEvent(Ping());
    EXPECT_TRUE(f.log.empty());
}

TEST(EventDispatcher, ReentrancyTable) {
    struct Case {
        const char* name;
        std::function<void(Fixture&, Dispatcher&)> setup;  // runs after L1, L2, L3 are registered
        // The calls expected from the dispatch that runs the actions, then from the next one with
        // the actions switched off.
        std::vector<std::string> first, second;
    };
    const std::vector<Case> cases = {
        {"plain order", [](Fixture&, Dispatcher&) {}, {"L1", "L2", "L3"}, {"L1", "L2", "L3"}},
        {"L2 removes L3",
         [](Fixture& f, Dispatcher& d) { f.l2.action = [&] { d.removeEventListener(f.l3, &Listener::onPing); }; },
         {"L1", "L2", "L3"},
         {"L1", "L2"}},
        {"L1 adds L4",
         [](Fixture& f, Dispatcher& d) { f.l1.action = [&] { d.addEventListener(f.l4, &Listener::onPing); }; },
         {"L1", "L2", "L3"},
         {"L1", "L2", "L3", "L4"}},
        {"L3 removes L1",
         [](Fixture& f, Dispatcher& d) { f.l3.action = [&] { d.removeEventListener(f.l1, &Listener::onPing); }; },
         {"L1", "L2", "L3"},
         {"L2", "L3"}},
        {"L1 removes itself and re-adds",
         [](Fixture& f, Dispatcher& d) {
             // Removing and re-adding moves L1 to the end. The first dispatch still runs L1, L2,
             // L3, with L1 called once; the second runs L2, L3, L1.
             f.l1.action = [&] {
                 d.removeEventListener(f.l1, &Listener::onPing);
                 d.addEventListener(f.l1, &Listener::onPing);
             };
         },
         {"L1", "L2", "L3"},
         {"L2", "L3", "L1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Dispatcher d;
        d.addEventListener(f.l1, &Listener::onPing);
        d.addEventListener(f.l2, &Listener::onPing);
        d.addEventListener(f.l3, &Listener::onPing);
        // The actions stored here outlive the setup call but refer to this round's f and d, which
        // live until the round ends.
        c.setup(f, d);
        d.dispatchEvent(Ping());
        EXPECT_EQ(f.log, c.first);
        // Without this the second dispatch would change the list again instead of showing what the
        // first one left.
        f.l1.action = f.l2.action = f.l3.action = nullptr;
        f.log.clear();
        d.dispatchEvent(Ping());
        EXPECT_EQ(f.log, c.second);
    }
}

TEST(EventDispatcher, ThrowingListenerStopsTheDispatch) {
    Fixture f;
    Dispatcher d;
    d.addEventListener(f.l1, &Listener::onPing);
    d.addEventListener(f.l2, &Listener::onPing);
    d.addEventListener(f.l3, &Listener::onPing);
    f.l2.action = [] { throw std::runtime_error("boom"); };
    // The exception reaches the caller and L3 is not called. The listeners stay registered, so the
    // next dispatch calls all three.
    EXPECT_THROW(d.dispatchEvent(Ping()), std::runtime_error);
    EXPECT_EQ(f.log, (std::vector<std::string>{"L1", "L2"}));
    f.l2.action = nullptr;
    f.log.clear();
    d.dispatchEvent(Ping());
    EXPECT_EQ(f.log, (std::vector<std::string>{"L1", "L2", "L3"}));
    // Changing the list after a throw must not see a stale pin.
    d.addEventListener(f.l4, &Listener::onPing);
    EXPECT_EQ(d.numEventListeners<Ping>(), 4u);
}

TEST(EventDispatcher, ListenerMayDestroyTheDispatcher) {
    Fixture f;
    auto d = std::make_unique<Dispatcher>();
    d->addEventListener(f.l1, &Listener::onPing);
    d->addEventListener(f.l2, &Listener::onPing);
    f.l1.action = [&] { d.reset(); };
    // L1 empties d while this call is running. L2 is still called afterwards, so the dispatch must
    // use a listener list that survives the dispatcher.
    Dispatcher* raw = d.get();
    raw->dispatchEvent(Ping());
    EXPECT_EQ(f.log, (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(d, nullptr);
}

TEST(EventDispatcher, SelectsByExactDynamicType) {
    Fixture f;
    Dispatcher d;
    d.addEventListener(f.l1, &Listener::onPing);
    d.addEventListener(f.l1, &Listener::onPong);
    // None of these three reaches a listener: a derived event does not count as its base, Other is
    // not one of the dispatcher's types, and nobody listens for NullEvent3. The Pong below proves
    // that the listener can be reached.
    d.dispatchEvent(DerivedPing());
    d.dispatchEvent(Other());
    d.dispatchEvent(NullEvent3());
    EXPECT_TRUE(f.log.empty());
    d.dispatchEvent(Pong());
    EXPECT_EQ(f.log, std::vector<std::string>{"L1:pong"});
}

TEST(EventDispatcher, HandlerOfABaseClass) {
    struct Derived : Listener {};
    std::vector<std::string> log;
    Derived derived;
    derived.name = "D";
    derived.log = &log;
    Dispatcher d;
    // The object is a Derived but the handler is a member of Listener, so registration must accept
    // an object type that differs from the handler's class.
    d.addEventListener(derived, &Listener::onPing);
    d.dispatchEvent(Ping());
    EXPECT_EQ(log, std::vector<std::string>{"D"});
}

TEST(EventDispatcher, ListenerReceivesTheEventItself) {
    struct Reader {
        const Ping* seen = nullptr;
        void onPing(const Ping& p) { seen = &p; }
    } reader;
    Dispatcher d;
    d.addEventListener(reader, &Reader::onPing);
    Ping ping;
    ping.value = 7;
    d.dispatchEvent(ping);
    // Equal addresses prove that the handler gets the caller's event and not a copy.
    EXPECT_EQ(reader.seen, &ping);
}

}  // namespace
}  // namespace base
