/*
 * Checks how document types hand out packagers, and how those packagers turn a folder into one
 * package file, unpack it again and find its thumbnail. The tests get a packager from a
 * KPXDocumentType and let it work on real files that the helpers write to temporary folders. The
 * round trip and failure tests compare folders as maps of relative path to bytes, so names and
 * contents are checked together. Errors come back as pointers, null meaning success. The thumbnail
 * table plugs in a recording filter and reader to see which names reach each step.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_document_packager.h"
#include "framework/Classes/model/kpx_document_type.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "platform/graphics/pixel_format.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMime = "application/vnd.tavex.dorvo";

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the caller.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // text is on disk before the helper returns.
    std::ofstream(path, std::ios::binary) << text;
}

// A w × 1 opaque PNG, so that each file's image can be told apart by its width.
void WritePng(const std::string& path, std::size_t width) {
    // Four bytes of 0xFF per pixel give opaque white; with full alpha, premultiplied and plain
    // colour values are the same.
    std::vector<std::uint8_t> pixels(width * 4, 0xFF);
    auto image = cg::Image::fromPixels(pixels.data(), width, 1, width * 4, cg::PixelFormat::RGBAPremultiplied);
    // A fatal assertion ends only this helper, not the test that called it; the caller carries on
    // without the file.
    ASSERT_TRUE(image);
    auto png = image->pngData();
    ASSERT_TRUE(png);
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(ns::writeFileAtomically(path, *png));
}

// Every regular file below `folder`, relative path to bytes.
std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        // Folders themselves are not recorded, so an empty subfolder makes no difference when two
        // trees are compared.
        if (item.is_regular_file()) tree[fs::relative(item.path(), folder).string()] = ReadText(item.path().string());
    }
    return tree;
}

TEST(DocumentTypeTest, BaseClassesAnswerNothing) {
    KPXDocumentType type;
    EXPECT_EQ(type.extension(), "");
    EXPECT_EQ(type.createPackagerInstance(), nullptr);

    KPXDocumentPackager packager;
    EXPECT_EQ(packager.mimeType(), "");
    EXPECT_EQ(packager.thumbnailFile(), "");
    EXPECT_FALSE(packager.thumbnailFilter());
    EXPECT_EQ(packager.extractThumbnailFromContents("/nowhere", nullptr), nullptr);
    // Null is the answer for "no error", so the base class reports success although it packs
    // nothing.
    EXPECT_EQ(packager.packageContentsFromTo("/nowhere", "/nowhere.zip"), nullptr);
}

TEST(DocumentTypeTest, ThreeStringTypeMakesPackagersWithTheDefaultReaderAndNoFilter) {
    auto type = KPXDocumentType::createWithExtensionMimeTypeThumbnailFile("dorvo", kMime, "thumbnail.png");
    EXPECT_EQ(type->extension(), "dorvo");
    auto builtIn = std::dynamic_pointer_cast<KPXBuiltInDocumentType>(type);
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->mimeType(), kMime);
    EXPECT_EQ(builtIn->thumbnailFile(), "thumbnail.png");
    EXPECT_FALSE(builtIn->thumbnailFilter());
    // The type keeps the reader empty when none was given, yet the packager it makes has one: the
    // default is filled in on the way to the packager.
    EXPECT_FALSE(builtIn->reader());

    auto packager = std::dynamic_pointer_cast<KPXBuiltInDocumentPackager>(type->createPackagerInstance());
    ASSERT_TRUE(packager);
    // The first packager is still held here, so the second cannot reuse its address and the
    // pointers differ only if a new object was made.
    EXPECT_NE(packager, type->createPackagerInstance()) << "a fresh packager for every use";
    EXPECT_EQ(packager->mimeType(), kMime);
    EXPECT_EQ(packager->thumbnailFile(), "thumbnail.png");
    EXPECT_FALSE(packager->thumbnailFilter());
    ASSERT_TRUE(packager->reader());

    // The default reader loads the image file, and answers null where there is none or it is no image.
    const std::string folder = ns::paths::makeUniqueDirectory("doc-");
    WritePng(folder + "/thumbnail.png", 3);
    auto image = packager->extractThumbnailFromContents(folder, nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 3u);
    EXPECT_EQ(packager->reader()(folder + "/missing.png"), nullptr);
    WriteText(folder + "/broken.png", "not a png");
    EXPECT_EQ(packager->reader()(folder + "/broken.png"), nullptr);
    // The path names a valid image but not a package, so the result must be null: the file has to
    // be unpacked, not decoded directly.
    EXPECT_EQ(packager->extractThumbnailFromPackage(folder + "/thumbnail.png", nullptr), nullptr);
}

TEST(DocumentPackagerTest, FolderRoundTripsThroughAPackageThatUnzipAccepts) {
    const std::string folder = ns::paths::makeUniqueDirectory("doc-");
    WriteText(folder + "/page.xml", "<page/>");
    // A nested file of 20003 bytes makes the round trip cover subfolders and longer content, and
    // the different ending would show a cut-off tail.
    WriteText(folder + "/drawing/artwork.fxg", std::string(20000, 'x') + "end");
    WriteText(folder + "/thumbnail.png", "thumb");
    auto type = KPXDocumentType::createWithExtensionMimeTypeThumbnailFile("dorvo", kMime, "thumbnail.png");
    const std::string package = ns::paths::temporaryDirectory() + "/Sketch.dorvo";

    ASSERT_EQ(type->createPackagerInstance()->packageContentsFromTo(folder, package), nullptr);
    const std::string command = "unzip -tqq '" + package + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "unzip -t refuses the package";
    // The UCF container starts with the stored MIME type.
    EXPECT_EQ(ReadText(package).substr(30, 8 + std::string(kMime).size()), std::string("mimetype") + kMime);

    const std::string unpacked = ns::paths::temporaryDirectory() + "/unpacked";
    ASSERT_EQ(type->createPackagerInstance()->unpackageContentsFromTo(package, unpacked), nullptr);
    auto expected = Tree(folder);
    auto actual = Tree(unpacked);
    // The container's own entry is not part of the source folder. Erasing an absent key does
    // nothing, so the comparison holds whether or not unpacking writes that file.
    actual.erase("mimetype");
    EXPECT_EQ(actual, expected);
}

TEST(DocumentPackagerTest, FailuresAreReportedAndLeaveTheFolderAsItWas) {
    auto packager = KPXDocumentType::createWithExtensionMimeTypeThumbnailFile("dorvo", kMime, "thumbnail.png")
                        ->createPackagerInstance();
    const std::string folder = ns::paths::makeUniqueDirectory("doc-");
    WriteText(folder + "/page.xml", "<page/>");
    const std::string blocker = ns::paths::temporaryDirectory() + "/blocker";
    WriteText(blocker, "a file, not a folder");
    // The parent of the target path is a regular file, so no package can be created there.
    EXPECT_NE(packager->packageContentsFromTo(folder, blocker + "/Sketch.dorvo"), nullptr);

    const std::string package = ns::paths::temporaryDirectory() + "/Sketch.dorvo";
    WriteText(package, "not a zip");
    // The target already holds a document, so a failed unpack must neither empty it nor leave
    // partial files in it.
    EXPECT_NE(packager->unpackageContentsFromTo(package, folder), nullptr);
    EXPECT_EQ(Tree(folder), (std::map<std::string, std::string>{{"page.xml", "<page/>"}}));
    EXPECT_NE(packager->unpackageContentsFromTo(package + ".missing", folder), nullptr);
    EXPECT_EQ(Tree(folder), (std::map<std::string, std::string>{{"page.xml", "<page/>"}}));
}

// The thumbnail lookup with and without a filter; the reader records what it was asked for.
TEST(DocumentPackagerTest, ThumbnailLookupTable) {
    struct Case {
        const char* name;
        std::string thumbnailFile;
        std::vector<std::string> files;  // created in the unpacked folder
        bool withFilter;
        std::optional<std::string> filterAnswer;
        std::optional<std::vector<std::string>> filterSees;  // nothing: the filter is not called
        std::optional<std::string> readerAsked;             // relative; nothing: the reader is not called
    };
    // The filter sees bare names from the thumbnail's own folder that begin with its stem, in
    // sorted order. For "thumbs/768.png" that drops "1024.png" and gives "768-b.png" before
    // "768.png", as '-' sorts before '.'; the answer "768-b.png" is then joined to the folder
    // again. The answer "x" in rows where the filter must stay silent would show up as a wrong
    // reader path if it were called.
    const std::vector<Case> cases = {
        {"no filter, file present", "thumbnail.png", {"thumbnail.png"}, false, {}, {}, "thumbnail.png"},
        {"no filter, no file: the reader is still asked", "thumbnail.png", {}, false, {}, {}, "thumbnail.png"},
        {"filter, no candidate", "thumbnail.png", {"page.xml", "thumb.png"}, true, "x", std::nullopt, std::nullopt},
        {"filter, folder missing", "thumbs/768.png", {"page.xml"}, true, "x", std::nullopt, std::nullopt},
        {"filter answers nil", "thumbnail.png", {"thumbnail.png", "thumbnail@2x.png"}, true, std::nullopt,
         std::vector<std::string>{"thumbnail.png", "thumbnail@2x.png"}, std::nullopt},
        {"filter picks a candidate", "thumbnail.png", {"page.xml", "thumbnail.png", "thumbnail@2x.png"}, true,
         "thumbnail@2x.png", std::vector<std::string>{"thumbnail.png", "thumbnail@2x.png"}, "thumbnail@2x.png"},
        {"subfolder without filter", "thumbs/768.png", {"thumbs/768.png", "768.png"}, false, {}, {}, "thumbs/768.png"},
        {"subfolder with filter", "thumbs/768.png", {"768.png", "thumbs/1024.png", "thumbs/768.png", "thumbs/768-b.png"},
         true, "768-b.png", std::vector<std::string>{"768-b.png", "768.png"}, "thumbs/768-b.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = ns::paths::makeUniqueDirectory("doc-");
        // The contents need not be images, because the reader below never opens the file.
        for (const auto& file : c.files) WriteText(folder + "/" + file, "x");
        std::optional<std::vector<std::string>> filterSaw;
        std::optional<std::string> readerAsked;
        KPXThumbnailFilter filter;
        if (c.withFilter) {
            filter = [&](const std::vector<std::string>& names) {
                filterSaw = names;
                return c.filterAnswer;
            };
        }
        auto marker = cg::Image::fromPixels("\xFF\xFF\xFF\xFF", 1, 1, 4, cg::PixelFormat::RGBAPremultiplied);
        auto type = KPXDocumentType::createWithExtensionMimeTypeThumbnailFileThumbnailFilterThumbnailReader(
            "dorvo", kMime, c.thumbnailFile, filter, [&](const std::string& path) {
                readerAsked = path;
                return marker;
            });
        ns::ErrorPtr error;
        auto image = type->createPackagerInstance()->extractThumbnailFromContents(folder, &error);
        EXPECT_EQ(error, nullptr);
        // An empty optional differs from an empty list, so a filter called with no names would
        // fail here instead of passing as not called.
        EXPECT_EQ(filterSaw, c.filterSees);
        if (c.readerAsked) {
            EXPECT_EQ(readerAsked, folder + "/" + *c.readerAsked);
            // Comparing pointers shows that the reader's own image is handed back, not a new one.
            EXPECT_EQ(image, marker);
        } else {
            EXPECT_EQ(readerAsked, std::nullopt);
            EXPECT_EQ(image, nullptr);
        }
    }
}

}  // namespace
