// Undo of a stroke on a crowded layer: the membership memento of a group with thousands of
// children, compressed after one child was added, then swapped (undo) and swapped back (redo).
// Also the cost of raising one change event through a listened-to tree.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace {

class Leaf : public graphics::Leaf {
public:
    static std::shared_ptr<Leaf> create(graphics::Collective* c) { return std::shared_ptr<Leaf>(new Leaf(c)); }
    std::unique_ptr<Graphic::Memento> getState() const override { return std::make_unique<Leaf::Memento>(*this); }
    void visit(Visitor&) override {}
    void visit(ConstVisitor&) const override {}

private:
    using graphics::Leaf::Leaf;
};

void BM_CompressAfterOneStroke(benchmark::State& state) {
    auto group = graphics::Group::create(nullptr);
    std::vector<std::shared_ptr<Leaf>> leaves;
    for (int i = 0; i < state.range(0); ++i) {
        leaves.push_back(Leaf::create(nullptr));
        group->addChild(*leaves.back());
    }
    auto stroke = Leaf::create(nullptr);
    for (auto _ : state) {
        auto memento = group->getMembershipState();
        group->addChild(*stroke);
        memento->compress(*group);
        memento->swapState(*group);  // undo
        memento->swapState(*group);  // redo
        group->removeLastChild();
        benchmark::DoNotOptimize(memento.get());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompressAfterOneStroke)->Arg(1000)->Arg(10000)->Complexity();

struct Counter {
    long count = 0;
    void onChanging(const graphics::Changing&) { ++count; }
};

void BM_ChangingThroughATree(benchmark::State& state) {
    graphics::Collective collective;
    auto root = graphics::Group::create(&collective);
    auto layer = graphics::Group::create(&collective);
    auto leaf = Leaf::create(&collective);
    root->addChild(*layer);
    layer->addChild(*leaf);
    Counter onRoot, onCollective;
    root->addEventListener(onRoot, &Counter::onChanging);
    collective.addEventListener(onCollective, &Counter::onChanging);
    for (auto _ : state) leaf->aboutToTouch();
    benchmark::DoNotOptimize(onRoot.count + onCollective.count);
}
BENCHMARK(BM_ChangingThroughATree);

}  // namespace

BENCHMARK_MAIN();
