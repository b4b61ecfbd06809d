/*
 * Checks how cloud records become the picker's files and folders. Fixture JSON is turned into a
 * record, Item::Create wraps that record, and the getters of the item and of its metadata digest
 * are compared with what the JSON said. The item works from what it last read, so a test that
 * swaps a record's map calls UpdateMetadata before looking again. Identifiers, thumbnails and null
 * arguments are covered as well. The tests share no state: each builds its own records.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/core/nimbo/constants.h"
#include "assetkit/source/network/asset.h"
#include "assetkit/source/network/collection.h"
#include "assetkit/source/network/tests/cloud_fixtures.h"
#include "platform/graphics/image.h"

namespace {

using namespace assetra::mui::cloud;
using assetra::nimbo::AssetImpl;
using assetra::nimbo::CollectionImpl;
using cloud_fixtures::MetadataFromJson;
using cloud_fixtures::ServiceAsset;
namespace nimbo = assetra::nimbo;

// A record the client never makes: neither a file nor a folder.
class OddRecord : public nimbo::Item {
public:
    const std::string& GetGuid() const override { return mGuid; }
    // This type makes Item::Create return null below, although the record itself exists and has an
    // identifier.
    Type GetType() const override { return kTypeInvalid; }
    MetadataKind GetMetadataKind() const override { return kMetadataFromService; }
    nimbo::MetadataPtr GetMetadata() const override { return nullptr; }

private:
    std::string mGuid = "files/odd";
};

ui::ImagePtr OnePixelImage() {
    // Alpha is 255, so the premultiplied colour values equal the plain ones and need no scaling.
    const std::uint8_t pixel[4] = {255, 0, 0, 255};
    return std::make_shared<ui::Image>(cg::Image::fromPixels(pixel, 1, 1, 4, cg::PixelFormat::RGBAPremultiplied));
}

TEST(CloudItemTest, CreateWrapsFilesAndFoldersAndNothingElse) {
    auto photo = ServiceAsset("files/Photos/Beach%20at%20dusk.jpg", cloud_fixtures::kPhotoEntry);
    std::shared_ptr<Item> asset = Item::Create(photo);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetKind(), Item::kKindAsset);
    EXPECT_EQ(asset->GetGuid().GetGuidString(), "files/Photos/Beach%20at%20dusk.jpg");
    EXPECT_EQ(asset->GetName(), "Beach at dusk.jpg");  // read before Create returns
    EXPECT_EQ(asset->GetNimboItem(), photo);
    ASSERT_TRUE(CastToAsset(asset));
    EXPECT_EQ(CastToAsset(asset)->GetNimboAsset(), photo);
    EXPECT_FALSE(CastToCollection(asset));

    // The root record carries a collection root type, while the folder compared with it further
    // down has an empty map. The answer is ready straight after Create, without a call to
    // UpdateMetadata.
    auto root = CollectionImpl::Create(
        "files", nimbo::Item::kMetadataLocal,
        MetadataFromJson(R"({"type": "application/vnd.tavex.driftcell.collection.root", "name": ""})"));
    std::shared_ptr<Collection> folder = Collection::Create(root);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetKind(), Item::kKindCollection);
    EXPECT_TRUE(folder->GetIsRootCollection());
    EXPECT_EQ(folder->GetNimboCollection(), root);
    EXPECT_FALSE(CastToAsset(std::shared_ptr<Item>(folder)));
    EXPECT_FALSE(Collection::Create(CollectionImpl::Create("files/Photos", nimbo::Item::kMetadataFromService, {}))
                     ->GetIsRootCollection());
    // A collection built directly around no record must answer false instead of reaching through
    // the null pointer.
    EXPECT_FALSE(Collection(nullptr).GetIsRootCollection());

    EXPECT_FALSE(Item::Create(std::make_shared<OddRecord>()));
    EXPECT_FALSE(Item::Create(nullptr));
    EXPECT_FALSE(CastToAsset(nullptr));
    EXPECT_FALSE(CastToCollection(nullptr));
}

TEST(CloudItemTest, AnItemShowsNoNameUntilItsMetadataIsReadAndAnEmptyOneAfter) {
    auto record = ServiceAsset("files/unnamed", R"({"type": "image/png"})");
    // The constructor is called directly because Item::Create would already have read the
    // metadata. This is how the state before the first read can be seen: empty strings, null
    // options and zero sizes.
    Asset before(record);
    EXPECT_EQ(before.GetName(), "");
    EXPECT_FALSE(before.IsNameKnown());
    EXPECT_FALSE(before.IsMetadataValid());
    EXPECT_EQ(before.GetMimeType(), "");
    EXPECT_TRUE(before.GetDownloadOptionsMetadata().isNull());
    EXPECT_EQ(before.GetWidth(), 0u);

    before.UpdateMetadata();
    // The record has no name entry, so GetName is empty before and after the read. IsNameKnown is
    // what tells "not read yet" from "read, and there is no name".
    EXPECT_TRUE(before.IsNameKnown());
    EXPECT_EQ(before.GetName(), "");
    EXPECT_EQ(before.GetMimeType(), "image/png");

    // Without a record nothing is read.
    Asset empty(nullptr);
    EXPECT_EQ(empty.GetGuid().GetGuidString(), "");
    empty.UpdateMetadata();
    EXPECT_FALSE(empty.IsNameKnown());
    EXPECT_FALSE(empty.IsMetadataValid());
    EXPECT_FALSE(empty.HasPageInfo());
    EXPECT_FALSE(empty.HasLayerInfoList());
}

TEST(CloudItemTest, TheDigestTakesEachEntryOfItsTypeAndDefaultsTheRest) {
    struct Case {
        const char* json;
        nimbo::Item::MetadataKind kind;
        bool extended;
        std::string name, type, created, modified;
        std::uint64_t size;
        bool trashed, shared;
        double aspect;
        std::uint32_t width, height;
    };
    // Row 1 has every entry in its proper type. Row 2 has a size of 2^32, which would become 0 if
    // cut to 32 bits, and a text aspect ratio that falls back to 1.0. Row 3 has entries of the
    // wrong type, plus a width below and a height above the 32-bit unsigned range, and all of them
    // take defaults. Row 4 shows a fraction being cut, not rounded: 640.9 gives 640.
    const Case cases[] = {
        {cloud_fixtures::kPhotoEntry, nimbo::Item::kMetadataFromService, true, "Beach at dusk.jpg", "image/jpeg",
         "2013-05-01T10:00:00Z", "2013-05-02T11:30:00Z", 5'000'000'000u, false, true, 1.3333, 3264, 2448},
        {R"({"name": "a", "size": 4294967296, "aspect_ratio": "wide", "trashed": true})", nimbo::Item::kMetadataLocal,
         false, "a", "", "", "", 4'294'967'296u, true, false, 1.0, 0, 0},
        {R"({"name": 7, "type": null, "created": [], "size": "12", "trashed": 1, "shared": "yes", "width": -3,
             "height": 1e12})",
         nimbo::Item::kMetadataFromService, true, "", "", "", "", 0, false, false, 1.0, 0, 0},
        {R"({"width": 640.9, "height": 0, "aspect_ratio": 0.5})", nimbo::Item::kMetadataFromService, true, "", "", "",
         "", 0, false, false, 0.5, 640, 0},
    };
    for (const Case& c : cases) {
        // The kind given here decides HasExtendedMetadata: the local row expects false and the
        // service rows expect true, whatever their maps hold.
        auto record = AssetImpl::Create("files/x", c.kind, MetadataFromJson(c.json));
        auto item = CastToAsset(Item::Create(record));
        ASSERT_TRUE(item);
        const Metadata& digest = item->GetMetadata();
        SCOPED_TRACE(c.json);
        EXPECT_EQ(digest.HasExtendedMetadata(), c.extended);
        EXPECT_EQ(digest.GetName(), c.name);
        EXPECT_EQ(item->GetName(), c.name);
        EXPECT_EQ(digest.GetType(), c.type);
        EXPECT_EQ(item->GetMimeType(), c.type);
        EXPECT_EQ(digest.GetCreated(), c.created);
        EXPECT_EQ(digest.GetModified(), c.modified);
        EXPECT_EQ(digest.GetSize(), c.size);
        EXPECT_EQ(digest.GetTrashed(), c.trashed);
        EXPECT_EQ(digest.GetShared(), c.shared);
        EXPECT_DOUBLE_EQ(digest.GetAspectRatio(), c.aspect);
        EXPECT_EQ(item->GetWidth(), c.width);
        EXPECT_EQ(item->GetHeight(), c.height);
        // The digest keeps the record's map reachable, so entries it dropped or defaulted can
        // still be looked up in their raw form.
        EXPECT_EQ(digest.GetRawMetadata(), record->GetMetadata());
    }
}

TEST(CloudItemTest, RenditionFormatsGiveTheDownloadOptionsOfTheirStringMembers) {
    auto record = ServiceAsset("files/p.jpg", cloud_fixtures::kPhotoEntry);
    auto item = Item::Create(record);
    const ns::Value options = item->GetDownloadOptionsMetadata();
    ASSERT_TRUE(options.isDictionary());
    // The options have one outer member, rendition_formats, which holds the format dictionary.
    // Other entries of the record, such as its name, do not leak into them.
    EXPECT_EQ(options.dictionaryValue().size(), 1u);
    const ns::Value& formats = options.dictionaryValue().at("rendition_formats");
    EXPECT_EQ(formats.dictionaryValue(),
              (ns::Dictionary{{"jpg", ns::Value("image/jpeg")}, {"png", ns::Value("image/png")}}));  // "pages" left out

    // A map without the entry keeps the options; one whose entry is no object empties them; an empty map
    // changes nothing at all.
    record->ReplaceMetadata(nimbo::Item::kMetadataFromService,
                            std::make_shared<const nimbo::Metadata>(MetadataFromJson(R"({"name": "renamed.jpg"})")));
    // ReplaceMetadata changes the record, and this call brings the change into the item. The same
    // pair of calls is needed for each of the three maps tried here.
    item->UpdateMetadata();
    EXPECT_EQ(item->GetName(), "renamed.jpg");
    EXPECT_EQ(item->GetDownloadOptionsMetadata(), options);

    record->ReplaceMetadata(nimbo::Item::kMetadataLocal, std::make_shared<const nimbo::Metadata>());
    item->UpdateMetadata();
    EXPECT_EQ(item->GetName(), "renamed.jpg");
    // The record's kind is now local, which would give false if it were read. True shows that the
    // empty map stops the whole update, the kind included.
    EXPECT_TRUE(item->GetMetadata().HasExtendedMetadata());

    record->ReplaceMetadata(nimbo::Item::kMetadataFromService, std::make_shared<const nimbo::Metadata>(
                                                                   MetadataFromJson(R"({"rendition_formats": "jpg"})")));
    item->UpdateMetadata();
    // Emptied options still hold the rendition_formats key with an empty dictionary under it. That
    // differs from the null value of an item that was never read.
    EXPECT_EQ(item->GetDownloadOptionsMetadata(),
              ns::Value(ns::Dictionary{{"rendition_formats", ns::Value(ns::Dictionary{})}}));
}

TEST(CloudItemTest, GuidsCompareTheirStringsAndTheShortFormIsTheLastPart) {
    // The short form is what follows the last slash: "a/b/c" gives "c", "a/b/" gives an empty
    // string as nothing follows, and "abc" without a slash is returned whole.
    const struct {
        Guid guid;
        std::string shortForm;
    } cases[] = {
        {Guid("a/b/c"), "c"}, {Guid("abc"), "abc"}, {Guid(), ""}, {Guid("a/b/"), ""}, {Guid(""), ""}, {Guid("/x"), "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetGuidString(c.guid), c.shortForm) << c.guid.GetGuidString();

    EXPECT_EQ(Guid("files/a"), Guid("files/a"));
    EXPECT_NE(Guid("files/a"), Guid("files/A"));
    EXPECT_NE(Guid(), Guid());  // a missing identifier equals nothing
    // A missing identifier and an empty one both print as an empty string, yet they are not equal.
    // Comparing their strings instead of the identifiers would lose this difference.
    EXPECT_NE(Guid(), Guid(""));
    EXPECT_EQ(Guid(""), Guid(""));
}

TEST(CloudItemTest, ThumbnailsAreCopiedInAndReleasedToAnEmptyValidOne) {
    auto photo = Item::Create(ServiceAsset("files/p.jpg", cloud_fixtures::kPhotoEntry));
    auto folder = Item::Create(CollectionImpl::Create("files/f", nimbo::Item::kMetadataFromService, {}));
    EXPECT_FALSE(GetThumbnail(photo));
    // Never set is not the same as released: here the thumbnail is absent and not valid, while
    // after ReleaseRenditions it is absent but valid.
    EXPECT_FALSE(photo->IsThumbnailValid());

    Rendition thumbnail;
    EXPECT_EQ(thumbnail.GetClassKind(), Rendition::kNone);
    thumbnail.ChangeClassKind(Rendition::kThumbnail);
    thumbnail.ChangeMimeType("image/png");
    thumbnail.ChangeImage(OnePixelImage());
    thumbnail.ChangeFileURL("/tmp/thumb.png");
    photo->ChangeThumbnail(thumbnail);
    folder->ChangeThumbnail(thumbnail);
    thumbnail.ChangeMimeType("image/jpeg");  // the item keeps its own copy
    EXPECT_EQ(photo->GetThumbnailRendition().GetMimeType(), "image/png");
    // The rendition is copied but its image is shared: the same pointer comes back, which is why
    // the owner count at the end matters.
    EXPECT_EQ(GetThumbnail(photo), thumbnail.GetImage());
    EXPECT_EQ(photo->GetThumbnailRendition().GetFileURL(), "/tmp/thumb.png");

    // The null in the middle must be skipped without keeping the folder behind it from being
    // released.
    ReleaseRenditions({photo, nullptr, folder});
    for (const auto& item : {photo, folder}) {
        EXPECT_TRUE(item->IsThumbnailValid());
        EXPECT_EQ(item->GetThumbnailRendition().GetClassKind(), Rendition::kNone);
        EXPECT_FALSE(GetThumbnail(item));
        EXPECT_EQ(item->GetThumbnailRendition().GetFileURL(), "");
        EXPECT_EQ(item->GetThumbnailRendition().GetMimeType(), "");
    }
    // The one owner left is the local rendition. A higher count would mean that an item still
    // holds the image after its release.
    EXPECT_EQ(thumbnail.GetImage().use_count(), 1);  // the items let go of the image
    EXPECT_FALSE(GetThumbnail(nullptr));
}

}  // namespace
