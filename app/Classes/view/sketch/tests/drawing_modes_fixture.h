#pragma once
// The editing view with the drawing, erasing and filling parts installed (the slots are put back as
// they were afterwards), a brush selected, and helpers that read what a gesture left on the page.

#include <algorithm>
#include <string>

#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/sketch/behaviors/sketch_editing_draw_behavior.h"
#include "app/Classes/view/sketch/sketch_drawing_parts.h"
#include "app/Classes/view/sketch/tests/sketch_view_fixture.h"

class DrawingModesTest : public SketchViewTest {
protected:
    void SetUp() override {
        savedSlots();
        installSketchDrawingParts();
        SketchEditingDrawBehavior::resetStrokeCountForTesting();
        SketchViewTest::SetUp();
        chooseTool("brush1");
    }
    void TearDown() override {
        host.runUntilIdle();
        SketchViewTest::TearDown();
        restoreSlots();
    }

    int count(const std::string& event) const {
        return int(std::count(delegate->events.begin(), delegate->events.end(), event));
    }
    std::size_t childrenOf(int index) { return layer(index).numChildren(); }
    // As the toolbar chooses a tool: the last painting tool follows.
    void chooseTool(const std::string& tool) {
        ToolSelectedCommand::performWithToolSelected(tool);
        host.runUntilIdle();
    }
    // A few display frames: a stroke's commit waits for the next refresh.
    void settle() {
        host.step(0.1);
        host.runUntilIdle();
    }
    // A one-finger drag through the view, with time for the stroke's commit.
    void drawLine(cg::Point from, cg::Point to, int steps = 20) {
        host.drag(window, from, to, steps, 0.4);
        settle();
    }
    // The darkest channel value of the window's pixel.
    int darkness(const cg::Image& image, cg::Point p) {
        const auto px = image.pixel(std::size_t(p.x), std::size_t(p.y));
        return 255 - std::min({int(px[0]), int(px[1]), int(px[2])});
    }

private:
    void savedSlots() {
        drawBehavior_ = SketchEditingParts::makeDrawBehavior;
        fillBehavior_ = SketchEditingParts::makeFillBehavior;
        drawMode_ = SketchEditingParts::makeDrawMode;
        eraseMode_ = SketchEditingParts::makeEraseMode;
        bucketMode_ = SketchEditingParts::makeBucketMode;
    }
    void restoreSlots() {
        SketchEditingParts::makeDrawBehavior = drawBehavior_;
        SketchEditingParts::makeFillBehavior = fillBehavior_;
        SketchEditingParts::makeDrawMode = drawMode_;
        SketchEditingParts::makeEraseMode = eraseMode_;
        SketchEditingParts::makeBucketMode = bucketMode_;
    }
    SketchEditingParts::DrawBehaviorMaker drawBehavior_;
    SketchEditingParts::FillBehaviorMaker fillBehavior_;
    SketchEditingParts::DrawerModeMaker drawMode_;
    SketchEditingParts::DrawerModeMaker eraseMode_;
    SketchEditingParts::FillerModeMaker bucketMode_;
};
