/*
 * Checks which graphics the depth-first enumerators visit, and in what order, by comparing each
 * walk with a short text. Tree parses a description into real groups, figures and images, an
 * enumerator walks it under a predicate, and Trace writes down the calls it receives. The tests
 * cover the unconditional walks, visibility with its levels, the filters on front figures, and the
 * restriction to a box. The description and the trace name the same nodes, so a case can be read
 * as input and expected output.
 */
#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"
#include "xplat/libs/sketch/v1/src/graphics/visibility_predicates.h"

namespace graphics {
namespace {

using testing::Names;
using Box = geom::Box<float>;

// Writes the walk as text: "(" name ... ")" around groups, leaves by name.
struct Trace : ConstDFVisitor, DFVisitor {
    // Held by reference, so the names, normally those of a Tree, must outlive the trace.
    const Names& names;
    std::string text;
    explicit Trace(const Names& n) : names(n) {}
    void beginGraphic(const Group& g) override { text += "(" + names(g) + " "; }
    void endGraphic(const Group&) override { text += ") "; }
    void visitGraphic(const FigureGraphic& g) override { text += names(g) + " "; }
    void visitGraphic(const ImageGraphic& g) override { text += names(g) + " "; }
    // The mutable calls forward to the const ones, so both kinds of walk produce the same text.
    // The cast picks the const overload; without it the method would call itself without end.
    void beginGraphic(Group& g) override { beginGraphic(static_cast<const Group&>(g)); }
    void endGraphic(Group& g) override { endGraphic(static_cast<const Group&>(g)); }
    void visitGraphic(FigureGraphic& g) override { visitGraphic(static_cast<const FigureGraphic&>(g)); }
    void visitGraphic(ImageGraphic& g) override { visitGraphic(static_cast<const ImageGraphic&>(g)); }
};

// Builds a tree from a compact description: "F1", "I1" leaves, "G1[...]" groups; a name with a
// trailing '-' is hidden. Example: "L[F1 G1-[F2 I1] F3]".
struct Tree {
    Names names;
    // Children are stored before their group, because parse recurses before it adds its own node.
    // find returns the first match, so names within one description should differ.
    std::vector<std::shared_ptr<Graphic>> all;
    std::shared_ptr<Group> root;

