#pragma once
// The digest of a cloud item's metadata that the picker's screens read: each field taken from its entry
// of the client's metadata map, an absent entry or one of the wrong JSON type giving the default, plus
// the map itself and the download options built from "rendition_formats".

#include <cstdint>
#include <string>

#include "assetkit/core/nimbo/item.h"
#include "platform/foundation/value.h"

namespace assetra::mui::cloud {

class Metadata {
public:
    bool HasExtendedMetadata() const { return mExtended; }
    const std::string& GetName() const { return mName; }
    const std::string& GetType() const { return mType; }
    const std::string& GetCreated() const { return mCreated; }
    const std::string& GetModified() const { return mModified; }
    // The whole byte count: files beyond 4 GiB are real.
    std::uint64_t GetSize() const { return mSize; }
    bool GetTrashed() const { return mTrashed; }
    bool GetShared() const { return mShared; }
    double GetAspectRatio() const { return mAspectRatio; }
    std::uint32_t GetWidth() const { return mWidth; }
    std::uint32_t GetHeight() const { return mHeight; }
    const nimbo::MetadataPtr& GetRawMetadata() const { return mRaw; }
    // {"rendition_formats": {format: MIME type, ...}}, or null when no map carried the entry yet.
    const ns::Value& GetDownloadOptions() const { return mDownloadOptions; }

    // Takes every field from the map; `kind` 1 (read from the service) marks the extended metadata. An
    // empty map leaves the digest as it was; a map without "rendition_formats" keeps the download options.
    void Update(const nimbo::MetadataPtr& metadata, nimbo::Item::MetadataKind kind);

private:
    bool mExtended = false;
    std::string mName;
    std::string mType;
    std::string mCreated;
    std::string mModified;
    std::uint64_t mSize = 0;
    bool mTrashed = false;
    bool mShared = false;
    double mAspectRatio = 1.0;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    nimbo::MetadataPtr mRaw;
    ns::Value mDownloadOptions;
};

}  // namespace assetra::mui::cloud
