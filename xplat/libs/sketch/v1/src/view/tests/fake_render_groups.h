/*
 * Stands in for the real render groups, so that strategies can be tested without drawing. A
 * strategy creates groups through FakeSequence and appends, moves or erases them; repaint requests
 * pile up in FakeGroup until a test calls clear(). Nothing here paints by itself: a test calls the
 * stored delegate or over painter with a context of its own.
 */
#pragma once
// Test helpers: render groups and sequences that only record what they are told.

#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/renderer/render_group.h"

namespace view::testing {

using Box = geom::Box<float>;
using renderer::RenderGroup;

class FakeGroup : public RenderGroup::Impl {
public:
    void lock(bool) override {}
    void unlock() override {}
    // The observer is dropped, so a fake never reports an animation; tests pass such messages to
    // the strategy's impl themselves.
    void setObserver(const base::closure<RenderGroup::ObserverMsg>&) override {}
    void setDelegate(const std::shared_ptr<RenderGroup::Delegate>& d) override { delegate = d; }
    void setNeedsUpdate() override { ++whole; }
    void setNeedsUpdate(const Box& b) override { boxes.push_back(b); }
    // The areas add up, but a later painter replaces the earlier one. The shared pointer keeps it
    // alive, so a test can still call it after the update.
    void setNeedsUpdateOver(const Box& b, const std::shared_ptr<RenderGroup::Delegate>& o) override {
        overs.push_back(b);
        over = o;
    }
    // Stays true until clear(), even after a delegate has painted. Alpha, visibility and transform
    // do not count, so changing them alone leaves it false.
    bool needsUpdate() const override { return whole > 0 || !boxes.empty() || !overs.empty(); }
    void setOpaque(bool o, const geom::Vector<4, float>&) override { isOpaque = o; }
    bool opaque() const override { return isOpaque; }
    void setVisible(bool v) override { shown = v; }
    bool visible() const override { return shown; }
    void setAlpha(float a) override { a_ = a; }
    float alpha() const override { return a_; }
    void setTransform(const geom::Affinity<float>& m) override { m_ = m; }
    geom::Affinity<float> transform() const override { return m_; }
    // Forgets the repaint requests only; the delegate, alpha, visibility and transform stay as the
    // strategy set them.
    void clear() {
        whole = 0;
        boxes.clear();
        overs.clear();
        over.reset();
    }
    std::shared_ptr<RenderGroup::Delegate> delegate;
    int whole = 0;
    std::vector<Box> boxes;
    // Areas to paint with `over` onto the kept pixels, and the last such painter.
    std::vector<Box> overs;
    std::shared_ptr<RenderGroup::Delegate> over;
    bool isOpaque = false, shown = true;
    float a_ = 1;
    geom::Affinity<float> m_;
};

class FakeSequence : public RenderGroup::Sequence::Impl {
public:
    void setNeedsUpdate() override {}
    void setNeedsUpdate(const Box&) override {}
    // The new group is not in the sequence until append() is called.
    RenderGroup createGroup() override {
        auto impl = std::make_shared<FakeGroup>();
        made.push_back(impl);
        return RenderGroup(impl.get());
    }
    int count() const override { return int(groups.size()); }
    RenderGroup groupAt(int i) override { return groups.at(std::size_t(i)); }
    // Returns count() for a group that is not in the sequence, so check the result before using it
    // as an index.
    int indexOf(const RenderGroup& g) const override {
        for (int i = 0; i < count(); ++i)
            if (groups[std::size_t(i)] == g) return i;
        return count();
    }
    void append(RenderGroup& g) override { groups.push_back(g); }
    void erase(int i) override { groups.erase(groups.begin() + i); }
    void move(int from, int to) override { renderer::moveInSequence(groups, from, to); }
    // Takes a position in the sequence, not the order of creation. The cast needs groups that are
    // backed by a FakeGroup, as those from createGroup() are.
    FakeGroup* at(int i) { return static_cast<FakeGroup*>(groups.at(std::size_t(i)).impl()); }
    void clearAll() {
        for (auto& g : groups) static_cast<FakeGroup*>(g.impl())->clear();
    }
    std::vector<RenderGroup> groups;
    // Holds the created fakes in order of creation and is not shortened by erase(), so they stay
    // alive after leaving the sequence.
    std::vector<std::shared_ptr<FakeGroup>> made;
};

}  // namespace view::testing
