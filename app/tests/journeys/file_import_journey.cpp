// Importing from the file import menu: "Select photo" on the drawing screen, the Photo Library, a picture
// of the pictures folder chosen, and the page's photo layer shows it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "platform/graphics/context.h"

namespace journeys {
namespace {

using namespace screens;

// The layers panel's photo row of a page with one drawing layer.
constexpr cg::Point kSelectPhotoRow{170, 713};
// The import menu's popover above that row: its Photo Library button (second of four).
constexpr cg::Point kPhotoLibraryButton{189, 521};
constexpr cg::Point kPhotoLibraryButtonGround{85, 510};
// The white ground of the menu beside its title.
constexpr cg::Point kMenuTitleGround{250, 424};
// The right edge of the open layers panel.
constexpr cg::Point kLayersPanelEdge{367, 700};
// The image picker's popover in its place: the pictures folder's loose picture, after its album.
constexpr cg::Point kOrangeTile{214, 287};

// The picture the test puts in the pictures folder: one bright orange all over.
constexpr int kOrange[3] = {250, 130, 20};
bool isOrange(const Rgb& c) { return near(c, {kOrange[0], kOrange[1], kOrange[2]}, 40); }

void writePicture(const std::filesystem::path& file, int width, int height, const int rgb[3]) {
    auto context = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBAPremultiplied);
    context->setFillColor(cg::Color::rgb(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0));
    context->fillRect({0, 0, double(width), double(height)});
    std::filesystem::create_directories(file.parent_path());
    const auto data = context->makeImage()->pngData();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
}

int orangeIn(const cg::ImagePtr& screen, const cg::Rect& area) {
    int count = 0;
    for (double y = area.minY(); y < area.maxY(); y += 4)
        for (double x = area.minX(); x < area.maxX(); x += 4) count += isOrange(colourAt(screen, {x, y}));
    return count;
}

bool layersPanelShows(const cg::ImagePtr& screen) { return !isPaper(colourAt(screen, kLayersPanelEdge)); }

RegisteredScript selectPhoto("select-photo", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.check(orangeIn(d.screen(), kPaper) == 0, "the new page has no photo");

    // Left by a tap outside, the menu closes and the drawing screen hears that nothing was picked.
    d.click(kLayers, "layers panel");
    d.click(kSelectPhotoRow, "select photo");
    auto shown = d.screen();
    d.check(isPaper(colourAt(shown, kMenuTitleGround)) && !isPaper(colourAt(shown, kPhotoLibraryButtonGround)),
            "the import menu shows its buttons");
    d.check(layersPanelShows(shown), "the layers panel is still up under the menu");
    d.click({700, 300}, "tap outside the menu");
    shown = d.screen();
    d.check(isPaper(colourAt(shown, kPhotoLibraryButtonGround)), "the menu is gone");
    d.check(!layersPanelShows(shown), "the drawing screen heard the cancel and put its layers panel away");
    d.check(orangeIn(shown, kPaper) == 0, "nothing was placed");

    d.click(kLayers, "layers panel again");
    d.click(kSelectPhotoRow, "select photo again");
    d.click(kPhotoLibraryButton, "photo library");
    shown = d.screen();
    d.check(isOrange(colourAt(shown, kOrangeTile)), "the picker shows the pictures folder's picture");
    d.click(kOrangeTile, "the orange picture");
    d.waitForIdle();
    shown = d.screen();
    d.check(orangeIn(shown, {200, 100, 700, 600}) > 15000, "the photo layer shows the picked picture");
    d.check(isOrange(colourAt(shown, kPhotoLibraryButtonGround)) && isOrange(colourAt(shown, kMenuTitleGround)),
            "menu and picker are gone");
});

class FileImportJourney : public JourneyTest {};

TEST_F(FileImportJourney, SelectPhotoFromThePhotoLibraryFillsThePhotoLayer) {
    const int blue[3] = {30, 60, 200};
    writePicture(home() / "Pictures" / "orange.png", 600, 400, kOrange);
    writePicture(home() / "Pictures" / "Trips" / "sea.png", 300, 200, blue);
    EXPECT_EQ(runApp("select-photo", home()).exitCode, 0);
}

}  // namespace
}  // namespace journeys
