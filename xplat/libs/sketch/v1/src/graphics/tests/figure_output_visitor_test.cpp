/*
 * Runs a FigureOutputVisitor over a range of a group's children and checks what the group holds
 * afterwards: figure graphics in the range take the new figures, extra outputs become new
 * children, and leftover inputs leave. Scene builds the group from a string of letters, and its
 * run() drives the visitor through the order it needs: beginFigures, a beginFigure and endFigure
 * pair per output, then endFigures. Names are given before the run, so a graphic the visitor
 * creates has none and shows up as new in order().
 */
#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/figure_output_visitor.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"

namespace graphics {
namespace {

using testing::Names;
using Log = std::vector<std::string>;

// A group of children named by the letters of `layout`: F figure graphics, I image graphics.
struct Scene {
    std::shared_ptr<Group> group = Group::create(nullptr);
    Names names;
    // Holds on to graphics the visitor removes. Names are looked up by address, so a freed graphic
    // could otherwise lend its address, and with it its name, to a new one.
    std::vector<std::shared_ptr<Graphic>> originals;

    explicit Scene(const std::string& layout) {
        names.names[group.get()] = "G";
        int index = 1;
        for (char c : layout) {
            std::shared_ptr<Graphic> g;
            // Width `index` and height 1 give the original an area equal to its number.
            if (c == 'F') g = testing::figureGraphic(testing::rectangle(0, 0, float(index), 1));
            else g = testing::imageGraphic(10, 10);
            // The number counts children of both kinds, so "FIF" gives F1, I2, F3.
            names.names[g.get()] = std::string(1, c) + std::to_string(index++);
            originals.push_back(g);
            group->addChild(*g);
        }
    }
    // Children by name; new graphics show as "+".
    std::string order() const {
        std::string s;
        for (const Graphic& child : *group) {
            const std::string name = names(child);
            s += (name == "?" ? "+" : name) + " ";
        }
        return s;
    }
    // Writes `areas.size()` outputs through a visitor at child `at` replacing `count` children.
    FigureOutputVisitor run(int at, int count, const std::vector<float>& areas, float minArea = 0) {
        // The last argument is the fill ratio; 0 turns that test off, which leaves `minArea` as
        // the sole limit.
        FigureOutputVisitor visitor(*group, group->begin() + at, count, minArea, 0);
        visitor.beginFigures();
        for (float area : areas) {
            shapes::Figure& figure = visitor.beginFigure();
            EXPECT_TRUE(figure.path().empty());  // reused graphics are cleared first
            figure = testing::rectangle(0, 0, area, 1);
            visitor.endFigure(figure);
        }
        visitor.endFigures();
        return visitor;
    }
};

TEST(FigureOutputVisitor, ReusesFiguresAndDropsOtherInputs) {
    // With "FIF" and outputs {5, 6}, F1 takes 5, I2 is dropped and F3 takes 6. With "FF", a count
    // of 1 and three outputs, F1 is reused and two new graphics go in ahead of F2, which lies
    // outside the range.
    struct Case {
        const char* name;
        std::string layout;
        int at, count;
        std::vector<float> outputs;
        std::string order;
        int outputSize, inputSize;
    } cases[] = {
        {"two outputs over F I F", "FIF", 0, 3, {5, 6}, "F1 F3 ", 2, 0},
        {"one output over F I F", "FIF", 0, 3, {5}, "F1 ", 1, 0},
        {"three outputs over one", "FF", 0, 1, {5, 6, 7}, "F1 + + F2 ", 3, 0},
        {"no output removes the input", "FFF", 1, 1, {}, "F1 F3 ", 0, 0},
        {"outputs after a kept prefix", "FFF", 1, 2, {5}, "F1 F2 ", 1, 0},
        {"an image at the position goes", "IF", 0, 1, {5}, "+ F2 ", 1, 0},
    };
    for (const Case& c : cases) {
        Scene scene(c.layout);
        FigureOutputVisitor visitor = scene.run(c.at, c.count, c.outputs);
        EXPECT_EQ(scene.order(), c.order) << c.name;
        EXPECT_EQ(visitor.outputSize(), c.outputSize) << c.name;
        EXPECT_EQ(visitor.inputSize(), c.inputSize) << c.name;
        // The outputs carry the produced figures in order.
        auto it = visitor.begin();
        // The visitor's range must still start at the same index, whatever was added or removed
        // behind it.
        EXPECT_EQ(it - scene.group->begin(), c.at) << c.name;
        for (float area : c.outputs) {
            auto* figure = dynamic_cast<FigureGraphic*>(&*it++);
            ASSERT_TRUE(figure) << c.name;
            EXPECT_EQ(figure->figure().signedArea(), area) << c.name;
        }
    }
}

TEST(FigureOutputVisitor, RejectedFiguresWaitForReuseOrRemoval) {
    Scene scene("FFF");
    // Areas 0.5 and 0.25 fall below the minimum of 1.
    FigureOutputVisitor visitor = scene.run(0, 2, {0.5f, 4, 0.25f}, 1);
    // 0.5 is rejected, so F1 stays free and takes 4; F2 gets 0.25, is rejected too and leaves. F3
    // is outside the range.
    EXPECT_EQ(scene.order(), "F1 F3 ");
    EXPECT_EQ(visitor.outputSize(), 1);
    EXPECT_EQ(static_cast<FigureGraphic&>(*scene.group->begin()).figure().signedArea(), 4.0f);

    Scene grown("F");
    // With no minimum, 0.5 is accepted and needs a second graphic.
    FigureOutputVisitor more = grown.run(0, 1, {4, 0.5f});
    EXPECT_EQ(grown.order(), "F1 + ");
    Scene rejectedNew("F");
    // The same outputs with a minimum of 1: the graphic for 0.5 must not stay in the group.
    rejectedNew.run(0, 1, {4, 0.5f}, 1);
    EXPECT_EQ(rejectedNew.order(), "F1 ");
}

TEST(FigureOutputVisitor, FillRatio) {
    auto group = Group::create(nullptr);
    // An empty range, a minimum area of 1 and a fill ratio of 0.6. The triangle fills 50 / 100 =
    // 0.5 of its box and fails; the square fills 1.0 and passes.
    FigureOutputVisitor visitor(*group, group->begin(), 0, 1, 0.6f);
    shapes::Figure triangle;  // area 50 in a 10 × 10 box
    triangle.mutablePath().moveTo({0.0, 0.0});
    triangle.mutablePath().lineTo({10.0, 0.0});
    triangle.mutablePath().lineTo({0.0, 10.0});
    EXPECT_FALSE(visitor.shouldAccept(triangle));
    shapes::Figure square = testing::rectangle(0, 0, 10, 10);
    EXPECT_TRUE(visitor.shouldAccept(square));
    FigureOutputVisitor noRatio(*group, group->begin(), 0, 1, 0);
    EXPECT_TRUE(noRatio.shouldAccept(triangle));
}

TEST(FigureOutputVisitor, EventsOfAReuse) {
    Scene scene("FI");
    Log log;
    testing::Recorder recorder("G", scene.names, log);
    recorder.listenTo(*scene.group);
    scene.run(0, 2, {3});
    // The reused graphic is cleared, then written; the image leaves.
    EXPECT_EQ(log, (Log{"G changing F1", "G changing F1", "G removing I2 from G"}));
}

}  // namespace
}  // namespace graphics
