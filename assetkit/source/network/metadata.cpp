/*
 * Turns a client metadata map into the digest the screens read. Update fills a fresh digest from
 * the map, carries over the old download options if the map has none, and then replaces the whole
 * object.
 */
#include "assetkit/source/network/metadata.h"

#include "assetkit/core/nimbo/constants.h"
#include "assetkit/core/nimbo/metadata.h"

namespace assetra::mui::cloud {

namespace {

using serialize::JsonValue;

// The string members of the "rendition_formats" object; anything but an object gives no members.
ns::Value DownloadOptions(const JsonValue& formats) {
    ns::Dictionary members;
    if (formats.GetType() == JsonValue::kMap)
        for (const auto& [name, value] : formats.GetMap())
            if (value.GetType() == JsonValue::kString) members[name] = ns::Value(value.GetString());
    ns::Dictionary options;
    options[nimbo::metadata::kRenditionFormats] = ns::Value(std::move(members));
    return ns::Value(std::move(options));
}

}  // namespace

void Metadata::Update(const nimbo::MetadataPtr& metadata, nimbo::Item::MetadataKind kind) {
    if (!metadata || metadata->empty()) return;
    const nimbo::Metadata& map = *metadata;

    // Starting from defaults means a field missing from the new map does not keep its earlier
    // value.
    Metadata digest;
    digest.mExtended = kind == nimbo::Item::kMetadataFromService;
    nimbo::GetName(map, digest.mName);
    nimbo::GetMimeType(map, digest.mType);
    nimbo::GetCreationDate(map, digest.mCreated);
    nimbo::GetModificationDate(map, digest.mModified);
    nimbo::GetSize(map, digest.mSize);
    digest.mTrashed = nimbo::GetIsTrashed(map);
    digest.mShared = nimbo::GetIsShared(map);
    nimbo::GetAspectRatio(map, digest.mAspectRatio);
    nimbo::GetWidth(map, digest.mWidth);
    nimbo::GetHeight(map, digest.mHeight);
    digest.mRaw = metadata;

    auto formats = map.find(nimbo::metadata::kRenditionFormats);
    // The old options must be read before the assignment below overwrites them. An entry that is
    // present but not an object still replaces them, with an empty set of formats.
    digest.mDownloadOptions = formats != map.end() ? DownloadOptions(formats->second) : mDownloadOptions;
    *this = std::move(digest);
}

}  // namespace assetra::mui::cloud
