/*
 * Tests the RenderGroup and RenderGroup::Sequence handles against fake implementations that store
 * what they are told. A handle is built from a raw implementation pointer and shares its
 * ownership, so each implementation must already be held by a shared_ptr. The tests call through
 * the handle and then read the fake's public fields directly. The sequence tests also pin down the
 * index rules for moving groups and for looking up one that is absent.
 */
#include "xplat/libs/sketch/v1/src/renderer/render_group.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace renderer {
namespace {

// A group that only remembers what it was told.
class FakeGroup : public RenderGroup::Impl {
public:
    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const base::closure<RenderGroup::ObserverMsg>&) override {}
    // The assignment drops the previous delegate, which the closure delegate test relies on.
    void setDelegate(const std::shared_ptr<RenderGroup::Delegate>& d) override { delegate = d; }
    void setNeedsUpdate() override { ++updates; }
    // The box is ignored: full and partial requests raise the same counter.
    void setNeedsUpdate(const geom::Box<float>&) override { ++updates; }
    bool needsUpdate() const override { return updates > 0; }
    void setOpaque(bool o, const geom::Vector<4, float>& c) override {
        isOpaque = o;
        colour = c;
    }
    bool opaque() const override { return isOpaque; }
    void setVisible(bool v) override { shown = v; }
    bool visible() const override { return shown; }
    void setAlpha(float a) override { a_ = a; }
    float alpha() const override { return a_; }
    void setTransform(const geom::Affinity<float>& m) override { m_ = m; }
    geom::Affinity<float> transform() const override { return m_; }

    std::shared_ptr<RenderGroup::Delegate> delegate;
    int updates = 0;
    bool isOpaque = false, shown = true;
    geom::Vector<4, float> colour;
    float a_ = 1;
    geom::Affinity<float> m_;
};

class FakeSequence : public RenderGroup::Sequence::Impl {
public:
    void setNeedsUpdate() override {
        for (auto& g : groups) g.setNeedsUpdate();
    }
    void setNeedsUpdate(const geom::Box<float>& b) override {
        for (auto& g : groups) g.setNeedsUpdate(b);
    }
    RenderGroup createGroup() override {
        // The shared_ptr has to exist before the raw pointer is wrapped. The returned handle then
        // keeps the group alive once this local is gone. The group is not added to the sequence;
        // that takes a separate append().
        auto impl = std::make_shared<FakeGroup>();
        return RenderGroup(impl.get());
    }
    int count() const override { return int(groups.size()); }
    RenderGroup groupAt(int i) override { return groups.at(i); }
    int indexOf(const RenderGroup& g) const override {
        for (int i = 0; i < count(); ++i)
            if (groups[i] == g) return i;
        // A missing group yields the count, one past the last valid index, rather than -1.
        return count();
    }
    void append(RenderGroup& g) override { groups.push_back(g); }
    // The index is not checked, so i must lie in 0..count() - 1; groupAt() by contrast throws on a
    // bad index.
    void erase(int i) override { groups.erase(groups.begin() + i); }
    void move(int from, int to) override { moveInSequence(groups, from, to); }

    std::vector<RenderGroup> groups;
};

TEST(RenderGroup, HandlesFromOneImplementationCompareEqual) {
    auto impl = std::make_shared<FakeGroup>();
    RenderGroup a(impl.get()), b(impl.get());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(RenderGroup() == RenderGroup());
    EXPECT_FALSE(a == RenderGroup());
    auto other = std::make_shared<FakeGroup>();
    EXPECT_FALSE(a == RenderGroup(other.get()));
}

TEST(RenderGroup, ImplementationNotHeldBySharedPointerIsRefused) {
    FakeGroup loose;
    // Braces are needed: with parentheses the statement would parse as the declaration of a
    // reference named loose.
    EXPECT_THROW(RenderGroup{&loose}, std::bad_weak_ptr);
}

TEST(RenderGroup, HandleKeepsImplementationAlive) {
    std::weak_ptr<FakeGroup> weak;
    RenderGroup handle;
    {
        auto impl = std::make_shared<FakeGroup>();
        weak = impl;
        // After this block the handle holds the only strong reference, so the weak pointer shows
        // whether the handle owns the group.
        handle = RenderGroup(impl.get());
    }
    EXPECT_FALSE(weak.expired());
    handle = RenderGroup();
    EXPECT_TRUE(weak.expired());
}

