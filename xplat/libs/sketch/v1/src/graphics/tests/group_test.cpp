/*
 * Checks a group's child list and the events it raises: inserting, removing, splicing, property
 * setters, mementos and iterators. A Scene builds a group whose leaves are named by single
 * characters, so the order from back to front can be compared as a string such as "DABC".
 * Recorders are attached after the scene is built, which keeps its setup out of the log. Several
 * tests depend on events being raised before the change, and the splice tests also follow where
 * the iterators end up.
 */
#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"

namespace graphics {
namespace {

using testing::Names;
using testing::order;
using testing::Recorder;
using testing::TestLeaf;
using Log = std::vector<std::string>;

// A group "G" with leaves named by the characters of `children`.
struct Scene {
    // Maps a graphic's address to the name used in the log and in order(). A graphic added later
    // needs its entry before an event mentions it.
    Names names;
    Log log;
    std::shared_ptr<Group> group = Group::create(nullptr);
    // A second owning reference besides the group's, so a leaf can still be examined after it
    // leaves the group.
    std::vector<std::shared_ptr<TestLeaf>> leaves;

    explicit Scene(const std::string& children, const std::string& groupName = "G") {
        names.names[group.get()] = groupName;
        for (char c : children) {
            leaves.push_back(TestLeaf::create());
            names.names[leaves.back().get()] = std::string(1, c);
            // Children are appended, so the first character is the back-most child and the last
            // one the front-most.
            group->addChild(*leaves.back());
        }
    }
    std::string order() const { return testing::order(*group, names); }
};

TEST(Group, FreshGroup) {
    auto g = Group::create(nullptr);
    EXPECT_EQ(g->numChildren(), 0u);
    EXPECT_FALSE(g->isolated());
    EXPECT_EQ(g->opacity(), 1.0f);
    EXPECT_EQ(g->begin(), g->end());
}

TEST(Group, InsertAtBeginMakesBackMost) {
    Scene s("ABC");
    auto d = TestLeaf::create();
    s.names.names[d.get()] = "D";
    auto it = s.group->insertChild(s.group->begin(), *d);
    EXPECT_EQ(&*it, d.get());
    EXPECT_EQ(s.order(), "DABC");
    EXPECT_EQ(d->parent(), s.group.get());

    struct Collect : Graphic::ConstVisitor {
        int groups = 0;
        void visitGraphic(const Group&) override { ++groups; }
        void visitGraphic(const FigureGraphic&) override {}
        void visitGraphic(const ImageGraphic&) override {}
    } visitor;
    s.group->visitChildrenBackToFront(visitor);
    EXPECT_EQ(visitor.groups, 0);  // the group itself is not visited
}

TEST(Group, AddingIsHeardWithTheOldCount) {
    Scene s("AB");
    Recorder r("g", s.names, s.log);
    r.listenTo(*s.group);
    auto c = TestLeaf::create();
    // Entered after the recorder was built and still found by it, since names are looked up when
    // the event arrives.
    s.names.names[c.get()] = "C";
    s.group->addChild(*c);
    // The count is 2 although C makes three: the event goes out before the child is inserted.
    EXPECT_EQ(s.log, Log{"g adding C to G (had 2)"});
}

TEST(Group, RemoveChild) {
    Scene s("ABC");
    Recorder r("g", s.names, s.log);
    r.listenTo(*s.group);
    std::weak_ptr<TestLeaf> b = s.leaves[1];
    // Gives up the scene's reference, leaving the group's as the last one, so that removal
    // destroys the leaf.
    s.leaves[1].reset();
    // The returned iterator stands at the child after the removed one, which has moved down to
    // index 1.
    auto next = s.group->removeChild(s.group->begin() + 1);
    EXPECT_EQ(s.names(*next), "C");
    EXPECT_EQ(s.order(), "AC");
    EXPECT_TRUE(b.expired());  // destroyed with the group's last reference
    EXPECT_EQ(s.log, Log{"g removing B from G"});
}

TEST(Group, RemoveLastChild) {
    Scene s("");
    Recorder r("g", s.names, s.log);
    r.listenTo(*s.group);
    // On an empty group this does nothing and raises nothing.
    s.group->removeLastChild();
    EXPECT_TRUE(s.log.empty());

    Scene t("AB");
    t.group->removeLastChild();
    EXPECT_EQ(t.order(), "A");
    // The removed leaf lives on through t.leaves and must no longer point at its old group.
    EXPECT_EQ(t.leaves[1]->parent(), nullptr);
    EXPECT_EQ(t.group->getLastChild(), t.leaves[0].get());
    EXPECT_EQ(t.group->getFirstChild(), t.leaves[0].get());
}

TEST(Group, SpliceWithinOneGroup) {
    // Positions are indices before the move, the ...After values indices afterwards. In the first
    // row children 1 and 2 go to the back, giving "1203": first and last still enclose them at 0
    // and 2, and the result is 3, where the child that followed the range now stands. In the last
    // row nothing followed the range, so the result is the end, 4. A moved child costs two events,
    // one removing and one adding.
    struct Case {
        int first, last, position;
        std::string order;
        int firstAfter, lastAfter, returned;
        int events;
    } cases[] = {
        {1, 3, 0, "1203", 0, 2, 3, 4},
        {0, 1, 4, "1230", 3, 4, 0, 2},
        {0, 2, 3, "2013", 1, 3, 0, 4},
        {2, 4, 1, "0231", 1, 3, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Scene s("0123");
        Recorder r("g", s.names, s.log);
        r.listenTo(*s.group);
        // Named variables, because splice updates first and last to enclose the moved children in
        // their new place.
        auto first = s.group->begin() + c.first;
        auto last = s.group->begin() + c.last;
        auto result = s.group->splice(s.group->begin() + c.position, *s.group, first, last);
        EXPECT_EQ(s.order(), c.order);
        EXPECT_EQ(first - s.group->begin(), c.firstAfter);
        EXPECT_EQ(last - s.group->begin(), c.lastAfter);
        EXPECT_EQ(result - s.group->begin(), c.returned);
        EXPECT_EQ(int(s.log.size()), c.events);
        for (auto& leaf : s.leaves) EXPECT_EQ(leaf->parent(), s.group.get());
    }
}

TEST(Group, SpliceEventsComeBeforeTheMove) {
    Scene s("0123");
    Recorder r("g", s.names, s.log);
    r.listenTo(*s.group);
    // Notes the child order at the moment of a Removing event, to show what a listener sees.
    struct OrderAtEvent {
        Scene* scene;
        std::vector<std::string> seen;
        void onAny(const Removing&) { seen.push_back(scene->order()); }
    } peek{&s, {}};
    s.group->addEventListener(peek, &OrderAtEvent::onAny);
    auto first = s.group->begin() + 1, last = s.group->begin() + 3;
    s.group->splice(s.group->begin(), *s.group, first, last);
    EXPECT_EQ(s.log, (Log{"g removing 1 from G", "g adding 1 to G (had 4)", "g removing 2 from G",
                          "g adding 2 to G (had 4)"}));
    // The order is still "0123" at the second removal, so the events for the whole range come
    // before any child moves. That is also why both adding lines say "had 4".
    EXPECT_EQ(peek.seen, (std::vector<std::string>{"0123", "0123"}));
}

TEST(Group, SpliceWithPositionInsideTheRangeDoesNothing) {
    // Position 1 is the start of the range, 2 its middle and 3 its end; at all three the children
    // are already in place, so no events are due and the result equals last.
    for (int position : {1, 2, 3}) {
        Scene s("0123");
        Recorder r("g", s.names, s.log);
        r.listenTo(*s.group);
        auto first = s.group->begin() + 1, last = s.group->begin() + 3;
        auto result = s.group->splice(s.group->begin() + position, *s.group, first, last);
        EXPECT_EQ(result - s.group->begin(), 3);
        EXPECT_EQ(s.order(), "0123");
        EXPECT_TRUE(s.log.empty());
    }
}

TEST(Group, SpliceBetweenGroups) {
    Scene s("0123", "S");
    Scene t("ab", "T");
    // Merges the names of both scenes, since the two recorders share one table and one log. The
    // shared log is what shows how the events of the two groups interleave.
    for (auto& [g, n] : t.names.names) s.names.names[g] = n;
    Recorder rs("s", s.names, s.log), rt("t", s.names, s.log);
    rs.listenTo(*s.group);
    rt.listenTo(*t.group);
    auto first = s.group->begin() + 1, last = s.group->begin() + 3;
    auto result = t.group->splice(t.group->begin() + 1, *s.group, first, last);
    EXPECT_EQ(testing::order(*s.group, s.names), "03");
    EXPECT_EQ(testing::order(*t.group, s.names), "a12b");
    // After the move first and last belong to the target group, while the result stays in the
    // source, at child 3, which is now at index 1 of "03".
    EXPECT_EQ(first - t.group->begin(), 1);
    EXPECT_EQ(last - t.group->begin(), 3);
    EXPECT_EQ(result - s.group->begin(), 1);
    EXPECT_EQ(s.leaves[1]->parent(), t.group.get());
    EXPECT_EQ(s.log, (Log{"s removing 1 from S", "t adding 1 to T (had 2)", "s removing 2 from S",
                          "t adding 2 to T (had 2)"}));
}

TEST(Group, SettersRaiseOnlyOnChange) {
    Scene s("");
    Recorder r("g", s.names, s.log);
    r.listenTo(*s.group);
    s.group->setOpacity(1.0f);
    s.group->setIsolated(false);
    EXPECT_TRUE(s.log.empty());
    // Unlike opacity and isolation, the transform is not compared with its old value: setting the
    // identity again raises an event.
    s.group->setTransform(geom::Affinity<float>::identity());
    EXPECT_EQ(s.log.size(), 1u);
    s.group->setOpacity(0.5f);
    s.group->setIsolated(true);
    EXPECT_EQ(s.log.size(), 3u);
}

TEST(Group, MementoSwapsIsolationAndOpacity) {
    Scene s("");
    // Taken before the edits, so it holds isolation off and opacity 1. Swapping exchanges the
    // stored state with the group's, which lets one memento undo and then redo.
    auto memento = s.group->getState();
    s.group->setIsolated(true);
    s.group->setOpacity(0.25f);
    Recorder r("g", s.names, s.log);
    r.listenTo(*s.group);
    memento->swapState(*s.group);
    EXPECT_FALSE(s.group->isolated());
    EXPECT_EQ(s.group->opacity(), 1.0f);
    memento->swapState(*s.group);
    EXPECT_TRUE(s.group->isolated());
    EXPECT_EQ(s.group->opacity(), 0.25f);
    // One event per swap, although a swap changes both isolation and opacity.
    EXPECT_EQ(s.log, (Log{"g changing G", "g changing G"}));
}

TEST(Group, ChildOutlivingItsGroupForgetsIt) {
    auto leaf = TestLeaf::create();
    {
        auto group = Group::create(nullptr);
        group->addChild(*leaf);
        EXPECT_EQ(leaf->parent(), group.get());
    }
    // Destroying the group has to clear the parent of children that others still own.
    EXPECT_EQ(leaf->parent(), nullptr);
    leaf->setVisible(false);  // must not reach the destroyed group
}

TEST(Group, IteratorYieldsTheChildren) {
    Scene s("AB");
    const Group& cg = *s.group;
    Group::const_generic_iterator it = s.group->begin();  // mutable converts to constant
    EXPECT_EQ(&*it, s.leaves[0].get());
    EXPECT_EQ(it->visible(), true);
    EXPECT_EQ(&cg.begin()[1], s.leaves[1].get());
    EXPECT_EQ(cg.end() - cg.begin(), 2);
    // shared() yields an owning pointer to the child, where dereferencing the iterator gives a
    // plain reference.
    EXPECT_EQ(s.group->begin().shared(), s.leaves[0]);
}

}  // namespace
}  // namespace graphics
