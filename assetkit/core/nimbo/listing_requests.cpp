/*
 * Answers the root listing locally and reads a collection's members page by page into one list.
 * CollectionGetMembers reuses a single request: each Send fetches a page, the reply's next-start
 * header supplies the following URL, and AppendPage turns the JSON children into collections and
 * assets. The members gather in a local list that is handed out after the loop, so a failure on a
 * later page leaves the caller's output unchanged.
 */
#include "assetkit/core/nimbo/listing_requests.h"

#include <set>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/constants.h"
#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/core/nimbo/request_protocol.h"
#include "assetkit/core/nimbo/rfc2047.h"
#include "assetkit/core/nimbo/url_encode.h"

namespace assetra::nimbo {

namespace {

using serialize::JsonValue;

constexpr const char* kRootIdentifier = "files";
constexpr const char* kNextStartHeader = "X-Children-Next-Start";
constexpr const char* kChildren = "children";
constexpr const char* kFirstPageQuery = "?orderby=name";
constexpr const char* kNextPageQuery = "&start=";

// Appends the members of one page; false when the page cannot be read.
bool AppendPage(const std::string& body, const std::string& collectionId, ItemList& members) {
    std::shared_ptr<const JsonValue> page;
    if (ParseValue(body, page) != kResultSuccess || !page || page->GetType() != JsonValue::kMap) return false;
    auto children = serialize::Find(*page, kChildren);
    // A page without this entry is valid and adds no members, whereas an entry of the wrong type
    // fails the page.
    if (children == page->GetMap().end()) return true;
    if (children->second.GetType() != JsonValue::kList) return false;
    for (const JsonValue& child : children->second.GetList()) {
        if (child.GetType() != JsonValue::kMap) return false;
        const JsonValue::Map& entry = child.GetMap();
        auto name = entry.find(metadata::kName);
        auto type = entry.find(metadata::kType);
        // A child lacking a name or a type is skipped, while one whose name or type is not a
        // string fails the whole page.
        if (name == entry.end() || type == entry.end()) continue;
        if (name->second.GetType() != JsonValue::kString || type->second.GetType() != JsonValue::kString) return false;

        // The identifier is later appended to the base URL as a path, so the name is encoded here:
        // "notes" under "files" gives "files/notes".
        const std::string identifier = collectionId + "/" + detail::UrlEncode(name->second.GetString());
        auto described = std::make_shared<const Metadata>(entry);
        if (type->second.GetString() == sv::kDirectoryType) {
            auto collection = CollectionImpl::Create(identifier, Item::kMetadataLocal, entry);
            // Switches the new collection from local to service metadata, kind and map together.
            collection->ReplaceMetadata(Item::kMetadataFromService, described);
            members.push_back(collection);
        } else {
            auto asset = AssetImpl::Create(identifier, Item::kMetadataLocal, entry);
            asset->ReplaceMetadata(Item::kMetadataFromService, described);
            members.push_back(asset);
        }
    }
    return true;
}

}  // namespace

Result CollectionGetRoots(ResourceProvider&, const std::string* name, TaskProxy&,
                          std::shared_ptr<const CollectionList>& output) {
    if (!name || !name->empty()) return kResultNotSupported;
    Metadata rootMetadata{{metadata::kType, JsonValue(std::string(sv::kRootCollectionType))},
                          {metadata::kName, JsonValue(std::string())}};
    auto roots = std::make_shared<CollectionList>();
    roots->push_back(CollectionImpl::Create(kRootIdentifier, Item::kMetadataLocal, rootMetadata));
    output = std::move(roots);
    return kResultSuccess;
}

Result CollectionGetMembers(ResourceProvider& provider, TaskProxy& proxy, const std::shared_ptr<Collection>& collection,
                            std::shared_ptr<const ItemList>& output) {
    // Another implementation of the Collection interface is refused just like a null pointer.
    if (!collection || !std::dynamic_pointer_cast<CollectionImpl>(collection)) return kResultInvalidArgument;
    const std::string collectionUrl = provider.GetBaseUrl() + "/" + collection->GetGuid() + kFirstPageQuery;
    std::shared_ptr<network::HttpRequest> request = provider.CreateRequest();
    if (!request) return kResultFailed;
    request->SetUrl(collectionUrl);
    request->SetMethod(network::http_method::kGet);

    auto members = std::make_shared<ItemList>();
    std::set<std::string> nextStarts;
    std::size_t bytesHeld = 0;
    // Counts the page being fetched. Page 100000 may still be read, but it must be the last: a
    // next start on it fails the listing.
    for (std::size_t pages = 1;; ++pages) {
        Result result = Send(request, proxy, provider);
        if (result != kResultSuccess) return result;
        std::shared_ptr<const network::HttpResponse> response = request->GetResponse();
        if (!response) break;

        std::string nextStart;
        // Whatever is thrown while the header value is decoded or the next URL is built becomes
        // kResultUnusableReply instead of leaving the function.
        try {
            nextStart = rfc2047DecodeValue(response->GetHeaderField(kNextStartHeader));
            if (!nextStart.empty()) {
                // The same start twice would page in a circle for ever.
                if (!nextStarts.insert(nextStart).second || pages >= kMaximumListingPages) return kResultUnusableReply;
                // Built from the first page's URL each time, so a new start replaces the previous
                // one instead of piling up behind it.
                request->SetUrl(collectionUrl + kNextPageQuery + detail::UrlEncode(nextStart));
            }
        } catch (...) {
            return kResultUnusableReply;
        }
        const std::string body = response->GetBodyString();
        // A service that pages on for ever with new starts would otherwise grow the listing without end.
        bytesHeld += body.size() + nextStart.size();
        // Tested before the body is parsed, so the page that passes the limit is not turned into
        // items; a total of exactly the limit is still accepted.
        if (bytesHeld > kMaximumListingBytes) return kResultUnusableReply;
        // A folder shown with members missing would look complete: one unreadable page fails the listing.
        if (!AppendPage(body, collection->GetGuid(), *members)) return kResultUnusableReply;
        // Tested after a whole page was appended, so the local list can briefly exceed the limit
        // by that page's members.
        if (members->size() > kMaximumListingMembers) return kResultUnusableReply;
        if (nextStart.empty()) break;
    }
    output = std::move(members);
    return kResultSuccess;
}

}  // namespace assetra::nimbo
