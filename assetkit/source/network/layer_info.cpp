/*
 * Flattens the nested layer tree of a metadata map into a list of leaf layers. ReadLayerInfoList
 * finds the tree, reserves room by CountEntries and lets AppendSection walk it recursively,
 * passing each section's path and visibility down to its children. Sections enter the list during
 * the walk and are erased at the end.
 */
#include "assetkit/source/network/layer_info.h"

#include <algorithm>
#include <optional>

#include "assetkit/core/nimbo/whole_number.h"

namespace assetra::mui::cloud {

namespace {

using serialize::JsonValue;

constexpr const char* kLayer = "layer";
constexpr const char* kLayersTree = "layerstree";
constexpr const char* kLayers = "layers";
constexpr const char* kLayerSection = "layerSection";

// An absent key and a value of the wrong type both give null, so callers treat them alike. The
// pointer refers into the map and is good only as long as the map is.
const JsonValue* Member(const JsonValue::Map& map, const char* key, JsonValue::Type type) {
    auto it = map.find(key);
    return it != map.end() && it->second.GetType() == type ? &it->second : nullptr;
}

bool FlagOr(const JsonValue::Map& map, const char* key, bool fallback) {
    const JsonValue* flag = Member(map, key, JsonValue::kBool);
    return flag ? flag->GetBool() : fallback;
}

std::string TextOr(const JsonValue::Map& map, const char* key) {
    const JsonValue* text = Member(map, key, JsonValue::kString);
    return text ? text->GetString() : std::string();
}

// A size hint: elements with a string "type", and inside sections their "layers" too.
std::size_t CountEntries(const JsonValue::List& layers) {
    std::size_t count = 0;
    for (const JsonValue& element : layers) {
        if (element.GetType() != JsonValue::kMap) continue;
        const JsonValue* type = Member(element.GetMap(), "type", JsonValue::kString);
        if (!type) continue;
        // Sections are counted too, because they occupy the list until the final erase. The count
        // need not match the walk, which asks for an index instead of a type; it only sizes the
        // reservation.
        ++count;
        if (type->GetString() == kLayerSection)
            if (const JsonValue* nested = Member(element.GetMap(), kLayers, JsonValue::kList))
                count += CountEntries(nested->GetList());
    }
    return count;
}

// `parentPath` is the caller's own copy: the list grows while a section is walked, so a path read
// through a reference into it could be left behind by a reallocation.
void AppendSection(const JsonValue::List& layers, const std::vector<unsigned long>& parentPath, bool parentVisible,
                   std::vector<LayerInfo>& list) {
    for (const JsonValue& element : layers) {
        if (element.GetType() != JsonValue::kMap) continue;
        const JsonValue::Map& map = element.GetMap();
        const JsonValue* number = Member(map, "index", JsonValue::kNumber);
        // An index that no unsigned 32-bit value stands for counts as no index.
        std::optional<std::uint32_t> index =
            number ? nimbo::WholeNumberWithin<std::uint32_t>(number->GetNumber()) : std::nullopt;
        // Skipping a section here also skips everything nested in it.
        if (!index) continue;

        LayerInfo entry;
        entry.index = *index;
        entry.visible = parentVisible && FlagOr(map, "visible", true);
        entry.type = TextOr(map, "type");
        entry.editable = FlagOr(map, "editable", true);
        entry.name = TextOr(map, "name");
        entry.path.reserve(parentPath.size() + 1);
        entry.path.push_back(*index);
        // Own index first, then the parent's path: layer 7 in section 3, itself in section 1, gets
        // {7, 3, 1}.
        entry.path.insert(entry.path.end(), parentPath.begin(), parentPath.end());

        const JsonValue* nested = entry.type == kLayerSection ? Member(map, kLayers, JsonValue::kList) : nullptr;
        const bool visible = entry.visible;
        // The path and visibility are copied out before the entry is moved into the list; `nested`
        // points into the metadata, so the move does not affect it.
        std::vector<unsigned long> sectionPath = nested ? entry.path : std::vector<unsigned long>();
        list.push_back(std::move(entry));
        if (nested) AppendSection(nested->GetList(), sectionPath, visible, list);
    }
}

}  // namespace

std::vector<LayerInfo> ReadLayerInfoList(const nimbo::Metadata& metadata) {
    auto layer = metadata.find(kLayer);
    if (layer == metadata.end() || layer->second.GetType() != JsonValue::kMap) return {};
    const JsonValue* tree = Member(layer->second.GetMap(), kLayersTree, JsonValue::kList);
    if (!tree || tree->GetList().empty()) return {};

    std::vector<LayerInfo> list;
    list.reserve(CountEntries(tree->GetList()));
    AppendSection(tree->GetList(), {}, true, list);
    // remove_if keeps the remaining layers in walk order. A section without a "layers" list goes
    // here as well.
    list.erase(std::remove_if(list.begin(), list.end(), [](const LayerInfo& entry) { return entry.type == kLayerSection; }),
               list.end());
    return list;
}

}  // namespace assetra::mui::cloud
