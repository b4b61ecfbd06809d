// The drawing screen at the window sizes of a small laptop and a large monitor: the header's buttons and
// the toolbar's controls down to its last one lie inside the window and answer a click; every control and
// caption of the toolbar stays on its dark column, and the colour picker opens beside the column, under none
// of them.

#include <gtest/gtest.h>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

// The toolbar's dark column along the window's left edge, where no control's white glyph lies: its top
// and its bottom end; the end is the window's height when it reaches the window's foot.
struct ToolbarSpan {
    double top = 0, end = 0;
};
ToolbarSpan toolbarSpan(const cg::ImagePtr& screen, double height) {
    ToolbarSpan span{height, height};
    double y = 50;
    while (y < height && isPaper(colourAt(screen, {2, y}))) ++y;
    span.top = y;
    while (y < height && !isPaper(colourAt(screen, {2, y}))) ++y;
    span.end = y;
    return span;
}

bool inside(const cg::Rect& r, const cg::Rect& column) {
    return r.minX() >= column.minX() - 0.5 && r.maxX() <= column.maxX() + 0.5 && r.minY() >= column.minY() - 0.5 &&
           r.maxY() <= column.maxY() + 0.5;
}

bool apart(const cg::Rect& a, const cg::Rect& b) {
    const cg::Rect common = a.intersection(b);
    return common.isNull() || common.isEmpty();
}

// On an open page: the toolbar's controls and captions on its column, inside the window; then the colour
// picker opened from the flyout's colour button, clear of every control, and closed again.
void checkTheToolbarsColumn(JourneyDriver& d) {
    const cg::Size size = d.screenSize();
    const ToolbarOnScreen toolbar = toolbarOnScreen();
    if (!d.check(toolbar.found && toolbar.controls.size() == 9, "the toolbar shows its six controls and three settings"))
        return;
    d.check(toolbar.column.minY() >= 44 && toolbar.column.maxY() <= size.height + 0.5, "the column lies inside the window");
    for (const auto& [name, frame] : toolbar.controls) d.check(inside(frame, toolbar.column), name + " stays in the column");
    for (const auto& [text, frame] : toolbar.captions) d.check(inside(frame, toolbar.column), "the caption " + text + " stays on the column");
    const cg::Rect colour = toolbar.controls.back().second;
    d.click({colour.midX(), colour.midY()}, "the colour button");
    const ToolbarOnScreen open = toolbarOnScreen();
    if (!d.check(open.colorPicker.has_value(), "the colour picker opens")) return;
    d.check(open.colorPicker->minX() >= open.column.maxX() - 0.5, "the picker opens beside the column");
    for (const auto& [name, frame] : open.controls) d.check(apart(frame, *open.colorPicker), name + " lies clear of the picker");
    d.click({colour.midX(), colour.midY()}, "the colour button again");
    d.check(!toolbarOnScreen().colorPicker.has_value(), "the colour picker closes");
}

RegisteredScript toolbarColumn("toolbar-column", [](JourneyDriver& d) {
    openTheFirstPage(d);
    checkTheToolbarsColumn(d);
});

RegisteredScript everyControl("every-toolbar-control", [](JourneyDriver& d) {
    const cg::Size size = d.screenSize();
    openTheFirstPage(d);
    checkTheToolbarsColumn(d);
    const auto page = d.screen();
    d.check(isPaper(colourAt(page, {size.width / 2, size.height / 2})), "the page opens");
    // The header's share button sits at the right end of the header.
    const cg::Point share = shareButton(d);
    d.click(share, "share button");
    d.check(differingPixels(page, d.screen(), {size.width - 330, 44, 330, 230}) > 1000, "the share menu opens");
    d.click(share, "share button again");
    // The toolbar ends inside the window (in a small one its column may reach the window's foot), and
    // its last control, folding the toolbar, answers: a toolbar running off the window would put another
    // control there.
    const auto before = d.screen();
    const ToolbarSpan toolbar = toolbarSpan(before, size.height);
    const cg::Point last{35, toolbar.end - 41};
    d.click(last, "the toolbar's last control");
    d.check(differingPixels(before, d.screen(), {0, toolbar.top, 70, toolbar.end - toolbar.top - 60}) > 2000,
            "the toolbar folds");
    // Folded, it leaves a small tab at the window's edge, which unfolds it.
    const ToolbarSpan tab = toolbarSpan(d.screen(), size.height);
    d.check(tab.end - tab.top < 80, "a small tab stands for the folded toolbar");
    d.click({8, (tab.top + tab.end) / 2}, "unfold the toolbar");
    d.check(toolbarSpan(d.screen(), size.height).top == toolbar.top, "the toolbar is back");
    // Every control above it answers too: the eraser, the layers, the draw tool, where the column shows them.
    for (const auto& [name, frame] : toolbarOnScreen().controls) {
        if (name != "eraser" && name != "layers" && name != "draw tool") continue;
        const auto shown = d.screen();
        d.click({frame.midX(), frame.midY()}, "the " + name + " button");
        d.check(differingPixels(shown, d.screen(), {0, 44, size.width, size.height - 44}) > 200,
                "the " + name + " button answers");
    }
});

class WindowSizeJourney : public JourneyTest {};

TEST_F(WindowSizeJourney, EveryToolbarControlAt800x600) {
    EXPECT_EQ(runApp("every-toolbar-control", home(), {800, 600}).exitCode, 0);
}

TEST_F(WindowSizeJourney, EveryToolbarControlAt1920x1080) {
    EXPECT_EQ(runApp("every-toolbar-control", home(), {1920, 1080}).exitCode, 0);
}

// The heights about which the column once left its controls floating over the drawing.
TEST_F(WindowSizeJourney, TheToolbarsColumnAt1280x700) { EXPECT_EQ(runApp("toolbar-column", home(), {1280, 700}).exitCode, 0); }

TEST_F(WindowSizeJourney, TheToolbarsColumnAt1280x720) { EXPECT_EQ(runApp("toolbar-column", home(), {1280, 720}).exitCode, 0); }

TEST_F(WindowSizeJourney, TheToolbarsColumnAt1024x768) { EXPECT_EQ(runApp("toolbar-column", home(), {1024, 768}).exitCode, 0); }

}  // namespace
}  // namespace journeys
