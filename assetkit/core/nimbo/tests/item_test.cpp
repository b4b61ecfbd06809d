/*
 * Checks the client's item objects in memory, without a server: what an item keeps from its
 * creation, how its metadata map is exchanged, how a root collection is recognised and what the
 * casts return. The metadata cases rest on one idea: an item hands out a shared pointer to its
 * current map, and an update puts another map in its place. A reader therefore keeps the map it
 * fetched, and comparing two pointers tells whether an update took place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/constants.h"
#include "assetkit/core/nimbo/exception_impl.h"
#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/core/nimbo/metadata.h"

namespace {

using assetra::serialize::JsonValue;
using namespace assetra::nimbo;

// Two entries, so that a test which changes the name can also see the size carried over.
Metadata Named(const std::string& name) {
    Metadata metadata;
    metadata["name"] = JsonValue(name);
    metadata["size"] = JsonValue(12.0);
    return metadata;
}

TEST(NimboItemTest, ItemsKeepTheirIdentifierTypeKindAndACopyOfTheirMetadata) {
    Metadata source = Named("Holiday Photos");
    auto collection = CollectionImpl::Create("files/Holiday%20Photos", Item::kMetadataFromService, source);
    auto asset = AssetImpl::Create("files/a.png", Item::kMetadataLocal, source);
    // Both items exist by now. The asset's name still reads "Holiday Photos" below, so Create
    // cannot have kept a reference to the caller's map.
    source["name"] = JsonValue(std::string("changed"));

    EXPECT_EQ(collection->GetGuid(), "files/Holiday%20Photos");
    EXPECT_EQ(collection->GetType(), Item::kTypeCollection);
    EXPECT_EQ(collection->GetMetadataKind(), Item::kMetadataFromService);
    EXPECT_EQ(asset->GetType(), Item::kTypeAsset);
    EXPECT_EQ(asset->GetMetadataKind(), Item::kMetadataLocal);
    std::string name;
    EXPECT_TRUE(GetName(*asset->GetMetadata(), name));
    EXPECT_EQ(name, "Holiday Photos");
}

TEST(NimboItemTest, AnItemOfTheInvalidTypeIsRefused) {
    try {
        ItemImpl item("files", Item::kTypeInvalid, Item::kMetadataLocal, {});
        // Reached only if the constructor returns normally; without it, a constructor that
        // accepted the type would pass unnoticed.
        ADD_FAILURE() << "constructed";
    } catch (const ExceptionImpl& e) {
        EXPECT_STREQ(e.what(), "Require failure");
    }
    EXPECT_NO_THROW(Require(true));
    EXPECT_THROW(Require(false), assetra::Exception);
    try {
        ExceptionImpl::Raise(nullptr);
    } catch (const ExceptionImpl& e) {
        // A null message reads back as an empty string. EXPECT_STREQ tells the two apart, so a
        // null what() would fail here.
        EXPECT_STREQ(e.what(), "");
    }
}

TEST(NimboItemTest, UpdatingAnEntryPublishesANewMapAndLeavesReadersSnapshotsAlone) {
    auto asset = AssetImpl::Create("files/a.png", Item::kMetadataFromService, Named("old"));
    // Holding this pointer keeps the first map alive, so its address cannot be reused and the
    // pointer comparisons below mean what they say.
    MetadataPtr reader = asset->GetMetadata();

    asset->UpdateMetadataEntry("", JsonValue(true));
    EXPECT_EQ(asset->GetMetadata(), reader);  // the very same map

    asset->UpdateMetadataEntry("name", JsonValue(std::string("new")));
    MetadataPtr after = asset->GetMetadata();
    EXPECT_NE(after, reader);
    EXPECT_EQ(reader->at("name").GetString(), "old");
    EXPECT_EQ(after->at("name").GetString(), "new");
    // The new map starts as a copy of the old one: name and size go in, name is overwritten, and
    // two entries remain.
    EXPECT_EQ(after->at("size").GetNumber(), 12.0);
    EXPECT_EQ(after->size(), 2u);
    // Setting one entry leaves the kind alone; ReplaceMetadata sets the kind together with the
    // map.
    EXPECT_EQ(asset->GetMetadataKind(), Item::kMetadataFromService);

    auto replacement = std::make_shared<const Metadata>(Named("replaced"));
    asset->ReplaceMetadata(Item::kMetadataLocal, replacement);
    // The item adopts the given pointer itself, not a copy of the map.
    EXPECT_EQ(asset->GetMetadata(), replacement);
    EXPECT_EQ(asset->GetMetadataKind(), Item::kMetadataLocal);
    asset->ReplaceMetadata(Item::kMetadataFromService, nullptr);
    EXPECT_FALSE(asset->GetMetadata());
    // With no map in place an update starts from an empty one, so width is its only entry.
    asset->UpdateMetadataEntry("width", JsonValue(3.0));
    EXPECT_EQ(asset->GetMetadata()->size(), 1u);
}

// Writers on several threads each add their own keys; every key survives (no update is lost).
TEST(NimboItemTest, ConcurrentUpdatesAreNeverLost) {
    auto collection = CollectionImpl::Create("files", Item::kMetadataLocal, {});
    constexpr int kThreads = 4;
    constexpr int kKeys = 200;
    std::vector<std::thread> writers;
    // The thread number is captured by value because the loop goes on changing t while the writers
    // run.
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                // Keys carry the thread number, such as "2/17", so no two writers share a key and
                // a lost update shows up as a missing one.
                collection->UpdateMetadataEntry(std::to_string(t) + "/" + std::to_string(k), JsonValue(double(k)));
                MetadataPtr snapshot = collection->GetMetadata();
                // Other writers may have published newer maps since, but each must still contain
                // this key. A failed ASSERT returns from this lambda only, so the other writers
                // carry on.
                ASSERT_TRUE(snapshot->count(std::to_string(t) + "/" + std::to_string(k)));
            }
        });
    // All writers must finish before the count, which is then 4 * 200 = 800.
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(collection->GetMetadata()->size(), static_cast<std::size_t>(kThreads * kKeys));
}

TEST(NimboItemTest, RootCollectionsAreKnownByTheirExactType) {
    struct Case {
        JsonValue type;
        bool present;
        bool root;
    };
    const Case cases[] = {
        {JsonValue(std::string("application/vnd.tavex.driftcell.collection.root")), true, true},
        {JsonValue(std::string("application/vnd.tavex.driftcell.collection.ROOT")), true, false},
        {JsonValue(std::string("application/vnd.tavex.driftcell.collection")), true, false},
        {JsonValue(1.0), true, false},
        {JsonValue(), false, false},
    };
    for (const Case& c : cases) {
        Metadata metadata;
        // Leaving the entry out is a different case from storing a value that is not a string;
        // both must give false.
        if (c.present) metadata["type"] = c.type;
        EXPECT_EQ(GetIsRootCollection(metadata), c.root);
        EXPECT_EQ(CollectionImpl::Create("files", Item::kMetadataFromService, metadata)->GetIsRootCollection(), c.root);
    }
    auto collection = CollectionImpl::Create("files", Item::kMetadataLocal, {});
    // With no map at all, the collection answers false instead of reading through the null
    // pointer.
    collection->ReplaceMetadata(Item::kMetadataLocal, nullptr);
    EXPECT_FALSE(collection->GetIsRootCollection());
}

TEST(NimboItemTest, CastsYieldTheDerivedTypeOrNothing) {
    std::shared_ptr<Item> collection = CollectionImpl::Create("files", Item::kMetadataLocal, {});
    std::shared_ptr<Item> asset = AssetImpl::Create("files/a", Item::kMetadataLocal, {});
    EXPECT_FALSE(CastToAsset(collection));
    EXPECT_FALSE(CastToCollection(asset));
    EXPECT_FALSE(CastToCollection(nullptr));
    EXPECT_FALSE(CastToAsset(nullptr));
    std::shared_ptr<Asset> cast = CastToAsset(asset);
    ASSERT_TRUE(cast);
    EXPECT_EQ(cast->GetGuid(), "files/a");
    // The two owners are asset and cast.
    EXPECT_EQ(asset.use_count(), 2);  // shares ownership with the argument
    EXPECT_EQ(CastToCollection(collection)->GetGuid(), "files");
}

TEST(NimboItemTest, TheVocabularyIsTheWiresOwn) {
    EXPECT_STREQ(header_field::kBearer, "Bearer ");
    EXPECT_STREQ(header_field::kApiKey, "X-Api-Key");
    EXPECT_STREQ(metadata::kPageCount, "pages");
    EXPECT_STREQ(sv::kRootCollectionType, "application/vnd.tavex.driftcell.collection.root");
}

}  // namespace
