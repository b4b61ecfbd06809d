// The organizer: pages renamed in the drawing screen's header and in the organizer (a name taken by another
// page, in other letters, refused with an alert), added, duplicated and deleted; after a quit and a relaunch
// every page, title and drawing is as it was left.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/kept_pages.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

const cg::Rect kHeaderTitle{300, 6, 330, 30};
const cg::Rect kOrganizerGrid{0, 50, 1024, 620};

cg::Rect tileTitleArea(int index) {
    const cg::Point p = organizerTileTitle(index);
    return {p.x - 30, p.y - 10, 150, 20};
}

// Replaces a title being edited (the caret at its end) with another.
void retitle(JourneyDriver& d, cg::Point title, int oldLength, const std::string& newTitle) {
    d.click(title, "edit the title");
    d.pressBackspace(oldLength);
    d.type(newTitle, "type the title");
    d.pressReturn();
}

RegisteredScript organizer("organizer", [](JourneyDriver& d) {
    pastTheUpsell(d);

    // The first page: two strokes, renamed in the header.
    d.click(organizerTile(0), "open the first page");
    d.penStroke(penLine({200, 200}, {650, 200}, 0.5), 0, "pen stroke");
    d.mouseDrag(line({250, 300}, {600, 600}), "mouse stroke");
    const auto untitled = d.screen();
    retitle(d, kTitle, 10, "Harbour");
    d.check(differingPixels(untitled, d.screen(), kHeaderTitle) > 30, "the header shows the new title");
    d.keepPicture("harbour");
    d.click(kBack, "back to the organizer");

    // A new page with a shape of its own, renamed in the organizer.
    d.click(kOrganizerNewPage, "new page");
    d.check(isPaper(colourAt(d.screen(), {600, 400})), "the new page opens");
    // With the pen: once the tablet's pen is connected, the mouse draws beside it as a finger does beside a
    // pressure pen, at the pen's resting pressure, too thin to show in a tile.
    std::vector<PenSample> shape;
    for (const cg::Point& p : outline({400, 300, 250, 200})) shape.push_back({p, 0.6});
    d.penStroke(shape, 0, "a shape on the second page");
    d.keepPicture("second");
    d.click(kBack, "back to the organizer");
    d.check(inkIn(d.screen(), organizerTileArea(0)) > 10, "the new page's tile comes first, with its drawing");
    d.check(inkIn(d.screen(), organizerTileArea(1)) > 10, "the first page's tile follows, with its drawing");
    const auto beforeRename = d.screen();
    retitle(d, organizerTileTitle(0), 10, "Quay");
    d.check(differingPixels(beforeRename, d.screen(), tileTitleArea(0)) > 20, "the tile shows its new title");

    // The other page's title in other letters is refused, and an alert in the window's middle says why; Return
    // answers it, the title is still being edited, and a free name then ends the edit.
    const cg::Size size = d.screenSize();
    const cg::Point middle{size.width / 2, size.height / 2};
    d.check(colourAt(d.screen(), middle)[0] < 100, "no alert before");
    retitle(d, organizerTileTitle(0), 4, "harbour");
    d.check(colourAt(d.screen(), middle)[0] > 200, "the refused name's alert shows");
    d.pressReturn();
    d.check(colourAt(d.screen(), middle)[0] < 100, "Return answers the alert");
    d.pressBackspace(7);
    d.type("Quay", "type a free title");
    d.pressReturn();
    d.check(colourAt(d.screen(), middle)[0] < 100, "no alert for a free title");
    d.check(differingPixels(beforeRename, d.screen(), tileTitleArea(0)) > 20, "the tile keeps its title");
    d.click(kOrganizerEmptyGrid, "a tap on the empty grid");
    d.check(inkIn(d.screen(), organizerTileArea(0)) > 10, "the organizer is still there");

    // A third, blank page, deleted again.
    d.click(kOrganizerNewPage, "another new page");
    d.click(kBack, "back to the organizer");
    d.check(inkIn(d.screen(), organizerTileArea(2)) > 10, "three tiles");
    d.click(kOrganizerDelete, "delete");
    d.click(organizerTile(0), "choose the blank page");
    d.click(kPanelConfirm, "delete it");
    d.waitForIdle();
    d.picture("after the delete");
    const auto afterDelete = d.screen();
    d.check(inkIn(afterDelete, organizerTileArea(0)) > 10 && inkIn(afterDelete, organizerTileArea(1)) > 10,
            "the two drawn pages are left");
    d.check(!isPaper(colourAt(afterDelete, organizerTile(2))), "the deleted page's tile is gone");
    d.keepPicture("organizer");
});

