// Filling the id cache from the sync API's listings: the whole account from the sync index, one item and
// its children at a time.

#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"
#include "platform/synckit/inet_file_sys.h"
#include "platform/synckit/inet_time.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/kit_log.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"

namespace tse {

using synckit::GsJsonReader;
using synckit::SibTermErr;
using synckit::kSibErrInternal;
using synckit::kSibErrRefused;

namespace {

constexpr const char* kCollectionType = "application/vnd.tavex.driftcell.collection";
constexpr const char* kGsdataCollectionName = "gsdata_collection";
// ListNode stores the service's collection under this name, so its path in the cache is
// "/_gsdata_", the prefix TavexFS::IsInternalPath looks for.
constexpr const char* kGsdataFolderName = "_gsdata_";

// Returns false so that a caller can set the code and text and leave in a single return statement.
bool listingFailure(SibTermErr* termErr, std::string* error, int code, std::string text) {
    termErr->code = code;
    *error = std::move(text);
    return false;
}

}  // namespace

// Reads and checks all fields into a local record before anything is stored, so a malformed item
// fails without leaving a half-filled entry. It then stores the record, links it to its parent and
// descends through enterChildren, which calls back here for each child. The first failure below
// ends the whole listing, and items entered until then stay; PopulateAccountIndex clears them.
bool TavexFileList::ListNode(TavexFS& fs, const std::string& parentId, const ns::Value* node, SibTermErr* termErr,
                             std::string* error) {
    // Held through the whole descent, including requests enterChildren sends for subfolders, so
    // other threads wait for the cache until the outermost call returns.
    std::lock_guard lock(entriesLock_);
    if (!node) return listingFailure(termErr, error, kSibErrInternal, "Empty JSON response");
    std::string fullId;
    if (!GsJsonReader::GetStr(*node, "id", &fullId)) {
        return listingFailure(termErr, error, kSibErrInternal, "error getting \"id\" value from JSON entry");
    }
    CFileInfoTavexEx info;
    // The kind of item comes from the id's prefix: "/api/sync/directories/x" is a folder,
    // "/api/sync/files/y" a file. Case is ignored for this test only; the id itself keeps its
    // case.
    if (ns::hasPrefix(ns::lowercased(fullId), "/api/sync/directories")) {
        info.attributes = synckit::kAttrFolder;
    } else if (ns::hasPrefix(ns::lowercased(fullId), "/api/sync/files")) {
        info.attributes = synckit::kAttrFile;
    } else {
        TavexTrace(__FILE__, __LINE__, "unexpected id " + fullId);
        return listingFailure(termErr, error, kSibErrInternal, "unexpected id: " + fullId);
    }
    // Ids become request paths and keys: anything but a plain token is refused.
    const std::string id = TavexLastPart(fullId);
    if (!TavexIsSafeId(id)) return listingFailure(termErr, error, kSibErrInternal, "unusable id in listing: " + fullId);

    auto logFailure = [&](const std::string& text) {
        synckit::g_lf.Log(1, ns::format("TavexFileList::ListNode: %s sName=%s sId=%s", text, info.name, id));
    };
    // Only the root, listed with an empty parent id, may come without a name; SetAt expects it to
    // have none.
    if (!GsJsonReader::GetStr(*node, "name", &info.name) && !parentId.empty()) {
        synckit::g_lf.Log(1, ns::format("TavexFileList::ListNode: %s sId=%s", "couldn't get name from listing", id));
        return listingFailure(termErr, error, kSibErrInternal, "couldn't get name from listing");
    }
    if (info.name == kGsdataCollectionName) info.name = kGsdataFolderName;
    // Names become path components: one that could climb out of its folder or split into two is left out.
    if (!parentId.empty() && !synckit::GsIsSafeName(info.name)) {
        // Returning true lets the siblings go on being listed. The item's own children are never
        // looked at, so everything below it stays out of the cache too.
        synckit::g_lf.Log(1, ns::format("TavexFileList::ListNode: left out an item with an unusable name, sId=%s", id));
        return true;
    }
    std::string timeText;
    std::string timeError;
    if (!GsJsonReader::GetStr(*node, "modified", &timeText)) {
        logFailure("couldn't get modification time from listing");
        return listingFailure(termErr, error, kSibErrInternal, "couldn't get modification time from listing");
    }
    if (!synckit::GsInetTimeToUnixTime(timeText, &info.modTime, &timeError)) {
        return listingFailure(termErr, error, kSibErrInternal, "bad modification time in listing: " + timeError);
    }
    // An absent creation time falls back to the modification time, but one that is present and
    // cannot be parsed fails the item.
    if (!GsJsonReader::GetStr(*node, "created", &timeText)) {
        logFailure("couldn't get creation time from listing, using mod time");
        info.createTime = info.modTime;
    } else if (!synckit::GsInetTimeToUnixTime(timeText, &info.createTime, &timeError)) {
        return listingFailure(termErr, error, kSibErrInternal, "bad creation time in listing: " + timeError);
    }
    // Folders are not asked for a size and keep the record's default.
    if (info.attributes == synckit::kAttrFile && !GsJsonReader::GetInt(*node, "size", &info.size)) {
        logFailure("couldn't get size from listing");
        return listingFailure(termErr, error, kSibErrInternal, "couldn't get size from listing");
    }
    if (!parentId.empty()) {
        info.parents.push_back(parentId);
    } else {
        TAVEX_CHECK(entries_.empty(), "root listed into a cache that is not empty");
        info.isRoot = true;
    }
    // SetAt computes the path from the parent's record, so the parent has to be in the cache by
    // now. Going from the top down ensures this.
    SetAt(id, info);
    if (!parentId.empty()) {
        auto parent = entries_.find(parentId);
        if (parent == entries_.end()) return listingFailure(termErr, error, kSibErrRefused, "parent id not found");
        // The test keeps an id that is listed twice from appearing twice among the children, where
        // removal would erase only one of the two.
        if (!parent->second.hasChild(id)) parent->second.children.push_back(id);
    }
    return enterChildren(fs, id, *node, termErr, error);
}

// Handles two shapes of listing. When the file system reports a connected cache, the children are
// entered straight from the node, however deep it nests. Otherwise a child that is a collection is
// only a reference, and its contents are fetched with a request of its own, one per folder.
bool TavexFileList::enterChildren(TavexFS& fs, const std::string& id, const ns::Value& node, SibTermErr* termErr,
                                  std::string* error) {
    const ns::Array* children = GsJsonReader::GetArray(node, "children");
    // A file or a folder listed without children ends the recursion here, as a success.
    if (!children) return true;
    if (fs.IsCacheConnected()) {
        for (const auto& child : *children) {
            if (!ListNode(fs, id, &child, termErr, error)) return false;
        }
        return true;
    }
    auto childFailure = [&](const std::string& text) {
        synckit::g_lf.Log(1, "TavexFileList::ListNode: " + text);
        return listingFailure(termErr, error, kSibErrRefused, text);
    };
    for (const auto& child : *children) {
        std::string childId;
        std::string type;
        if (!GsJsonReader::GetStr(child, "id", &childId)) return childFailure("couldn't read child id");
        // Request paths are given without the "/api/" prefix, as "sync/index" is:
        // "/api/sync/directories/x" is requested as "sync/directories/x".
        if (ns::hasPrefix(childId, "/api/")) childId = childId.substr(5);
        if (!GsJsonReader::GetStr(child, "type", &type)) return childFailure("couldn't read child type");
        if (type != kCollectionType) {
            if (!ListNode(fs, id, &child, termErr, error)) return false;
            continue;
        }
        synckit::SibHttpTxn txn;
        SibTermErr requestError;
        GsJsonReader reader;
        if (!fs._TavexRequest(txn, "GET", childId, nullptr, &requestError, true) ||
            !reader.Parse(txn.GetResponseText(), nullptr)) {
            return listingFailure(termErr, error, kSibErrRefused, "couldn't list child " + childId + ": " + requestError.text);
        }
        // The reply has to be an array whose first element describes the requested collection
        // itself. That element, not the reference in the parent's listing, is what gets entered,
        // since its own children come with it.
        if (!reader.Root().isArray() || reader.Root().arrayValue().empty()) {
            return childFailure("couldn't get root array for child listing");
        }
        if (!ListNode(fs, id, &reader.Root().arrayValue().front(), termErr, error)) return false;
    }
    return true;
}

// Expects the population flag that ConnectFS sets for a long-poll connection, and an empty cache;
// a violation is only traced. Neither this method nor PopulateAccountIndex resets the flag, so
// that falls to the caller.
bool TavexFileList::PopulateAccount(TavexFS& fs, synckit::ICopyProgress*, SibTermErr* termErr, std::string* error) {
    synckit::g_lf.Log(2, "TavexFileList::PopulateAccount()");
    {
        std::lock_guard lock(entriesLock_);
        TAVEX_CHECK(populationInProgress, "population without the population flag");
        TAVEX_CHECK(entries_.empty(), "population of a cache that is not empty");
    }
    return PopulateAccountIndex(fs, nullptr, termErr, error);
}

// Fills the cache from one index reply that holds two top-level nodes, the account's root and the
// gsdata collection. The root is entered first and the collection then becomes its child. The
// entries lock is held throughout, so other threads see either no items or the complete tree.
bool TavexFileList::PopulateAccountIndex(TavexFS& fs, synckit::ICopyProgress*, SibTermErr* termErr, std::string* error) {
    std::lock_guard lock(entriesLock_);
    if (!entries_.empty()) {
        TavexTrace(__FILE__, __LINE__, "population of a cache that is not empty");
        RemoveAll();
    }
    auto fail = [&](std::string text) {
        // Keeps a more specific code already set by ListNode or the request, and supplies the
        // internal one only when there is none. Afterwards the cache and the remembered
        // transactions are emptied, so a failed run leaves no partial tree.
        if (termErr->code == 0) termErr->code = kSibErrInternal;
        *error = std::move(text);
        synckit::g_lf.Log(1, "TavexFileList::PopulateAccount(): error " + *error);
        RemoveAllRefs();
        return false;
    };
    // Without this reset, a code left over from an earlier call would pass for the cause of a
    // failure here.
    termErr->code = 0;
    synckit::g_lf.Log(2, "TavexFileList::PopulateAccount(): index endpoint");
    synckit::SibHttpTxn txn;
    SibTermErr requestError;
    if (!fs._TavexRequest(txn, "GET", "sync/index", nullptr, &requestError, true)) {
        termErr->code = requestError.code;
        return fail("Initial listing request failed: " + requestError.text);
    }
    GsJsonReader reader;
    std::string parseError;
    if (!reader.Parse(txn.GetResponseText(), &parseError)) return fail(parseError);
    if (reader.Root().isNull()) return fail("JSON response is empty");
    if (!reader.Root().isArray()) return fail("JSON response should have two root elements");
    const ns::Array& top = reader.Root().arrayValue();
    if (top.size() < 2) return fail("JSON response count does not match");
    const ns::Value* root = nullptr;
    const ns::Value* gsdata = nullptr;
    // The two nodes may come in either order. The root is recognised by its "gsdata" property, the
    // collection by its name; elements after the second are not examined.
    for (std::size_t i = 0; i < 2; ++i) {
        std::string name;
        GsJsonReader::GetStr(top[i], "name", &name);
        if (GsJsonReader::Find(top[i], "gsdata")) {
            root = &top[i];
        } else if (name == kGsdataCollectionName) {
            gsdata = &top[i];
        } else {
            synckit::g_lf.Log(1, ns::format("TavexFileList::PopulateAccount(): warning! extra nodes at top level: '%s'", name));
        }
    }
    if (!root || !gsdata) return fail("JSON response should have both root elements");
    std::string gsdataRef;
    if (!GsJsonReader::GetStr(*root, "gsdata", &gsdataRef)) return fail("JSON response contains no gsdata property");
    std::string nodeError;
    if (!ListNode(fs, "", root, termErr, &nodeError)) return fail(nodeError);
    const CFileInfoTavexEx* rootEntry = GetRootElement();
    if (!rootEntry) return fail("JSON response has no usable root element");
    std::string gsdataName;
    std::string gsdataId;
    if (!GsJsonReader::GetStr(*gsdata, "name", &gsdataName) || !GsJsonReader::GetStr(*gsdata, "id", &gsdataId)) {
        return fail("JSON response contains invalid gsdata collection info");
    }
    // A mismatch is only logged, and the collection is still entered under the id it carries
    // itself.
    TAVEX_CHECK(TavexLastPart(gsdataId) == TavexLastPart(gsdataRef), "gsdata collection id differs from the root's reference");
    // The root's id is known by now because SetAt recorded it while storing the root.
    if (!ListNode(fs, rootId_, gsdata, termErr, &nodeError)) return fail(nodeError);
    synckit::g_lf.Log(2, ns::format("TavexFileList::PopulateAccount(): OK, items=%d", static_cast<long long>(entries_.size())));
    return true;
}

}  // namespace tse
