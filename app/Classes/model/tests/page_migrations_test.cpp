/*
 * Checks how older page data becomes a current package and how a page is exported. One migration
 * works inside a package, turning artwork.xml into artwork.fxg or rewriting an outdated drawing
 * file. The other builds a package from a record of the legacy store and must leave whole files
 * wherever it is interrupted. The tests lay out the files by hand, run the migration and compare
 * names, bytes and inodes. The export tests compare a turned PDF with one drawn directly and check
 * the size of an image.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/page_xml_parser_generator.h"
#include "app/Classes/model/tests/package_files.h"
#include "app/Classes/model/tests/page_test_drawings.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "testing/crash_sweep.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/tests/pixel_probe.h"

using package_testing::freshFolder;
using package_testing::listFiles;
using package_testing::readText;
using package_testing::writeText;

namespace {

const char* kLegacyDrawing =
    "<group><group><fill><color r=\"1\" a=\"1\"/><pts>0 0 5 0 5 5</pts></fill></group></group>";

// An inode that stays the same shows that a file was left alone, and not replaced by a copy with
// equal bytes.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

// A drawing file of the given version.
void writeDrawing(const std::string& path, const std::string& version) {
    auto drawing = page_testing::drawingWithLayers(3);
    page_testing::addFigure(*page_testing::layerAt(*drawing, 2));
    drawing->saveAsFXG(path, 0);
    // saveAsFXG writes the current version, so the older file is made by replacing that attribute
    // in the text. An empty version leaves the attribute in place with an empty value. When the
    // current version changes, this string and the one in the table test must change with it.
    std::string text = readText(path);
    const std::string current = "dorvo:version=\"1.0.1\"";
    const auto at = text.find(current);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, current.size(), "dorvo:version=\"" + version + "\"");
    writeText(path, text);
}

void writeView(const std::string& folder, const char* transform) {
    writeText(folder + "/page.xml",
              std::string("<page><editState><viewTransform>") + transform + "</viewTransform></editState></page>");
}

TEST(PageMigrationTest, LegacyDrawingIsConverted) {
    const std::string folder = freshFolder("page");
    writeText(folder + "/artwork.xml", kLegacyDrawing);
    ns::ErrorPtr error;
    // The result tells whether the package was changed. A drawing that cannot be read and a
    // package with nothing to do both give false.
    EXPECT_TRUE(PageInstance::migratePageArtworkToFXG(folder, &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(listFiles(folder), std::set<std::string>{"artwork.fxg"});
    // Loads the new file apart from any page, to show that it is a drawing that can be read and
    // not just a renamed legacy file.
    artwork::Artwork drawing(artwork::Artwork::undoPolicyPerLayer);
    drawing.loadFromFXG(folder + "/artwork.fxg");
    EXPECT_EQ(drawing.layers().numChildren(), 2u);
}

TEST(PageMigrationTest, BrokenLegacyDrawingLeavesThePackageAsItWas) {
    const std::string folder = freshFolder("page");
    writeText(folder + "/artwork.xml", "<group><unclosed>");
    EXPECT_FALSE(PageInstance::migratePageArtworkToFXG(folder, nullptr));
    // The legacy file may go only once its conversion has succeeded, and no half-made artwork.fxg
    // may stay beside it.
    EXPECT_EQ(listFiles(folder), std::set<std::string>{"artwork.xml"});
}

// Two rules meet here. A legacy file beside artwork.fxg is deleted and the newer drawing kept as
// it is. A drawing older than 1.0.1 is rewritten only if the view is turned by a quarter. An empty
// version counts as older, and 1.2 as newer.
TEST(PageMigrationTest, DrawingFileTable) {
    struct Case {
        const char* what;
        const char* view;  // null: no page.xml
        const char* version;
        bool withLegacy;
        // The expected result of the migration. It is also true when only the legacy file was
        // removed, so it can differ from rewritten.
        bool changed;
        bool rewritten;
    } cases[] = {
        {"upright, both files", "1 0 0 1 0 0", "1.0.0", true, true, false},
        {"no page.xml, both files", nullptr, "1.0.0", true, true, false},
        {"quarter turn, 1.0.0", "0 1 -1 0 0 0", "1.0.0", false, true, true},
        {"quarter turn, no version", "0 1 -1 0 0 0", "", false, true, true},
        {"quarter turn, 1.0.1", "0 1 -1 0 0 0", "1.0.1", false, false, false},
        {"quarter turn, 1.2", "0 1 -1 0 0 0", "1.2", false, false, false},
        {"upright, 1.0.0", "1 0 0 1 0 0", "1.0.0", false, false, false},
    };
    for (const auto& c : cases) {
        const std::string folder = freshFolder("page");
        writeDrawing(folder + "/artwork.fxg", c.version);
        if (c.view) writeView(folder, c.view);
        if (c.withLegacy) writeText(folder + "/artwork.xml", kLegacyDrawing);
        const std::string before = readText(folder + "/artwork.fxg");
        // Taken before the migration, because a rewrite that gave the same bytes would show only
        // in the inode.
        const ino_t inode = inodeOf(folder + "/artwork.fxg");
        ns::ErrorPtr error;
        EXPECT_EQ(PageInstance::migratePageArtworkToFXG(folder, &error), c.changed) << c.what;
        EXPECT_EQ(error, nullptr);
        EXPECT_FALSE(listFiles(folder).count("artwork.xml")) << c.what;
        for (const auto& name : listFiles(folder)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << c.what;
        const std::string after = readText(folder + "/artwork.fxg");
        if (c.rewritten) {
            EXPECT_NE(inodeOf(folder + "/artwork.fxg"), inode) << c.what;
            EXPECT_EQ(artwork::Artwork::parseVersionFromFXG(folder + "/artwork.fxg"), "1.0.1") << c.what;
        } else {
            EXPECT_EQ(after, before) << c.what;
            EXPECT_EQ(inodeOf(folder + "/artwork.fxg"), inode) << c.what;
        }
    }
}

TEST(PageMigrationTest, NoDrawingFileChangesNothing) {
    const std::string folder = freshFolder("page");
    writeView(folder, "0 1 -1 0 0 0");
    EXPECT_FALSE(PageInstance::migratePageArtworkToFXG(folder, nullptr));
    EXPECT_EQ(listFiles(folder), std::set<std::string>{"page.xml"});
}

TEST(PageMigrationTest, StoreRecordBecomesAPackage) {
    const std::string folder = freshFolder("store");
    const std::string package = folder + "/Page 1.sketch";
    writeText(package + "/0001.xml", kLegacyDrawing);
    const std::vector<KPXColorValuePtr> colors = {KPXColorValue::colorWithRedGreenBlue(1, 0.5f, 0)};
    // The title and the folder give the package path, "Page 1.sketch". The null stands for the
    // missing thumbnail, so no thumbnail.png appears in the list below.
    PageInstance::migratePageData("Page 1", folder, std::string("0001.xml"), nullptr, colors, 2,
                                  {0, 1, -1, 0, 7, 8});
    EXPECT_EQ(listFiles(package), (std::set<std::string>{"artwork.xml", "colortheme.tse", "page.xml"}));
    // The drawing is taken over byte for byte under the name artwork.xml. Turning it into
    // artwork.fxg is left to the other migration.
    EXPECT_EQ(readText(package + "/artwork.xml"), kLegacyDrawing);
    EXPECT_EQ(readText(package + "/colortheme.tse").size(), 50u);
    PageXMLParserGenerator reader;
    reader.parse(KPXXMLDocumentParser::parseFileAtPath(package + "/page.xml"));
    EXPECT_EQ(reader.activeLayerIndex(), 2);
    EXPECT_EQ(reader.viewTransform(), (cg::AffineTransform{0, 1, -1, 0, 7, 8}));
    ASSERT_TRUE(reader.colors());
    EXPECT_EQ(reader.colors()->size(), 1u);

    ns::ErrorPtr error;
    // Opens the result as a page, to show that the written page.xml is also accepted there and not
    // only by the reader above.
    auto page = PageInstance::fetchPageAtPath(package, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(page->editState()->viewTransform(), (cg::AffineTransform{0, 1, -1, 0, 7, 8}));
}

// A legacy page written out on a disk that fails at any call, or by a run that ends at any call: the first
// failure is returned, no file of the package is ever cut short (each is its old self, absent, or whole),
// the drawing is never lost, and a later run writes the package whole.
TEST(PageMigrationTest, StoreRecordWrittenOutFailingOrEndingAtAnyCall) {
    const std::string folder = freshFolder("store");
    const std::string package = folder + "/Page 1.sketch";
    const std::vector<KPXColorValuePtr> colors = {KPXColorValue::colorWithRedGreenBlue(1, 0.5f, 0)};
    // A real image, so that thumbnail.png is one of the files that can be cut short.
    auto thumbnail = page_testing::drawingWithLayers(2)->newThumbnailImage(geom::Affinity<float>::identity(), 64, 64);
    // Used for the failing run and for the repeat after it, so both get the same input. It returns
    // null when everything was written.
    auto writeOut = [&] {
        return PageInstance::migratePageData("Page 1", folder, std::string("0001.xml"), thumbnail, colors, 2,
                                             {0, 1, -1, 0, 7, 8});
    };
    // Each run needs the package as the legacy store left it, with nothing but 0001.xml, since an
    // earlier run may have renamed or added files.
    auto prepare = [&] {
        std::filesystem::remove_all(package);
        writeText(package + "/0001.xml", kLegacyDrawing);
    };
    // Every file there is whole, and the drawing is under one of its two names.
    auto expectWhole = [&] {
        const auto files = listFiles(package);
        // Exactly one of the two names may exist. None means that the drawing is lost, and both
        // would mean a copy instead of a move.
        EXPECT_TRUE(files.count("0001.xml") + files.count("artwork.xml") == 1) << "the drawing is lost";
        for (const char* drawing : {"0001.xml", "artwork.xml"}) {
            if (files.count(drawing)) {
                EXPECT_EQ(readText(package + "/" + drawing), kLegacyDrawing);
            }
        }
        // page.xml, the thumbnail and the swatch file may be absent after an interrupted run, but
        // one that is there must be readable to its end.
        if (files.count("page.xml")) {
            EXPECT_NE(KPXXMLDocumentParser::parseFileAtPath(package + "/page.xml"), nullptr);
        }
        if (files.count("thumbnail.png")) {
            EXPECT_NE(cg::Image::fromFile(package + "/thumbnail.png"), nullptr);
        }
        if (files.count("colortheme.tse")) {
            EXPECT_EQ(readText(package + "/colortheme.tse").size(), 50u);
        }
    };
    auto expectComplete = [&] {
        // The repeat may find the drawing already under artwork.xml and 0001.xml gone. It must
        // take that as done and not as an error.
        EXPECT_EQ(writeOut(), nullptr);
        // (A file being written when a run ended stays behind under its hidden temporary name.)
        auto files = listFiles(package);
        std::erase_if(files, [](const std::string& name) { return name.front() == '.'; });
        EXPECT_EQ(files, (std::set<std::string>{"artwork.xml", "colortheme.tse", "page.xml", "thumbnail.png"}));
        expectWhole();
    };
    for (int error : {ENOSPC, EIO}) {
        // The success of a run is read from the returned error, so the check can tell a run that
        // reported the failure from one that got through despite it.
        dorvo::testing::failureSweep(error, true, prepare, [&] { return writeOut() == nullptr; },
                                     [&](std::size_t n, bool succeeded) {
                                         SCOPED_TRACE("errno " + std::to_string(error) + " at call " + std::to_string(n));
                                         expectWhole();
                                         // A write that failed leaves nothing of itself behind.
                                         for (const auto& name : listFiles(package)) EXPECT_NE(name.front(), '.') << name;
                                         // Only a run that reported an error is repeated here. One
                                         // that succeeded has already passed the check for whole
                                         // files.
                                         if (!succeeded) expectComplete();
                                     });
    }
    // The result is dropped because a run that ends midway returns nothing. Hidden temporary files
    // are allowed here, unlike after a failure, since an ended process cannot clean up after
    // itself.
    dorvo::testing::crashSweep(prepare, [&] { (void)writeOut(); }, [&](std::size_t n, bool) {
        SCOPED_TRACE("ended at call " + std::to_string(n));
        expectWhole();
        expectComplete();
    });
}

// The drawing's name comes from the legacy store: only a plain name of a file in the package is used.
TEST(PageMigrationTest, AStoredDrawingNameNeverReachesOutOfThePackage) {
    // Seen from the package, "../outside.xml" and "sub/../../outside.xml" both lead to the file
    // placed beside it. The others go further up, are absolute, or name a folder.
    for (const char* name : {"../outside.xml", "../../outside.xml", "/tmp/outside.xml", "sub/../../outside.xml",
                             "..", "."}) {
        SCOPED_TRACE(name);
        const std::string folder = freshFolder("store");
        const std::string package = folder + "/Page.sketch";
        writeText(folder + "/outside.xml", kLegacyDrawing);
        PageInstance::migratePageData("Page", folder, std::string(name), nullptr, std::nullopt, -1,
                                      cg::AffineTransform::identity());
        EXPECT_EQ(readText(folder + "/outside.xml"), kLegacyDrawing) << "a file outside the package moved";
        // A refused name does not stop the migration: page.xml is still written. Without colours,
        // thumbnail and drawing there is nothing else to put in the package.
        EXPECT_EQ(listFiles(package), (std::set<std::string>{"page.xml"}));
    }
}

TEST(PageExportTest, PdfIsTurnedLikeTheViewButNeitherScaledNorMoved) {
    const std::string folder = freshFolder("page");
    auto page = PageInstance::fetchPageAtPath(folder, nullptr);
    // A page without a drawing is not an error: the export returns null and writes no file. A
    // caller that needs the file must check that it exists.
    EXPECT_EQ(page->exportToPDF(folder + "/none.pdf", {}), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder + "/none.pdf"));

    auto drawing = page_testing::drawingWithLayers(3);
    page_testing::addFigure(*page_testing::layerAt(*drawing, 2));  // 10 by 5
    page->contents()->setArtwork(std::move(drawing));
    // The view is a quarter turn scaled by 2 and moved by (10, 20). Only the turn may show in the
    // PDF.
    ASSERT_EQ(page->exportToPDF(folder + "/page.pdf", {0, 2, -2, 0, 10, 20}), nullptr);
    // The expected matrix has no scale and no offset, and its turn has the opposite sign to the
    // view's: -1 and 1 where the view has 2 and -2.
    page->contents()->artwork()->createPDF(geom::Affinity<float>(0, -1, 1, 0, 0, 0), folder + "/expected.pdf", "test");
    const auto info = renderer::testing::pdfinfo(folder + "/page.pdf");
    page->contents()->artwork()->createPDF(geom::Affinity<float>(1, 0, 0, 1, 0, 0), folder + "/upright.pdf", "test");
    // The drawing is wider than high: only a turned page is higher than wide.
    EXPECT_NE(info.at("Page size"), renderer::testing::pdfinfo(folder + "/upright.pdf").at("Page size"));
    // Equal page sizes rule out the scale. The pixel comparison below also catches a drawing that
    // was moved or turned the other way.
    EXPECT_EQ(info.at("Page size"), renderer::testing::pdfinfo(folder + "/expected.pdf").at("Page size"));
    auto produced = renderer::testing::rasterisePDF(folder + "/page.pdf");
    auto expected = renderer::testing::rasterisePDF(folder + "/expected.pdf");
    ASSERT_TRUE(produced && expected);
    // The sizes are asserted first, because the loop reads both images by the bounds of the
    // expected one.
    ASSERT_EQ(produced->width(), expected->width());
    ASSERT_EQ(produced->height(), expected->height());
    for (std::size_t y = 0; y < expected->height(); ++y) {
        for (std::size_t x = 0; x < expected->width(); ++x) EXPECT_EQ(produced->pixel(x, y), expected->pixel(x, y));
    }
}

TEST(PageExportTest, ImageNeedsADrawing) {
    auto page = PageInstance::fetchPageAtPath(freshFolder("page"), nullptr);
    cg::ImagePtr image;
    // As with the PDF, a missing drawing gives no error. The image stays null, so callers must
    // test it as well as the error.
    EXPECT_EQ(page->createImage(&image, 40, 30, 2), nullptr);
    EXPECT_EQ(image, nullptr);
    // Opening gives the page a drawing even though the folder holds none, and that is enough for
    // an image.
    ASSERT_EQ(page->contents()->open(), nullptr);
    EXPECT_EQ(page->createImage(&image, 40, 30, 2), nullptr);
    ASSERT_TRUE(image);
    // The size is given in points and multiplied by the scale: 40 by 30 at 2 gives 80 by 60
    // pixels.
    EXPECT_EQ(image->width(), 80u);
    EXPECT_EQ(image->height(), 60u);
}

}  // namespace
