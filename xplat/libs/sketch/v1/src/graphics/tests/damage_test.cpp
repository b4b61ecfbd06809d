/*
 * Checks how a damage collector learns which areas of a graphic tree need redrawing. Changes
 * bubble to the listener on the root: a whole change is only noted and is measured at the next
 * update, while a boxed change or a removal counts at once. The singular collector gathers
 * everything in one set, the child collector keeps one for the root and one for each of its
 * children. Setting a root leaves it pending, so tests of a later change call reset first.
 */
#include "xplat/libs/sketch/v1/src/graphics/damage.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace graphics {
namespace {

using Box = geom::Box<float>;

// A leaf whose drawn area the test sets.
class BoxLeaf : public Leaf {
public:
    static std::shared_ptr<BoxLeaf> create(const Box& box) {
        // The constructor is private, which rules out std::make_shared. The box is stored without
        // an announcement, as nobody can be listening yet.
        auto leaf = std::shared_ptr<BoxLeaf>(new BoxLeaf);
        leaf->box_ = box;
        return leaf;
    }
    // Holds only what a leaf's memento holds; box_ is not part of it, so swapping one would not
    // bring back an earlier box.
    std::unique_ptr<Graphic::Memento> getState() const override { return std::make_unique<Leaf::Memento>(*this); }
    void visit(Visitor&) override {}
    void visit(ConstVisitor&) const override {}
    Box invalidationBounds() const override { return box_; }
    // Announces the move first, as every change of the scene graph does.
    void moveTo(const Box& box) {
        aboutToTouch();
        box_ = box;
    }
    // Reports a change inside the leaf and leaves box_ alone, so the bounds are the same before
    // and after.
    void touch(const Box& part) { aboutToTouch(part); }

private:
    BoxLeaf() : Leaf(nullptr) {}
    Box box_;
};

// Counts the calls of a collector's delegate and remembers which collector made the last one. The
// pointer serves only for comparison.
struct DelegateCounter {
    int calls = 0;
    const Damage::BaseCollector* last = nullptr;
    void damaged(const Damage::BaseCollector& collector) {
        ++calls;
        last = &collector;
    }
};

template <class Collector>
void countCalls(Collector& collector, DelegateCounter& counter) {
    // The closure is bound to the counter's address, so the counter must stay in place for as long
    // as the collector may call it.
    collector.setDelegate(Damage::BaseCollector::Delegate(
        base::Closure<DelegateCounter, Damage::BaseCollector>(&counter, &DelegateCounter::damaged)));
}

// A root with two layers; layer 1 holds a leaf at (0, 10) x (0, 10), layer 2 one at (100, 110) x (0, 5).
struct Tree {
    std::shared_ptr<Group> root = Group::create(nullptr);
    std::shared_ptr<Group> layer1 = Group::create(nullptr);
    std::shared_ptr<Group> layer2 = Group::create(nullptr);
    std::shared_ptr<BoxLeaf> a = BoxLeaf::create(Box(0, 10, 0, 10));
    std::shared_ptr<BoxLeaf> b = BoxLeaf::create(Box(100, 110, 0, 5));
    // Five graphics in all, the number the use counts below start from. Layer 1 goes in first, so
    // the second child of the root is layer 2.
    Tree() {
        root->addChild(*layer1);
        root->addChild(*layer2);
        layer1->addChild(*a);
        layer2->addChild(*b);
    }
};

TEST(DamageTest, FirstUpdateAfterSetRootDamagesEverything) {
    Tree t;
    Damage::SingularCollector collector;
    DelegateCounter counter;
    countCalls(collector, counter);
    collector.listener().setRoot(t.root.get());
    // One entry stands for the whole tree: the root is pending, not each of its graphics.
    EXPECT_EQ(collector.listener().pending(), 1);
    EXPECT_EQ(counter.calls, 0);  // the caller that set the root knows
    EXPECT_EQ(collector.damage().graphic, t.root.get());
    // The root, two layers and two leaves all share the single set.
    EXPECT_EQ(collector.damage().useCount, 5);
    collector.listener().update();
    // A group's own bounds are the whole plane.
    EXPECT_EQ(collector.damage().bounds, Box::plane());
    EXPECT_EQ(collector.damage().count, 5);
    // Of the five graphics counted, only the root is the one this set belongs to.
    EXPECT_EQ(collector.damage().ownCount, 1);
    EXPECT_EQ(collector.listener().pending(), 0);
}

TEST(DamageTest, ChangesAsAWholeDamageOldAndNewPlaceOncePerBatch) {
    Tree t;
    Damage::SingularCollector collector;
    DelegateCounter counter;
    countCalls(collector, counter);
    collector.listener().setRoot(t.root.get());
    // Drops the pending root; otherwise the first update would damage the plane and hide what the
    // moves below do.
    collector.listener().reset();
    for (int i = 0; i < 10; ++i) t.a->moveTo(Box(20 + i, 30 + i, 0, 10));
    // Ten moves make one call: the leaf is already pending after the first.
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last, &collector);
    EXPECT_TRUE(collector.damage().bounds.isEmpty());  // nothing until the update
    collector.listener().update();
    // The first place (0, 10) joined with the last, (29, 39). The places between lie inside that
    // box anyway, so it is the count of 1 below that shows they were not added singly.
    EXPECT_EQ(collector.damage().bounds, Box(0, 39, 0, 10));
    EXPECT_EQ(collector.damage().count, 1);

