#include <gtest/gtest.h>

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
    static std::shared_ptr<Contents> make(std::vector<std::string>* log, std::string name) {
        auto c = std::make_shared<Contents>();
        c->registerSelector("handleTouched:", [raw = c.get(), log, name](const ns::Variant& arg) {
            raw->received = eventFromArgument<Touched>(arg);
            log->push_back(name);
        });
        c->registerSelector("other:", [log, name](const ns::Variant&) { log->push_back(name + ":other"); });
        return c;
    }
    const Touched* received = nullptr;
};

TEST(PlatformObjectListener, ReceivesTheEventAddress) {
    std::vector<std::string> log;
    auto contents = Contents::make(&log, "C");
    Dispatcher d;
    d.addEventListener(EventName<Touched>(), contents, "handleTouched:");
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
    EXPECT_EQ(d.numEventListeners<Touched>(), 3u);
    d.dispatchEvent(Touched());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A:other", "B"}));
}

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
    a.reset();
    EXPECT_TRUE(watch.expired());  // the dispatcher does not keep it alive
    d.dispatchEvent(Touched());
    EXPECT_EQ(log, std::vector<std::string>{"B"});
    // A new object, even at the old address, is a new listener.
    auto c = Contents::make(&log, "C");
    d.addEventListener(EventName<Touched>(), c, "handleTouched:");
    EXPECT_EQ(d.numEventListeners<Touched>(), 3u);
}

TEST(PlatformObjectListener, UnansweredSelectorIsHarmless) {
    std::vector<std::string> log;
    auto a = Contents::make(&log, "A");
    Dispatcher d;
    d.addEventListener(EventName<Touched>(), a, "missing:");
    d.dispatchEvent(Touched());
    EXPECT_TRUE(log.empty());
}

TEST(PlatformObjectListener, OtherArgumentsAreNoEvent) {
    EXPECT_EQ(eventFromArgument(ns::Variant()), nullptr);
    EXPECT_EQ(eventFromArgument<Touched>(ns::Variant("text")), nullptr);
    Other other;
    EXPECT_EQ(eventFromArgument<Touched>(eventArgument(other)), nullptr);
    EXPECT_EQ(eventFromArgument<Other>(eventArgument(other)), &other);
}

}  // namespace
}  // namespace base
