/*
 * Writes PDFs through PDFContext and judges them from outside: pdfinfo reports metadata and page
 * sizes, pdftoppm renders a page whose pixels are then probed. Both tools must be on the PATH.
 * Each successful document goes through create, beginPage, drawing, endPage and close, and is
 * inspected only after close. The last test makes file steps fail on purpose to check that an
 * existing file survives until its replacement is complete.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "platform/graphics/context.h"
#include "platform/graphics/tests/home_path.h"

namespace cg {
namespace {

// Runs the command through the shell and collects its standard output. A pipe that cannot be
// opened yields an empty string, and the exit status is dropped, so callers judge by the output
// alone.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// pdfinfo's "Key: value" lines, values trimmed.
std::map<std::string, std::string> pdfinfo(const std::string& path, const std::string& options = {}) {
    std::map<std::string, std::string> info;
    // Standard error is merged in, so the tool's complaints go through the same parsing. The path
    // sits in single quotes and must not contain one itself.
    std::istringstream lines(run("pdfinfo " + options + " '" + path + "' 2>&1"));
    for (std::string line; std::getline(lines, line);) {
        auto colon = line.find(':');
        if (colon == std::string::npos) {
            // Lines without a colon are strung together under "output", without line breaks.
            info["output"] += line;
            continue;
        }
        std::string value = line.substr(colon + 1);
        // For a value of blanks only, find_first_not_of returns npos and the erase empties the
        // string.
        value.erase(0, value.find_first_not_of(' '));
        // A key that appears twice keeps its last value.
        info[line.substr(0, colon)] = value;
    }
    return info;
}

TEST(PDFContextTest, MediaBoxAndCreatorReachTheFile) {
    std::string path = homePath("export.pdf");
    ns::ErrorPtr error;
    auto pdf = PDFContext::create(path, Rect(0, 0, 100, 50), "Dorvo Test Creator", &error);
    ASSERT_TRUE(pdf) << (error ? error->localizedDescription() : "");
    pdf->beginPage();
    pdf->setRGBFillColor(1, 0, 0, 1);
    pdf->fillRect(Rect(10, 10, 30, 20));
    Path p;
    p.addEllipseInRect(Rect(50, 10, 30, 30));
    // Set before the layer begins, so it applies to the layer as a whole and not to each shape in
    // it.
    pdf->setAlpha(0.5);
    pdf->beginTransparencyLayer();
    pdf->fillPath(p, FillRule::Winding);
    pdf->setRGBFillColor(0, 0, 1, 1);
    pdf->fillRect(Rect(60, 20, 30, 20));
    pdf->endTransparencyLayer();
    pdf->drawText("Dorvo", Rect(0, 0, 100, 20), Font::systemFont(12));
    pdf->endPage();
    // The file is complete only after close, so pdfinfo must not run earlier.
    ASSERT_TRUE(pdf->close(&error));

    auto info = pdfinfo(path);
    EXPECT_EQ(info["Creator"], "Dorvo Test Creator");
    EXPECT_EQ(info["Pages"], "1");
    EXPECT_EQ(info["Page size"], "100 x 50 pts");
    EXPECT_EQ(info.count("Syntax Error"), 0u);
    EXPECT_EQ(info.count("Syntax Warning"), 0u);
}

TEST(PDFContextTest, PagesMayHaveTheirOwnMediaBox) {
    std::string path = homePath("pages.pdf");
    auto pdf = PDFContext::create(path, Rect(0, 0, 200, 100), "creator");
    ASSERT_TRUE(pdf);
    // Without an argument the page takes the media box given to create.
    pdf->beginPage();
    pdf->fillRect(Rect(0, 0, 10, 10));
    pdf->endPage();
    // Only width and height show in the reported size; the origin (10, 20) does not change it.
    Rect second(10, 20, 300, 400);
    pdf->beginPage(&second);
    pdf->fillRect(Rect(10, 20, 10, 10));
    pdf->endPage();
    ASSERT_TRUE(pdf->close());
    // With a page range pdfinfo prints one size per page and pads the page number, hence the run
    // of spaces in the keys below.
    auto info = pdfinfo(path, "-f 1 -l 2");
    EXPECT_EQ(info["Pages"], "2");
    EXPECT_EQ(info["Page    1 size"], "200 x 100 pts");
    EXPECT_EQ(info["Page    2 size"], "300 x 400 pts");
}

TEST(PDFContextTest, DrawingLandsWhereTheMediaBoxSaysWithYUp) {
    std::string path = homePath("placed.pdf");
    // The origin is not zero, so drawing that ignored it would land 10 points right and 20 points
    // up.
    Rect box(10, 20, 100, 50);
    auto pdf = PDFContext::create(path, box, "creator");
    ASSERT_TRUE(pdf);
    pdf->beginPage();
    pdf->setRGBFillColor(0, 0, 0, 1);
    pdf->fillRect(Rect(10, 20, 10, 10));  // the media box's lower-left corner
    // An opaque layer stays vector; one at half alpha is flattened. Both must land in place.
    pdf->beginTransparencyLayer();
    pdf->fillRect(Rect(90, 60, 20, 10));  // top-right corner
    pdf->endTransparencyLayer();
    pdf->setAlpha(0.5);
    pdf->beginTransparencyLayer();
    pdf->fillRect(Rect(50, 35, 20, 20));
    pdf->fillRect(Rect(55, 40, 20, 20));  // overlapping: one even half tone, not darker where they meet
    pdf->endTransparencyLayer();
    pdf->endPage();
    ASSERT_TRUE(pdf->close());
    // Render at 72 dpi to a portable grey map and look at the corners.
    std::string out = homePath("placed");
    // At 72 dpi one point is one pixel, so user (x, y) falls in column x - 10 and row 49 - (y -
    // 20). The tool adds the page number to the output name.
    run("pdftoppm -r 72 -gray '" + path + "' '" + out + "'");
    std::ifstream in(out + "-1.pgm", std::ios::binary);
    ASSERT_TRUE(in) << "pdftoppm produced nothing";
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would
    // swallow pixels whose value happens to be a whitespace character.
    in.get();
    std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is settled before any probe, because grey indexes the bytes with w and does no
    // bounds check.
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 50);
    // Rows count from the top. The cast matters where char is signed: white, 255, would otherwise
    // read as -1.
    auto grey = [&](int x, int row) { return static_cast<unsigned char>(pixels[row * w + x]); };
    EXPECT_LT(grey(5, 45), 50);   // bottom-left: black
    EXPECT_GT(grey(5, 5), 200);   // top-left: white
    EXPECT_GT(grey(95, 45), 200);  // bottom-right: white
    EXPECT_LT(grey(95, 5), 50);    // the opaque layer, top-right
    EXPECT_NEAR(grey(47, 22), 128, 12);  // the half-alpha layer
    // Half-alpha black over white gives about 128; two squares blended one after the other would
    // give about 64 here.
    EXPECT_NEAR(grey(52, 17), 128, 12);  // where its squares overlap
    EXPECT_GT(grey(62, 8), 200);
}

TEST(PDFContextTest, UnwritablePathIsAnError) {
    ns::ErrorPtr error;
    // A missing folder is reported by create already, before anything is drawn.
    EXPECT_FALSE(PDFContext::create(homePath("no/such/folder/x.pdf"), Rect(0, 0, 10, 10), "c", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
}

// A file that cannot be opened reads as an empty string, so a lost file also fails the comparison
// with "old pdf".
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The old file is replaced only by a complete new one: not when creating, not when a write or
// the final rename fails, not when the context is discarded.
TEST(PDFContextTest, TheOldFileStaysUntilTheNewOneIsComplete) {
    const std::string path = homePath("kept.pdf");
    {
        // The temporary stream is closed at the end of the statement, so the old content is on
        // disk before create runs.
        std::ofstream(path, std::ios::binary) << "old pdf";
    }
    auto draw = [&](PDFContext& pdf) {
        pdf.beginPage();
        for (int i = 0; i < 2000; ++i) {
            pdf.setRGBFillColor(i % 7 / 7.0, i % 5 / 5.0, i % 3 / 3.0, 1);
            pdf.fillRect(Rect(i % 97, i % 89, 3 + i % 11, 2 + i % 13));
        }
        pdf.endPage();
    };
    auto pdf = PDFContext::create(path, Rect(0, 0, 100, 100), "c");
    ASSERT_TRUE(pdf);
    EXPECT_EQ(contentsOf(path), "old pdf");
    draw(*pdf);
    pdf->discard();
    EXPECT_EQ(contentsOf(path), "old pdf");

    for (ns::fileops::Op failing : {ns::fileops::Op::Write, ns::fileops::Op::Rename}) {
        // The hook answers ENOSPC for the chosen step and 0 for the others. It refers to the loop
        // variable, so it has to be cleared before the iteration ends.
        ns::FileFaults::setHook([&](ns::fileops::Op step) { return step == failing ? ENOSPC : 0; });
        pdf = PDFContext::create(path, Rect(0, 0, 100, 100), "c");
        ASSERT_TRUE(pdf);
        draw(*pdf);
        ns::ErrorPtr error;
        // Create succeeds even with the hook set; the failure has to surface here, with an error
        // and the old file untouched.
        EXPECT_FALSE(pdf->close(&error));
        ns::FileFaults::clear();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(contentsOf(path), "old pdf");
    }

    pdf = PDFContext::create(path, Rect(0, 0, 100, 100), "c");
    draw(*pdf);
    EXPECT_TRUE(pdf->close());
    // "old pdf" is not a PDF, so a page count of 1 can only come from the new file.
    EXPECT_EQ(pdfinfo(path)["Pages"], "1");
}

}  // namespace
}  // namespace cg
