/*
 * Runs the listing and metadata requests against local HTTP doubles and checks the result code,
 * the items built and the requests that reached the service. A test stores assets or scripts
 * replies, sends the request through OnWorker, then looks at the output pointer and the recorded
 * targets. Listings are followed across pages and gathered into one list, which reaches the caller
 * only when every page was usable. The failure cases therefore check that the output, or the
 * asset's metadata, is still the very object it was before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/core/nimbo/listing_requests.h"
#include "assetkit/core/nimbo/metadata.h"
#include "assetkit/core/nimbo/metadata_request.h"
#include "assetkit/core/nimbo/request_protocol.h"
#include "assetkit/core/nimbo/tests/storage_test_support.h"
#include "testing/http_server/loopback_http_server.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace {

using namespace assetra::nimbo;
using assetra::serialize::JsonValue;
using nimbo_test::FixedResourceProvider;
using nimbo_test::OnWorker;
using test_services::AssetStorageDouble;

TEST(CollectionGetRoots, OnlyTheEmptyNameGivesTheFixedRoot) {
    // This test starts no service at that address. The call still succeeds, and the root it gives
    // is marked as local metadata.
    FixedResourceProvider provider("http://127.0.0.1:1", "t");
    DummyTaskProxy proxy;
    std::shared_ptr<const CollectionList> roots;
    const std::string empty;
    ASSERT_EQ(CollectionGetRoots(provider, &empty, proxy, roots), kResultSuccess);
    ASSERT_EQ(roots->size(), 1u);
    const auto& root = roots->front();
    EXPECT_EQ(root->GetGuid(), "files");
    EXPECT_TRUE(root->GetIsRootCollection());
    EXPECT_EQ(root->GetMetadataKind(), Item::kMetadataLocal);
    // GetName also returns true for an entry that is not a string and then leaves its output
    // alone. The preset value shows that an empty string was really written.
    std::string name = "unset";
    EXPECT_TRUE(GetName(*root->GetMetadata(), name));
    EXPECT_EQ(name, "");

    const std::string named = "photos";
    // The name is passed by pointer, so null and empty are different: null is refused just like a
    // real name. The cast gives both list elements one type, without which the loop's list could
    // not be deduced.
    for (const std::string* unsupported : {static_cast<const std::string*>(nullptr), &named}) {
        // Starting from a filled output makes both clearing and replacing it visible.
        std::shared_ptr<const CollectionList> untouched = roots;
        EXPECT_EQ(CollectionGetRoots(provider, unsupported, proxy, untouched), kResultNotSupported);
        EXPECT_EQ(untouched, roots);
    }
}

class StorageRequests : public ::testing::Test {
protected:
    std::shared_ptr<Collection> Root() { return CollectionImpl::Create("files", Item::kMetadataLocal, {}); }

    // The worker's lambda writes straight into the caller's pointer, which is why a test can
    // preset members and see afterwards whether it was touched.
    Result List(const std::shared_ptr<Collection>& collection, std::shared_ptr<const ItemList>& members) {
        return OnWorker([&] { return CollectionGetMembers(mProvider, mProxy, collection, members); });
    }

    // Keeps the order of the list, so comparing the result checks the order as well as the
    // identifiers.
    std::vector<std::string> Ids(const ItemList& items) {
        std::vector<std::string> ids;
        for (const auto& item : items) ids.push_back(item->GetGuid());
        return ids;
    }

    // Must stay declared before mProvider: members are initialised in this order, and the
    // provider's initialiser asks the service for its address.
    AssetStorageDouble mService;
    FixedResourceProvider mProvider{mService.url(), "test-token"};
    DummyTaskProxy mProxy;
};

TEST_F(StorageRequests, MembersComeInNameOrderWithEncodedIdentifiersAndKinds) {
    mService.putAsset("a b.png", "image/png", "png");
    mService.putCollection("Work");
    mService.putAsset("Work/inner.txt", "text/plain", "x");
    std::shared_ptr<const ItemList> members;
    ASSERT_EQ(List(Root(), members), kResultSuccess);
    // "Work" comes first because upper case sorts before lower case here. In "a b.png" the space
    // becomes %20 and the dot %2E. Work/inner.txt is absent, since a listing covers direct
    // children only.
    ASSERT_EQ(Ids(*members), (std::vector<std::string>{"files/Work", "files/a%20b%2Epng"}));
    EXPECT_EQ((*members)[0]->GetType(), Item::kTypeCollection);
    EXPECT_EQ((*members)[1]->GetType(), Item::kTypeAsset);
    // The type an item reports and the class it can be cast to have to agree.
    EXPECT_TRUE(CastToAsset((*members)[1]));
    for (const auto& member : *members) EXPECT_EQ(member->GetMetadataKind(), Item::kMetadataFromService);
    std::string type;
    EXPECT_TRUE(GetMimeType(*(*members)[1]->GetMetadata(), type));
    EXPECT_EQ(type, "image/png");
    EXPECT_EQ(mService.requests().at(0).target, "/files?orderby=name");

    std::shared_ptr<const ItemList> inner;
    // The identifier taken from the first listing is enough to list the child, and it becomes the
    // prefix of the identifiers inside.
    ASSERT_EQ(List(CastToCollection((*members)[0]), inner), kResultSuccess);
    EXPECT_EQ(Ids(*inner), std::vector<std::string>{"files/Work/inner%2Etxt"});
}

TEST_F(StorageRequests, PagesFollowTheNextStartPlainOrEncoded) {
    for (bool encoded : {false, true}) {
        SCOPED_TRACE(encoded);
        // A new service for each round, so that the request count below covers that round alone.
        AssetStorageDouble service;
        FixedResourceProvider provider(service.url(), "test-token");
        // Four assets at two a page make two requests: a and b, then "c d.png" and e.
        service.setPageSize(2);
        service.setEncodedNextStart(encoded);
        for (const char* name : {"a", "b", "c d.png", "e"}) service.putAsset(name, "image/png");
        std::shared_ptr<const ItemList> members;
        ASSERT_EQ(OnWorker([&] { return CollectionGetMembers(provider, mProxy, Root(), members); }), kResultSuccess);
        EXPECT_EQ(Ids(*members), (std::vector<std::string>{"files/a", "files/b", "files/c%20d%2Epng", "files/e"}));
        auto requests = service.requests();
        ASSERT_EQ(requests.size(), 2u);
        // The second start is encoded exactly once in both rounds. Encoding an already encoded
        // start again would turn %20 into %2520 and ask for a name that does not exist.
        EXPECT_EQ(requests[1].target, "/files?orderby=name&start=c%20d%2Epng");
    }
}

TEST_F(StorageRequests, ChildrenAreReadByTheirTypeAndSkippedWithoutNameOrType) {
    // Six children go in and four come out: the one without a type and the one without a name are
    // dropped, and the listing still succeeds. Only the exact directory type makes a collection,
    // so "dirlike", with its added parameter, becomes an asset, as does "odd", whose type has no
    // slash.
    mService.script("orderby=name",
                    AssetStorageDouble::ListingPage(
                        {ns::Dictionary{{"name", "dir"}, {"type", "application/vnd.tavex.directory+json"}},
                         ns::Dictionary{{"name", "odd"}, {"type", "image"}},
                         ns::Dictionary{{"name", "dirlike"}, {"type", "application/vnd.tavex.directory+json;x=1"}},
                         ns::Dictionary{{"name", "untyped"}},
                         ns::Dictionary{{"type", "image/png"}},
                         ns::Dictionary{{"name", "pic"}, {"type", "image/png"}, {"size", 12}}},
                        ""));
    std::shared_ptr<const ItemList> members;
    ASSERT_EQ(List(Root(), members), kResultSuccess);
    ASSERT_EQ(Ids(*members), (std::vector<std::string>{"files/dir", "files/odd", "files/dirlike", "files/pic"}));
    EXPECT_EQ((*members)[0]->GetType(), Item::kTypeCollection);
    EXPECT_EQ((*members)[1]->GetType(), Item::kTypeAsset);
    EXPECT_EQ((*members)[2]->GetType(), Item::kTypeAsset);
    std::uint64_t size = 0;
    // The other fields of a child arrive in its metadata too; the JSON number 12 is read back
    // through the accessor.
    EXPECT_TRUE(GetSize(*(*members)[3]->GetMetadata(), size));
    EXPECT_EQ(size, 12u);
}

TEST_F(StorageRequests, EmptyOrMissingChildrenGiveAnEmptyList) {
    mService.putCollection("Empty");
    std::shared_ptr<const ItemList> members;
    ASSERT_EQ(List(CollectionImpl::Create("files/Empty", Item::kMetadataLocal, {}), members), kResultSuccess);
    EXPECT_TRUE(members->empty());

    mService.script("orderby=name", AssetStorageDouble::PageWithoutChildren());
    // Cleared so that the pointer seen below can only come from the second call. A reply without
    // children has to give an empty list, not a null one.
    members.reset();
    ASSERT_EQ(List(Root(), members), kResultSuccess);
    ASSERT_TRUE(members);
    EXPECT_TRUE(members->empty());
}

TEST_F(StorageRequests, AnyUnreadablePageFailsTheListingAndLeavesTheOutput) {
    struct Case {
        const char* label;
        std::vector<test_http::Answer> pages;
        // How many requests the listing may make before it gives up; a higher count means it read
        // on after a bad page.
        std::size_t requests;
    };
    // Takes the answer by value and adds a next-start header, so that even a malformed page claims
    // to have a successor.
    auto next = [](test_http::Answer answer, const std::string& start) {
        answer.headers.emplace_back("X-Children-Next-Start", start);
        return answer;
    };
    const ns::Value child = ns::Dictionary{{"name", "a"}, {"type", "image/png"}};
    // A bad page ends the listing at once, even if it names a next one, hence one request in the
    // second case. When the second page is bad, the child already read from the first is given up
    // too. In the last case the page starting at "b" names "b" again; following it would never
    // end, so the listing fails after two requests.
    const std::vector<Case> cases = {
        {"not JSON", {AssetStorageDouble::MalformedJson()}, 1},
        {"not JSON, then a good page", {next(AssetStorageDouble::MalformedJson(), "b"), AssetStorageDouble::ListingPage({child}, "")}, 1},
        {"a good page, then not JSON", {AssetStorageDouble::ListingPage({child}, "b"), AssetStorageDouble::MalformedJson()}, 2},
        {"a list, not an object", {test_http::Answer::text(200, "[1]")}, 1},
        {"children not a list", {test_http::Answer::text(200, "{\"children\": 4}")}, 1},
        {"a child not an object", {test_http::Answer::text(200, "{\"children\": [7]}")}, 1},
        {"a name not a string", {test_http::Answer::text(200, "{\"children\": [{\"name\": 1, \"type\": \"a/b\"}]}")}, 1},
        {"an empty body", {test_http::Answer::text(200, "")}, 1},
        {"the same next-start again", {AssetStorageDouble::ListingPage({child}, "b"), AssetStorageDouble::ListingPage({child}, "b")}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AssetStorageDouble service;
        FixedResourceProvider provider(service.url(), "test-token");
        for (const auto& page : c.pages) service.script("orderby=name", page);
        // The list is empty, but the check below compares pointers, so another empty list would
        // still be noticed.
        auto before = std::make_shared<const ItemList>();
        std::shared_ptr<const ItemList> members = before;
        EXPECT_EQ(OnWorker([&] { return CollectionGetMembers(provider, mProxy, Root(), members); }),
                  kResultUnusableReply);
        EXPECT_EQ(members, before);
        EXPECT_EQ(service.requests().size(), c.requests);
    }
}

// A service that pages on and on with a new start each time: the listing stops at what it may hold, fails
// with 108, and leaves the output as it was.
TEST(CollectionGetMembers, AListingHoldsNoMoreThanItsBounds) {
    struct Case {
        const char* label;
        std::size_t membersPerPage;
        std::size_t paddingPerPage;
        // The pages it takes to pass the bound (the request that passes it included).
        std::size_t pagesToPass;
    };
    const std::size_t perPage = 2000;
    // A little under 2 MiB a page, so that the bound falls within a page, not on its edge.
    const std::size_t padding = 2 * 1024 * 1024 - 1000;
    // One page more than fits whole. If the member bound were 10000, five pages of 2000 would just
    // fill it and the sixth would pass it: 10000 / 2000 + 1 = 6. The byte case has one member a
    // page, so that padding does the work.
    const Case cases[] = {
        {"members", perPage, 0, kMaximumListingMembers / perPage + 1},
        {"bytes", 1, padding, kMaximumListingBytes / padding + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test_http::LoopbackServer server;
        server.setHandler([&](const test_http::RecordedRequest&) {
            // The count of recorded requests goes into the names and the next start, so no start
            // repeats. A repeated start fails with the same result code, and would end the listing
            // before the bound is reached.
            const std::string page = std::to_string(server.requests().size());
            std::string body = "{\"children\": [";
            for (std::size_t i = 0; i < c.membersPerPage; ++i) {
                body += (i ? "," : "") + std::string("{\"name\": \"p") + page + "-" + std::to_string(i) +
                        "\", \"type\": \"image/png\"}";
            }
            // Spaces after the closing brace are still valid JSON, so they add to the size of the
            // reply without adding members or spoiling the parse.
            body += "]}" + std::string(c.paddingPerPage, ' ');
            return test_http::Answer::text(200, body, {{"X-Children-Next-Start", "after-" + page}});
        });
        FixedResourceProvider provider(server.url(""), "test-token");
        DummyTaskProxy proxy;
        auto before = std::make_shared<const ItemList>();
        std::shared_ptr<const ItemList> members = before;
        auto root = CollectionImpl::Create("files", Item::kMetadataLocal, {});
        EXPECT_EQ(OnWorker([&] { return CollectionGetMembers(provider, proxy, root, members); }), kResultUnusableReply);
        EXPECT_EQ(members, before);
        // The result code is shared with other unreadable pages, so this count is what shows that
        // the listing stopped at the bound.
        EXPECT_EQ(server.requests().size(), c.pagesToPass);
    }
}

TEST_F(StorageRequests, ServiceFailuresAreTheListingsResult) {
    struct Case {
        test_http::Answer answer;
        Result expected;
    };
    // Statuses are not lumped together: 500 has a result of its own, while 503 and throttling give
    // the general failure. A body that breaks off counts as a lost connection, not as unreadable
    // JSON.
    const std::vector<Case> cases = {
        {AssetStorageDouble::Status(500), kResultServerError},
        {AssetStorageDouble::Status(503), kResultFailed},
        {AssetStorageDouble::Throttled(), kResultFailed},
        {AssetStorageDouble::Status(404), kResultNotFound},
        {AssetStorageDouble::Cut("{\"children\": [", 400), kResultConnectionLost},
    };
    for (const auto& c : cases) {
        mService.script("orderby=name", c.answer);
        std::shared_ptr<const ItemList> members;
        EXPECT_EQ(List(Root(), members), c.expected) << c.answer.status;
        EXPECT_FALSE(members);
    }
    // The provider keeps giving out this same token, so from here on the service turns the listing
    // down.
    mService.expireToken("test-token");
    std::shared_ptr<const ItemList> members;
    EXPECT_EQ(List(Root(), members), kResultNotAuthorized);
    // The token is still expired here, yet the result names the argument: a null collection is
    // refused for what it is.
    EXPECT_EQ(List(nullptr, members), kResultInvalidArgument);
    EXPECT_FALSE(members);
}

TEST_F(StorageRequests, MetadataReplacesTheMapOrSetsOneEntry) {
    mService.putAsset("doc.pdf", "application/pdf", "%PDF", ns::Dictionary{{"pages", 4}});
    // The "local" entry marks the old map; its absence later proves that the map was replaced and
    // not merged.
    auto asset = AssetImpl::Create("files/doc%2Epdf", Item::kMetadataLocal,
                                   {{"local", JsonValue(std::string("x"))}});
    // An empty entry name asks for the whole map, which also changes the kind to metadata from the
    // service.
    ASSERT_EQ(OnWorker([&] { return AssetGetMetadata(mProvider, mProxy, asset, ""); }), kResultSuccess);
    EXPECT_EQ(mService.requests().back().target, "/files/doc%2Epdf/:metadata");
    EXPECT_EQ(asset->GetMetadataKind(), Item::kMetadataFromService);
    MetadataPtr replaced = asset->GetMetadata();
    EXPECT_EQ(replaced->count("local"), 0u);
    EXPECT_EQ(replaced->at("pages").GetNumber(), 4);

    // With an entry name, the reply's "value" is stored under that name and the rest of the map
    // stays. Here pages goes from 4 to 5, while the type and the number of entries are unchanged.
    // The request target is the same in both forms.
    mService.script("/:metadata", test_http::Answer::text(200, "{\"value\": 5}"));
    ASSERT_EQ(OnWorker([&] { return AssetGetMetadata(mProvider, mProxy, asset, "pages"); }), kResultSuccess);
    EXPECT_EQ(mService.requests().back().target, "/files/doc%2Epdf/:metadata");
    MetadataPtr updated = asset->GetMetadata();
    EXPECT_EQ(updated->at("pages").GetNumber(), 5);
    EXPECT_EQ(updated->size(), replaced->size());
    EXPECT_EQ(updated->at("type").GetString(), "application/pdf");

    // A reply without "value" counts as success but publishes nothing, so the asset still holds
    // the very same map.
    mService.script("/:metadata", test_http::Answer::text(200, "{\"other\": 1}"));
    ASSERT_EQ(OnWorker([&] { return AssetGetMetadata(mProvider, mProxy, asset, "pages"); }), kResultSuccess);
    EXPECT_EQ(asset->GetMetadata(), updated);
}

TEST_F(StorageRequests, MetadataFailuresKeepTheMetadata) {
    struct Case {
        const char* label;
        // Empty means that nothing is scripted and the service answers by itself, for an asset it
        // was never given.
        std::optional<test_http::Answer> answer;
        Result expected;
    };
    // Unreadable replies give kResultFailed here, whereas a listing reports them as
    // kResultUnusableReply.
    const std::vector<Case> cases = {
        {"missing asset", std::nullopt, kResultNotFound},
        {"not JSON", test_http::Answer::text(200, "{"), kResultFailed},
        {"a list", test_http::Answer::text(200, "[]"), kResultFailed},
        {"empty", test_http::Answer::text(200, ""), kResultFailed},
        {"server error", AssetStorageDouble::Status(500), kResultServerError},
    };
    // One asset goes through all the cases, so a change made by any of them would show.
    auto asset = AssetImpl::Create("files/gone%2Epng", Item::kMetadataLocal, {{"name", JsonValue(std::string("gone.png"))}});
    const MetadataPtr before = asset->GetMetadata();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.answer) mService.script("/:metadata", *c.answer);
        EXPECT_EQ(OnWorker([&] { return AssetGetMetadata(mProvider, mProxy, asset, ""); }), c.expected);
        EXPECT_EQ(asset->GetMetadata(), before);
        EXPECT_EQ(asset->GetMetadataKind(), Item::kMetadataLocal);
    }

    // Only the client's own assets can be updated.
    class ForeignAsset : public Asset {
    public:
        // Implements the whole Asset interface without being an AssetImpl, so it offers no way to
        // store new metadata.
        const std::string& GetGuid() const override { return mId; }
        Type GetType() const override { return kTypeAsset; }
        MetadataKind GetMetadataKind() const override { return kMetadataLocal; }
        MetadataPtr GetMetadata() const override { return nullptr; }
        std::string mId = "files/x";
    };
    // Called on the test's own thread, without OnWorker: a refused argument needs no request.
    EXPECT_EQ(AssetGetMetadata(mProvider, mProxy, std::make_shared<ForeignAsset>(), ""), kResultInvalidArgument);
    EXPECT_EQ(AssetGetMetadata(mProvider, mProxy, nullptr, ""), kResultInvalidArgument);
}

}  // namespace
