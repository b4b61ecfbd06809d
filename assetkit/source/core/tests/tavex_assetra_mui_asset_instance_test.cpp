/*
 * Tests the asset record in two parts: what the image and URL factories fill in, and how a record
 * made from a photo library owns that library. The first test uses its URL as plain text and
 * touches no file. The second writes a small PNG below the folder named by the environment
 * variable DORVO_HOME, which must be set, lists it through the library and deletes it again.
 */
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/graphics/context.h"
#include "platform/uikit/photo_library.h"

namespace {

TEST(TavexAssetraMUIAssetInstance, FactoriesSetTheirFieldAndNoAssetType) {
    auto image = std::make_shared<ui::Image>(nullptr);
    auto byImage = TavexAssetraMUIAssetInstance::assetWithImage(image);
    auto byURL = TavexAssetraMUIAssetInstance::assetWithURL("file:///tmp/file_picker_download/Skyvault/a.png");
    for (const auto& asset : {byImage, byURL}) {
        EXPECT_EQ(asset->asset_type(), "n.a.");
        EXPECT_EQ(asset->flickr_license(), 0);
        EXPECT_FALSE(asset->google_original_not_found());
        EXPECT_EQ(asset->sv_asset_id(), "");
        EXPECT_FALSE(asset->flickr_public_url());
        EXPECT_FALSE(asset->google_unescaped_url());
        EXPECT_FALSE(asset->google_original_context_url());
        EXPECT_EQ(asset->al_asset(), nullptr);
    }
    EXPECT_EQ(byImage->image(), image);
    EXPECT_FALSE(byImage->file_path());
    EXPECT_EQ(byURL->image(), nullptr);
    EXPECT_EQ(byURL->file_path(), std::optional<std::string>("file:///tmp/file_picker_download/Skyvault/a.png"));

    // A source overwrites what it knows.
    byURL->setAsset_type("image/png");
    byURL->setSv_asset_id("urn:guid:1");
    EXPECT_EQ(byURL->asset_type(), "image/png");
    EXPECT_EQ(byURL->sv_asset_id(), "urn:guid:1");
}

TEST(TavexAssetraMUIAssetInstance, PhotoLibraryRecordKeepsItsLibraryAndReadsThePictureWhenAsked) {
    const auto folder = std::filesystem::path(std::getenv("DORVO_HOME")) / "Pictures";
    std::filesystem::create_directories(folder);
    {
        auto ctx = cg::BitmapContext::create(6, 4, cg::PixelFormat::RGBAPremultiplied);
        auto png = ctx->makeImage()->pngData();
        ASSERT_TRUE(png);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the library lists the folder.
        std::ofstream((folder / "red.png").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    std::weak_ptr<ui::ALAssetsLibrary> weakLibrary;
    std::shared_ptr<TavexAssetraMUIAssetInstance> record;
    {
        auto library = ui::ALAssetsLibrary::make();
        weakLibrary = library;
        auto assets = library->assetsInFolder();
        // The Pictures folder must hold no other picture when the test starts. The assertion is
        // fatal because assets[0] is read next.
        ASSERT_EQ(assets.size(), 1u);
        EXPECT_EQ(assets[0]->filename(), "red.png");
        record = TavexAssetraMUIAssetInstance::assetWithALAssetLibrary(assets[0], library);
    }
    // The local library pointer is gone by now, so what the record holds is keeping the library
    // alive.
    ASSERT_FALSE(weakLibrary.expired());
    EXPECT_EQ(record->al_asset_library(), weakLibrary.lock());
    EXPECT_EQ(record->asset_type(), "n.a.");
    auto picture = record->al_asset()->fullResolutionImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), cg::Size(6, 4));

    std::filesystem::remove(folder / "red.png");
    // The same call gave a 6 by 4 image while the file existed; null now shows that the picture is
    // not kept between calls.
    EXPECT_EQ(record->al_asset()->fullResolutionImage(), nullptr);
    record.reset();
    EXPECT_TRUE(weakLibrary.expired());
}

}  // namespace
