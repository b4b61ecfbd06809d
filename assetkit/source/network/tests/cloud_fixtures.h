#pragma once
// Metadata as the cloud-storage service describes files and folders, for the picker model's tests.

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/core/serialize/json_decode.h"

namespace cloud_fixtures {

// The members of a JSON object text.
inline assetra::nimbo::Metadata MetadataFromJson(const std::string& text) {
    assetra::serialize::JsonValue value;
    assetra::serialize::JsonParseError error;
    std::istringstream stream(text);
    EXPECT_TRUE(assetra::serialize::JsonDecode(value, stream, error, 0, 0)) << error.message << " in " << text;
    if (value.GetType() != assetra::serialize::JsonValue::kMap) return {};
    return value.GetMap();
}

inline std::shared_ptr<assetra::nimbo::AssetImpl> ServiceAsset(const std::string& guid, const std::string& json) {
    return assetra::nimbo::AssetImpl::Create(guid, assetra::nimbo::Item::kMetadataFromService, MetadataFromJson(json));
}

// A listing entry of a photo.
inline const char* const kPhotoEntry = R"({
    "name": "Beach at dusk.jpg", "type": "image/jpeg", "size": 5000000000,
    "created": "2013-05-01T10:00:00Z", "modified": "2013-05-02T11:30:00Z",
    "width": 3264, "height": 2448, "aspect_ratio": 1.3333, "trashed": false, "shared": true,
    "rendition_formats": {"jpg": "image/jpeg", "png": "image/png", "pages": 3}
})";

// A layered drawing: a hidden group section around two layers and a visible background.
inline const char* const kLayeredEntry = R"({
    "name": "poster.psd", "type": "image/vnd.adobe.photoshop", "size": 1024, "pages": 2,
    "layer": {"layerstree": [
        {"index": 0, "name": "Group", "type": "layerSection", "visible": true, "layers": [
            {"index": 0, "name": "Ink", "type": "layer", "visible": true},
            {"index": 1, "name": "Notes", "type": "layer", "visible": false, "editable": false}
        ]},
        {"index": 1, "name": "Background", "type": "layer"}
    ]}
})";

}  // namespace cloud_fixtures