    explicit Tree(const std::string& text) {
        std::size_t i = 0;
        root = std::static_pointer_cast<Group>(parse(text, i));
    }
    // The index is shared by all levels of the recursion. Each call leaves it just past the item
    // it read, and the caller goes on from there.
    std::shared_ptr<Graphic> parse(const std::string& s, std::size_t& i) {
        std::string name;
        while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) name += s[i++];
        bool hidden = false;
        // The hidden mark stands between the name and the bracket, as in "G1-[F2]", so it has to
        // be consumed before a group looks for its content.
        if (i < s.size() && s[i] == '-') {
            hidden = true;
            ++i;
        }
        std::shared_ptr<Graphic> g;
        if (name[0] == 'F') {
            g = testing::figureGraphic(testing::rectangle(0, 0, 1, 1));
        } else if (name[0] == 'I') {
            g = testing::imageGraphic(1, 1);
        } else {
            auto group = Group::create(nullptr);
            ++i;  // '['
            while (s[i] != ']') {
                if (s[i] == ' ') {
                    ++i;
                    continue;
                }
                group->addChild(*parse(s, i));
            }
            ++i;
            g = group;
        }
        g->setVisible(!hidden);
        names.names[g.get()] = name;
        all.push_back(g);
        return g;
    }
    Graphic& find(const std::string& name) {
        for (auto& g : all)
            if (names(*g) == name) return *g;
        throw std::logic_error(name);
    }
};

std::string walk(const Graphic& root, DFPredicate& predicate, const Names& names) {
    Trace trace(names);
    ConstDFEnumerator enumerator(predicate, trace);
    // The walk enters through the root itself, so the predicate judges the root too: a hidden one
    // gives an empty text.
    root.visit(enumerator);
    return trace.text;
}

TEST(Enumerators, AllWalksVisitEverythingBackToFront) {
    // F3 is hidden and still expected in the trace, since these walks do not ask about visibility.
    Tree tree("L[F1 G1-[F2 I1] F3-]");
    Trace constTrace(tree.names);
    ConstAllDFEnumerator constAll(constTrace);
    // The cast selects the const visit; the mutable walk below uses the same tree and must give
    // the same text.
    static_cast<const Graphic&>(*tree.root).visit(constAll);
    EXPECT_EQ(constTrace.text, "(L F1 (G1 F2 I1 ) F3 ) ");
    Trace trace(tree.names);
    AllDFEnumerator all(trace);
    tree.root->visit(all);
    EXPECT_EQ(trace.text, constTrace.text);
}

TEST(Enumerators, VisibilityLevels) {
    struct Case {
        const char* name;
        std::string tree;
        int levels;
        std::string walk;
    } cases[] = {
        {"hidden root, no levels", "L-[F1 F2]", 0, ""},
        {"hidden root, one level", "L-[F1 F2- G1-[F3]]", 1, "(L F1 ) "},
        {"hidden figure in a visible group", "L[F1- F2]", 0, "(L F2 ) "},
        {"hidden image directly below the root with two levels", "L[I1- F1-]", 2, "(L I1 F1 ) "},
        {"hidden image directly below the root with one level", "L[I1- F1-]", 1, "(L ) "},
        {"levels run out deeper down", "L[G1[I1-]]", 2, "(L (G1 ) ) "},
        {"hidden group skipped whole", "L[G1-[F1 I1] F2]", 0, "(L F2 ) "},
    };
    for (const Case& c : cases) {
        Tree tree(c.tree);
        // The levels say how far down from the start of the walk hidden graphics are shown all the
        // same. 0 respects every hidden mark, 1 overrides it for the root, and 2 also for the
        // root's direct children. In "L[G1[I1-]]" with 2, L and G1 use up the levels and I1 stays
        // out.
        DFIsVisible predicate(nullptr, c.levels, NoFigureFilter);
        EXPECT_EQ(walk(*tree.root, predicate, tree.names), c.walk) << c.name;
    }
}

TEST(Enumerators, TopFigureFilters) {
    struct Case {
        const char* name;
        std::string tree;
        FilterTopFigure filter;
        std::string walk;
    } cases[] = {
        {"only the front figure", "L[F1 F2 F3]", OnlyTopFigure, "(L F3 ) "},
        {"all but the front figure", "L[F1 F2 F3]", ExceptTopFigure, "(L F1 F2 ) "},
        {"nested: layer ends with a group", "L[F1 G1[F2 F3]]", OnlyTopFigure, "(L F1 (G1 F3 ) ) "},
        {"nested, except", "L[F1 G1[F2 F3]]", ExceptTopFigure, "(L (G1 F2 ) ) "},
        {"group ends with an image", "L[F1 G1[F2 I1]]", OnlyTopFigure, "(L F1 (G1 F2 I1 ) ) "},
        {"group ends with an image, layer with a figure", "L[G1[F2 I1] F3]", OnlyTopFigure, "(L (G1 I1 ) F3 ) "},
        {"images are never filtered", "L[I1 F1 F2]", ExceptTopFigure, "(L I1 F1 ) "},
    };
    for (const Case& c : cases) {
        Tree tree(c.tree);
        // More than one figure can count as a front figure. In "L[F1 G1[F2 F3]]" both F1 and F3
        // do, because the figures inside G1 do not displace F1. In "L[G1[F2 I1] F3]" F2 does not,
        // because F3 lies in front of its group.
        DFIsVisible predicate(tree.root.get(), 0, c.filter);
        EXPECT_EQ(walk(*tree.root, predicate, tree.names), c.walk) << c.name;
    }
}

TEST(Enumerators, TopFigureSearchStopsAtTop) {
    // Above `top` the outer group ends with another figure; the search must not look there.
    Tree tree("O[L[F1 F2] F3]");
    Graphic& layer = tree.find("L");
    DFIsVisible bounded(&layer, 0, OnlyTopFigure);
    EXPECT_EQ(walk(layer, bounded, tree.names), "(L F2 ) ");
    // With no top the search climbs from L into O and finds F3 in front of the layer. F2 then no
    // longer counts as a front figure, and the layer comes out empty although the walk starts at
    // the same place.
    DFIsVisible unbounded(nullptr, 0, OnlyTopFigure);
    EXPECT_EQ(walk(layer, unbounded, tree.names), "(L ) ");
}

TEST(DFIsVisibleInBox, ClosedIntervalsMeet) {
    // Box takes its x range first and then its y range. The first case, x from 10 to 20, shares
    // only the edge at 10 with this box and still meets it; starting at 10.5 it does not.
    DFIsVisibleInBox predicate(Box(0, 10, 0, 10), 0);
    struct Case {
        Box bounds;
        bool meets;
    } cases[] = {
        {Box(10, 20, 5, 6), true},
        {Box(10.5f, 20, 5, 6), false},
        {Box(-5, -1, 0, 10), false},
        {Box(2, 3, 2, 3), true},
        {Box(-100, 100, -100, 100), true},
        {Box::empty(), true},  // the empty box maps to the whole plane
    };
    for (const Case& c : cases) EXPECT_EQ(predicate.isContained(c.bounds), c.meets) << c.bounds.x0;
    // From here on bounds are moved by 100 before the comparison: x from 2 to 3 becomes 102 to 103
    // and falls outside, while -95 to -94 becomes 5 to 6 and falls inside.
    predicate.pushMatrix(geom::Affinity<float>::translation(100, 0));
    EXPECT_FALSE(predicate.isContained(Box(2, 3, 2, 3)));
    EXPECT_TRUE(predicate.isContained(Box(-95, -94, 2, 3)));
}

TEST(DFIsVisibleInBox, WalksOnlyWhatMeetsTheBox) {
    Tree tree("L[F1 G1[F2] I1 F3-]");
    // F1 and F2 are unit squares; G1 moves its content far away; I1 is placed by its transform.
    static_cast<Group&>(tree.find("G1")).setTransform(geom::Affinity<float>::translation(50, 0));
    static_cast<ImageGraphic&>(tree.find("I1")).setTransform(geom::Affinity<float>::translation(0.5, 0.5));
    DFIsVisibleInBox nearOrigin(Box(-1, 2, -1, 2), 0);
    // G1 appears without content: the group is entered even though F2, now at x from 50 to 51,
    // lies outside the box and is left out.
    EXPECT_EQ(walk(*tree.root, nearOrigin, tree.names), "(L F1 (G1 ) I1 ) ");
    DFIsVisibleInBox farAway(Box(49, 52, -1, 2), 0);
    EXPECT_EQ(walk(*tree.root, farAway, tree.names), "(L (G1 F2 ) ) ");
    // Without arguments the box excludes nothing here, but the hidden F3 is still skipped.
    DFIsVisibleInBox everything;
    EXPECT_EQ(walk(*tree.root, everything, tree.names), "(L F1 (G1 F2 ) I1 ) ");
    // Two levels reach the direct children of L, so the hidden F3 comes back.
    DFIsVisibleInBox withLevels(Box::plane(), 2);
    EXPECT_EQ(walk(*tree.root, withLevels, tree.names), "(L F1 (G1 F2 ) I1 F3 ) ");
}

}  // namespace
}  // namespace graphics