RegisteredScript organizerRelaunched("organizer-relaunched", [](JourneyDriver& d) {
    pastTheUpsell(d);
    const auto organizerNow = d.screen();
    d.check(differingPixels(d.keptPicture("organizer"), organizerNow, kOrganizerGrid) < 150,
            "the organizer shows the same pages, titles and thumbnails");
    d.click(organizerTile(1), "open Harbour");
    const auto harbour = d.screen();
    const auto keptHarbour = d.keptPicture("harbour");
    d.check(differingPixels(keptHarbour, harbour, kPaper) < 100, "Harbour's drawing is as it was");
    d.check(differingPixels(keptHarbour, harbour, kHeaderTitle) < 20, "Harbour's title is as it was");
    d.click(kBack, "back to the organizer");
    d.click(organizerTile(0), "open Quay");
    d.check(differingPixels(d.keptPicture("second"), d.screen(), kPaper) < 100, "Quay's drawing is as it was");
    d.click(kBack, "back to the organizer");
});

RegisteredScript duplicate("duplicate", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.penStroke(penLine({200, 200}, {650, 200}, 0.5), 0, "pen stroke");
    d.click(kBack, "back to the organizer");
    d.click(kOrganizerDuplicate, "duplicate");
    d.click(organizerTile(0), "choose the page");
    d.click(kPanelConfirm, "duplicate it");
    d.wait(2);
    const auto after = d.screen();
    d.check(!isPaper(colourAt(after, {600, 400})) && colourAt(after, {600, 400})[0] > 20,
            "the organizer comes back");
    d.check(inkIn(after, organizerTileArea(0)) > 10 && inkIn(after, organizerTileArea(1)) > 10,
            "the page and its copy, both with the drawing");
    d.keepPicture("organizer");
});

class OrganizerJourney : public JourneyTest {};

// The drawings' shapes, wider than high by how they were drawn: Harbour's strokes span 450 × 400
// points, Quay's outline 250 × 200 (the page's scale is the same for both).
std::vector<double> aspects(const std::vector<KeptDrawing>& drawings) {
    std::vector<double> a;
    for (const auto& d : drawings) a.push_back(d.height > 0 ? d.width / d.height : 0);
    std::sort(a.begin(), a.end());
    return a;
}

TEST_F(OrganizerJourney, RenameAddDeleteQuitAndRelaunch) {
    ASSERT_EQ(runApp("organizer", home()).exitCode, 0);
    // After the quit: the two pages under their titles, each drawing loading in the drawing core.
    EXPECT_EQ(keptPageNames(home()), (std::set<std::string>{"Harbour.dorvo", "Quay.dorvo"}));
    int unreadable = 0;
    const auto drawings = aspects(keptDrawings(home(), &unreadable));
    EXPECT_EQ(unreadable, 0);
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_NEAR(drawings[0], 450.0 / 400, 0.12);
    EXPECT_NEAR(drawings[1], 250.0 / 200, 0.12);
    EXPECT_EQ(runApp("organizer-relaunched", home()).exitCode, 0);
}

TEST_F(OrganizerJourney, DuplicateBringsTheOrganizerBackAndKeepsBoth) {
    ASSERT_EQ(runApp("duplicate", home()).exitCode, 0);
    EXPECT_EQ(runApp("organizer-relaunched-after-duplicate", home()).exitCode, 0);
}

RegisteredScript duplicateRelaunched("organizer-relaunched-after-duplicate", [](JourneyDriver& d) {
    pastTheUpsell(d);
    d.check(differingPixels(d.keptPicture("organizer"), d.screen(), kOrganizerGrid) < 150,
            "both pages are there after a relaunch");
});

}  // namespace
}  // namespace journeys
