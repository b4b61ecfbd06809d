/*
 * Checks how a PartitionView carries render groups from one partition to the next: which groups it
 * keeps, adds, erases or marks for painting. Fixture::show turns lists of numbers into a partition
 * through fill, hands it to the view, and the tests read group order and update marks off a
 * FakeSequence. Several tests show one state, call clearAll to forget its marks, then show a
 * second state, so that what they read afterwards comes from the second update alone.
 */
#include "xplat/libs/sketch/v1/src/view/impl/partition_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/renderer/tests/recording_context.h"
#include "xplat/libs/sketch/v1/src/view/tests/fake_render_groups.h"

namespace view::impl {
namespace {

using Box = geom::Box<float>;
using renderer::RenderGroup;
using view::testing::FakeGroup;
using view::testing::FakeSequence;

// Drawables told apart by their frames; each inner list is one part.
void fill(Partition& p, const std::vector<std::vector<float>>& parts) {
    // Start indices are gathered while adding and applied after finish(). {{1}, {2, 4}} adds three
    // drawables and splits at 0 and 1; an empty outer list adds nothing and splits nowhere, which
    // leaves one part without drawables.
    std::size_t n = 0;
    std::vector<std::size_t> starts;
    for (const auto& part : parts) {
        starts.push_back(n);
        for (float id : part) {
            p.add(DrawableBackground(Box(0, id, 0, id)));
            ++n;
        }
    }
    p.finish();
    for (std::size_t s : starts) p.split(s);
}

// seq is declared before view because the view works on it through a raw pointer and erases its
// groups when destroyed. Members die in reverse order, so the sequence still exists at that point.
struct Fixture {
    std::shared_ptr<FakeSequence> seq = std::make_shared<FakeSequence>();
    PartitionView view{RenderGroup::Sequence(seq.get()), base::closure<RenderGroup::ObserverMsg>()};
    graphics::Damage::ChildCollector collector;
    std::unique_ptr<Partition> current;

