/*
 * Covers the state a graphic carries (visibility, transform, parent and collective), the events
 * raised when it changes, and the Handle that refers to a graphic without keeping it alive.
 * Several tests attach Recorders that write to one shared Log, so comparing the log checks both
 * which listeners were told and in what order. A change travels from the graphic's own listeners
 * to its collective and then up through its ancestors' listeners. Names are looked up by address,
 * so a graphic appears as "?" until it has been named.
 */
#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/handle.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"

namespace graphics {
namespace {

using testing::Names;
using testing::Recorder;
using testing::TestLeaf;
using Log = std::vector<std::string>;

TEST(Graphic, FreshState) {
    auto leaf = TestLeaf::create();
    EXPECT_EQ(leaf->collective(), nullptr);
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_EQ(leaf->transform(), geom::Affinity<float>::identity());
    EXPECT_TRUE(leaf->visible());
    EXPECT_EQ(leaf->invalidationBounds(), geom::Box<float>::plane());
}

TEST(Graphic, SetVisibleAndSetTransformEvents) {
    Names names;
    Log log;
    auto leaf = TestLeaf::create();
    names.names[leaf.get()] = "L";
    Recorder r("own", names, log);
    r.listenTo(*leaf);

    leaf->setVisible(true);  // unchanged: nothing
    EXPECT_TRUE(log.empty());
    leaf->setTransform(geom::Affinity<float>::identity());  // unchanged, still announced
    EXPECT_EQ(log, Log{"own changing L"});
    leaf->setVisible(false);
    // One entry from setTransform and one from setVisible.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(leaf->visible());
    // This event carries a region, which the recorder shows as "in box"; the property changes
    // above carry none.
    leaf->aboutToTouch(geom::Box<float>(0, 1, 0, 1));
    EXPECT_EQ(log.back(), "own changing L in box");
}

TEST(Graphic, ChangingIsHeardBeforeTheChange) {
    // Reads the graphic from inside the handler. `sawOld` starts false, so the test also fails if
    // the event never arrives.
    struct Peek {
        bool sawOld = false;
        void onChanging(const Changing& e) { sawOld = e.graphic.visible(); }
    } peek;
    auto leaf = TestLeaf::create();
    leaf->addEventListener(peek, &Peek::onChanging);
    leaf->setVisible(false);
    EXPECT_TRUE(peek.sawOld);
}

TEST(Graphic, EventsTravelToCollectiveThenAncestors) {
    Names names;
    Log log;
    // Two collectives, so the log can tell the leaf's own from the one its ancestors share.
    Collective leafCollective, groupCollective;
    auto root = Group::create(&groupCollective);
    auto group = Group::create(&groupCollective);
    auto leaf = TestLeaf::create(&leafCollective);
    names.names = {{root.get(), "R"}, {group.get(), "G"}, {leaf.get(), "L"}};
    root->addChild(*group);
    group->addChild(*leaf);

    Recorder onRoot("root", names, log), onGroup("group", names, log), onLeaf("leaf", names, log),
        onLeafCollective("leafCollective", names, log), onGroupCollective("groupCollective", names, log);
    onRoot.listenTo(*root);
    onGroup.listenTo(*group);
    onLeaf.listenTo(*leaf);
    onLeafCollective.listenTo(leafCollective);
    onGroupCollective.listenTo(groupCollective);

    // Four listeners are told, and "groupCollective" is missing from the log although both
    // ancestors belong to it.
    leaf->setVisible(false);
    // Ancestors' collectives are not told: only their own listeners.
    EXPECT_EQ(log, (Log{"leaf changing L", "leafCollective changing L", "group changing L", "root changing L"}));
}

TEST(Graphic, CollectiveOfAChildWithoutOneIsNotTold) {
    Names names;
    Log log;
    Collective collective;
    auto group = Group::create(&collective);
    auto child = TestLeaf::create(nullptr);
    group->addChild(*child);
    Recorder r("c", names, log);
    r.listenTo(collective);
    log.clear();
    child->setVisible(false);
    EXPECT_TRUE(log.empty());
    // Shows that the recorder does work: the group's own change reaches the collective that the
    // child's change did not.
    group->setVisible(false);
    EXPECT_EQ(log.size(), 1u);
}

TEST(Graphic, GlobalTransform) {
    auto root = Group::create(nullptr);
    auto group = Group::create(nullptr);
    auto leaf = TestLeaf::create();
    root->addChild(*group);
    group->addChild(*leaf);
    const auto t = geom::Affinity<float>::translation;
    // A scale and a shift do not commute, so the order of composition shows. The leaf's origin
    // goes to (0, 1), then (10, 1) in the group, and the root's scale makes it (20, 2).
    root->setTransform(geom::Affinity<float>::scaling(2, 2));
    group->setTransform(t(10, 0));
    leaf->setTransform(t(0, 1));

    // The transform runs up to the given ancestor but leaves that ancestor's own transform out, so
    // a graphic relative to itself is the identity.
    EXPECT_EQ(leaf->globalTransform(leaf.get()), geom::Affinity<float>::identity());
    // With null the walk goes past the top, and the root's own transform counts.
    EXPECT_EQ(root->globalTransform(nullptr), geom::Affinity<float>::scaling(2, 2));
    EXPECT_EQ(leaf->globalTransform(group.get()), t(0, 1));
    // The root's scale is left out, so the two shifts simply add up.
    EXPECT_EQ(leaf->globalTransform(root.get()), t(10, 1));
    // Nearest first: the root's scale applies last.
    EXPECT_EQ(leaf->globalTransform(nullptr).apply(geom::Vector<2, float>(0.0, 0.0)),
              (geom::Vector<2, float>(20.0, 2.0)));
}

TEST(Graphic, MementoSwappedTwiceRestoresAndRaisesTwice) {
    Names names;
    Log log;
    auto leaf = TestLeaf::create();
    names.names[leaf.get()] = "L";
    // Taken before the edits, so it holds the identity and visible. A swap exchanges its contents
    // with the graphic's, which lets the same memento undo and then redo.
    auto memento = leaf->getState();
    leaf->setTransform(geom::Affinity<float>::translation(3, 4));
    leaf->setVisible(false);
    // Attached after the edits, so just the swaps are logged: one event per swap, although two
    // properties change.
    Recorder r("own", names, log);
    r.listenTo(*leaf);

    memento->swapState(*leaf);
    EXPECT_EQ(leaf->transform(), geom::Affinity<float>::identity());
    EXPECT_TRUE(leaf->visible());
    memento->swapState(*leaf);
    EXPECT_EQ(leaf->transform(), geom::Affinity<float>::translation(3, 4));
    EXPECT_FALSE(leaf->visible());
    EXPECT_EQ(log, (Log{"own changing L", "own changing L"}));
}

TEST(Graphic, CollectiveMembership) {
    Names names;
    Log log;
    // Declared ahead of the leaf, so both collectives outlive it.
    Collective a, b;
    Recorder ra("a", names, log), rb("b", names, log);
    ra.listenToMembers(a);
    rb.listenToMembers(b);

    auto leaf = TestLeaf::create(&a);
    names.names[leaf.get()] = "L";
    EXPECT_EQ(log, Log{"a insert ?"});  // raised during construction, before the name is known
    log.clear();
    // Setting the collective it already belongs to raises nothing.
    leaf->setCollective(&a);
    EXPECT_TRUE(log.empty());
    leaf->setCollective(&b);
    // The leaf leaves the old collective before it enters the new one.
    EXPECT_EQ(log, (Log{"a remove L", "b insert L"}));
    log.clear();
    leaf->setCollective(nullptr);
    EXPECT_EQ(log, Log{"b remove L"});
    leaf->setCollective(&a);
    log.clear();
    // Destroying the last reference also takes the leaf out of its collective. The name is still
    // found because the map keeps its entry for that address.
    leaf.reset();
    EXPECT_EQ(log, Log{"a remove L"});
}

TEST(Handle, YieldsTheGraphicWhileItLives) {
    auto leaf = TestLeaf::create();
    Handle<const Graphic> handle(static_cast<const Graphic&>(*leaf));
    Handle<Group> empty(static_cast<Group*>(nullptr));
    EXPECT_EQ(handle.get(), leaf.get());
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(Handle<Graphic>().get(), nullptr);
    // The handle does not own the leaf, so this destroys it and the handle then yields null.
    leaf.reset();
    EXPECT_EQ(handle.get(), nullptr);
}

TEST(Handle, OfADerivedKind) {
    auto group = Group::create(nullptr);
    Handle<Group> handle(*group);
    EXPECT_EQ(handle.get(), group.get());
}

}  // namespace
}  // namespace graphics
