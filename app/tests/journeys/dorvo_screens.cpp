/*
 * Turns places on the application's screens into points and rectangles that a journey can tap or
 * check, and carries out the taps that several journeys share. Two kinds of lookup sit side by
 * side: fixed coordinates for a 1024 × 768 window, and searches through the live view tree for the
 * toolbar, the layers panel and the share button. The moves build on each other, from launch to
 * settings panel, to the organizer at rest, to the first page, so a journey calls just the last
 * one it needs. Nothing is remembered between calls; each reads the screen or the views afresh.
 */
#include "app/tests/journeys/dorvo_screens.h"

#include <functional>
#include <limits>
#include <memory>

#include "app/Classes/model/model.h"
#include "app/Classes/view/nav/flyouts/nav_settings_brush.h"
#include "app/Classes/view/nav/header/nav_sketch_header_view.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_row_data.h"
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"
#include "app/Classes/view/nav/layers/layers_panel_table_view.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/tests/journeys/kept_pages.h"
#include "app/Classes/view/nav/toolbar/nav_pan_move_button.h"
#include "app/Classes/view/nav/toolbar/nav_undo_redo_button.h"
#include "app/Classes/view/nav/drawing_tools/nav_drawing_tool_button.h"
#include "platform/graphics/text.h"
#include "platform/uikit/label.h"
#include "app/tests/journeys/screen_reading.h"
#include "framework/Classes/model/kpx_document.h"
#include "platform/uikit/button.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace journeys::screens {

std::shared_ptr<KPXDocument> openDocument() {
    auto model = Model::instance();
    // Null comes back in three cases: no model, no document being edited, or a document of another
    // type, which the cast turns into null.
    return model ? std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited()) : nullptr;
}

// The usage-tracking alert's "Don't Allow" button, below the window's middle.
constexpr double kDontAllowBelowMiddle = 65;

// The first row's tiles are kTileStep apart.
constexpr double kTileStep = 170;
// Index counts from 0, so tile 1 has its middle at x = 115 + 170 = 285 and its area starts at x =
// 218.
cg::Point organizerTile(int index) { return {115.0 + kTileStep * index, 158}; }
cg::Rect organizerTileArea(int index) { return {48.0 + kTileStep * index, 92, 134, 134}; }
cg::Point organizerTileTitle(int index) { return {70.0 + kTileStep * index, 247}; }

// One pixel near the top left corner decides: a red channel above 200 counts as the upsell page,
// so anything else that bright there would too.
bool upsellShows(JourneyDriver& d) { return colourAt(d.screen(), {40, 40})[0] > 200; }

void toTheSettingsPanel(JourneyDriver& d) {
    // "No Thanks" sits at the window's bottom right corner. Once pressed, the page does not come back.
    const cg::Size size = d.screenSize();
    // The offsets are taken from the bottom right corner, 79 points left and 48 up, so a 1280 ×
    // 800 window is tapped at (1201, 752).
    if (upsellShows(d)) d.click({size.width - (1024 - kNoThanks.x), size.height - (768 - kNoThanks.y)}, "no thanks");
    // While nobody chose whether usage data may be sent, the organizer asks first, in a light alert in the
    // window's middle: the user does not allow it.
    const cg::Point middle{size.width / 2, size.height / 2};
    // The screen is captured again here, because the tap above may have changed what lies in the
    // middle. In a 1024 × 768 window the tap lands at (512, 449).
    if (colourAt(d.screen(), middle)[0] > 200) d.click({middle.x, middle.y + kDontAllowBelowMiddle}, "don't allow");
}

void pastTheUpsell(JourneyDriver& d) {
    toTheSettingsPanel(d);
    // The settings panel opens by itself once per version; a tap beside it closes it.
    d.click(kOrganizerEmptyGrid, "close the settings panel");
    // The pixel tested is the middle of the first tile, so the first page must have no ink there
    // for this check to pass.
    d.check(isPaper(colourAt(d.screen(), organizerTile(0))), "the organizer shows its first page");
}

void openTheFirstPage(JourneyDriver& d) {
    pastTheUpsell(d);
    d.click(organizerTile(0), "open the first page");
}

// The order matters: each tap aims at something that the tap before it brought into place.
void openTheThemesTab(JourneyDriver& d) {
    d.click(kColorButton, "open the colour picker");
    d.click(kPickerDisclosure, "widen the picker");
    d.click(kThemesTab, "the Themes tab");
}

// Both ends are included, so `count` is the number of steps and the result holds one point more: x
// from 0 to 30 with a count of 3 gives 0, 10, 20, 30. The count must be at least 1, since it is
// the divisor.
std::vector<cg::Point> line(cg::Point from, cg::Point to, int count) {
    std::vector<cg::Point> points;
    for (int i = 0; i <= count; ++i)
        points.push_back({from.x + (to.x - from.x) * i / count, from.y + (to.y - from.y) * i / count});
    return points;
}

// Each sample carries the same pressure; the points are those of line(), both ends included.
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
        // Each later side drops its first point, which equals the last one of the side before.
        // With 15 per side that makes 16 + 3 × 15 = 61 points, and the closing one below makes 62.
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
    // The colour is read 20 points left of the button's middle. When the button is already blue
    // this tap is skipped, as it would open the menu by itself and the next tap would then meet an
    // open menu.
    if (!(button[2] > 180 && button[0] < 100)) d.click(kDrawTool, "draw tool");
    d.click(kDrawTool, "draw menu");
    d.click(item, "draw menu item");
}

// A fixed wait that does not look at the screen.
void waitForThePenToConnect(JourneyDriver& d) { d.wait(5); }