    void show(const std::vector<std::vector<float>>& parts, const geom::Affinity<float>& T = {1, 0, 0, 1, 0, 0},
              bool apply = true) {
        auto next = std::make_unique<Partition>();
        fill(*next, parts);
        view.update(*next, collector, T, apply, false);
        // The previous partition stays alive until update has returned; it is released only here,
        // when the new one takes its place.
        current = std::move(next);
    }
};

TEST(PartitionView, InsertedPartGetsANewGroupBetweenItsNeighbours) {
    Fixture f;
    f.show({{1}, {2}, {3}});
    const std::vector<RenderGroup> before = f.seq->groups;
    f.seq->clearAll();
    f.show({{1}, {9}, {2}, {3}});
    ASSERT_EQ(f.seq->count(), 4);
    // Old groups 0, 1 and 2 must end up at 0, 2 and 3, which leaves index 1 for the new group of
    // {9}.
    EXPECT_TRUE(f.seq->groups[0] == before[0]);
    EXPECT_TRUE(f.seq->groups[2] == before[1]);
    EXPECT_TRUE(f.seq->groups[3] == before[2]);
    EXPECT_FALSE(f.seq->at(0)->needsUpdate());
    EXPECT_TRUE(f.seq->at(1)->needsUpdate());
    EXPECT_FALSE(f.seq->at(2)->needsUpdate());
}

TEST(PartitionView, RemovedPartLosesItsGroup) {
    Fixture f;
    f.show({{1}, {2}, {3}});
    const std::vector<RenderGroup> before = f.seq->groups;
    f.show({{1}, {3}});
    ASSERT_EQ(f.seq->count(), 2);
    EXPECT_TRUE(f.seq->groups[0] == before[0]);
    EXPECT_TRUE(f.seq->groups[1] == before[2]);
    f.seq->clearAll();
    f.show({});  // one part without drawables
    EXPECT_EQ(f.seq->count(), 1);
    // The remaining empty part takes over the first group, and as its content went from {1} to
    // nothing, that group is repainted once as a whole.
    EXPECT_TRUE(f.seq->groups[0] == before[0]);
    EXPECT_EQ(f.seq->at(0)->whole, 1);
}

TEST(PartitionView, PartChangedInPlaceKeepsItsGroupAndRepaintsIt) {
    Fixture f;
    f.show({{1}, {2, 4}});
    const std::vector<RenderGroup> before = f.seq->groups;
    f.seq->clearAll();
    f.show({{1}, {2, 5}});
    ASSERT_EQ(f.seq->count(), 2);
    EXPECT_TRUE(f.seq->groups[1] == before[1]);
    EXPECT_EQ(f.seq->at(1)->whole, 1);
    EXPECT_FALSE(f.seq->at(0)->needsUpdate());
}

TEST(PartitionView, TransformsWithoutApplyingMoveThePixelsOnly) {
    Fixture f;
    f.show({{1}}, geom::Affinity<float>::identity(), false);
    f.seq->clearAll();
    const auto pan = geom::Affinity<float>::translation(100, 0);
    f.show({{1}}, pan, false);
    EXPECT_FALSE(f.seq->at(0)->needsUpdate());
    // With apply false the pan lands on the group's own transform, so pixels painted under the
    // identity can be kept.
    EXPECT_EQ(f.seq->at(0)->transform().tx, 100);
    // Applying again at the end of the gesture: the pixels were painted before the pan, so the whole
    // group is painted again with the pan and the compositor no longer moves it.
    f.show({{1}}, pan, true);
    EXPECT_TRUE(f.seq->at(0)->needsUpdate());
    EXPECT_EQ(f.seq->at(0)->transform().tx, 0);
    // Applying again with the transform unchanged and no damage repaints nothing.
    f.seq->clearAll();
    f.show({{1}}, pan, true);
    EXPECT_FALSE(f.seq->at(0)->needsUpdate());
}

TEST(PartitionView, AppliedTransformChangesRepaintWithoutDamage) {
    Fixture f;
    f.show({{1}}, geom::Affinity<float>::identity(), true);
    const struct { const char* what; geom::Affinity<float> T; } moves[] = {
        {"pan", geom::Affinity<float>::translation(50, 0)},
        {"zoom", geom::Affinity<float>::scaling(2, 2)},
        {"pan and zoom", geom::Affinity<float>::translation(-30, 12) * geom::Affinity<float>::scaling(0.5f, 0.5f)},
    };
    // The rounds share one fixture, so each move is measured against the one before: the zoom
    // replaces a pan of 50, not the identity.
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        f.seq->clearAll();
        f.show({{1}}, m.T, true);
        EXPECT_TRUE(f.seq->at(0)->needsUpdate());
        // The group itself stays at the identity because the move has gone into the painting.
        // Counted in both places, a pan of 50 would shift the drawing by 100.
        EXPECT_EQ(f.seq->at(0)->transform().tx, 0);
        EXPECT_EQ(f.seq->at(0)->transform().m00, 1);
    }
}

TEST(PartitionView, OnlyTheBottomPartIsOpaque) {
    Fixture f;
    f.show({{1}, {2}});
    EXPECT_TRUE(f.seq->at(0)->opaque());
    EXPECT_FALSE(f.seq->at(1)->opaque());
}

TEST(PartitionView, EmptyPartPaintsGrey) {
    Partition empty;
    empty.finish();
    // The snapshot is painted directly, without a view or a sequence. The expected call is a
    // single figure with the same bounds as the update box.
    PartitionView::PartSnapshot snap(empty.parts()[0], geom::Affinity<float>::identity(), false);
    renderer::testing::RecordingContext ctx;
    snap.handleUpdateGroup(RenderGroup::UpdateMsg(ctx, Box(0, 10, 0, 10)));
    ASSERT_EQ(ctx.calls.size(), 1u);
    EXPECT_EQ(ctx.calls[0], "figure 0 10 0 10");
}

TEST(PartitionView, DestroyingTheViewErasesItsGroups) {
    auto seq = std::make_shared<FakeSequence>();
    graphics::Damage::ChildCollector collector;
    {
        PartitionView view{RenderGroup::Sequence(seq.get()), base::closure<RenderGroup::ObserverMsg>()};
        // Declared after view, p is destroyed before it, so the view's destructor runs when its
        // partition is already gone.
        Partition p;
        fill(p, {{1}, {2}});
        view.update(p, collector, geom::Affinity<float>::identity(), true, false);
        EXPECT_EQ(seq->count(), 2);
    }
    EXPECT_EQ(seq->count(), 0);
}

}  // namespace
}  // namespace view::impl
