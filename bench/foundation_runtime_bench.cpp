/*
 * Times three messaging mechanisms of the foundation layer: delayed performs on the run loop,
 * notification posts and observed changes at the end of a key path. Objects and observers are set
 * up before each timing loop, so only the messaging is measured. Callbacks do no more than add to
 * a counter or sum, which keeps their own cost small.
 */
#include <benchmark/benchmark.h>

#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"

namespace {

class Target : public ns::Object {
public:
    Target() {
        registerSelector("tick", [this] { ++ticks; });
    }
    int ticks = 0;
};

// Schedule 1000 delayed performs on 100 targets, cancel those of every other target, run the rest.
void BM_DelayedPerforms(benchmark::State& state) {
    auto& loop = ns::RunLoop::main();
    // With a manual clock, advancing by 1 second needs no real waiting. The longest delay is 0.036
    // s, so one advance brings every remaining perform due and the next round starts empty.
    loop.useManualClock(0);
    std::vector<std::shared_ptr<Target>> targets;
    for (int i = 0; i < 100; ++i) targets.push_back(std::make_shared<Target>());
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) loop.performAfterDelay(targets[i % 100], "tick", 0.001 * (i % 37));
        // Each target has ten performs pending, so this cancels 500 and leaves 500 to run.
        for (int i = 0; i < 100; i += 2) loop.cancelPreviousPerformRequests(targets[i], "tick");
        loop.advance(1);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DelayedPerforms);

void BM_NotificationPost(benchmark::State& state) {
    auto center = ns::NotificationCenter::make();
    int calls = 0;
    std::vector<ns::ObserverToken> tokens;
    // Odd indices register for the posted name, so a post reaches ten of the twenty observers.
    for (int i = 0; i < 20; ++i)
        tokens.push_back(center->addObserver(i % 2 ? "NavNotification" : "Other", nullptr,
                                             [&](const ns::Notification&) { ++calls; }));
    ns::Dictionary info{{"HideAllPanels", "Hide"}, {"Exclude", "UndoRedo"}};
    for (auto _ : state) center->post("NavNotification", nullptr, info);
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_NotificationPost);

class Node : public ns::Object {
public:
    Node() {
        declareProperty("child", [this] { return ns::Variant(child); });
        declareProperty("count", [this] { return ns::Variant(count); });
    }
    // The assignment runs inside the change call, so observers can be given the value from both
    // before and after it.
    void setCount(int c) { changeValueForKey("count", [&] { count = c; }); }
    std::shared_ptr<Node> child;
    int count = 0;
};

// A change at the end of a four-step path with ten observers, each told new and old values.
void BM_KeyPathChange(benchmark::State& state) {
    auto root = std::make_shared<Node>();
    auto node = root;
    // Children are assigned directly, without a change notice, so the chain is completed before
    // anything observes it. node ends as the leaf that the path reaches.
    for (int i = 0; i < 3; ++i) node = node->child = std::make_shared<Node>();
    std::vector<ns::ObserverToken> tokens;
    std::int64_t sum = 0;
    for (int i = 0; i < 10; ++i)
        tokens.push_back(ns::observeKeyPath(root, "child.child.child.count",
                                            ns::NSKeyValueObservingOptionNew | ns::NSKeyValueObservingOptionOld,
                                            [&](const ns::KeyValueChange& c) { sum += c.newValue.integerValue(); }));
    int value = 0;
    for (auto _ : state) node->setCount(++value);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_KeyPathChange);

}  // namespace

BENCHMARK_MAIN();
