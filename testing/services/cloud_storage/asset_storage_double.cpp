/*
 * Keeps a tree of named nodes in memory and answers HTTP requests from it. A request is matched
 * against the scripted answers first, then its token is checked, then its path is split into
 * decoded names and an operation, and last a node is read or an upload stored. Tests change the
 * same tree, tokens and scripts directly, so one mutex guards them all. The handler and the public
 * methods that touch this state take it, and the private helpers expect it to be held. Each change
 * to a node's content gives it a new tag, which conditional requests are compared with.
 */
#include "testing/services/cloud_storage/asset_storage_double.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <cstdint>
#include <utility>

#include "platform/foundation/json.h"
#include "platform/graphics/image.h"
#include "platform/uikit/mime_message.h"

namespace test_services {

namespace {

using test_http::Answer;

constexpr const char* kRoot = "files";
constexpr const char* kNextStartHeader = "X-Children-Next-Start";
constexpr std::size_t kDefaultRenditionSize = 256;
constexpr std::size_t kLargestRendition = 4096;

// The caller's header fields come first and the content type is added to them. A value that cannot
// be serialized is sent as the JSON text null.
Answer JsonAnswer(int status, const ns::Value& value, test_http::HeaderFields headers = {}) {
    headers.emplace_back("Content-Type", "application/json");
    return Answer::text(status, ns::dataFromJson(value).value_or("null"), std::move(headers));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" without two hex digits after it is kept as it stands: "a%20b" becomes "a b", while "100%"
// and "%zz" stay the same. A "+" is not turned into a space.
std::string PercentDecode(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound makes sure both digits lie inside the text. For "%41" at index 0, 0 + 2 < 3
        // holds, and 4 * 16 + 1 gives 65, the letter A.
        int high = i + 2 < text.size() && text[i] == '%' ? HexValue(text[i + 1]) : -1;
        int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

std::string PercentEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // The unsigned type matters: isalnum is undefined for negative values, and the shift below
    // must give an index from 0 to 15. Everything but ASCII letters and digits is escaped, dots
    // and dashes too, so "a.png" becomes "a%2Epng".
    for (unsigned char c : text) {
        if (std::isalnum(c) && c < 0x80) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded += {'%', kHex[c >> 4], kHex[c & 15]};
        }
    }
    return encoded;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The test is <= so that an empty last part is kept: "a/" gives "a" and "", and an empty text
    // gives one empty part. The result therefore has at least one element, which remove() relies
    // on when it takes the last one.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The value of a query parameter, percent-decoded.
std::optional<std::string> QueryValue(const std::string& target, const std::string& name) {
    std::size_t question = target.find('?');
    if (question == std::string::npos) return std::nullopt;
    for (const std::string& pair : Split(target.substr(question + 1), '&')) {
        std::size_t equals = pair.find('=');
        // The name is compared as sent and only the value is decoded. The first matching pair
        // wins, and a name without "=" gives an empty string rather than nothing.
        if (pair.substr(0, equals) == name) {
            return equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1));
        }
    }
    return std::nullopt;
}

// The number after ";<name>=" in a rendition operation.
std::optional<long long> Parameter(const std::string& operation, const std::string& name) {
    for (const std::string& part : Split(operation, ';')) {
        if (part.rfind(name + "=", 0) == 0) {
            try {
                // For "rendition;size=64;page=2" and the name "page" this reads 2. Text that does
                // not start with a number, or a number out of range, throws and ends as nothing,
                // so the caller's default applies.
                return std::stoll(part.substr(name.size() + 1));
            } catch (...) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

// A body announced at its full length, in two pieces: the first given, the rest filler.
Answer PartialBody(const std::string& firstPiece, std::size_t announcedLength) {
    Answer answer;
    answer.headers = {{"Content-Type", "application/octet-stream"},
                      {"Content-Length", std::to_string(announcedLength)}};
    // The filler makes up the announced length: "abc" announced as 10 is followed by 7 filler
    // characters. The min keeps the unsigned subtraction from wrapping when the first piece is
    // longer than announced.
    answer.bodyPieces = {firstPiece, std::string(announcedLength - std::min(announcedLength, firstPiece.size()), 'x')};
    return answer;
}

}  // namespace

// One item of the tree, owned by its parent's map under its decoded name. The map is sorted, which
// gives listings their name order and lets a page start at any name.
struct AssetStorageDouble::Node {
    std::string name;
    bool collection = false;
    std::string type;
    // Shared with the answers that send it, so a large body is not copied for each download; null for an
    // upload the double only counted.
    std::shared_ptr<const std::string> content = std::make_shared<const std::string>();
    // Held apart from the content, because an upload that was only counted has a length but no
    // bytes.
    std::size_t size = 0;
    std::string sha256;  // of an upload only counted
    ns::Dictionary extra;
    int tag = 0;
    long long modified = 1'700'000'000;
    std::map<std::string, std::shared_ptr<Node>> children;
};

AssetStorageDouble::AssetStorageDouble(std::string token) : root_(std::make_shared<Node>()) {
    root_->name = kRoot;
    root_->collection = true;
    root_->type = kDirectoryType;
    tokens_.push_back(std::move(token));
    // The root and the token are in place before the handler is set, so the first request already
    // finds them.
    server_ = std::make_unique<test_http::LoopbackServer>();
    server_->setHandler([this](const test_http::RecordedRequest& request) { return handle(request); });
}

// The server goes before the tree, the tokens and the mutex its handler uses, whatever order the
// members are declared in.
AssetStorageDouble::~AssetStorageDouble() { server_.reset(); }

std::string AssetStorageDouble::url() const { return server_->url(""); }

// "Work/a b.png" becomes "files/Work/a%20b%2Epng", without a leading slash. Names are encoded one
// by one, so the separators stay plain.
std::string AssetStorageDouble::identifierOf(const std::string& path) {
    std::string identifier = kRoot;
    if (path.empty()) return identifier;
    for (const std::string& name : Split(path, '/')) identifier += "/" + PercentEncode(name);
    return identifier;
}

// No names at all means the root, and a name missing on the way gives null. The pointer belongs to
// the tree, so use it only while the mutex is held.
AssetStorageDouble::Node* AssetStorageDouble::find(const std::vector<std::string>& names) const {
    Node* node = root_.get();
    for (const std::string& name : names) {
        auto child = node->children.find(name);
        if (child == node->children.end()) return nullptr;
        node = child->second.get();
    }
    return node;
}

AssetStorageDouble::Node& AssetStorageDouble::make(const std::vector<std::string>& names, bool collection) {
    Node* node = root_.get();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The lookup inserts an empty pointer for a name that is not there, which marks the node
        // as new; the reference then fills that slot. A node that exists keeps its kind and type,
        // whatever the collection argument says.
        std::shared_ptr<Node>& child = node->children[names[i]];
        if (!child) {
            child = std::make_shared<Node>();
            child->name = names[i];
            // Whatever lies before the last name becomes a collection: for "Work/a.png" made as an
            // asset, Work is a collection and only a.png is not.
            child->collection = collection || i + 1 < names.size();
            child->type = child->collection ? kDirectoryType : std::string();
            touch(*child);
        }
        node = child.get();
    }
    return *node;
}

// Tags come from one counter for the whole tree, so an asset removed and made again never gets an
// old tag back. The modified time moves one step per call from a fixed start instead of following
// the clock, which keeps it predictable.
void AssetStorageDouble::touch(Node& node) {
    node.tag = nextTag_++;
    node.modified += 1;
}

void AssetStorageDouble::putCollection(const std::string& path) {
    std::lock_guard lock(mutex_);
    make(Split(path, '/'), true);
}

void AssetStorageDouble::putAsset(const std::string& path, const std::string& type, std::string content,
                                  ns::Dictionary extra) {
    std::lock_guard lock(mutex_);
    Node& node = make(Split(path, '/'), false);
    node.type = type;
    // Read before the move below, after which the string no longer tells its length.
    node.size = content.size();
    node.content = std::make_shared<const std::string>(std::move(content));
    // The extra entries are replaced as a whole, whereas an upload by PUT leaves them as they are.
    node.extra = std::move(extra);
    // A new asset was already touched in make(), so it uses two tags: in a fresh tree "Work/a.png"
    // gives Work tag 1 and the asset tag 2, then 3 here.
    touch(node);
}

void AssetStorageDouble::setMetadataEntry(const std::string& path, const std::string& key, ns::Value value) {
    std::lock_guard lock(mutex_);
    // The tag and the modified time stay the same, so a client that compares tags does not notice
    // the new entry. A path that does not exist is ignored.
    if (Node* node = find(Split(path, '/'))) node->extra[key] = std::move(value);
}

void AssetStorageDouble::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names = Split(path, '/');
    std::string last = names.back();
    names.pop_back();
    // Erasing the entry drops the whole subtree with it, and a missing parent or name changes
    // nothing.
    if (Node* parent = find(names)) parent->children.erase(last);
}

std::optional<std::string> AssetStorageDouble::content(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(Split(path, '/'));
    if (!node || node->collection || !node->content) return std::nullopt;
    return *node->content;
}

void AssetStorageDouble::keepBodiesUpTo(std::size_t bytes) { server_->keepBodiesUpTo(bytes); }

std::optional<std::string> AssetStorageDouble::typeOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(Split(path, '/'));
    if (!node) return std::nullopt;
    return node->type;
}