    collector.listener().reset();
    EXPECT_TRUE(collector.damage().bounds.isEmpty());
    EXPECT_EQ(collector.damage().count, 0);
    t.a->moveTo(Box(0, 1, 0, 1));
    EXPECT_EQ(counter.calls, 2);  // a new batch tells the delegate again
}

TEST(DamageTest, ChangesInABoxDamageAtOnceAndNothingMoreAtUpdate) {
    Tree t;
    Damage::SingularCollector collector;
    collector.listener().setRoot(t.root.get());
    collector.listener().reset();
    t.a->touch(Box(1, 2, 1, 2));
    t.a->touch(Box(3, 4, 3, 4));
    // The union of the two boxes, which also covers the gap from 2 to 3. Each touch adds one to
    // the count.
    EXPECT_EQ(collector.damage().bounds, Box(1, 4, 1, 4));
    EXPECT_EQ(collector.damage().count, 2);
    collector.listener().update();
    EXPECT_EQ(collector.damage().bounds, Box(1, 4, 1, 4));
    EXPECT_EQ(collector.damage().count, 2);
    // A whole change after a boxed one damages the old and new bounds.
    t.a->moveTo(Box(50, 60, 0, 1));
    t.a->touch(Box(-5, -4, 0, 1));  // already changed as a whole: ignored
    collector.listener().update();
    // Old bounds (0, 10) × (0, 10) and new (50, 60) × (0, 1) together. A left edge of -5 would
    // mean the late touch had been counted.
    EXPECT_EQ(collector.damage().bounds, Box(0, 60, 0, 10));
}

TEST(DamageTest, BoxedChangesAreMappedIntoTheRootParentsCoordinates) {
    Tree t;
    // Both transforms are set before the collector listens, so they cause no damage themselves.
    t.layer1->setTransform(geom::Affinity<float>::translation(100, 0));
    t.root->setTransform(geom::Affinity<float>::scaling(2, 2));
    Damage::SingularCollector collector;
    collector.listener().setRoot(t.root.get());
    collector.listener().reset();
    t.a->touch(Box(0, 1, 0, 1));
    // The layer shifts (0, 1) to (100, 101), then the root doubles it to (200, 202); y becomes (0,
    // 2).
    EXPECT_EQ(collector.damage().bounds, Box(200, 202, 0, 2));
    collector.listener().reset();
    t.a->moveTo(Box(0, 1, 0, 1));
    collector.listener().update();
    // The old box (0, 10) maps to (200, 220) × (0, 20), and the new place lies inside it.
    EXPECT_EQ(collector.damage().bounds, Box(200, 220, 0, 20));
}

TEST(DamageTest, HidingALayerDamagesThePlane) {
    Tree t;
    Damage::SingularCollector collector;
    collector.listener().setRoot(t.root.get());
    collector.listener().reset();
    t.layer2->setVisible(false);
    collector.listener().update();
    // The layer's only leaf is small, but the change is the group's own, and its bounds are the
    // whole plane.
    EXPECT_EQ(collector.damage().bounds, Box::plane());
}

