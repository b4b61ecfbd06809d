/*
 * Checks a notification center that calls observers during the post, on the posting thread,
 * filtered by name and sender. Observers come in two kinds: a block, which lives as long as the
 * token returned for it, and a selector on an object, which the center holds weakly and which is
 * removed by object, name and sender. Most tests make their own center, so registrations do not
 * leak from one to the next.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/notification_center.h"

namespace {

class Sender : public ns::Object {};

// Records the names it is sent. An argument that is not a notification shows up as "?", so a wrong
// delivery fails the comparison instead of crashing.
class Receiver : public ns::Object {
public:
    Receiver() {
        registerSelector("navNotification:", [this](const ns::Variant& argument) {
            auto notification = argument.objectAs<ns::Notification>();
            received.push_back(notification ? notification->name() : "?");
        });
    }
    std::vector<std::string> received;
};

TEST(NotificationCenter, ObserversAreFilteredByNameAndSender) {
    auto center = ns::NotificationCenter::make();
    auto a = std::make_shared<Sender>();
    auto b = std::make_shared<Sender>();
    std::vector<std::string> log;
    auto record = [&](std::string who) {
        return [&log, who](const ns::Notification& n) { log.push_back(who + ":" + n.name()); };
    };
    // An empty name and a null sender each match everything. The tokens are kept in variables
    // because dropping one would remove its observer before the posts.
    auto anyAny = center->addObserver("", nullptr, record("any"));
    auto nameAny = center->addObserver("Ping", nullptr, record("ping"));
    auto nameA = center->addObserver("Ping", a, record("pingA"));
    auto anyB = center->addObserver("", b, record("fromB"));

    struct Case {
        std::string name;
        std::shared_ptr<Sender> sender;
        std::vector<std::string> expected;
    };
    // The expected lists also fix the order of delivery, which is the order of adding. A post
    // without a sender reaches only the observers that ask for no particular sender.
    const std::vector<Case> cases = {
        {"Ping", a, {"any:Ping", "ping:Ping", "pingA:Ping"}},
        {"Ping", b, {"any:Ping", "ping:Ping", "fromB:Ping"}},
        {"Ping", nullptr, {"any:Ping", "ping:Ping"}},
        {"Pong", a, {"any:Pong"}},
        {"Pong", b, {"any:Pong", "fromB:Pong"}},
    };
    for (const auto& c : cases) {
        log.clear();
        center->post(c.name, c.sender);
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST(NotificationCenter, DeliversNameSenderAndUserInfo) {
    auto center = ns::NotificationCenter::make();
    auto sender = std::make_shared<Sender>();
    ns::Dictionary seen;
    ns::ObjectPtr seenSender;
    auto token = center->addObserver("NavNotification", nullptr, [&](const ns::Notification& n) {
        seen = n.userInfo();
        seenSender = n.object();
    });
    center->post("NavNotification", sender, ns::Dictionary{{"HideAllPanels", "Hide"}, {"Exclude", "UndoRedo"}});
    EXPECT_EQ(seen["Exclude"].stringValue(), "UndoRedo");
    EXPECT_EQ(seenSender, sender);
}

TEST(NotificationCenter, RemovalDuringAPostIsHonouredAtOnce) {
    auto center = ns::NotificationCenter::make();
    std::vector<std::string> log;
    // Declared ahead of the blocks, which capture them by reference to remove or add observers in
    // the middle of a post.
    ns::ObserverToken first, second, third, late;
    first = center->addObserver("N", nullptr, [&](const ns::Notification&) {
        log.push_back("first");
        first.remove();   // itself
        second.remove();  // one not yet called in this post
    });
    second = center->addObserver("N", nullptr, [&](const ns::Notification&) { log.push_back("second"); });
    third = center->addObserver("N", nullptr, [&](const ns::Notification&) {
        log.push_back("third");
        // Added during a post: heard from the next post on.
        if (!late.isActive())
            late = center->addObserver("N", nullptr, [&](const ns::Notification&) { log.push_back("late"); });
    });
    // The first block removes itself and the second, so the second is skipped although it was
    // registered when the post began. The third then adds the late one, which is not called yet.
    center->post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    // The late token is active by now, so the third block adds no further observer.
    center->post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"third", "late"}));
}

TEST(NotificationCenter, DroppedTokenRemovesTheObserver) {
    auto center = ns::NotificationCenter::make();
    int calls = 0;
    {
        // The token dies with this scope, so only the post inside it is counted.
        auto token = center->addObserver("N", nullptr, [&](const ns::Notification&) { ++calls; });
        center->post("N");
    }
    center->post("N");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, SelectorObserversAreWeakAndRemovedByObjectNameAndSender) {
    auto center = ns::NotificationCenter::make();
    auto receiver = std::make_shared<Receiver>();
    auto sender = std::make_shared<Sender>();
    // Nothing has to be kept here: the registration lasts until it is removed or the receiver
    // dies.
    center->addObserver(receiver, "navNotification:", "NavNotification", nullptr);
    center->addObserver(receiver, "navNotification:", "Other", sender);
    center->post("NavNotification", sender);
    center->post("Other", sender);
    // The registration for this name asks for a particular sender, so a post without one is not
    // recorded.
    center->post("Other", nullptr);
    EXPECT_EQ(receiver->received, (std::vector<std::string>{"NavNotification", "Other"}));

    // Takes away one registration only. The other still hears its name, which brings the count
    // from 2 to 3.
    center->removeObserver(receiver, "Other", sender);
    center->post("Other", sender);
    center->post("NavNotification");
    EXPECT_EQ(receiver->received.size(), 3u);

    // With neither name nor sender, every registration of the receiver goes.
    center->removeObserver(receiver);
    center->post("NavNotification");
    EXPECT_EQ(receiver->received.size(), 3u);

    // An observer that is gone is skipped, not called.
    auto shortLived = std::make_shared<Receiver>();
    // The empty name matches the post below, so only the receiver's death keeps it from being
    // called.
    center->addObserver(shortLived, "navNotification:", "", nullptr);
    shortLived.reset();
    center->post("Anything");
}

TEST(NotificationCenter, SenderFilterMatchesOnlyThatObject) {
    auto center = ns::NotificationCenter::make();
    int calls = 0;
    auto sender = std::make_shared<Sender>();
    auto token = center->addObserver("N", sender, [&](const ns::Notification&) { ++calls; });
    // With its sender gone the filter must match nothing; if it were read as null, it would let
    // every sender through.
    sender.reset();
    // A new sender, possibly at the same address, is another object.
    for (int i = 0; i < 10; ++i) center->post("N", std::make_shared<Sender>());
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, CentresAreSeparateAndPostingIsOnThePostingThread) {
    auto own = ns::NotificationCenter::make();
    int defaultCalls = 0, ownCalls = 0;
    // The default center is shared by the process. This token removes the observer on return,
    // before the counter it refers to goes away.
    auto t1 = ns::NotificationCenter::defaultCenter()->addObserver("N", nullptr,
                                                                    [&](const ns::Notification&) { ++defaultCalls; });
    std::thread::id deliveredOn;
    auto t2 = own->addObserver("N", nullptr, [&](const ns::Notification&) {
        ++ownCalls;
        deliveredOn = std::this_thread::get_id();
    });
    std::thread::id postedOn;
    std::thread poster([&] {
        postedOn = std::this_thread::get_id();
        own->post("N");
    });
    // The join orders the poster's writes before the reads below, so the plain counters and thread
    // ids need no lock.
    poster.join();
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(defaultCalls, 0);
    EXPECT_EQ(deliveredOn, postedOn);
    EXPECT_EQ(ns::NotificationCenter::defaultCenter(), ns::NotificationCenter::defaultCenter());
}

}  // namespace