TEST(RenderGroup, SetOpaqueInstallsOpaqueWhite) {
    auto impl = std::make_shared<FakeGroup>();
    RenderGroup g(impl.get());
    g.setOpaque(true);
    EXPECT_TRUE(g.opaque());
    // The extra parentheses keep the commas in the template arguments from splitting the macro's
    // argument.
    EXPECT_TRUE((impl->colour == geom::Vector<4, float>(1, 1, 1, 1)));
}

struct Painter {
    int calls = 0;
    void paint(const RenderGroup::UpdateMsg&) { ++calls; }
};

// A context that ignores everything; only the message's plumbing is under test.
class NullContext : public Context {
public:
    void pushMatrix(const geom::Affinity<float>&) override {}
    void popMatrix() override {}
    void beginLayer(float) override {}
    void endLayer() override {}
    void draw(const shapes::Figure&) override {}
    void draw(const shapes::Image&, const geom::Affinity<float>&, float) override {}
    void fillRect(float, float, float, float, const geom::Vector<4, float>&) override {}
    void strokeRect(float, float, float, float, float, const geom::Vector<4, float>&) override {}
};

TEST(RenderGroup, ClosureDelegateIsNewEachTimeAndCallsTheClosure) {
    auto impl = std::make_shared<FakeGroup>();
    RenderGroup g(impl.get());
    Painter painter;
    base::closure<RenderGroup::UpdateMsg> c(base::Closure<Painter, RenderGroup::UpdateMsg>(&painter, &Painter::paint));
    g.setDelegate(c);
    // Held weakly so that the test itself does not keep the first delegate alive. Had the second
    // call reused that delegate, it would not have expired.
    std::weak_ptr<RenderGroup::Delegate> first = impl->delegate;
    g.setDelegate(c);
    EXPECT_TRUE(first.expired());  // the group released the earlier delegate
    ASSERT_TRUE(impl->delegate);
    NullContext ctx;
    impl->delegate->handleUpdateGroup(RenderGroup::UpdateMsg(ctx, geom::Box<float>(0, 1, 0, 1)));
    EXPECT_EQ(painter.calls, 1);
}

// Spells the sequence's current order, naming each group by its position in names. A lost group
// shortens the string and a duplicated one lengthens it, so both fail the comparison.
std::string order(FakeSequence& seq, const std::vector<RenderGroup>& names) {
    std::string s;
    for (auto& g : seq.groups)
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == g) s += char('A' + i);
    return s;
}

TEST(RenderGroupSequence, MoveOrders) {
    struct Case {
        int from, to;
        const char* expected;
    };
    // The target index is an insertion point counted before the group is taken out. From ABC, {0,
    // 2} puts A in front of C and gives BAC, while {0, 3} puts it at the end and gives BCA. Moving
    // a group to its own index or the next one changes nothing, as in {1, 1} and {1, 2}.
    const Case cases[] = {{0, 2, "BAC"}, {2, 0, "CAB"}, {1, 1, "ABC"}, {1, 2, "ABC"},
                          {0, 3, "BCA"}, {2, 1, "ACB"}, {0, 1, "ABC"}, {1, 0, "BAC"}};
    for (const Case& c : cases) {
        // Each case starts from a fresh ABC, so earlier moves cannot affect it.
        auto impl = std::make_shared<FakeSequence>();
        RenderGroup::Sequence seq(impl.get());
        std::vector<RenderGroup> names;
        for (int i = 0; i < 3; ++i) {
            names.push_back(seq.createGroup());
            seq.append(names.back());
        }
        seq.move(c.from, c.to);
        EXPECT_EQ(order(*impl, names), c.expected) << c.from << " -> " << c.to;
    }
}

TEST(RenderGroupSequence, IndexOfMissingGroupIsCount) {
    auto impl = std::make_shared<FakeSequence>();
    RenderGroup::Sequence seq(impl.get());
    RenderGroup loose = seq.createGroup();
    EXPECT_EQ(seq.indexOf(loose), 0);
    RenderGroup a = seq.createGroup();
    seq.append(a);
    EXPECT_EQ(seq.count(), 1);
    EXPECT_EQ(seq.indexOf(a), 0);
    // The result for a missing group grows with the sequence: it was 0 while the sequence was
    // empty, and 0 now means the group a.
    EXPECT_EQ(seq.indexOf(loose), 1);
}

}  // namespace
}  // namespace renderer
