/*
 * Checks the pictures an Artwork hands out: plain images, thumbnails and PDF files. The tests draw
 * the Page fixture or a drawing of their own, export it through Artwork, and probe single pixels
 * or read back the PDF's page size and creator. Probe rows count upwards, so a larger y lies
 * nearer the top. Exports must also leave the changed flag alone, and a failed one must leave the
 * earlier file as it was; those failures come partly from a hook in ns::FileFaults, which stays
 * set until cleared.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/paths.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"

#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/tests/pixel_probe.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

namespace artwork {
namespace {

using namespace renderer::testing;

// Reads in binary so that two exports compare byte for byte. A file that cannot be opened gives an
// empty string, which is why the failure test first asserts the size of what it read.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::shared_ptr<graphics::FigureGraphic> filledRect(float x0, float y0, float x1, float y1,
                                                    const geom::Vector<4, float>& colour) {
    shapes::Figure f;
    auto& p = f.mutablePath();
    p.moveTo({x0, y0});
    p.lineTo({x1, y0});
    p.lineTo({x1, y1});
    p.lineTo({x0, y1});
    f.mutablePaint().makeFill(colour);
    auto g = graphics::FigureGraphic::create(nullptr);
    g->setFigure(f);
    return g;
}

// A page: the photo (top half red, bottom half blue, 200 x 200) centred in the image layer, a green
// square in the drawing layer, and a hidden layer above that would cover everything.
struct Page {
    Artwork artwork{Artwork::undoPolicyPerLayer};
    Page() {
        const shapes::Image photo = shapes::IOSUIImageProvider::createFromFile(writePicture("photo.png", 200, 200, kRed, kBlue));
        // The picture starts with a corner at the origin and is 200 units a side, so moving it by
        // -100 on both axes makes it span -100 to 100.
        artwork.layers().image()->setLayerImage(photo, geom::Affinity<float>::translation(-100, -100));
        artwork.layers().lastLayer()->addChild(*filledRect(50, 50, 90, 90, {0.0, 1.0, 0.0, 1.0}));
        // This layer is opaque black and 600 units wide: if its hidden state were ignored, the
        // colour probes would fail and the PDF page would measure 600 points, not 200.
        auto hidden = artwork.createLayer();
        hidden->addChild(*filledRect(-300, -300, 300, 300, {0.0, 0.0, 0.0, 1.0}));
        hidden->setVisible(false);
        artwork.layers().addChild(*hidden);
        artwork.setChanged(false);
    }
};

TEST(ArtworkImagesTest, ImageShowsTheVisibleLayersUprightAroundTheCentre) {
    Page page;
    auto image = page.artwork.newImage(geom::Affinity<float>::identity(), 300, 300, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 300u);
    // The origin falls on pixel (150, 150), so (150, 200) is the drawing's (0, 50) in the red half
    // and (220, 220) is (70, 70) in the green square. The last probe, (10, 10), is (-140, -140),
    // beyond the photo.
    EXPECT_TRUE(near(probe(*image, 150, 200), kRed));
    EXPECT_TRUE(near(probe(*image, 150, 100), kBlue));
    EXPECT_TRUE(near(probe(*image, 220, 220), kGreen));
    EXPECT_TRUE(near(probe(*image, 10, 10), kWhite));
    EXPECT_FALSE(page.artwork.changed());
}

TEST(ArtworkImagesTest, ThumbnailSizes) {
    Page page;
    struct Case {
        unsigned long canvas, thumbnail;
    };
    for (const Case& c : {Case{768, 768}, Case{768, 384}, Case{768, 96}}) {
        auto thumb = page.artwork.newThumbnailImage(geom::Affinity<float>::identity(), c.canvas, c.thumbnail);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->width(), c.thumbnail);
        EXPECT_EQ(thumb->height(), c.thumbnail);
        // The probes keep their place in the drawing at each size: a thumbnail of 96 gives mid 48
        // and off 6, and 6 pixels at one eighth scale are again 48 units, well inside the photo's
        // 100.
        const std::size_t mid = c.thumbnail / 2, off = c.thumbnail / 16;  // 48 units at 768
        EXPECT_TRUE(near(probe(*thumb, mid, mid + off), kRed, 8)) << c.thumbnail;
        EXPECT_TRUE(near(probe(*thumb, mid, mid - off), kBlue, 8)) << c.thumbnail;
    }
    auto blank = Artwork::newEmptyThumbnailImage(768);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->width(), 768u);
    EXPECT_TRUE(near(probe(*blank, 384, 384), kWhite, 0));
}

TEST(ArtworkImagesTest, PdfPageHoldsTheVisibleDrawingWithTheCreator) {
    Page page;
    const std::string path = homePath("page.pdf");
    page.artwork.createPDF(geom::Affinity<float>::identity(), path, "Dorvo Sketch");
    auto info = pdfinfo(path);
    EXPECT_EQ(info["Page size"], "200 x 200 pts");  // the photo; the hidden layer does not count
    EXPECT_EQ(info["Creator"], "Dorvo Sketch");
    cg::ImagePtr raster = rasterisePDF(path);
    ASSERT_TRUE(raster);
    EXPECT_TRUE(near(probe(*raster, 100, 150), kRed, 8));
    EXPECT_TRUE(near(probe(*raster, 100, 50), kBlue, 8));
    EXPECT_TRUE(near(probe(*raster, 170, 170), kGreen, 8)) << describe(probe(*raster, 170, 170));
    EXPECT_FALSE(page.artwork.changed());
}

TEST(ArtworkImagesTest, PdfOfAnEmptyArtworkIsTheWholeDrawingSpace) {
    Artwork artwork(Artwork::undoPolicyPerLayer);
    const std::string path = homePath("blank.pdf");
    artwork.createPDF(geom::Affinity<float>(1, 0, 0, -1, 0, 0), path, "Dorvo");
    EXPECT_EQ(pdfinfo(path)["Page size"], "3600 x 3600 pts");
}

// JPEG would turn a 4 x 3 red into (90, 94, 0): a lossless picture stays lossless in the PDF.
TEST(ArtworkImagesTest, PdfKeepsSmallPicturesExact) {
    Artwork artwork(Artwork::undoPolicyPerLayer);
    const Rgba orange{255, 128, 0, 255};
    const shapes::Image picture =
        shapes::IOSUIImageProvider::createFromFile(writePicture("small.png", 4, 4, kRed, orange));
    artwork.layers().image()->setLayerImage(picture, geom::Affinity<float>(10, 0, 0, 10, 0, 0));
    const std::string path = homePath("small.pdf");
    artwork.createPDF(geom::Affinity<float>::identity(), path, "Dorvo");
    EXPECT_EQ(pdfinfo(path)["Page size"], "40 x 40 pts");
    cg::ImagePtr raster = rasterisePDF(path);
    ASSERT_TRUE(raster);
    EXPECT_TRUE(near(probe(*raster, 20, 30), kRed, 2)) << describe(probe(*raster, 20, 30));
    EXPECT_TRUE(near(probe(*raster, 20, 10), orange, 2)) << describe(probe(*raster, 20, 10));
}

// A picture of noise, so that the PDF is many pieces long.
std::string writeNoise(const std::string& name, std::size_t size) {
    std::vector<std::uint8_t> bytes(size * size * 4);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A linear congruential step modulo 2^32 from a fixed seed, so each run gets the same
        // picture. The top byte is taken because the low bits of such a sequence repeat quickly.
        state = state * 1664525u + 1013904223u;
        // Each fourth byte is alpha and stays 255, so any colour bytes are valid as premultiplied.
        bytes[i] = (i % 4 == 3) ? 255 : std::uint8_t(state >> 24);
    }
    cg::ImagePtr image = cg::Image::fromPixels(bytes.data(), size, size, size * 4, cg::PixelFormat::RGBAPremultiplied);
    const std::string path = homePath(name);
    ns::writeFileAtomically(path, *image->pngData());
    return path;
}

TEST(ArtworkImagesTest, AFailedPdfExportReportsAndKeepsTheOldFile) {
    Artwork artwork(Artwork::undoPolicyPerLayer);
    artwork.layers().image()->setLayerImage(shapes::IOSUIImageProvider::createFromFile(writeNoise("noise.png", 128)),
                                            geom::Affinity<float>::identity());
    const std::string folder = ns::paths::makeUniqueDirectory("pdf") + "/";
    const std::string path = folder + "page.pdf";
    artwork.createPDF(geom::Affinity<float>::identity(), path, "Dorvo");
    const std::string before = readBytes(path);
    // 128 x 128 pixels of three colour bytes are 49152, exactly 48 * 1024. Noise hardly
    // compresses, so a larger file shows that the picture is really in it.
    ASSERT_GT(before.size(), 48u * 1024);

    // Under a regular file: nothing can be made there.
    EXPECT_THROW(artwork.createPDF(geom::Affinity<float>::identity(), path + "/inner.pdf", "Dorvo"), base::Fault);

    // Writes that fail part-way: the first piece is written, the next fails.
    int writes = 0;
    ns::FileFaults::setHook([&](ns::fileops::Op step) {
        // Only write steps are counted, as && stops before the increment for other steps. The
        // first write makes the count 1 and passes; from the second on each reports a full disk.
        return step == ns::fileops::Op::Write && ++writes > 1 ? ENOSPC : 0;
    });
    try {
        artwork.createPDF(geom::Affinity<float>::identity(), path, "Dorvo");
        ADD_FAILURE() << "a failed export was reported as success";
    } catch (const base::Fault& fault) {
        ASSERT_TRUE(fault.error());
        EXPECT_EQ(fault.error()->domain(), ns::NSCocoaErrorDomain);
    }
    // And when the final rename fails.
    ns::FileFaults::setHook([](ns::fileops::Op step) {
        return step == ns::fileops::Op::Rename ? EIO : 0;
    });
    EXPECT_THROW(artwork.createPDF(geom::Affinity<float>::identity(), path, "Dorvo"), base::Fault);
    ns::FileFaults::clear();
    EXPECT_GT(writes, 1);
    EXPECT_EQ(readBytes(path), before);
    // Nothing is left beside it.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
    // The folder is this test's own, so the one file is page.pdf, and a temporary file left by a
    // failed export would make the count 2 or more.
    EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace artwork