std::string AssetStorageDouble::etagOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(Split(path, '/'));
    return node ? "\"tag-" + std::to_string(node->tag) + "\"" : std::string();
}

void AssetStorageDouble::setPageSize(std::size_t children) {
    std::lock_guard lock(mutex_);
    pageSize_ = children;
}

void AssetStorageDouble::setEncodedNextStart(bool encoded) {
    std::lock_guard lock(mutex_);
    encodedNextStart_ = encoded;
}

void AssetStorageDouble::acceptToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    tokens_.push_back(token);
}

void AssetStorageDouble::expireToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    // Removes every copy of the token, so one that was accepted twice is refused as well.
    tokens_.erase(std::remove(tokens_.begin(), tokens_.end(), token), tokens_.end());
}

void AssetStorageDouble::script(std::string targetPart, Answer answer, int times) {
    std::lock_guard lock(mutex_);
    scripted_.push_back({std::move(targetPart), std::move(answer), times});
}

void AssetStorageDouble::scriptFile(const std::string& path, Answer answer, int times) {
    std::lock_guard lock(mutex_);
    // The last field asks for an exact path match, so a script for "/files/a%2Epng" does not catch
    // "/files/a%2Epng/:metadata". The leading slash is added because identifiers have none.
    scripted_.push_back({"/" + identifierOf(path), std::move(answer), times, true});
}

