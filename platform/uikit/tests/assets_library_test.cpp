/*
 * Checks how the assets library reports a tree of picture folders. Groups and assets arrive
 * through callbacks on later passes of the main run loop, and a null entry marks the end. Tests
 * write JPEG files under the pictures directory, start an enumeration and run the loop before they
 * look at the results. Refused access comes back through the failure callback, and thumbnails are
 * checked for pixel size and scale.
 */
#include "platform/uikit/assets_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/photo_library.h"
#include "testing/services/sample_images.h"

namespace {

using namespace ui;
namespace fs = std::filesystem;

// Makes the parent folders as needed. A failed ASSERT leaves only this helper, so the calling test
// records the failure and goes on.
void writeJPEG(const fs::path& path, int w, int h) {
    fs::create_directories(path.parent_path());
    const std::string jpeg = test_services::sampleJPEG(w, h, 3);
    ASSERT_TRUE(ns::writeFileAtomically(path.string(), ns::Data(jpeg.begin(), jpeg.end())));
}

struct Report {
    std::string name;
    unsigned type;
};

class AssetsLibraryTest : public ::testing::Test {
protected:
    // The status is set through a free function and not held by the fixture, so it is cleared here
    // to keep a refusal from reaching the next test.
    void TearDown() override { setPhotoLibraryAuthorizationStatusForTesting(std::nullopt); }
    host::HeadlessHost host_;
    const fs::path root_ = picturesDirectory();
};

TEST_F(AssetsLibraryTest, GroupsArriveOneAPassSavedPhotosFirstThenTheEnd) {
    writeJPEG(root_ / "loose.jpg", 4, 4);
    writeJPEG(root_ / "Zoo" / "z.jpg", 4, 4);
    writeJPEG(root_ / "Art" / "a.jpg", 4, 4);
    // Four files make three groups: the loose picture gives the saved photos, Art and Zoo are
    // albums, and the hidden folder is left out.
    writeJPEG(root_ / ".hidden" / "h.jpg", 4, 4);
    auto library = ALAssetsLibrary::make();
    std::vector<Report> reports;
    int ends = 0;
    library->enumerateGroupsWithTypes(
        ALAssetsGroupAll,
        [&](const ALAssetsGroupPtr& group, bool*) {
            if (group) reports.push_back({group->name(), group->type()});
            else ++ends;
        },
        [&](const ns::ErrorPtr&) { ADD_FAILURE() << "no failure expected"; });
    EXPECT_TRUE(reports.empty()) << "nothing is reported inside the call";
    // Each pass brings one group, and the end is not sent along with the last of them, so ends is
    // still 0 after the third pass.
    for (std::size_t pass = 1; pass <= 3; ++pass) {
        ns::RunLoop::main().runOnce();
        EXPECT_EQ(reports.size(), pass);
    }
    EXPECT_EQ(ends, 0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].name, ALAssetsLibrary::kSavedPhotosGroupName);
    EXPECT_EQ(reports[0].type, ALAssetsGroupSavedPhotos);
    // Zoo was written before Art, so the albums do not come in the order they were made.
    EXPECT_EQ(reports[1].name, "Art");
    EXPECT_EQ(reports[2].name, "Zoo");
    EXPECT_EQ(reports[2].type, ALAssetsGroupAlbum);
}

TEST_F(AssetsLibraryTest, TypesFilterTheGroupsAndAnEmptyFolderHasNoSavedPhotos) {
    writeJPEG(root_ / "Art" / "a.jpg", 4, 4);
    struct Case {
        unsigned types;
        std::size_t groups;
    };
    for (const Case c : {Case{ALAssetsGroupSavedPhotos, 0}, Case{ALAssetsGroupAlbum, 1}, Case{50, 1}}) {
        std::size_t groups = 0;
        // The null end entry adds 0, so only real groups are counted. No picture lies directly in
        // the root, so asking for saved photos finds none.
        ALAssetsLibrary::make()->enumerateGroupsWithTypes(
            c.types, [&](const ALAssetsGroupPtr& group, bool*) { groups += group ? 1 : 0; }, nullptr);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(groups, c.groups) << c.types;
    }
}

