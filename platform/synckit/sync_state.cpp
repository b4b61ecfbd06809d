/*
 * Reads and writes the last-sync record as JSON, with a map from path to item as its form in
 * memory. Save writes two lists, and Load reads them in the same order: the items first, then the
 * details, which are joined to items already read by their path. Field positions inside the arrays
 * are the format, so Save and Load have to change together.
 */
#include "platform/synckit/sync_state.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/json.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/kit_temporary.h"

namespace synckit {

namespace {

constexpr int kStateVersion = 1;

// The order of the four numbers is the one identityFrom reads back. Device and inode are stored as
// signed numbers and cast back on reading: an inode of 2^64-1 is written as -1 and returns
// unchanged.
ns::Value identityValue(const GsFileIdentity& identity) {
    if (!identity.known()) return ns::Value();
    return ns::Array{static_cast<std::int64_t>(identity.device), static_cast<std::int64_t>(identity.inode),
                     identity.modTimeNs, identity.changeTimeNs};
}

GsFileIdentity identityFrom(const ns::Value& value) {
    if (!value.isArray() || value.arrayValue().size() != 4) return {};
    const ns::Array& parts = value.arrayValue();
    return {static_cast<std::uint64_t>(parts[0].integerValue()), static_cast<std::uint64_t>(parts[1].integerValue()),
            parts[2].integerValue(), parts[3].integerValue()};
}

}  // namespace

// A folder gets the default signature, so two folders compare equal whatever their dates.
GsSideSignature GsSignatureOf(const CFileInfo& info) {
    if (info.isFolder()) return {};
    return {info.size, info.modTime, info.identity};
}

bool GsSyncState::Load(const std::string& filePath, SibTermErr* error) {
    // Cleared before anything can fail, so a failed Load leaves an empty record and not the
    // previous one.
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
        // An entry of another shape is passed over without failing the load; its path is then
        // unknown to Find, like one never synced.
        if (fields.size() != 6 || !fields[0].isString()) continue;
        GsSyncedItem item;
        item.isFolder = fields[1].boolValue();
        item.left = {fields[2].integerValue(), fields[3].integerValue(), {}};
        item.right = {fields[4].integerValue(), fields[5].integerValue(), {}};
        items_[fields[0].stringValue()] = item;
    }
    if (const ns::Array* details = reader.GetArray("details")) {
        for (const auto& entry : *details) {
            const ns::Array& fields = entry.arrayValue();
            if (fields.size() != 4 || !fields[0].isString()) continue;
            auto found = items_.find(fields[0].stringValue());
            // Details only add to an item; a path without one gets no entry from here.
            if (found == items_.end()) continue;
            found->second.contentHash = fields[1].isString() ? fields[1].stringValue() : std::string();
            found->second.left.identity = identityFrom(fields[2]);
            found->second.right.identity = identityFrom(fields[3]);
        }
    }
    return true;
}

bool GsSyncState::Save(const std::string& filePath, SibTermErr* error) const {
    ns::Array items;
    ns::Array details;
    items.reserve(items_.size());
    for (const auto& [path, item] : items_) {
        items.push_back(ns::Array{path, item.isFolder, item.left.size, item.left.modTime, item.right.size,
                                  item.right.modTime});
        // An item with neither a hash nor an identity gets no details entry, and Load leaves those
        // fields at their unknown defaults.
        if (!item.contentHash.empty() || item.left.identity.known() || item.right.identity.known()) {
            details.push_back(ns::Array{path, item.contentHash, identityValue(item.left.identity), identityValue(item.right.identity)});
        }
    }
    ns::Dictionary root{{"version", kStateVersion}, {"items", std::move(items)}, {"details", std::move(details)}};
    auto text = ns::dataFromJson(ns::Value(std::move(root)));
    SibTermErr writeError;
    if (!text || !GsWriteFileThroughTemporary(filePath, *text, &writeError)) {
        if (error) error->set(kSibErrLocal, "cannot write the sync state: " + writeError.text);
        return false;
    }
    return true;
}

// The pointer leads into the map: it survives Set on other paths, but not Remove of its own path
// or another Load.
const GsSyncedItem* GsSyncState::Find(const std::string& path) const {
    auto found = items_.find(path);
    return found == items_.end() ? nullptr : &found->second;
}

}  // namespace synckit
