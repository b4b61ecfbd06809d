#include "platform/synckit/sync_state.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/json.h"
#include "platform/synckit/json_reader.h"

namespace synckit {

namespace {
constexpr int kStateVersion = 1;
}

bool GsSyncState::Load(const std::string& filePath, SibTermErr* error) {
    items_.clear();
    ns::ErrorPtr readError;
    auto data = ns::readFile(filePath, &readError);
    if (!data) {
        // Nothing recorded yet: every item is new.
        bool missing = ::access(filePath.c_str(), F_OK) != 0 && errno == ENOENT;
        if (missing) return true;
        if (error) error->set(kSibErrLocal, "cannot read the sync state " + filePath);
        return false;
    }
    GsJsonReader reader;
    std::string parseError;
    if (!reader.Parse(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), &parseError, SIZE_MAX) ||
        !reader.Root().isDictionary()) {
        if (error) error->set(kSibErrLocal, "sync state is damaged: " + parseError);
        return false;
    }
    const ns::Array* items = reader.GetArray("items");
    if (!items) return true;
    for (const auto& entry : *items) {
        const ns::Array& fields = entry.arrayValue();
        if (fields.size() != 6 || !fields[0].isString()) continue;
        GsSyncedItem item;
        item.isFolder = fields[1].boolValue();
        item.left = {fields[2].integerValue(), fields[3].integerValue()};
        item.right = {fields[4].integerValue(), fields[5].integerValue()};
        items_[fields[0].stringValue()] = item;
    }
    return true;
}

bool GsSyncState::Save(const std::string& filePath, SibTermErr* error) const {
    ns::Array items;
    items.reserve(items_.size());
    for (const auto& [path, item] : items_) {
        items.push_back(ns::Array{path, item.isFolder, item.left.size, item.left.modTime, item.right.size,
                                  item.right.modTime});
    }
    ns::Dictionary root{{"version", kStateVersion}, {"items", std::move(items)}};
    auto text = ns::dataFromJson(ns::Value(std::move(root)));
    ns::ErrorPtr writeError;
    if (!text || !ns::writeFileAtomically(filePath, ns::Data(text->begin(), text->end()), &writeError)) {
        if (error) {
            error->set(kSibErrLocal, "cannot write the sync state: " +
                                         (writeError ? writeError->localizedDescription() : std::string()));
        }
        return false;
    }
    return true;
}

const GsSyncedItem* GsSyncState::Find(const std::string& path) const {
    auto found = items_.find(path);
    return found == items_.end() ? nullptr : &found->second;
}

}  // namespace synckit