ns::Value AssetStorageDouble::LayerTree(const std::vector<Layer>& layers) {
    // A named std::function, because the lambda has to call itself for nested sections. Capturing
    // it by reference works, as it is called only before this method returns.
    const std::function<ns::Array(const std::vector<Layer>&)> entries = [&](const std::vector<Layer>& list) {
        ns::Array out;
        for (const Layer& layer : list) {
            ns::Dictionary entry{{"name", layer.name},
                                 {"index", static_cast<long long>(layer.index)},
                                 {"visible", layer.visible},
                                 {"type", layer.layers.empty() ? "layer" : "layerSection"}};
            if (!layer.layers.empty()) entry["layers"] = entries(layer.layers);
            out.push_back(std::move(entry));
        }
        return out;
    };
    return ns::Dictionary{{"layerstree", entries(layers)}};
}

Answer AssetStorageDouble::Status(int status, std::string body) {
    return Answer::text(status, std::move(body), {{"Content-Type", "application/json"}});
}

Answer AssetStorageDouble::Throttled(int retryAfterSeconds) {
    return Answer::text(429, "{\"error\":\"too many requests\"}",
                        {{"Content-Type", "application/json"}, {"Retry-After", std::to_string(retryAfterSeconds)}});
}

Answer AssetStorageDouble::Trickle(const std::string& body, std::size_t pieceSize) {
    Answer answer;
    answer.headers = {{"Content-Type", "application/octet-stream"}};
    // "abcde" in pieces of 2 gives "ab", "cd" and "e". The step is at least 1, so the loop also
    // ends for a piece size of 0.
    for (std::size_t i = 0; i < body.size(); i += std::max<std::size_t>(pieceSize, 1)) {
        answer.bodyPieces.push_back(body.substr(i, pieceSize));
    }
    answer.delayBetweenPieces = 0.005;
    return answer;
}

Answer AssetStorageDouble::StallAfter(const std::string& firstPiece, std::size_t announcedLength) {
    Answer answer = PartialBody(firstPiece, announcedLength);
    answer.delayBetweenPieces = 1e9;  // ends only when the double stops
    return answer;
}

Answer AssetStorageDouble::Stall() {
    Answer answer;
    answer.silent = true;
    return answer;
}

