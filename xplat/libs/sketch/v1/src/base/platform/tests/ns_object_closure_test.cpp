/*
 * Registers platform objects as listeners by target and selector, dispatches events and checks who
 * was called, in what order and with which event. Contents is the usual target: its selectors turn
 * the argument back into an event and add a name to a log owned by the test. The tests cover
 * equality of listeners, targets that die while registered, removal before and during a dispatch,
 * and arguments that hold no event. The dispatcher holds its targets weakly, so a test must keep
 * its own shared pointer for as long as a target should be called.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "xplat/libs/sketch/v1/src/base/event_dispatcher.h"

namespace base {
namespace {

struct Touched : Event {
    int serial = 0;
};
struct Other : Event {};

using Dispatcher = MultiEventDispatcher<Touched, Other, NullEvent3, NullEvent4, NullEvent5, NullEvent6>;

// A platform object answering "handleTouched:" and "other:"; records what it received.
class Contents : public ns::Object {
public:
    // The handler is stored in the object itself, so it captures a raw pointer: a shared one would
    // make the object own itself, and the tests with dead targets would never see it die. The log
    // must outlive the object.
    static std::shared_ptr<Contents> make(std::vector<std::string>* log, std::string name) {
        auto c = std::make_shared<Contents>();
        c->registerSelector("handleTouched:", [raw = c.get(), log, name](const ns::Variant& arg) {
            raw->received = eventFromArgument<Touched>(arg);
            log->push_back(name);
        });
        c->registerSelector("other:", [log, name](const ns::Variant&) { log->push_back(name + ":other"); });
        return c;
    }
    // Points at the event of the last "handleTouched:" call and is valid only while that event
    // lives; null if the argument was not a Touched.
    const Touched* received = nullptr;
};

TEST(PlatformObjectListener, ReceivesTheEventAddress) {
    std::vector<std::string> log;
    auto contents = Contents::make(&log, "C");
    Dispatcher d;
    d.addEventListener(EventName<Touched>(), contents, "handleTouched:");
    // A named event, not a temporary, so that its address can still be compared after the
    // dispatch.
    Touched event;
    d.dispatchEvent(event);
    EXPECT_EQ(contents->received, &event);
    EXPECT_EQ(log, std::vector<std::string>{"C"});
}

TEST(PlatformObjectListener, EqualityByTargetAndSelector) {
    std::vector<std::string> log;
    auto a = Contents::make(&log, "A");
    auto b = Contents::make(&log, "B");
    Dispatcher d;
    d.addEventListener(EventName<Touched>(), a, "handleTouched:");
    d.addEventListener(EventName<Touched>(), a, "handleTouched:");  // the same listener
    d.addEventListener(EventName<Touched>(), a, "other:");          // another selector
    d.addEventListener(EventName<Touched>(), b, "handleTouched:");  // another target
    // Four registrations leave three listeners, since the repeated pair of target and selector
    // counts once. The log below shows that they are called in order of first registration.
    EXPECT_EQ(d.numEventListeners<Touched>(), 3u);
    d.dispatchEvent(Touched());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A:other", "B"}));
}

// The closure for platform objects casts the other side of a comparison without checking it, so
// listeners of different kinds must be told apart before they are compared. Registering one of
// each kind exercises that.
TEST(PlatformObjectListener, NeverEqualsAMemberFunctionListener) {
    struct Member {
        int calls = 0;
        void onTouched(const Touched&) { ++calls; }
    } member;
    std::vector<std::string> log;
    auto a = Contents::make(&log, "A");
    Dispatcher d;
    d.addEventListener(member, &Member::onTouched);
    d.addEventListener(EventName<Touched>(), a, "handleTouched:");
    EXPECT_EQ(d.numEventListeners<Touched>(), 2u);
    d.dispatchEvent(Touched());
    EXPECT_EQ(member.calls, 1);
    EXPECT_EQ(log.size(), 1u);
}

TEST(PlatformObjectListener, DeadTargetIsSkipped) {
    std::vector<std::string> log;
    auto a = Contents::make(&log, "A");
    auto b = Contents::make(&log, "B");
    Dispatcher d;
    d.addEventListener(EventName<Touched>(), a, "handleTouched:");
    d.addEventListener(EventName<Touched>(), b, "handleTouched:");
    std::weak_ptr<Contents> watch = a;
    // Drops the last strong reference, as the closure holds a weak one and the object's own
    // handler a raw one.
    a.reset();
    EXPECT_TRUE(watch.expired());  // the dispatcher does not keep it alive
    d.dispatchEvent(Touched());
    EXPECT_EQ(log, std::vector<std::string>{"B"});
    // The dead listener was dropped by the dispatch; a new object, even at the old address, is a new listener.
    EXPECT_EQ(d.numEventListeners<Touched>(), 1u);
    auto c = Contents::make(&log, "C");
    d.addEventListener(EventName<Touched>(), c, "handleTouched:");
    // The two are B and the new C; the entry of A does not come back.
    EXPECT_EQ(d.numEventListeners<Touched>(), 2u);
}

TEST(PlatformObjectListener, ShortLivedTargetsLeaveNoEntries) {
    std::vector<std::string> log;
    auto keeper = Contents::make(&log, "K");
    Dispatcher d;
    d.addEventListener(EventName<Touched>(), keeper, "handleTouched:");
    for (int i = 0; i < 1000; ++i) {
        // Dies at the end of each round, so every registration after the first meets an entry
        // whose target is already gone.
        auto passing = Contents::make(&log, "P");
        d.addEventListener(EventName<Touched>(), passing, "handleTouched:");
    }
    // Registration already drops the dead: never more than the one passing target that was alive.
    EXPECT_LE(d.numEventListeners<Touched>(), 2u);
    // The last passing target died after the final registration, so its entry may still be there;
    // the dispatch skips it and drops it, leaving the keeper.
    d.dispatchEvent(Touched());
    EXPECT_EQ(d.numEventListeners<Touched>(), 1u);
    EXPECT_EQ(log, std::vector<std::string>{"K"});
}

TEST(PlatformObjectListener, CanBeRemoved) {
    std::vector<std::string> log;
    auto a = Contents::make(&log, "A");
    auto b = Contents::make(&log, "B");
    Dispatcher d;
    d.removeEventListener(EventName<Touched>(), a, "handleTouched:");  // never added: nothing happens
    d.addEventListener(EventName<Touched>(), a, "handleTouched:");
    d.addEventListener(EventName<Touched>(), b, "handleTouched:");
    // Removal matches target and selector together, so this call leaves A's "handleTouched:" in
    // place for the next line to remove.
    d.removeEventListener(EventName<Touched>(), a, "other:");  // another selector: not this listener
    d.removeEventListener(EventName<Touched>(), a, "handleTouched:");
    d.dispatchEvent(Touched());
    EXPECT_EQ(log, std::vector<std::string>{"B"});
    EXPECT_EQ(d.numEventListeners<Touched>(), 1u);
}

// A dispatch works through the listeners present when it began. A removes B during the first one,
// yet B is still called; the second finds A alone, which gives A, B, A.
TEST(PlatformObjectListener, RemovedDuringADispatchIsStillCalledByIt) {
    std::vector<std::string> log;
    auto b = Contents::make(&log, "B");
    Dispatcher d;
    auto a = std::make_shared<ns::Object>();
    // Runs in both dispatches; the second removal finds nothing and has no effect.
    a->registerSelector("handleTouched:", [&](const ns::Variant&) {
        log.push_back("A");
        d.removeEventListener(EventName<Touched>(), b, "handleTouched:");
    });
    d.addEventListener(EventName<Touched>(), a, "handleTouched:");
    d.addEventListener(EventName<Touched>(), b, "handleTouched:");
    d.dispatchEvent(Touched());
    d.dispatchEvent(Touched());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "A"}));
}

TEST(PlatformObjectListener, UnansweredSelectorIsHarmless) {
    std::vector<std::string> log;
    auto a = Contents::make(&log, "A");
    Dispatcher d;
    // Registration accepts a selector the object does not answer; the dispatch then neither throws
    // nor calls another handler.
    d.addEventListener(EventName<Touched>(), a, "missing:");
    d.dispatchEvent(Touched());
    EXPECT_TRUE(log.empty());
}

TEST(PlatformObjectListener, OtherArgumentsAreNoEvent) {
    // An empty argument holds no event object, so the lookup gives null before any event is
    // touched.
    EXPECT_EQ(eventFromArgument(ns::Variant()), nullptr);
    EXPECT_EQ(eventFromArgument<Touched>(ns::Variant("text")), nullptr);
    // A number, even the address of a real event, is not an event argument.
    Touched real;
    EXPECT_EQ(eventFromArgument(ns::Variant(ns::Value(static_cast<long long>(reinterpret_cast<std::uintptr_t>(&real))))), nullptr);
    EXPECT_EQ(eventFromArgument(ns::Variant(ns::Value(12345))), nullptr);
    EXPECT_EQ(eventFromArgument(ns::Variant(std::make_shared<ns::Object>())), nullptr);
    Other other;
    // The argument does hold an event, but of another type: the untyped lookup succeeds and the
    // cast to Touched gives null. The next line asks for the right type and gets the original
    // address.
    EXPECT_EQ(eventFromArgument<Touched>(eventArgument(other)), nullptr);
    EXPECT_EQ(eventFromArgument<Other>(eventArgument(other)), &other);
}

}  // namespace
}  // namespace base
