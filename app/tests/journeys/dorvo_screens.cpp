#include "app/tests/journeys/dorvo_screens.h"

#include <functional>
#include <memory>

#include "app/Classes/view/nav/header/nav_sketch_header_view.h"
#include "app/tests/journeys/screen_reading.h"
#include "platform/uikit/button.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace journeys::screens {

// The usage-tracking alert's "Don't Allow" button, below the window's middle.
constexpr double kDontAllowBelowMiddle = 65;

// The first row's tiles are kTileStep apart.
constexpr double kTileStep = 170;
cg::Point organizerTile(int index) { return {115.0 + kTileStep * index, 158}; }
cg::Rect organizerTileArea(int index) { return {48.0 + kTileStep * index, 92, 134, 134}; }
cg::Point organizerTileTitle(int index) { return {70.0 + kTileStep * index, 247}; }

bool upsellShows(JourneyDriver& d) { return colourAt(d.screen(), {40, 40})[0] > 200; }

void toTheSettingsPanel(JourneyDriver& d) {
    // "No Thanks" sits at the window's bottom right corner. Once pressed, the page does not come back.
    const cg::Size size = d.screenSize();
    if (upsellShows(d)) d.click({size.width - (1024 - kNoThanks.x), size.height - (768 - kNoThanks.y)}, "no thanks");
    // While nobody chose whether usage data may be sent, the organizer asks first, in a light alert in the
    // window's middle: the user does not allow it.
    const cg::Point middle{size.width / 2, size.height / 2};
    if (colourAt(d.screen(), middle)[0] > 200) d.click({middle.x, middle.y + kDontAllowBelowMiddle}, "don't allow");
}

void pastTheUpsell(JourneyDriver& d) {
    toTheSettingsPanel(d);
    // The settings panel opens by itself once per version; a tap beside it closes it.
    d.click(kOrganizerEmptyGrid, "close the settings panel");
    d.check(isPaper(colourAt(d.screen(), organizerTile(0))), "the organizer shows its first page");
}

void openTheFirstPage(JourneyDriver& d) {
    pastTheUpsell(d);
    d.click(organizerTile(0), "open the first page");
}

void openTheThemesTab(JourneyDriver& d) {
    d.click(kColorButton, "open the colour picker");
    d.click(kPickerDisclosure, "widen the picker");
    d.click(kThemesTab, "the Themes tab");
}

std::vector<cg::Point> line(cg::Point from, cg::Point to, int count) {
    std::vector<cg::Point> points;
    for (int i = 0; i <= count; ++i)
        points.push_back({from.x + (to.x - from.x) * i / count, from.y + (to.y - from.y) * i / count});
    return points;
}

std::vector<PenSample> penLine(cg::Point from, cg::Point to, double pressure, int count) {
    std::vector<PenSample> samples;
    for (const auto& p : line(from, to, count)) samples.push_back({p, pressure});
    return samples;
}

std::vector<cg::Point> outline(const cg::Rect& r, int perSide) {
    const cg::Point corners[] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()},
                                 {r.minX(), r.maxY()}, {r.minX(), r.minY()}};
    std::vector<cg::Point> points;
    for (int side = 0; side < 4; ++side) {
        auto part = line(corners[side], corners[side + 1], perSide);
        points.insert(points.end(), part.begin() + (side == 0 ? 0 : 1), part.end());
    }
    // A little past the start, so the outline closes for certain.
    points.push_back({r.minX() + 10, r.minY()});
    return points;
}

void chooseFromDrawMenu(JourneyDriver& d, cg::Point item) {
    // A tap on the draw button while it is selected (blue) opens its menu; while another tool is in use
    // it first brings back the painting tool.
    const Rgb button = colourAt(d.screen(), {kDrawTool.x - 20, kDrawTool.y});
    if (!(button[2] > 180 && button[0] < 100)) d.click(kDrawTool, "draw tool");
    d.click(kDrawTool, "draw menu");
    d.click(item, "draw menu item");
}

void waitForThePenToConnect(JourneyDriver& d) { d.wait(5); }

cg::Point shareButton(JourneyDriver& d) {
    std::function<std::shared_ptr<NavSketchHeaderView>(const ui::ViewPtr&)> findHeader =
        [&](const ui::ViewPtr& view) -> std::shared_ptr<NavSketchHeaderView> {
        if (!view || view->isHidden()) return nullptr;
        if (auto header = std::dynamic_pointer_cast<NavSketchHeaderView>(view)) return header;
        for (const auto& child : view->subviews())
            if (auto header = findHeader(child)) return header;
        return nullptr;
    };
    for (const auto& window : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen())) {
        auto header = findHeader(window);
        if (!header || !header->shareButton() || header->shareButton()->isHidden()) continue;
        const auto& button = header->shareButton();
        const cg::Rect inWindow = button->convertRectToView(button->bounds(), nullptr);
        const cg::Rect f = window->frame();
        return {f.origin.x + inWindow.midX(), f.origin.y + inWindow.midY()};
    }
    d.check(false, "the drawing screen's header shows a share button");
    return kShare;
}

}  // namespace journeys::screens
