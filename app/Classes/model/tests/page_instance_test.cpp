/*
 * Checks how a page is opened from a package folder: the version check on its container file, the
 * creation of a missing folder, and the defaults or page.xml values that the page starts with.
 * Several tests open the page first and give it a drawing afterwards, because the active layer is
 * stored as an index and becomes a layer only when a drawing arrives. The file ends with the
 * pending writes of a page that is destroyed and with the parsing and ordering of version numbers.
 */
#include "app/Classes/model/page_instance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/model/tests/package_files.h"
#include "app/Classes/model/tests/page_test_drawings.h"
#include "app/Classes/model/version_info.h"
#include "framework/Classes/model/kpx_errors.h"

namespace fs = std::filesystem;
using package_testing::freshFolder;
using package_testing::writeText;

namespace {

const char* kInvalid = "Invalid file data.";
const char* kIncompatible = "The version of this document is not compatible.";

// A missing version counts as compatible and 1 opens. Anything above 1 is reported as
// incompatible, while 0, negative numbers and text are invalid. Either attribute alone is enough
// to give the error.
TEST(PageInstanceTest, ContainerVersionsTable) {
    struct Case {
        const char* attributes;
        const char* error;  // null: opens
    } cases[] = {
        {"", nullptr},
        {R"( dorvo:packageVersion="1" dorvo:compatibleVersion="1")", nullptr},
        {R"( dorvo:packageVersion="2")", kIncompatible},
        {R"( dorvo:compatibleVersion="2")", kIncompatible},
        {R"( dorvo:packageVersion="0")", kInvalid},
        {R"( dorvo:packageVersion="x")", kInvalid},
        {R"( dorvo:compatibleVersion="-3")", kInvalid},
        {R"( dorvo:packageVersion="1" dorvo:compatibleVersion="x")", kInvalid},
        // Beyond 32 bits: a far newer version, not one that wraps round to 1.
        {R"( dorvo:packageVersion="4294967297")", kIncompatible},
        {R"( dorvo:compatibleVersion="-4294967295")", kInvalid},
    };
    for (const auto& c : cases) {
        const std::string folder = freshFolder("page");
        writeText(folder + "/META-INF/container.xml",
                  std::string("<?xml version=\"1.0\"?><container xmlns:dorvo=\"urn:x\"") + c.attributes + "/>");
        ns::ErrorPtr error;
        auto page = PageInstance::fetchPageAtPath(folder, &error);
        // A version error still comes with a page, so a caller cannot tell from the pointer alone
        // that the package was refused. Only a folder that cannot be made gives null.
        ASSERT_NE(page, nullptr) << c.attributes;
        if (!c.error) {
            EXPECT_EQ(error, nullptr) << c.attributes;
            continue;
        }
        ASSERT_NE(error, nullptr) << c.attributes;
        EXPECT_EQ(error->domain(), kpx::kExceptionErrorDomain);
        EXPECT_EQ(error->code(), 1);
        EXPECT_EQ(error->localizedDescription(), c.error) << c.attributes;
    }
}

TEST(PageInstanceTest, MissingFolderIsCreatedAndOpensEmpty) {
    // Three levels are missing below the fresh folder, so the parents must be created too. The
    // space checks that the path is used as it stands.
    const std::string folder = freshFolder("pages") + "/a/b/new page";
    ns::ErrorPtr error;
    auto page = PageInstance::fetchPageAtPath(folder, &error);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(page->dirPath(), folder);
    EXPECT_EQ(page->resources()->count(), 0);
    EXPECT_EQ(page->packageVersion(), 1);
    EXPECT_EQ(page->compatibleVersion(), 1);
}

TEST(PageInstanceTest, FolderThatCannotBeMadeGivesNoPage) {
    // A plain file stands where the parent folder should be, so no folder can be created below it.
    const std::string file = freshFolder("pages") + "/plain";
    writeText(file, "x");
    ns::ErrorPtr error;
    EXPECT_EQ(PageInstance::fetchPageAtPath(file + "/page", &error), nullptr);
    EXPECT_NE(error, nullptr);
}

TEST(PageInstanceTest, WithoutPageXmlThePageKeepsItsDefaultsAndIsSaved) {
    ns::ErrorPtr error;
    auto page = PageInstance::fetchPageAtPath(freshFolder("page"), &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_FALSE(page->editState()->hasUnsavedChanges());
    EXPECT_FALSE(page->palette()->hasUnsavedChanges());
    EXPECT_EQ(page->palette()->colors()[0]->component(0), PagePalette().colors()[0]->component(0));
    page->contents()->setArtwork(page_testing::drawingWithLayers(4));
    EXPECT_EQ(page->editState()->viewTransform(), cg::AffineTransform());
    // Without a stored index the top layer becomes active, index 3 of the four.
    EXPECT_EQ(page->editState()->activeLayer(), page_testing::layerAt(*page->contents()->artwork(), 3));
}

TEST(PageInstanceTest, PageXmlGivesTransformLayerAndPalette) {
    const std::string folder = freshFolder("page");
    writeText(folder + "/page.xml",
              "<page><editState><viewTransform>0 1 -1 0 5 6</viewTransform><activeLayer>1</activeLayer></editState>"
              "<colorPalette><colorValue><colorSpace>RGB</colorSpace><components>0.5,0.25,1</components></colorValue>"
              "</colorPalette></page>");
    ns::ErrorPtr error;
    auto page = PageInstance::fetchPageAtPath(folder, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(page->editState()->viewTransform(), (cg::AffineTransform{0, 1, -1, 0, 5, 6}));
    // The second of the components 0.5, 0.25 and 1. The value 0.25 is exact in a float, so it can
    // be compared with ==.
    EXPECT_EQ(page->palette()->colors()[0]->component(1), 0.25f);
    EXPECT_FALSE(page->editState()->hasUnsavedChanges());
    EXPECT_FALSE(page->palette()->hasUnsavedChanges());
    // The index from page.xml had to wait for this drawing. Layer 1 is not the top one that a page
    // without page.xml would get, so it must come from the file.
    page->contents()->setArtwork(page_testing::drawingWithLayers(4));
    EXPECT_EQ(page->editState()->activeLayer(), page_testing::layerAt(*page->contents()->artwork(), 1));
}

TEST(PageInstanceTest, ContentsNoticesReachTheEditState) {
    auto page = PageInstance::initWithResources(UCFFSContainer::make(freshFolder("page")));
    EXPECT_EQ(page->contents()->page(), page);
    EXPECT_EQ(page->editState()->page(), page);
    // Set before there is a drawing. Index 2 differs from the default top layer 3, so the check
    // below fails if the notice does not arrive.
    page->editState()->setIndexOfActiveLayerPreviousDrawLayer(2, 2);
    page->contents()->setArtwork(page_testing::drawingWithLayers(4));
    // The new drawing's layers were resolved from the stored indices through the page's notices.
    EXPECT_EQ(page->editState()->activeLayer(), page_testing::layerAt(*page->contents()->artwork(), 2));
}

TEST(PageInstanceTest, DestroyingThePageAbortsItsUncommittedFiles) {
    const std::string folder = freshFolder("page");
    writeText(folder + "/page.xml", "<page/>");
    std::string temporary;
    {
        auto page = PageInstance::fetchPageAtPath(folder, nullptr);
        const std::string text = "<page></page>";
        ASSERT_EQ(page->resources()->putData(ns::Data(text.begin(), text.end()), "page.xml"), nullptr);
        // The old page.xml and the pending replacement under its temporary name. Nothing commits
        // the write, so destroying the page must remove the second and leave the first with its
        // old text.
        EXPECT_EQ(package_testing::listFiles(folder).size(), 2u);
    }
    EXPECT_EQ(package_testing::listFiles(folder), std::set<std::string>{"page.xml"});
    EXPECT_EQ(package_testing::readText(folder + "/page.xml"), "<page/>");
}

// A part that is missing or not a number counts as 0 and parts after the fourth are dropped, so
// "2.x.3.4.5" becomes 2, 0, 3, 4. Parts compare as numbers: 1.9 comes before 1.10, though as text
// it would come after.
TEST(VersionInfoTest, AssignAndCompare) {
    EXPECT_EQ(VersionInfo::fromString("1.0.1"), VersionInfo(1, 0, 1, 0));
    EXPECT_EQ(VersionInfo::fromString(""), VersionInfo());
    EXPECT_EQ(VersionInfo::fromString("2.x.3.4.5"), VersionInfo(2, 0, 3, 4));
    EXPECT_LT(VersionInfo::fromString("1.0.0"), VersionInfo(1, 0, 1));
    EXPECT_LT(VersionInfo::fromString("0.9.9.9"), VersionInfo(1, 0, 1));
    EXPECT_FALSE(VersionInfo::fromString("1.0.1") < VersionInfo(1, 0, 1));
    EXPECT_LT(VersionInfo::fromString("1.0.1"), VersionInfo::fromString("1.0.1.1"));
    EXPECT_LT(VersionInfo::fromString("1.9"), VersionInfo::fromString("1.10"));
}

}  // namespace
