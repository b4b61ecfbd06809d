/*
 * Checks the two leaf graphics, figures and images: their bounds, the changing events they raise,
 * undo and redo by memento, and visitor dispatch. The helpers from leaves.h supply simple
 * rectangles and images that have a size but no drawable content. Bounds are expected in the
 * graphic's own coordinates, whatever its transform. Events come before the change takes effect,
 * so a listener can still read the old state.
 */
#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"

namespace graphics {
namespace {

using testing::Names;
using testing::Recorder;
using Box = geom::Box<float>;
using Log = std::vector<std::string>;

TEST(FigureGraphic, StartsEmpty) {
    auto g = FigureGraphic::create(nullptr);
    EXPECT_TRUE(g->figure().path().empty());
    // No path gives an empty box, not a zero-sized one at the origin.
    EXPECT_TRUE(g->invalidationBounds().isEmpty());
    EXPECT_EQ(g->transform(), geom::Affinity<float>::identity());
}

TEST(FigureGraphic, InvalidationBoundsAreTheTightBoundsWithStrokeWidth) {
    shapes::Figure stroke;
    stroke.mutablePaint().makeStroke(geom::Vector<4, float>(0.0, 0.0, 0.0, 1.0), 4.0f);
    stroke.mutablePath().moveTo({0.0, 0.0});
    stroke.mutablePath().lineTo({10.0, 0.0});
    auto g = testing::figureGraphic(stroke);
    g->setTransform(geom::Affinity<float>::translation(100, 100));  // not applied
    // Box takes x0, x1, y0, y1. Half of the stroke width of 4 is added on each side of the line
    // from (0, 0) to (10, 0), giving x -2 to 12 and y -2 to 2.
    EXPECT_EQ(g->invalidationBounds(), Box(-2, 12, -2, 2));
}

TEST(ImageGraphic, BoundsComeFromTheImageWhateverTheTransform) {
    auto g = ImageGraphic::create(nullptr);
    EXPECT_EQ(g->alpha(), 1.0f);
    EXPECT_EQ(g->image().provider(), nullptr);
    // Without a provider there is no size to report, so both kinds of bounds are empty.
    EXPECT_TRUE(g->bounds().isEmpty());
    EXPECT_TRUE(g->invalidationBounds().isEmpty());
    g->setImage(testing::imageOfSize(640, 480));
    g->setTransform(geom::Affinity<float>(2, 0, 0, 2, 50, 50));
    // Had the transform been applied, x would run from 50 to 2 * 640 + 50 = 1330.
    EXPECT_EQ(g->bounds(), Box(0, 640, 0, 480));
    EXPECT_EQ(g->invalidationBounds(), Box(0, 640, 0, 480));
}

TEST(FigureGraphic, EachChangeRaisesOneChanging) {
    Names names;
    Log log;
    Recorder recorder("L", names, log);
    auto g = FigureGraphic::create(nullptr);
    names.names[g.get()] = "F";
    recorder.listenTo(*g);

    // Raises an event even though the figure is already empty.
    g->clearFigure();
    g->setFigure(testing::rectangle(0, 0, 1, 1));
    // Asking for write access is what raises the event, even if nothing is then written: the
    // graphic has to announce the change before the caller gets to edit.
    g->mutableFigure();
    // Passing a box narrows the announced change to that area, which the log shows as "in box".
    g->mutableFigure(Box(0, 5, 0, 5));
    EXPECT_EQ(log, (Log{"L changing F", "L changing F", "L changing F", "L changing F in box"}));
}

TEST(FigureGraphic, ListenersSeeTheOldFigure) {
    auto g = testing::figureGraphic(testing::rectangle(0, 0, 1, 1));
    struct Watch {
        float seen = 0;
        void onChanging(const Changing& e) {
            // The cast holds because watch listens to a figure graphic only. Here x1 is the right
            // edge: 1 for the old rectangle, 7 for the new one.
            seen = static_cast<const FigureGraphic&>(e.graphic).figure().tightBounds().x1;
        }
    } watch;
    g->addEventListener(watch, &Watch::onChanging);
    g->setFigure(testing::rectangle(0, 0, 7, 7));
    EXPECT_EQ(watch.seen, 1.0f);
    // watch is destroyed before g, so it is taken off the listener list first.
    g->removeEventListener(watch, &Watch::onChanging);
}

TEST(FigureGraphic, MementoSwapsFigureTransformAndVisibility) {
    auto g = testing::figureGraphic(testing::rectangle(0, 0, 1, 1));
    // Captures the state before the edits; swapState then trades it with the current one, so a
    // second swap brings the edits back.
    auto memento = g->getState();
    ASSERT_TRUE(dynamic_cast<FigureGraphic::Memento*>(memento.get()));
    g->setFigure(testing::rectangle(0, 0, 5, 5));
    g->setVisible(false);

    Names names;
    Log log;
    Recorder recorder("L", names, log);
    names.names[g.get()] = "F";
    // Attached after the edits, so the log holds the swap's event alone: one, although both figure
    // and visibility change.
    recorder.listenTo(*g);
    memento->swapState(*g);  // undo
    EXPECT_EQ(log, Log{"L changing F"});
    EXPECT_EQ(g->figure().tightBounds(), Box(0, 1, 0, 1));
    EXPECT_TRUE(g->visible());
    memento->swapState(*g);  // redo
    EXPECT_EQ(g->figure().tightBounds(), Box(0, 5, 0, 5));
    EXPECT_FALSE(g->visible());
}

TEST(ImageGraphic, MementoSwapsImageAndTransform) {
    auto g = testing::imageGraphic(640, 480);
    const shapes::Image first = g->image();
    auto memento = g->getState();
    ASSERT_TRUE(dynamic_cast<ImageGraphic::Memento*>(memento.get()));
    g->setImage(testing::imageOfSize(10, 10));
    g->setTransform(geom::Affinity<float>::translation(3, 4));
    memento->swapState(*g);
    // Compares provider addresses: the swap has to bring back the same provider and not an equal
    // copy.
    EXPECT_EQ(g->image().provider(), first.provider());
    EXPECT_EQ(g->transform(), geom::Affinity<float>::identity());
    EXPECT_EQ(g->alpha(), 1.0f);
    memento->swapState(*g);
    EXPECT_EQ(g->bounds(), Box(0, 10, 0, 10));
    EXPECT_EQ(g->transform(), geom::Affinity<float>::translation(3, 4));
}

TEST(Leaves, VisitorsCallTheirOwnKind) {
    // Acts as both kinds of visitor, with capitals for the mutable overloads and small letters for
    // the const ones. The casts below choose which visit() is called, since kinds converts to
    // either base.
    struct Kinds : Graphic::Visitor, Graphic::ConstVisitor {
        std::string seen;
        void visitGraphic(Group&) override { seen += "G"; }
        void visitGraphic(FigureGraphic&) override { seen += "F"; }
        void visitGraphic(ImageGraphic&) override { seen += "I"; }
        void visitGraphic(const Group&) override { seen += "g"; }
        void visitGraphic(const FigureGraphic&) override { seen += "f"; }
        void visitGraphic(const ImageGraphic&) override { seen += "i"; }
    } kinds;
    auto f = FigureGraphic::create(nullptr);
    auto i = ImageGraphic::create(nullptr);
    f->visit(static_cast<Graphic::Visitor&>(kinds));
    i->visit(static_cast<Graphic::Visitor&>(kinds));
    static_cast<const FigureGraphic&>(*f).visit(static_cast<Graphic::ConstVisitor&>(kinds));
    static_cast<const ImageGraphic&>(*i).visit(static_cast<Graphic::ConstVisitor&>(kinds));
    // Dispatch follows the graphic's own class and the constness of the visit, so no group letter
    // may appear.
    EXPECT_EQ(kinds.seen, "FIfi");
}

}  // namespace
}  // namespace graphics