TEST(DamageTest, AddedGraphicDamagesWhereItIsRemovedWhereItWas) {
    Tree t;
    Damage::SingularCollector collector;
    DelegateCounter counter;
    countCalls(collector, counter);
    collector.listener().setRoot(t.root.get());
    collector.listener().reset();

    auto c = BoxLeaf::create(Box(40, 50, 40, 50));
    t.layer1->addChild(*c);
    EXPECT_EQ(counter.calls, 1);
    // The new leaf joins the set as soon as it is added; the area it covers is damaged only by the
    // update.
    EXPECT_EQ(collector.damage().useCount, 6);
    collector.listener().update();
    EXPECT_EQ(collector.damage().bounds, Box(40, 50, 40, 50));

    collector.listener().reset();
    // Takes out b, the only child of layer 2.
    t.layer2->removeChild(t.layer2->begin());
    EXPECT_EQ(collector.damage().bounds, Box(100, 110, 0, 5));  // at once, from the remembered bounds
    EXPECT_EQ(collector.damage().useCount, 5);
    // Changes of a graphic that left the tree are not heard.
    const int countBefore = collector.damage().count;
    // Had the collector still been listening to b, the damage would now stretch to 1000.
    t.b->moveTo(Box(0, 1000, 0, 1000));
    collector.listener().update();
    EXPECT_EQ(collector.damage().count, countBefore);
    EXPECT_EQ(collector.damage().bounds, Box(100, 110, 0, 5));
}

TEST(DamageTest, ChangesOutsideTheWatchedSubtreeAreIgnored) {
    Tree t;
    auto stranger = BoxLeaf::create(Box(0, 1, 0, 1));
    Damage::SingularCollector collector;
    DelegateCounter counter;
    countCalls(collector, counter);
    // Watches layer 1 alone, so a is the only leaf whose changes can arrive.
    collector.listener().setRoot(t.layer1.get());
    collector.listener().reset();
    stranger->moveTo(Box(5, 6, 5, 6));
    t.b->moveTo(Box(5, 6, 5, 6));  // in the sibling layer: does not bubble through layer1
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(collector.listener().pending(), 0);
}

TEST(DamageTest, ChildCollectorKeepsOneSetPerLayer) {
    Tree t;
    Damage::ChildCollector collector;
    collector.listener().setRoot(t.root.get());
    collector.listener().reset();
    EXPECT_EQ(collector.sets().size(), 3u);  // the root and its two children

    const Damage::Set& set1 = collector.damageFor(*t.layer1);
    const Damage::Set& set2 = collector.damageFor(*t.layer2);
    EXPECT_NE(&set1, &set2);
    // A leaf has no set of its own here: it shares that of the layer above it.
    EXPECT_EQ(&collector.damageFor(*t.a), &set1);
    EXPECT_EQ(&collector.damageFor(*t.b), &set2);
    EXPECT_EQ(set2.graphic, t.layer2.get());
    // Layer 2 itself and its leaf b.
    EXPECT_EQ(set2.useCount, 2);

    t.b->moveTo(Box(120, 130, 0, 5));
    collector.listener().update();
    // The old place (100, 110) joined with the new one, (120, 130).
    EXPECT_EQ(set2.bounds, Box(100, 130, 0, 5));
    EXPECT_EQ(set2.count, 1);
    EXPECT_EQ(set2.ownCount, 0);  // about a graphic below the layer
    EXPECT_TRUE(set1.bounds.isEmpty());
    EXPECT_TRUE(collector.damageFor(*t.root).bounds.isEmpty());

    auto stranger = BoxLeaf::create(Box(0, 1, 0, 1));
    // A graphic the collector does not know gets an empty set that belongs to no graphic.
    const Damage::Set& none = collector.damageFor(*stranger);
    EXPECT_EQ(none.graphic, nullptr);
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.bounds.isEmpty());

    // Adds an area directly, without a change in the tree; the sets in use take it in and count
    // it.
    collector.apply(Box(7, 8, 7, 8));
    EXPECT_EQ(set1.bounds, Box(7, 8, 7, 8));
    EXPECT_EQ(set1.count, 1);
    EXPECT_TRUE(none.bounds.isEmpty());  // the shared empty set is never written
}