Answer AssetStorageDouble::Cut(const std::string& firstPiece, std::size_t announcedLength) {
    Answer answer = PartialBody(firstPiece, announcedLength);
    answer.cutAfterPieces = 1;
    return answer;
}

Answer AssetStorageDouble::MalformedJson() {
    // The status is a success and the content type is JSON, so the failure shows only when the
    // client parses the body.
    return Answer::text(200, "{\"children\": [{\"name\": \"a\"", {{"Content-Type", "application/json"}});
}

Answer AssetStorageDouble::PageWithoutChildren() {
    return Answer::text(200, "{\"name\": \"files\"}", {{"Content-Type", "application/json"}});
}

Answer AssetStorageDouble::RedirectTo(const std::string& url) { return Answer::redirect(302, url); }

Answer AssetStorageDouble::ListingPage(const std::vector<ns::Value>& children, const std::string& nextStart) {
    test_http::HeaderFields headers;
    if (!nextStart.empty()) headers.emplace_back(kNextStartHeader, nextStart);
    return JsonAnswer(200, ns::Dictionary{{"children", ns::Array(children.begin(), children.end())}}, headers);
}

std::vector<AssetStorageDouble::RecordedPut> AssetStorageDouble::puts() const {
    // Returns a copy made under the lock, so a test can go through it while further uploads
    // arrive.
    std::lock_guard lock(mutex_);
    return puts_;
}

ns::Dictionary AssetStorageDouble::metadataOf(const Node& node) const {
    // The fixed entries are written over the extra ones, so an extra "name" or "etag" never shows
    // in the result.
    ns::Dictionary metadata = node.extra;
    metadata["name"] = node.name;
    metadata["type"] = node.type;
    metadata["created"] = "2026-01-02T03:04:05Z";
    metadata["modified"] = std::to_string(node.modified);
    metadata["etag"] = "\"tag-" + std::to_string(node.tag) + "\"";
    if (!node.collection) metadata["size"] = static_cast<long long>(node.size);
    return metadata;
}

Answer AssetStorageDouble::handle(const test_http::RecordedRequest& request) {
    // Held for the whole request, so requests see the tree one at a time and the nodes found below
    // stay valid until the answer is built.
    std::lock_guard lock(mutex_);
    for (auto it = scripted_.begin(); it != scripted_.end(); ++it) {
        // Scripts are tried in the order they were added and before the token check. A scripted
        // answer therefore needs no token, and an upload that gets one neither changes the tree
        // nor appears in puts().
        if (it->whole ? request.path() != it->targetPart : request.target.find(it->targetPart) == std::string::npos)
            continue;
        Answer answer = it->answer;
        // The answer is copied first, because erasing destroys the script. With times 2 the count
        // drops to 1 and the script stays, then to 0 and it goes; a count of 0 or less still
        // serves one request.
        if (--it->times <= 0) scripted_.erase(it);
        return answer;
    }

    const std::string authorization = request.header("Authorization").value_or("");
    const std::string bearer = "Bearer ";
    // The prefix test must come first: it ensures the header is long enough for substr, which
    // would throw on a shorter one.
    bool accepted = authorization.rfind(bearer, 0) == 0 &&
                    std::find(tokens_.begin(), tokens_.end(), authorization.substr(bearer.size())) != tokens_.end();
    if (!accepted) return JsonAnswer(401, ns::Dictionary{{"error", "invalid token"}});

    std::string path = request.path();
    std::string operation;
    // "/files/a%2Epng/:rendition;size=64" is cut into the path "/files/a%2Epng" and the operation
    // "rendition;size=64".
    if (std::size_t colon = path.find("/:"); colon != std::string::npos) {
        operation = path.substr(colon + 2);
        path.resize(colon);
    }
    std::vector<std::string> names;
    // Splitting comes before decoding, so an encoded slash stays part of its name: "a%2Fb" is the
    // single name "a/b". Empty segments, such as the one before the leading slash, are dropped.
    for (const std::string& segment : Split(path, '/')) {
        if (!segment.empty()) names.push_back(PercentDecode(segment));
    }
    if (names.empty() || names.front() != kRoot) return JsonAnswer(404, ns::Dictionary{{"error", "no such resource"}});
    names.erase(names.begin());

    if (request.method == "PUT" && operation.empty()) {
        Answer answer = put(request, names);
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : "/") + name;
        // Recorded with whatever status put() chose, so refused uploads are listed too.
        puts_.push_back({joined, request.header("Content-Type"), request.body, request.header("If-Match"), answer.status,
                         request.header("If-None-Match"), request.bodyLength, request.bodySha256});
        return answer;
    }
    if (request.method != "GET") return JsonAnswer(405, ns::Dictionary{{"error", "method not allowed"}});
    Node* node = find(names);
    if (!node) return JsonAnswer(404, ns::Dictionary{{"error", "not found"}});
    return get(request, *node, operation);
}

