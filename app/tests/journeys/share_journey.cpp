// Sharing a page: saved as an image to the pictures folder, handed to another program, and sent by
// e-mail as a PDF; what leaves the application is read back as a person's other programs would.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "platform/graphics/context.h"
#include "platform/graphics/pdf_document.h"

namespace journeys {
namespace {

using namespace screens;

// Where the share menu's and the share sheet's items stand from the share button's middle.
constexpr cg::Point kShareMenuShare{-132, 112};
constexpr cg::Point kShareMenuEmail{-132, 162};
constexpr cg::Point kSheetOpenIn{-128, 60};
constexpr cg::Point kSheetSaveToPictures{-132, 111};
// The first program of the "Open In" menu, which opens where the sheet's item was.
constexpr cg::Point kOpenInFirstProgram{-111, 67};
// The message window.
constexpr cg::Point kMessageTo{509, 69};
constexpr cg::Point kMessageSend{991, 21};

RegisteredScript share("share", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.penStroke(penLine({300, 200}, {650, 200}, 0.5), 0, "pen stroke");
    waitForThePenToConnect(d);
    d.mouseDrag(outline({400, 350, 300, 250}), "a shape");

    d.click(shareButton(d), "share button");
    d.click(belowShare(d, kShareMenuEmail), "e-mail");
    d.check(isPaper(colourAt(d.screen(), {500, 400})), "the message window opens");
    d.click(kMessageTo, "the To field");
    d.type("friend@example.com", "type the address");
    d.click(kMessageSend, "send");
    d.wait(1);
    d.check(isInk(colourAt(d.screen(), {475, 200})), "the message window closes on the drawing");

    d.click(shareButton(d), "share button");
    d.click(belowShare(d, kShareMenuShare), "share");
    d.click(belowShare(d, kSheetSaveToPictures), "save to pictures");
    d.wait(1);
    d.click(kBack, "back to the organizer");
});

// "Open In" offers the desktop's default program in a menu; choosing it hands the page over, and the
// share button opens its menu again at the first click.
RegisteredScript openIn("open-in", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.penStroke(penLine({300, 200}, {650, 200}, 0.5), 0, "pen stroke");
    waitForThePenToConnect(d);
    d.click(shareButton(d), "share button");
    d.click(belowShare(d, kShareMenuShare), "share");
    const auto sheet = d.screen();
    d.click(belowShare(d, kSheetOpenIn), "open in another program");
    // The menu comes once the sheet has gone.
    d.wait(2);
    const cg::Point programs = belowShare(d, {-235, 49});
    d.check(differingPixels(sheet, d.screen(), {programs.x, programs.y, 250, 36}) > 100, "the menu of programs shows");
    d.click(belowShare(d, kOpenInFirstProgram), "the default program");
    d.click(shareButton(d), "share button");
    d.check(!isPaper(colourAt(d.screen(), belowShare(d, kShareMenuEmail))), "the share menu opens");
});

class ShareJourney : public JourneyTest {};

TEST_F(ShareJourney, OpenInHandsThePageToTheDefaultProgram) {
    EXPECT_EQ(runApp("open-in", home()).exitCode, 0);
    const auto launched = launchedPrograms(home());
    ASSERT_EQ(launched.size(), 1u);
    ASSERT_EQ(launched.front().size(), 2u);
    EXPECT_EQ(launched.front().front(), "xdg-open");
    EXPECT_TRUE(std::filesystem::exists(launched.front()[1])) << launched.front()[1];
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& folder, const std::string& extension) {
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder, ignored))
        if (e.is_regular_file() && e.path().extension() == extension) found.push_back(e.path());
    return found;
}

// The page drawn as a viewer draws it: the ink on it.
int inkOnPdfPage(const cg::PDFDocument& pdf) {
    const cg::Size size = pdf.pageSize(0);
    const auto width = static_cast<std::size_t>(size.width), height = static_cast<std::size_t>(size.height);
    auto context = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBAPremultiplied);
    if (!context) return -1;
    context->setFillColor(cg::Color::gray(1));
    context->fillRect({0, 0, size.width, size.height});
    pdf.drawPage(*context, 0, {0, 0, size.width, size.height});
    return inkIn(context->makeImage(), {0, 0, size.width, size.height});
}

TEST_F(ShareJourney, SaveImageAndEmailAPdf) {
    ASSERT_EQ(runApp("share", home()).exitCode, 0);

    // The picture saved to the pictures folder shows the drawing.
    std::vector<std::filesystem::path> pictures = filesUnder(home() / "Pictures", ".png");
    for (auto& p : filesUnder(home() / "Pictures", ".jpg")) pictures.push_back(p);
    ASSERT_EQ(pictures.size(), 1u);
    auto picture = cg::Image::fromFile(pictures.front().string());
    ASSERT_TRUE(picture);
    EXPECT_GT(inkIn(picture, {0, 0, double(picture->width()), double(picture->height())}), 500);

    // The message waits in the outbox with the page as a PDF that a viewer opens: one page, the
    // page's shape, ink on it.
    const auto messages = filesUnder(home() / "Mail" / "Outbox", ".eml");
    ASSERT_EQ(messages.size(), 1u);
    const std::string message = readAll(messages.front());
    EXPECT_NE(message.find("friend@example.com"), std::string::npos);
    EXPECT_NE(message.find("Untitled 1.pdf"), std::string::npos);
    const auto pdfs = filesUnder(home() / "Mail" / "Outbox", ".pdf");
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string bytes = readAll(pdfs.front());
    auto pdf = cg::PDFDocument::fromData(ns::Data(bytes.begin(), bytes.end()));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageCount(), 1u);
    const cg::Size page = pdf->pageSize(0);
    EXPECT_GT(page.width, 100);
    EXPECT_GT(page.height, 100);
    EXPECT_GT(inkOnPdfPage(*pdf), 200);

    // The mail program was handed the message: the address, the PDF attached.
    const auto launched = launchedPrograms(home());
    ASSERT_EQ(launched.size(), 1u);
    const auto mail = launched.front();
    ASSERT_EQ(mail.front(), "xdg-email");
    EXPECT_TRUE(std::any_of(mail.begin(), mail.end(),
                            [](const std::string& a) { return a.find("friend@example.com") != std::string::npos; }));
    auto attach = std::find(mail.begin(), mail.end(), "--attach");
    ASSERT_NE(attach, mail.end());
    ASSERT_NE(attach + 1, mail.end());
    EXPECT_EQ(std::filesystem::path(*(attach + 1)).filename(), "Untitled 1.pdf");
    EXPECT_TRUE(std::filesystem::exists(*(attach + 1)));
}

}  // namespace
}  // namespace journeys
