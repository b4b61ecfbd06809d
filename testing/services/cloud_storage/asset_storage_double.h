#pragma once
// A loopback double of the cloud-storage REST API that the asset kit's client speaks: a tree of
// collections and assets below the root "files", addressed by paths of URL-encoded names. With an accepted
// bearer token ("Authorization: Bearer <token>"; others get 401) it answers:
//   GET /files/<collection>?orderby=name[&start=<name>]   {"children": [...]} in name order, one page at a
//                                                         time; "X-Children-Next-Start" names the next page
//   GET /files/<asset>/:metadata                          the asset's metadata object
//   GET /files/<asset>                                    the stored bytes, "ETag"; 304 to a matching
//                                                         "If-None-Match"
//   GET /files/<asset>/:rendition[;size=N][;page=P]       a PNG or JPEG of N x N pixels (after "Accept")
//                                                         drawn for that page, or a small PDF
//   PUT /files/<collection>/<name>                        stores the body with its "Content-Type"; 201 new,
//                                                         200 replaced; 412 unless "If-Match" (a tag or "*")
//                                                         holds, or when "If-None-Match" ("*" or the tag)
//                                                         finds the asset;
//                                                         a body holding the infected marker gets 403
// Scripted failures take the place of the answer for requests whose target holds a given text: 5xx and
// throttling statuses, a slow trickle, a stall, a cut connection, malformed JSON, a page without
// "children", a redirect elsewhere. Start it in the test and hand url() to the client.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class AssetStorageDouble {
public:
    static constexpr const char* kDirectoryType = "application/vnd.tavex.directory+json";
    static constexpr const char* kInfectedBody = "upload content is infected";
    static constexpr const char* kInfectedMarker = "EICAR-STANDARD-ANTIVIRUS-TEST-FILE";

    explicit AssetStorageDouble(std::string token = "test-token");
    ~AssetStorageDouble();

    // "http://127.0.0.1:<port>": the client's base URL.
    std::string url() const;
    test_http::LoopbackServer& server() { return *server_; }
    std::vector<test_http::RecordedRequest> requests() const { return server_->requests(); }

    // Every upload and replacement that reached the tree's handler, in order, with the answer it got.
    struct RecordedPut {
        std::string path;  // names below the root joined by "/"
        std::optional<std::string> contentType;
        std::string body;
        std::optional<std::string> ifMatch;
        int status = 0;
        std::optional<std::string> ifNoneMatch;
        // The body's length and SHA-256, also for one only counted (see keepBodiesUpTo; body then empty).
        std::size_t size = 0;
        std::string sha256{};
    };
    std::vector<RecordedPut> puts() const;

    // The tree. Paths are names below the root joined by "/" ("Work/a b.png"); collections on the way are
    // made. An asset's metadata holds "name", "type", "size", "created", "modified" and "etag", then the
    // extra entries ("pages", "layer", "width" ...).
    void putCollection(const std::string& path);
    void putAsset(const std::string& path, const std::string& type, std::string content = {},
                  ns::Dictionary extra = {});
    void setMetadataEntry(const std::string& path, const std::string& key, ns::Value value);
    void remove(const std::string& path);
    // Nothing also for an asset whose upload the double only counted.
    std::optional<std::string> content(const std::string& path) const;
    // Uploads longer than this are counted and digested as they arrive, never held (their PUT records carry
    // the length and digest only, and nothing looks for the infected marker in them); such an asset answers
    // a download with 501. Every body is kept unless this is set.
    void keepBodiesUpTo(std::size_t bytes);
    std::optional<std::string> typeOf(const std::string& path) const;
    // The current entity tag, quoted.
    std::string etagOf(const std::string& path) const;
    // The client's identifier of the item: "files" and the URL-encoded names.
    static std::string identifierOf(const std::string& path);

    // Listing pages hold this many children (0: all in one page); next-start values plain or as UTF-8
    // B-encoded words.
    void setPageSize(std::size_t children);
    void setEncodedNextStart(bool encoded);

    // Tokens: the constructor's is accepted; an expired one gets 401 from now on.
    void acceptToken(const std::string& token);
    void expireToken(const std::string& token);

    // The next `times` requests whose target (path and query, as sent) holds `targetPart` get this answer.
    void script(std::string targetPart, test_http::Answer answer, int times = 1);
    // The same for requests of the stored file itself at `path` (not its metadata or renditions).
    void scriptFile(const std::string& path, test_http::Answer answer, int times = 1);
    static test_http::Answer Status(int status, std::string body = "{\"error\":\"scripted\"}");
    static test_http::Answer Throttled(int retryAfterSeconds = 1);
    // The body in pieces of `pieceSize` bytes, each after a short pause.
    static test_http::Answer Trickle(const std::string& body, std::size_t pieceSize);
    // The header fields and the first piece, then nothing until the double stops.
    static test_http::Answer StallAfter(const std::string& firstPiece, std::size_t announcedLength);
    // Nothing at all until the double stops.
    static test_http::Answer Stall();
    // The first piece, then the connection closes before the announced length arrived.
    static test_http::Answer Cut(const std::string& firstPiece, std::size_t announcedLength);
    static test_http::Answer MalformedJson();
    static test_http::Answer PageWithoutChildren();
    static test_http::Answer RedirectTo(const std::string& url);
    // A listing page of these children, with a next-start header when `nextStart` is not empty.
    static test_http::Answer ListingPage(const std::vector<ns::Value>& children, const std::string& nextStart);

    // A layered file's "layer" metadata entry: its "layerstree" of layers and sections, in document order.
    struct Layer {
        std::string name;
        std::uint32_t index = 0;
        bool visible = true;
        // A section when not empty.
        std::vector<Layer> layers{};
    };
    static ns::Value LayerTree(const std::vector<Layer>& layers);

private:
    struct Node;
    test_http::Answer handle(const test_http::RecordedRequest& request);
    test_http::Answer get(const test_http::RecordedRequest& request, Node& node, const std::string& operation);
    test_http::Answer listing(const test_http::RecordedRequest& request, const Node& node) const;
    test_http::Answer rendition(const test_http::RecordedRequest& request, const Node& node,
                                const std::string& operation) const;
    test_http::Answer put(const test_http::RecordedRequest& request, const std::vector<std::string>& names);
    Node* find(const std::vector<std::string>& names) const;
    Node& make(const std::vector<std::string>& names, bool collection);
    ns::Dictionary metadataOf(const Node& node) const;
    void touch(Node& node);

    mutable std::mutex mutex_;
    std::shared_ptr<Node> root_;
    std::vector<std::string> tokens_;
    std::size_t pageSize_ = 0;
    bool encodedNextStart_ = false;
    int nextTag_ = 1;
    struct Scripted {
        std::string targetPart;
        test_http::Answer answer;
        int times;
        // The target is exactly this (up to a query), rather than holding it.
        bool whole = false;
    };
    std::vector<Scripted> scripted_;
    std::vector<RecordedPut> puts_;
    std::unique_ptr<test_http::LoopbackServer> server_;
};

}  // namespace test_services
