#pragma once
// Where things are on Dorvo's screens in a 1024 × 768 window, as a person who knows the application
// finds them, and the few moves every journey makes (past the upsell, into a page, back out).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/journeys/journey_driver.h"
#include "platform/graphics/geometry.h"

class KPXDocument;

namespace journeys::screens {

// The upsell page (its "No Thanks" keeps its distance from the bottom right corner at any size) and
// the organizer.
inline constexpr cg::Point kNoThanks{945, 720};
inline constexpr cg::Point kOrganizerEmptyGrid{500, 500};
// The document tiles of the organizer's first row, left to right.
cg::Point organizerTile(int index);
cg::Rect organizerTileArea(int index);
cg::Point organizerTileTitle(int index);
inline constexpr cg::Point kOrganizerDuplicate{887, 21};
inline constexpr cg::Point kOrganizerDelete{941, 21};
inline constexpr cg::Point kOrganizerNewPage{80, 748};
// The organizer's footer button beside New Page, and the first button (Skyvault) of the import menu's
// popover above it.
inline constexpr cg::Point kOrganizerNewFrom{240, 748};
inline constexpr cg::Point kImportMenuSkyvault{240, 537};
// The panel of the organizer's duplicate and delete modes: cancel, and the button that does it.
inline constexpr cg::Point kPanelCancel{415, 677};
inline constexpr cg::Point kPanelConfirm{606, 677};

// The drawing screen: header and toolbar.
inline constexpr cg::Point kBack{30, 21};
inline constexpr cg::Point kTitle{460, 21};
// The share button at the header's right end, where it stands while no stylus button shows beside it.
inline constexpr cg::Point kShare{995, 21};
inline constexpr cg::Point kDrawTool{35, 100};
inline constexpr cg::Point kEraser{35, 167};
inline constexpr cg::Point kLayers{35, 230};
inline constexpr cg::Point kUndo{35, 295};
inline constexpr cg::Point kRedo{97, 295};
// The drawing-tool menu that slides out of the draw button: four brush slots, then the paint bucket.
inline constexpr cg::Point kMenuPen{115, 100};
inline constexpr cg::Point kMenuPaintBucket{515, 100};
// The colour picker, opened by the brush flyout's colour button in the toolbar: beside the bar it shows its
// palette bar (the five swatches top to bottom, the disclosure button at its foot); widened, its tabs.
inline constexpr cg::Point kColorButton{35, 557};
inline constexpr cg::Point kPickerDisclosure{118, 564};
inline constexpr cg::Point kPaletteSwatch2{122, 343};
inline constexpr cg::Point kThemesTab{478, 565};
// On the Themes tab: the middle of the first (leftmost) theme tile and of the second, the capture button
// under the first.
inline constexpr cg::Point kThemeTile1{229, 380};
inline constexpr cg::Point kThemeTile2{316, 380};
inline constexpr cg::Point kThemeCapture{229, 508};
// The paper, clear of the toolbar (and the redo button that pops out of it) and the header.
inline const cg::Rect kPaper{140, 50, 884, 718};

// Whether the upsell page is on the screen (it shows at launch until it has been dismissed once).
bool upsellShows(JourneyDriver& d);
// The document of the page open on the drawing screen; none while no page is open.
std::shared_ptr<KPXDocument> openDocument();

// From a launch (past the upsell page, while it still shows) to the organizer with the settings panel that
// opens by itself once per version, the usage-data question answered "Don't Allow" when it is asked.
void toTheSettingsPanel(JourneyDriver& d);
// From a launch to the organizer at rest.
void pastTheUpsell(JourneyDriver& d);
// From the first launch into the organizer's first page.
void openTheFirstPage(JourneyDriver& d);
// On an open page: the colour picker opened from the toolbar and widened to its tabs, the Themes tab shown.
void openTheThemesTab(JourneyDriver& d);

// A straight horizontal line of samples, `count` of them.
std::vector<cg::Point> line(cg::Point from, cg::Point to, int count = 30);
std::vector<PenSample> penLine(cg::Point from, cg::Point to, double pressure, int count = 30);
// The outline of a rectangle, drawn in one stroke.
std::vector<cg::Point> outline(const cg::Rect& r, int perSide = 15);
// The paint bucket or a brush chosen from the draw button's menu.
void chooseFromDrawMenu(JourneyDriver& d, cg::Point item);
// After the tablet's pen is first seen: a pen the application has never drawn with connects a few seconds
// later, and the box that tells so fades. Until then the pen draws as the mouse does, without pressure.
void waitForThePenToConnect(JourneyDriver& d);
// The middle of the drawing screen's share button in the window, wherever the header has put it: once a
// pen tablet's pen has been seen, the stylus button takes the right end and share moves left.
cg::Point shareButton(JourneyDriver& d);
// The share menu hangs under the header's share button, and the sheet its Share item opens takes the
// menu's place: their items stand at fixed offsets from the button's middle. The point `offset` from it.
cg::Point belowShare(JourneyDriver& d, cg::Point offset);

// The views of the drawing screen where a person sees them (window coordinates), to check what is on screen
// against what the layout promises: the toolbar's dark column, each of its controls and its flyout's
// captions by name, and the colour picker while it is open.
struct ToolbarOnScreen {
    bool found = false;
    cg::Rect column;
    std::vector<std::pair<std::string, cg::Rect>> controls;
    std::vector<std::pair<std::string, cg::Rect>> captions;  // the text itself, not the label's frame
    std::optional<cg::Rect> colorPicker;
};
ToolbarOnScreen toolbarOnScreen();

// The layers panel while it shows: its add button, and its rows in the table's order (top row first), each
// with where its cell and its reorder grip lie and the middle height of its layer's ink in drawing
// coordinates (NaN for a layer without ink, and for the photo row).
struct LayerRowOnScreen {
    cg::Rect cell;
    std::optional<cg::Rect> grip;
    double inkMiddle = 0;
};
struct LayersPanelOnScreen {
    bool found = false;
    cg::Rect addButton;
    std::vector<LayerRowOnScreen> rows;
};
LayersPanelOnScreen layersPanelOnScreen();

}  // namespace journeys::screens