Answer AssetStorageDouble::get(const test_http::RecordedRequest& request, Node& node, const std::string& operation) {
    // Comes before the checks on kind and content, so it also works for collections and for
    // uploads that were only counted.
    if (operation == "metadata") return JsonAnswer(200, metadataOf(node));
    if (node.collection) {
        if (!operation.empty()) return JsonAnswer(400, ns::Dictionary{{"error", "not for a collection"}});
        return listing(request, node);
    }
    if (operation.rfind("rendition", 0) == 0) return rendition(request, node, operation);
    if (!operation.empty()) return JsonAnswer(400, ns::Dictionary{{"error", "unknown operation"}});

    const std::string tag = "\"tag-" + std::to_string(node.tag) + "\"";
    // The whole header value must equal the tag. This stands before the content check, so an asset
    // without kept bytes can still be confirmed as unchanged.
    if (request.header("If-None-Match").value_or("") == tag) return Answer::text(304, "", {{"ETag", tag}});
    if (!node.content) return JsonAnswer(501, ns::Dictionary{{"error", "the double counted this body without keeping it"}});
    Answer answer;
    answer.headers = {{"Content-Type", node.type}, {"ETag", tag}};
    // The answer shares the stored string. A later upload gives the node a new string and leaves
    // this one alone, so a download under way keeps the bytes that belong to its tag.
    answer.sharedBody = node.content;
    return answer;
}

Answer AssetStorageDouble::listing(const test_http::RecordedRequest& request, const Node& node) const {
    if (QueryValue(request.target, "orderby").value_or("") != "name") {
        return JsonAnswer(400, ns::Dictionary{{"error", "orderby=name expected"}});
    }
    const std::string start = QueryValue(request.target, "start").value_or("");
    ns::Array children;
    std::string nextStart;
    // The start name is part of the page. With a page size of 2 and children a, b and c, the first
    // page holds a and b and names c as the next start; asking from c gives c and no further
    // start. If c was removed meanwhile, the page begins at the next name after it.
    for (auto it = node.children.lower_bound(start); it != node.children.end(); ++it) {
        if (pageSize_ > 0 && children.size() == pageSize_) {
            nextStart = it->first;
            break;
        }
        ns::Dictionary child = metadataOf(*it->second);
        // Listings carry no tags; a client gets one from the metadata, a download or the answer to
        // an upload.
        child.erase("etag");
        children.push_back(std::move(child));
    }
    if (!nextStart.empty() && encodedNextStart_) {
        // The start parameter is only percent-decoded, so the client has to decode this word
        // before it sends the name back.
        nextStart = "=?UTF-8?B?" + ui::base64Encode(ns::Data(nextStart.begin(), nextStart.end())) + "?=";
    }
    return ListingPage(children, nextStart);
}

