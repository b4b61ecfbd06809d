/*
 * Loads pictures and PDF pages through Image and checks the provider behind each one: who shares
 * it, what size it reports, how a stored photo is turned upright and how a failed load is raised.
 * The helpers make the inputs: a JPEG is drawn, given an orientation tag and written to disk,
 * while a PDF is drawn to disk and read back as bytes. Both go under the directory named by
 * DORVO_HOME, so that variable must be set before the tests run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/graphics/context.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/image_read_fault.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_cg_pdf_image_provider.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

namespace shapes {
namespace {

// A one-page PDF of 300 x 150 points made with the platform's PDF context.
ns::Data onePagePDF() {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const std::string path = std::string(std::getenv("DORVO_HOME")) + "/one-page.pdf";
    auto pdf = cg::PDFContext::create(path, cg::Rect(0, 0, 300, 150), "test");
    pdf->beginPage();
    pdf->setRGBFillColor(0, 0, 1, 1);
    pdf->fillRect(cg::Rect(10, 10, 100, 50));
    pdf->endPage();
    // The bytes are read back just below, so the document has to be finished and written out
    // first.
    pdf->close();
    std::ifstream in(path, std::ios::binary);
    // The braces matter: with round brackets this would declare a function instead of reading the
    // stream.
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ns::Data(bytes.begin(), bytes.end());
}

std::string homePath(const std::string& name) { return std::string(std::getenv("DORVO_HOME")) + "/" + name; }

// The stream is flushed and closed when it goes out of scope, so the file is complete by the time
// a caller loads it.
void writeFile(const std::string& path, const ns::Data& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

ns::Data jpegOfSize(std::size_t width, std::size_t height) {
    auto context = cg::BitmapContext::create(width, height, cg::PixelFormat::XRGB);
    context->setRGBFillColor(0.3, 0.5, 0.7, 1);
    context->fillRect(cg::Rect(0, 0, double(width), double(height)));
    return *context->makeImage()->jpegData(0.8);
}

// The JPEG with an EXIF block holding only the orientation tag.
ns::Data withExifOrientation(const ns::Data& jpeg, std::uint8_t orientation) {
    const ns::Data exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                           orientation, 0, 0, 0, 0, 0, 0, 0};
    // A JPEG segment's length counts its own two bytes but not the marker: 32 bytes of EXIF give
    // 34, stored high byte first as 0x00, 0x22.
    const std::size_t length = exif.size() + 2;
    // The new segment goes straight after the two-byte start marker, which has to stay first. The
    // rest of the picture follows from byte 2, so the input needs at least those two bytes.
    ns::Data out = {jpeg[0], jpeg[1], 0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length & 0xFF)};
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

std::string writeJpeg(const std::string& name, std::size_t width, std::size_t height, std::uint8_t exif) {
    const std::string path = homePath(name);
    writeFile(path, withExifOrientation(jpegOfSize(width, height), exif));
    return path;
}

TEST(Image, EmptyImageHasNoProvider) {
    Image image;
    EXPECT_EQ(image.provider(), nullptr);
}

// Copying an Image copies the reference to its provider, while each load makes a new provider even
// for the same path; nothing is looked up by file name.
TEST(Image, CopiesShareOneProviderAndFilesGetTheirOwn) {
    const std::string path = writeJpeg("photo.jpg", 30, 20, 1);
    Image a = Image::createFromFile(path);
    Image b = Image::createFromFile(path);
    Image c = a;
    ASSERT_NE(a.provider(), nullptr);
    EXPECT_EQ(c.provider(), a.provider());
    EXPECT_NE(b.provider(), a.provider());
    EXPECT_NE(b.provider()->uid(), a.provider()->uid());
    // Exact only because b is loaded right after a: another provider made between the two would
    // take the next uid.
    EXPECT_EQ(b.provider()->uid(), a.provider()->uid() + 1);
    EXPECT_EQ(a.width(), 30.0f);
    EXPECT_EQ(a.height(), 20.0f);
    EXPECT_EQ(a.provider()->path(), path);
}

// The visitor's overloads tell the two kinds apart without a cast, each counting its own calls.
TEST(Image, VisitorReachesTheProviderKind) {
    struct Kinds : ImageProvider::Visitor {
        int pdf = 0, picture = 0;
        void visitProvider(IOSCGPDFImageProvider&) override { ++pdf; }
        void visitProvider(IOSUIImageProvider&) override { ++picture; }
    } kinds;
    Image picture = Image::createFromFile(writeJpeg("p.jpg", 4, 4, 1));
    // The size given here differs on purpose from the page's 300 x 150: the image must report 612,
    // while the document still reports its own page size.
    Image pdf(new IOSCGPDFImageProvider(onePagePDF(), 612, 792, "page.pdf"));
    picture.provider()->visit(kinds);
    pdf.provider()->visit(kinds);
    EXPECT_EQ(kinds.picture, 1);
    EXPECT_EQ(kinds.pdf, 1);
    EXPECT_EQ(pdf.width(), 612.0f);
    EXPECT_EQ(pdf.provider()->path(), "page.pdf");
    // An unchecked cast, resting on pdf having been built from this very type above.
    auto& provider = static_cast<IOSCGPDFImageProvider&>(*pdf.provider());
    auto document = provider.acquirePDF();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1u);
    EXPECT_NEAR(document->pageSize(0).width, 300, 0.01);
    EXPECT_EQ(provider.acquirePDF(), document);  // made once, then kept

    // Bytes that are no PDF give no document, and a provider at the page's own size.
    EXPECT_FALSE(IOSCGPDFImageProvider(ns::Data{'%', 'P', 'D', 'F'}, 1, 1).acquirePDF());
    EXPECT_FALSE(IOSCGPDFImageProvider::withFirstPageSize(ns::Data{'x'}));
    // Here the size comes from the first page instead of from the caller, hence 300 x 150.
    auto sized = IOSCGPDFImageProvider::withFirstPageSize(onePagePDF(), "p.pdf");
    ASSERT_TRUE(sized);
    EXPECT_NEAR(sized->width(), 300, 0.01);
    EXPECT_NEAR(sized->height(), 150, 0.01);
}

// The shifts in the table come from the upright size. Tag 8 turns the stored 30 x 20 into 20 x 30
// and shifts x by the new width, 20; tag 6 shifts y by the new height, 30.
TEST(Image, OrientationTransformUsesTheUprightSize) {
    struct Case {
        std::uint8_t exif;
        geom::Affinity<float> expected;
    } cases[] = {
        {1, geom::Affinity<float>(1, 0, 0, 1, 0, 0)},    // up
        {3, geom::Affinity<float>(-1, 0, 0, -1, 30, 20)},  // down
        {8, geom::Affinity<float>(0, -1, 1, 0, 20, 0)},   // left: upright 20 × 30
        {6, geom::Affinity<float>(0, 1, -1, 0, 0, 30)},   // right
        {2, geom::Affinity<float>(1, 0, 0, 1, 0, 0)},    // mirrored ones stay as stored
        {5, geom::Affinity<float>(1, 0, 0, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        // The tag goes into the file name, so every case loads a file of its own.
        Image image = Image::createFromFile(writeJpeg("o" + std::to_string(c.exif) + ".jpg", 30, 20, c.exif));
        auto& provider = static_cast<IOSUIImageProvider&>(*image.provider());
        // The stored size, whatever the orientation.
        EXPECT_EQ(provider.width(), 30.0f) << int(c.exif);
        EXPECT_EQ(provider.height(), 20.0f) << int(c.exif);
        EXPECT_EQ(IOSUIImageProvider::orientationTransform(provider.image()), c.expected) << int(c.exif);
    }
    // Without a picture there is nothing to turn, so a null one gives the identity.
    EXPECT_EQ(IOSUIImageProvider::orientationTransform(nullptr), geom::Affinity<float>::identity());
}

TEST(Image, OrientationTransformPutsTheStoredGridUpright) {
    Image image = Image::createFromFile(writeJpeg("right.jpg", 30, 20, 6));
    auto& provider = static_cast<IOSUIImageProvider&>(*image.provider());
    const geom::Affinity<float> m = IOSUIImageProvider::orientationTransform(provider.image());
    // Box takes x0, x1, y0, y1, so this is 30 wide and 20 high. With tag 6 the new x is the old y,
    // 0 to 20, and the new y is 30 - x, 0 to 30; a wrong shift would move the box off the origin.
    const geom::Box<float> upright = m.transform(geom::Box<float>(0, 30, 0, 20));
    EXPECT_EQ(upright, geom::Box<float>(0, 20, 0, 30));
}

// Two ways to fail must look alike to the caller: no file at all, and a file whose name says JPEG
// but whose content is plain text.
TEST(Image, UnreadableFilesRaiseAFaultOfTheirOwn) {
    const std::string text = homePath("notes.jpg");
    writeFile(text, ns::Data{'n', 'o', 't', 'e'});
    for (const std::string& path : {homePath("missing.png"), text}) {
        try {
            Image::createFromFile(path);
            // Reached only if the load threw nothing, which would otherwise pass unnoticed.
            ADD_FAILURE() << path << " loaded";
        } catch (const ImageReadFault& fault) {
            EXPECT_EQ(fault.path(), path);
            EXPECT_STREQ(fault.what(), "The image could not be read.");
            // The fault must survive the change into an error object: same message, its own code,
            // and the platform's error kept underneath as the cause.
            const ns::ErrorPtr error = base::NSErrorWithException(fault);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), base::kSketchErrorDomain);
            EXPECT_EQ(error->code(), kUnreadableImageErrorCode);
            EXPECT_EQ(error->localizedDescription(), "The image could not be read.");
            ASSERT_TRUE(error->underlyingError()) << path;
            EXPECT_EQ(error->underlyingError()->domain(), ns::NSCocoaErrorDomain);
        } catch (...) {
            // Catching everything else here lets the loop go on to the next path and names the one
            // that went wrong.
            ADD_FAILURE() << path << " raised something else";
        }
    }
}

}  // namespace
}  // namespace shapes
