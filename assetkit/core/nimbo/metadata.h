#pragma once
// Reading an item's metadata map. The value accessors answer whether the key exists at all and set
// their output only when the entry has the expected JSON kind; callers initialise the outputs.

#include <cstdint>
#include <string>

#include "assetkit/core/nimbo/item.h"

namespace assetra::nimbo {

bool GetName(const Metadata& metadata, std::string& name);
bool GetMimeType(const Metadata& metadata, std::string& type);
bool GetMimeType(const MetadataPtr& metadata, std::string& type);  // false without a map
bool GetCreationDate(const Metadata& metadata, std::string& date);
bool GetModificationDate(const Metadata& metadata, std::string& date);
bool GetAspectRatio(const Metadata& metadata, double& ratio);
// Numbers are cut to whole numbers; a negative one, one past the output's range or not a number leaves
// the output unchanged, as an entry of another kind does.
bool GetWidth(const Metadata& metadata, std::uint32_t& width);
bool GetHeight(const Metadata& metadata, std::uint32_t& height);
bool GetSize(const Metadata& metadata, std::uint64_t& size);

// The JSON boolean; false when absent or of another kind.
bool GetIsTrashed(const Metadata& metadata);
bool GetIsShared(const Metadata& metadata);
// True only for a "type" that is exactly the service's root collection type.
bool GetIsRootCollection(const Metadata& metadata);

}  // namespace assetra::nimbo