namespace {

// The first shown view of a kind in a window.
template <class Kind>
std::shared_ptr<Kind> findShown(const ui::ViewPtr& view) {
    // A hidden view ends the search for its whole subtree, so a shown child of a hidden parent is
    // not found. The search goes depth first, and a view is tested before its children.
    if (!view || view->isHidden()) return nullptr;
    if (auto found = std::dynamic_pointer_cast<Kind>(view)) return found;
    for (const auto& child : view->subviews())
        if (auto found = findShown<Kind>(child)) return found;
    return nullptr;
}

// Where a view lies in the screen's coordinates, which are the journey's window coordinates.
cg::Rect onScreen(const ui::View& view) {
    // Converting to a null view gives window coordinates; the window's own origin is added below.
    // A view outside any window keeps the converted rectangle as it is.
    const cg::Rect r = view.convertRectToView(view.bounds(), nullptr);
    auto window = view.window();
    return window ? r.offsetBy(window->frame().origin.x, window->frame().origin.y) : r;
}

}  // namespace

ToolbarOnScreen toolbarOnScreen() {
    ToolbarOnScreen seen;
    for (const auto& window : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen())) {
        auto toolbar = findShown<NavMainView>(window);
        if (!toolbar) continue;
        seen.found = true;
        seen.column = onScreen(*toolbar->menuBackground());
        const std::pair<const char*, ui::ViewPtr> controls[] = {
            {"draw tool", toolbar->drawingToolButton()}, {"eraser", toolbar->eraseButton()},
            {"layers", toolbar->layersButton()},         {"undo and redo", toolbar->undoRedoButton()},
            {"pan and move", toolbar->panMoveButton()},  {"fold", toolbar->closeNavButton()}};
        // Hidden controls are left out, so a missing name tells the caller that the control is not
        // shown.
        for (const auto& [name, view] : controls)
            if (view && !view->isHidden()) seen.controls.push_back({name, onScreen(*view)});
        // The flyout counts as shown by its alpha, so its sliders and captions are listed even
        // while it is still partly transparent.
        if (auto brush = toolbar->navSettingsBrush(); brush && brush->alpha() > 0) {
            const std::pair<const char*, ui::ViewPtr> settings[] = {{"size", brush->sizeTouchSlider()},
                                                                    {"opacity", brush->opacityTouchSlider()},
                                                                    {"colour", brush->colorTouchSlider()}};
            for (const auto& [name, view] : settings)
                if (view) seen.controls.push_back({name, onScreen(*view)});
            for (const auto& caption : {brush->sizeLabel(), brush->opacityLabel(), brush->colorLabel()}) {
                if (!caption) continue;
                const cg::Rect f = onScreen(*caption);
                // The ratio of shown width to own width carries any scaling over to the measured
                // text. A label 100 wide shown at 50 gives 0.5, so text measuring 60 takes 30 on
                // screen and starts 15 left of the label's middle, which supposes centred text.
                const double k = f.width() / caption->bounds().width();
                const double text = cg::measureText(caption->text(), caption->font()).width * k;
                seen.captions.push_back({caption->text(), {f.midX() - text / 2, f.minY(), text, f.height()}});
            }
        }
        if (auto picker = toolbar->colorPicker(); picker && picker->isShowing() && !picker->isHidden())
            seen.colorPicker = onScreen(*picker);
        break;
    }
    return seen;
}

LayersPanelOnScreen layersPanelOnScreen() {
    LayersPanelOnScreen seen;
    for (const auto& window : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen())) {
        auto panel = findShown<LayersPanel>(window);
        // Being in the tree unhidden is not enough: the panel must also report itself displayed.
        if (!panel || !panel->displayed()) continue;
        auto table = panel->tableView();
        auto header = panel->tableHeader();
        if (!table || !header) continue;
        seen.found = true;
        if (const auto& add = header->outlets().addLayerButton) seen.addButton = onScreen(*add);
        const auto& rows = panel->panelRows();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            LayerRowOnScreen row;
            // NaN marks a row without a known ink height; it compares false with any number, so
            // such a row cannot pass an ordering check by accident.
            row.inkMiddle = std::numeric_limits<double>::quiet_NaN();
            // A row for which the table gives no cell is still added, with an empty rectangle, so
            // that positions in the result match the panel's rows.
            if (auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRowInSection(static_cast<int>(r), 0))) {
                row.cell = onScreen(*cell);
                if (cell->isShowingReorderControl()) row.grip = onScreen(*cell->reorderControl());
            }
            // The last row is the photo row and gets no ink height: of three rows, only 0 and 1
            // are measured.
            if (r + 1 < rows.size() && rows[r]->layer()) row.inkMiddle = inkMiddleOf(*rows[r]->layer());
            seen.rows.push_back(row);
        }
        break;
    }
    return seen;
}

cg::Point shareButton(JourneyDriver& d) {
    for (const auto& window : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen())) {
        auto header = findShown<NavSketchHeaderView>(window);
        if (!header || !header->shareButton() || header->shareButton()->isHidden()) continue;
        const auto& button = header->shareButton();
        const cg::Rect inWindow = button->convertRectToView(button->bounds(), nullptr);
        const cg::Rect f = window->frame();
        return {f.origin.x + inWindow.midX(), f.origin.y + inWindow.midY()};
    }
    // The failed check records the missing button; the fixed position is returned so that the
    // caller still has a point to use.
    d.check(false, "the drawing screen's header shows a share button");
    return kShare;
}

// The button is looked up on every call, so the point follows it when the header moves it.
cg::Point belowShare(JourneyDriver& d, cg::Point offset) {
    const cg::Point share = shareButton(d);
    return {share.x + offset.x, share.y + offset.y};
}

}  // namespace journeys::screens