TEST_F(AssetsLibraryTest, StoppingEndsAnEnumerationWithoutFurtherReports) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeJPEG(root_ / "Album" / name, 4, 4);
    ALAssetsGroupPtr album;
    // The test for null keeps the end entry from wiping out the album found before it. The library
    // is a temporary, so the caller need not hold on to it while the loop runs.
    ALAssetsLibrary::make()->enumerateGroupsWithTypes(
        ALAssetsGroupAlbum, [&](const ALAssetsGroupPtr& group, bool*) { if (group) album = group; }, nullptr);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(album);
    EXPECT_EQ(album->numberOfAssets(), 3u);
    std::vector<std::pair<std::string, long>> seen;
    album->enumerateAssetsUsingBlock([&](const ALAssetPtr& asset, long index, bool* stop) {
        seen.emplace_back(asset ? asset->filename() : "", index);
        // Stopping at index 1 holds back c.jpg and also the end entry.
        if (index == 1) *stop = true;
    });
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, long>>{{"a.jpg", 0}, {"b.jpg", 1}}));

    seen.clear();
    // A stopped run leaves no mark on the group: this one starts again at 0 and ends with a null
    // asset at index -1, kept here as an empty name.
    album->enumerateAssetsUsingBlock([&](const ALAssetPtr& asset, long index, bool*) {
        seen.emplace_back(asset ? asset->filename() : "", index);
    });
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, long>>{{"a.jpg", 0}, {"b.jpg", 1}, {"c.jpg", 2}, {"", -1}}));
}

TEST_F(AssetsLibraryTest, RefusedAccessIsReportedAsTheLibrarysError) {
    writeJPEG(root_ / "Album" / "a.jpg", 4, 4);
    struct Case {
        AuthorizationStatus status;
        long code;
    };
    for (const Case c : {Case{AuthorizationStatus::Denied, ALAssetsLibraryAccessUserDeniedError},
                         Case{AuthorizationStatus::Restricted, ALAssetsLibraryAccessGloballyDeniedError}}) {
        setPhotoLibraryAuthorizationStatusForTesting(c.status);
        ns::ErrorPtr failure;
        int groups = 0;
        ALAssetsLibrary::make()->enumerateGroupsWithTypes(
            ALAssetsGroupAll, [&](const ALAssetsGroupPtr&, bool*) { ++groups; },
            [&](const ns::ErrorPtr& error) { failure = error; });
        EXPECT_FALSE(failure) << "reported on a later pass";
        ns::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->domain(), ALAssetsLibraryErrorDomain);
        EXPECT_EQ(failure->code(), c.code);
        // The callback counts every call, so a refusal does not even send the null end entry.
        EXPECT_EQ(groups, 0);
    }
}

TEST_F(AssetsLibraryTest, AThumbnailIsReducedToFitKeepingItsProportions) {
    writeJPEG(root_ / "big.jpg", 1600, 1200);
    auto assets = ALAssetsLibrary::make()->assetsInFolder();
    ASSERT_EQ(assets.size(), 1u);
    struct Case {
        double pixels, scale;
        std::size_t w, h;
    };
    // The longer side becomes the size asked for and the other follows: 1200 * 160 / 1600 = 120,
    // and 1200 * 290 / 1600 = 217.5, cut to 217. The scale is carried on the image and does not
    // change its pixel size.
    for (const Case c : {Case{160, 1, 160, 120}, Case{290, 2, 290, 217}}) {
        auto thumb = assets[0]->aspectRatioThumbnail(c.pixels, c.scale);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->cgImage()->width(), c.w);
        EXPECT_EQ(thumb->cgImage()->height(), c.h);
        EXPECT_EQ(thumb->scale(), c.scale);
    }
    // The asset was listed while its file existed, but a new thumbnail needs the file, so after
    // the removal the result is null.
    fs::remove(assets[0]->path());
    EXPECT_FALSE(assets[0]->aspectRatioThumbnail(100));
}

}  // namespace
