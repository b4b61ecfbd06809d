#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/metadata.h"

namespace {

using assetra::serialize::JsonValue;
using namespace assetra::nimbo;

// A map whose entries all carry the same mark, so a map put together from two others shows.
MetadataPtr MarkedMap(const std::string& mark, int entries) {
    auto metadata = std::make_shared<Metadata>();
    for (int i = 0; i < entries; ++i) (*metadata)["k" + std::to_string(i)] = JsonValue(mark);
    return metadata;
}

TEST(NimboAssetImplTest, ANewUploadIsLocalAndEmptyUntilTheServicesMetadataIsInstalled) {
    std::shared_ptr<Asset> asset = AssetImpl::Create("files/Folder/a%20b.png", Item::kMetadataLocal, {});
    EXPECT_EQ(asset->GetType(), Item::kTypeAsset);
    EXPECT_EQ(asset->GetGuid(), "files/Folder/a%20b.png");
    EXPECT_EQ(asset->GetMetadataKind(), Item::kMetadataLocal);
    ASSERT_TRUE(asset->GetMetadata());
    EXPECT_TRUE(asset->GetMetadata()->empty());

    // What the metadata read after an upload installs.
    Metadata read;
    read["name"] = JsonValue(std::string("a b.png"));
    read["type"] = JsonValue(std::string("image/png"));
    read["size"] = JsonValue(5'000'000'000.0);
    std::dynamic_pointer_cast<AssetImpl>(asset)->ReplaceMetadata(Item::kMetadataFromService,
                                                                  std::make_shared<const Metadata>(read));
    EXPECT_EQ(asset->GetMetadataKind(), Item::kMetadataFromService);
    std::uint64_t size = 0;
    EXPECT_TRUE(GetSize(*asset->GetMetadata(), size));
    EXPECT_EQ(size, 5'000'000'000u);
    EXPECT_EQ(asset->GetGuid(), "files/Folder/a%20b.png");  // fixed at creation
}

TEST(NimboAssetImplTest, EveryAssetIsOfTheAssetTypeWhateverItsMetadata) {
    const Item::MetadataKind kinds[] = {Item::kMetadataLocal, Item::kMetadataFromService};
    Metadata collectionLike;
    collectionLike["type"] = JsonValue(std::string("application/vnd.tavex.directory+json"));
    for (Item::MetadataKind kind : kinds) {
        for (const Metadata& metadata : {Metadata{}, collectionLike}) {
            auto asset = AssetImpl::Create("files/x", kind, metadata);
            EXPECT_EQ(asset->GetType(), Item::kTypeAsset);
            EXPECT_EQ(asset->GetMetadataKind(), kind);
            std::shared_ptr<Item> item = asset;
            EXPECT_TRUE(CastToAsset(item));
            EXPECT_FALSE(CastToCollection(item));
        }
    }
}

// A reader on the main thread while a worker keeps replacing the map: each snapshot it gets is one of
// the two maps whole, and it stays as it was while it is held.
TEST(NimboAssetImplTest, AReaderRacingAReplacingWorkerGetsTheOldOrTheNewMapNeverAMix) {
    auto asset = AssetImpl::Create("files/a", Item::kMetadataFromService, *MarkedMap("old", 8));
    const MetadataPtr oldMap = MarkedMap("old", 8);
    const MetadataPtr newMap = MarkedMap("new", 13);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        bool useNew = true;
        while (!stop.load()) {
            asset->ReplaceMetadata(Item::kMetadataFromService, useNew ? newMap : oldMap);
            asset->UpdateMetadataEntry("k0", JsonValue(std::string(useNew ? "new" : "old")));
            useNew = !useNew;
        }
    });
    int seenOld = 0, seenNew = 0;
    for (int read = 0; read < 20000 || seenOld == 0 || seenNew == 0; ++read) {
        MetadataPtr snapshot = asset->GetMetadata();
        ASSERT_TRUE(snapshot);
        const std::string mark = snapshot->at("k0").GetString();
        ASSERT_EQ(snapshot->size(), mark == "new" ? 13u : 8u);
        for (const auto& [key, value] : *snapshot) ASSERT_EQ(value.GetString(), mark) << key;
        (mark == "new" ? seenNew : seenOld)++;
    }
    stop.store(true);
    writer.join();
    // The maps handed in were never touched by the entry updates: those publish copies.
    for (const auto& [key, value] : *oldMap) EXPECT_EQ(value.GetString(), "old");
    for (const auto& [key, value] : *newMap) EXPECT_EQ(value.GetString(), "new");
}

}  // namespace
