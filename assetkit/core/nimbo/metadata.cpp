/*
 * Typed lookups over an item's metadata map, built as thin getters on a few private helpers. A
 * value getter picks a fixed key, and the type of its output argument selects the GetMetadataEntry
 * overload that checks the JSON kind; flags and the root collection test go through Entry and fold
 * every mismatch into false. A true result from a value getter therefore doesn't prove that the
 * output was written. Nothing here keeps state or changes the map.
 */
#include "assetkit/core/nimbo/metadata.h"

#include "assetkit/core/nimbo/constants.h"
#include "assetkit/core/nimbo/whole_number.h"

namespace assetra::nimbo {

namespace {

using serialize::JsonValue;

// The pointer refers into the map itself, so use it before that map is destroyed or the entry is
// erased.
const JsonValue* Entry(const Metadata& metadata, const char* key) {
    auto it = metadata.find(key);
    return it == metadata.end() ? nullptr : &it->second;
}

bool GetMetadataEntry(const Metadata& metadata, const char* key, std::string& out) {
    const JsonValue* entry = Entry(metadata, key);
    if (!entry) return false;
    if (entry->GetType() == JsonValue::kString) out = entry->GetString();
    return true;
}

// For a double this plain overload wins over the template below, so an aspect ratio of 1.5 keeps
// its fraction.
bool GetMetadataEntry(const Metadata& metadata, const char* key, double& out) {
    const JsonValue* entry = Entry(metadata, key);
    if (!entry) return false;
    if (entry->GetType() == JsonValue::kNumber) out = entry->GetNumber();
    return true;
}

template <class Unsigned>
bool GetMetadataEntry(const Metadata& metadata, const char* key, Unsigned& out) {
    const JsonValue* entry = Entry(metadata, key);
    if (!entry) return false;
    if (entry->GetType() == JsonValue::kNumber) {
        // A width of 5000000000 doesn't fit 32 bits, so out keeps the caller's value while the
        // function still returns true.
        if (auto number = WholeNumberWithin<Unsigned>(entry->GetNumber())) out = *number;
    }
    return true;
}

bool GetFlag(const Metadata& metadata, const char* key) {
    const JsonValue* entry = Entry(metadata, key);
    // The kind is tested before GetBool, so a number 1 or a string "true" reads as false.
    return entry && entry->GetType() == JsonValue::kBool && entry->GetBool();
}

}  // namespace

bool GetName(const Metadata& metadata, std::string& name) { return GetMetadataEntry(metadata, metadata::kName, name); }

bool GetMimeType(const Metadata& metadata, std::string& type) {
    return GetMetadataEntry(metadata, metadata::kType, type);
}

bool GetMimeType(const MetadataPtr& metadata, std::string& type) { return metadata && GetMimeType(*metadata, type); }

bool GetCreationDate(const Metadata& metadata, std::string& date) {
    return GetMetadataEntry(metadata, metadata::kCreated, date);
}

bool GetModificationDate(const Metadata& metadata, std::string& date) {
    return GetMetadataEntry(metadata, metadata::kModified, date);
}

bool GetAspectRatio(const Metadata& metadata, double& ratio) {
    return GetMetadataEntry(metadata, metadata::kAspectRatio, ratio);
}

bool GetWidth(const Metadata& metadata, std::uint32_t& width) {
    return GetMetadataEntry(metadata, metadata::kWidth, width);
}

bool GetHeight(const Metadata& metadata, std::uint32_t& height) {
    return GetMetadataEntry(metadata, metadata::kHeight, height);
}

bool GetSize(const Metadata& metadata, std::uint64_t& size) { return GetMetadataEntry(metadata, metadata::kSize, size); }

bool GetIsTrashed(const Metadata& metadata) { return GetFlag(metadata, metadata::kTrashed); }

bool GetIsShared(const Metadata& metadata) { return GetFlag(metadata, metadata::kShared); }

bool GetIsRootCollection(const Metadata& metadata) {
    // This is the same key that GetMimeType reads.
    const JsonValue* entry = Entry(metadata, metadata::kType);
    return entry && entry->GetType() == JsonValue::kString && entry->GetString() == sv::kRootCollectionType;
}

}  // namespace assetra::nimbo