TEST(DamageTest, RemovingALayerReleasesItsSetRemovingOneGraphicDoesNot) {
    Tree t;
    auto extra = BoxLeaf::create(Box(0, 1, 0, 1));
    t.layer2->addChild(*extra);
    Damage::ChildCollector collector;
    collector.listener().setRoot(t.root.get());
    collector.listener().reset();
    ASSERT_EQ(collector.sets().size(), 3u);

    // Children are now b and extra, and this removes b. The layer and extra still use the set,
    // hence it stays with a count of 2.
    t.layer2->removeChild(t.layer2->begin());
    EXPECT_EQ(collector.sets().size(), 3u);
    EXPECT_EQ(collector.damageFor(*t.layer2).useCount, 2);

    // Steps to the second child, layer 2. Its set goes with its last user, leaving those of the
    // root and layer 1.
    t.root->removeChild(++t.root->begin());
    EXPECT_EQ(collector.sets().size(), 2u);
    EXPECT_EQ(collector.listener().damageSet(*t.layer2), nullptr);
    // Removing a group also forgets the graphics below it, though only the group was named.
    EXPECT_EQ(collector.listener().damageSet(*extra), nullptr);
    // The root's own set heard nothing of it, the layer's set is gone with its damage.
    EXPECT_EQ(collector.damageFor(*t.root).count, 0);

    // A layer added later gets a set of its own.
    t.root->addChild(*t.layer2);
    EXPECT_EQ(collector.sets().size(), 3u);
    // The layer and extra again; b left before and did not come back with it.
    EXPECT_EQ(collector.damageFor(*t.layer2).useCount, 2);
    EXPECT_EQ(&collector.damageFor(*extra), &collector.damageFor(*t.layer2));
}

TEST(DamageTest, ReleasingAForeignSetIsALogicError) {
    Damage::ChildCollector collector;
    // Made here and not by the collector, so it is not among the sets the collector can release.
    Damage::Set foreign;
    try {
        collector.releaseSet(foreign);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        // The text is compared exactly, which is why the exception is caught by hand: changing the
        // message means changing this test.
        EXPECT_STREQ(e.what(), "Damage::SetFactory::disposeSet");
    }
}

TEST(DamageTest, UpdateAfterTheRootDiedClearsEverything) {
    // Declared outside the inner scope so that it outlives the tree it watches.
    Damage::ChildCollector collector;
    {
        Tree t;
        collector.listener().setRoot(t.root.get());
        collector.listener().reset();
        t.a->moveTo(Box(1, 2, 1, 2));
        EXPECT_EQ(collector.listener().root(), t.root.get());
        // The tree dies here with an update pending.
    }
    // The listener does not keep the tree alive, so its root turns null with no call made.
    EXPECT_EQ(collector.listener().root(), nullptr);
    // With the root gone there is nothing to measure: the update drops the noted change, the infos
    // and the sets.
    collector.listener().update();
    EXPECT_TRUE(collector.listener().infos().empty());
    EXPECT_TRUE(collector.sets().empty());
    EXPECT_EQ(collector.listener().pending(), 0);
}

TEST(DamageTest, ChangingTheRootStartsAfreshAndDetachesFromTheOldOne) {
    Tree t;
    Tree other;
    Damage::ChildCollector collector;
    DelegateCounter counter;
    countCalls(collector, counter);
    collector.listener().setRoot(t.root.get());
    // No null root comes between, so this call alone has to leave the first tree and enter the
    // second.
    collector.listener().setRoot(other.root.get());
    EXPECT_EQ(t.root->numEventListeners<Changing>(), 0u);
    EXPECT_EQ(other.root->numEventListeners<Changing>(), 1u);
    EXPECT_EQ(collector.listener().damageSet(*t.a), nullptr);
    EXPECT_NE(collector.listener().damageSet(*other.a), nullptr);
    collector.listener().reset();
    t.a->moveTo(Box(1, 2, 1, 2));
    // The old tree's leaf has no way left to reach the collector.
    EXPECT_EQ(counter.calls, 0);
    collector.listener().setRoot(nullptr);
    // A null root only detaches, and the sets go with it.
    EXPECT_EQ(other.root->numEventListeners<Changing>(), 0u);
    EXPECT_TRUE(collector.sets().empty());
}

TEST(DamageTest, ListenerLeavesTheRootWhenDestroyed) {
    Tree t;
    {
        Damage::SingularCollector collector;
        collector.listener().setRoot(t.root.get());
        EXPECT_EQ(t.root->numEventListeners<Adding>(), 1u);
    }
    // The tree outlives the collector here, so a listener left behind on any of the three event
    // types would be called after its destruction.
    EXPECT_EQ(t.root->numEventListeners<Adding>(), 0u);
    EXPECT_EQ(t.root->numEventListeners<Removing>(), 0u);
    EXPECT_EQ(t.root->numEventListeners<Changing>(), 0u);
    t.a->moveTo(Box(1, 2, 1, 2));  // nobody listening any more: no dangling call
}

}  // namespace
}  // namespace graphics