Answer AssetStorageDouble::rendition(const test_http::RecordedRequest& request, const Node& node,
                                     const std::string& operation) const {
    const std::string accept = request.header("Accept").value_or("");
    const long long size = Parameter(operation, "size").value_or(kDefaultRenditionSize);
    const long long page = Parameter(operation, "page").value_or(0);
    // Pages count from 0, so an asset with 3 pages answers 0 to 2. Without a "pages" entry there
    // is just page 0.
    const long long pages = node.extra.count("pages") ? node.extra.at("pages").integerValue(1) : 1;
    if (size <= 0 || page < 0 || page >= pages) return JsonAnswer(404, ns::Dictionary{{"error", "no such rendition"}});
    // The check above leaves only positive sizes, so the cast keeps the value. A request for 10000
    // is drawn at 4096, which bounds the pixel buffer at 4096 * 4096 * 4 = 67,108,864 bytes.
    const std::size_t side = static_cast<std::size_t>(std::min<long long>(size, kLargestRendition));

    if (accept == "application/pdf") {
        return Answer::text(200, "%PDF-1.4\n% page " + std::to_string(page) + "\n%%EOF\n",
                            {{"Content-Type", "application/pdf"}});
    }
    if (accept != "image/png" && accept != "image/jpeg") {
        return JsonAnswer(406, ns::Dictionary{{"error", "unsupported rendition type"}});
    }
    // Each page has its own colour, so a test can tell the pages apart.
    const std::uint8_t shade = static_cast<std::uint8_t>(40 * (page % 6));
    // Four bytes per pixel. The shade runs from 0 to 200 in steps of 40 and starts over at page 6;
    // page 2 gives the pixel 80, 175, 128, 255. With full alpha, premultiplied and plain colours
    // are the same.
    std::vector<std::uint8_t> pixels(side * side * 4);
    for (std::size_t i = 0; i < side * side; ++i) {
        pixels[i * 4] = shade;
        pixels[i * 4 + 1] = static_cast<std::uint8_t>(255 - shade);
        pixels[i * 4 + 2] = 128;
        pixels[i * 4 + 3] = 255;
    }
    cg::ImagePtr image = cg::Image::fromPixels(pixels.data(), side, side, side * 4, cg::PixelFormat::RGBAPremultiplied);
    std::optional<ns::Data> encoded = accept == "image/png" ? image->pngData() : image->jpegData(0.9);
    if (!encoded) return JsonAnswer(500, ns::Dictionary{{"error", "rendition failed"}});
    return Answer::text(200, std::string(encoded->begin(), encoded->end()), {{"Content-Type", accept}});
}

Answer AssetStorageDouble::put(const test_http::RecordedRequest& request, const std::vector<std::string>& names) {
    if (names.empty()) return JsonAnswer(409, ns::Dictionary{{"error", "the root cannot be replaced"}});
    std::vector<std::string> parentNames(names.begin(), names.end() - 1);
    // An upload needs its collection to exist already, unlike putAsset(), which makes the missing
    // ones.
    Node* parent = find(parentNames);
    if (!parent || !parent->collection) return JsonAnswer(404, ns::Dictionary{{"error", "no such collection"}});
    Node* existing = find(names);
    if (existing && existing->collection) return JsonAnswer(409, ns::Dictionary{{"error", "a collection is there"}});

    if (std::optional<std::string> condition = request.header("If-Match")) {
        // For a missing asset neither form holds, so a conditional replacement never creates one.
        // With the stored tag 3, a condition of "tag-2" is answered 412.
        bool holds = *condition == "\"*\"" ? existing != nullptr
                                           : existing && *condition == "\"tag-" + std::to_string(existing->tag) + "\"";
        if (!holds) return JsonAnswer(412, ns::Dictionary{{"error", "precondition failed"}});
    }
    if (std::optional<std::string> condition = request.header("If-None-Match")) {
        const bool any = *condition == "*" || *condition == "\"*\"";
        // A missing asset passes whatever the condition says, so the wildcard means create only,
        // never replace.
        if (existing && (any || *condition == "\"tag-" + std::to_string(existing->tag) + "\""))
            return JsonAnswer(412, ns::Dictionary{{"error", "precondition failed"}});
    }
    std::optional<std::string> type = request.header("Content-Type");
    // A replacement may leave the type out and then keeps the one stored before.
    if (!type && !existing) return JsonAnswer(400, ns::Dictionary{{"error", "Content-Type expected"}});
    if (request.body.find(kInfectedMarker) != std::string::npos) return Answer::text(403, kInfectedBody);

    // Every refusal lies above this line, so an upload that is turned down leaves the tree and its
    // tags as they were.
    Node& node = make(names, false);
    if (type) node.type = *type;
    // The length the server counted, not that of the body string, which is empty for an upload it
    // did not keep.
    node.size = request.bodyLength;
    node.content = request.bodyKept ? std::make_shared<const std::string>(request.body) : nullptr;
    node.sha256 = request.bodyKept ? std::string() : request.bodySha256;
    touch(node);
    // The lookup was done before make(), so it still tells a replacement from a new asset. The
    // metadata and the header are built after the touch and carry the new tag, ready for the
    // client's next condition.
    return JsonAnswer(existing ? 200 : 201, metadataOf(node), {{"ETag", "\"tag-" + std::to_string(node.tag) + "\""}});
}

}  // namespace test_services
