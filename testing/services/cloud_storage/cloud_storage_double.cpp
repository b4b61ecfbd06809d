/*
 * Runs a loopback HTTP server that acts as a cloud storage service for tests, with folders and
 * files held in memory as nodes that refer to one another by id. Requests enter through handle,
 * which checks the token and applies the failures a test has set up, then passes what is left to
 * handleLocked. Changes made over HTTP are echoed into the subscription queues, which
 * notificationChannel hands out by long polling; putFile and removeFile edit the tree without
 * queuing an event. mutex_ guards the state shared by test code and request handlers, and the
 * private helpers that take no lock expect their caller to hold it.
 */
#include "testing/services/cloud_storage/cloud_storage_double.h"

#include <ctime>
#include <algorithm>
#include <functional>

#include "platform/foundation/json.h"
#include "platform/foundation/value.h"
#include "testing/http_server/body_digest.h"

namespace test_services {

// One entry of the tree, owned by nodes_ under its id. The link is kept on both sides, the
// parent's id here and this id in the parent's children, so a change to one side needs the
// matching change to the other. An empty parent marks the two top nodes, the root and the gsdata
// folder, and is what ends the upward walks.
struct CloudStorageDouble::Node {
    std::string id;
    std::string name;
    bool folder = false;
    std::string parent;
    std::vector<std::string> children;
    // A file's bytes, shared with the answers that send them; null for a body the double only counted.
    std::shared_ptr<const std::string> content = std::make_shared<const std::string>();
    // Kept apart from content because it must still be right when content is null.
    std::size_t size = 0;
    std::string sha256;  // of a body only counted
    std::int64_t modified = 1'700'000'000;
    std::int64_t created = 1'700'000'000;
};

namespace {

// Formats in UTC with a fixed offset, so 1'700'000'000 becomes 2023-11-14T22:13:20+00:00. That is
// 25 characters and fits the buffer.
std::string isoTime(std::int64_t unix) {
    std::time_t when = static_cast<std::time_t>(unix);
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+00:00", &parts);
    return text;
}

// Needs at least the 19 characters up to the seconds; what follows them is not read, and the
// fields are taken as UTC, the form isoTime writes. Text that is too short or does not parse gives
// nullopt, which lets callers pick their own default.
std::optional<std::int64_t> readIso(const std::string& text) {
    std::tm parts{};
    if (text.size() < 19 || !strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &parts)) return std::nullopt;
    return static_cast<std::int64_t>(timegm(&parts));
}

std::optional<std::int64_t> readHttpDate(const std::string& text) {
    std::tm parts{};
    // strptime fills in local-looking fields without a zone, so timegm rather than mktime turns
    // them into seconds; mktime would shift the result by the machine's time zone.
    if (!strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts)) return std::nullopt;
    return static_cast<std::int64_t>(timegm(&parts));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes percent escapes, so "a%2Fb" becomes "a/b". An escape that is cut short or has a non-hex
// digit is copied as it stands, and a plus sign stays a plus; tokenGrant turns pluses into spaces
// itself before calling this.
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits on & and = before decoding, so an escaped %26 or %3D stays inside its name or value. A
// name without = maps to an empty string, and a repeated name keeps its last value: "?a=1&b&a=2"
// gives a as "2" and b as "".
std::map<std::string, std::string> queryOf(const std::string& target) {
    std::map<std::string, std::string> query;
    auto mark = target.find('?');
    if (mark == std::string::npos) return query;
    std::string_view rest = std::string_view(target).substr(mark + 1);
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        auto eq = pair.find('=');
        query[decoded(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : decoded(pair.substr(eq + 1));
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return query;
}

test_http::Answer jsonAnswer(int status, const ns::Value& value, test_http::HeaderFields headers = {}) {
    headers.emplace_back("Content-Type", "application/json");
    return test_http::Answer::text(status, ns::dataFromJson(value).value_or("null"), std::move(headers));
}

test_http::Answer error(int status, const std::string& message) {
    return jsonAnswer(status, ns::Dictionary{{"error", message}});
}

}  // namespace

CloudStorageDouble::CloudStorageDouble(std::string token) : token_(std::move(token)) {
    auto root = std::make_shared<Node>();
    // The ids are made without the lock, which works because the server that calls handle does not
    // exist yet.
    root->id = rootId_ = makeId();
    root->folder = true;
    nodes_[rootId_] = root;
    // This folder has no parent and is not listed among the root's children. It is therefore a
    // second tree beside the root, and code that walks upwards has to stop at an empty parent as
    // well as at rootId_.
    auto gsdata = std::make_shared<Node>();
    gsdata->id = gsdataId_ = makeId();
    gsdata->name = "gsdata_collection";
    gsdata->folder = true;
    nodes_[gsdataId_] = gsdata;
    server_ = std::make_unique<test_http::LoopbackServer>();
    // Set last, because handle relies on the root and gsdata nodes being in nodes_.
    server_->setHandler([this](const test_http::RecordedRequest& request) { return handle(request); });
}

CloudStorageDouble::~CloudStorageDouble() {
    {
        // The flag is set under the lock so that a poll between testing its condition and going to
        // sleep cannot miss the wake-up. Waiting polls have to be released before the server goes,
        // since their handler would otherwise stay blocked in the wait.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    notified_.notify_all();
    server_.reset();
}

// Queues an event made by the test for the subscriptions that exist now; one registered later does
// not see it. A timestamp already in the event is kept, otherwise the next one is taken from the
// counter that echo also uses.
void CloudStorageDouble::notify(ns::Value event) {
    {
        std::lock_guard lock(mutex_);
        if (!event.contains("timestamp")) event.mutableDictionary()["timestamp"] = static_cast<long long>(nextTimestamp_++);
        for (auto& [id, queue] : subscriptions_) queue.push_back(event);
    }
    notified_.notify_all();
}

// The wake-up lets polls that are already waiting see the new setting, so turning it on also ends
// those with an empty list of events.
void CloudStorageDouble::answerEmptyPolls(bool atOnce) {
    {
        std::lock_guard lock(mutex_);
        emptyPollsAtOnce_ = atOnce;
    }
    notified_.notify_all();
}

// A non-empty body replaces the generated registration answer word for word, and id is the key
// under which the subscription is then kept. The two are not compared, so the id that clients read
// from the body has to match the one given here. An empty body brings back generated ids.
void CloudStorageDouble::setRegistrationBody(std::string body, std::string id) {
    std::lock_guard lock(mutex_);
    registrationBody_ = std::move(body);
    registrationId_ = std::move(id);
}

std::size_t CloudStorageDouble::subscriptionCount() const {
    std::lock_guard lock(mutex_);
    return subscriptions_.size();
}

std::string CloudStorageDouble::resourceOfNode(const Node& node) const {
    return std::string(node.folder ? "/api/v1/collections/" : "/api/v1/assets/") + node.id;
}

ns::Value CloudStorageDouble::metadataOfNode(const Node& node) const {
    ns::Dictionary item{{"name", node.name}, {"modified", isoTime(node.modified)}, {"created", isoTime(node.created)}};
    if (!node.folder) item["size"] = static_cast<long long>(node.size);
    return item;
}

std::string CloudStorageDouble::resourceOf(const std::string& path) const {
    // idOf takes mutex_ itself, so it has to run before the lock below is taken.
    auto id = idOf(path);
    std::lock_guard lock(mutex_);
    return id ? resourceOfNode(*nodes_.at(*id)) : std::string();
}

ns::Value CloudStorageDouble::metadataOf(const std::string& path) const {
    auto id = idOf(path);
    std::lock_guard lock(mutex_);
    return id ? metadataOfNode(*nodes_.at(*id)) : ns::Value();
}

// Queues the event a change causes, with the caller's mutex_ held. The tid equals the one in the
// x-driftcell-tid header of the answer, which lets a client recognise its own change. A request
// with X-Driftcell-No-Events set to "true" queues nothing.
void CloudStorageDouble::echo(const test_http::RecordedRequest& request, const std::string& tid, ns::Dictionary event) {
    if (request.header("X-Driftcell-No-Events") == std::optional<std::string>("true")) return;
    event["tid"] = tid;
    event["timestamp"] = static_cast<long long>(nextTimestamp_++);
    for (auto& [id, queue] : subscriptions_) queue.push_back(event);
    notified_.notify_all();
}

// Serves the three steps of a subscription: POST registers, DELETE ends it, and other methods
// poll. It takes mutex_ itself because the poll has to release it while waiting; otherwise no
// request or test call could add the event it waits for.
test_http::Answer CloudStorageDouble::notificationChannel(const test_http::RecordedRequest& request) {
    std::unique_lock lock(mutex_);
    auto query = queryOf(request.target);
    if (request.method == "POST") {
        std::string id = registrationBody_.empty() ? "reg-" + std::to_string(nextRegistration_++) : registrationId_;
        // Indexing creates an empty queue for a new id and leaves an existing queue with its
        // events, which matters when a fixed registrationId_ is registered twice.
        subscriptions_[id];
        std::string body = registrationBody_.empty() ? R"({"registration_id":")" + id + R"("})" : registrationBody_;
        return test_http::Answer::text(201, body, {{"Content-Type", "application/json"}});
    }
    const std::string id = query["registration_id"];
    if (request.method == "DELETE") {
        bool known = subscriptions_.erase(id) > 0;
        // Wakes a poll still waiting on this id; it finds the subscription gone and answers 404.
        notified_.notify_all();
        return known ? test_http::Answer::text(200, "") : error(404, "no such registration");
    }
    if (!subscriptions_.count(id)) return error(404, "no such registration");
    // The condition looks the id up afresh at each wake-up, since the subscription may have been
    // erased while the lock was released. The count test must stay before at(), which throws for a
    // missing key.
    notified_.wait(lock, [&] {
        return stopping_ || emptyPollsAtOnce_ || !subscriptions_.count(id) || !subscriptions_.at(id).empty();
    });
    if (stopping_ || !subscriptions_.count(id)) return error(404, "no such registration");
    ns::Array events;
    // Events are moved out and the queue is cleared under the same lock, so an event goes to one
    // poll of a subscription and none can slip in between. With emptyPollsAtOnce_ set, the list
    // may be empty.
    for (auto& event : subscriptions_.at(id)) events.push_back(std::move(event));
    subscriptions_.at(id).clear();
    return jsonAnswer(200, ns::Dictionary{{"uid", "uid-" + std::to_string(nextUid_++)}, {"events", events}});
}

std::string CloudStorageDouble::url() const { return server_->url(""); }

std::string CloudStorageDouble::makeId() { return "id" + std::to_string(nextId_++); }

// The next count requests that reach this check get the given status and body. A wrong token is
// refused earlier and does not use up the count, and neither does a request for /api/sync/index.
void CloudStorageDouble::failNext(int count, int status, std::string body) {
    std::lock_guard lock(mutex_);
    failCount_ = count;
    failStatus_ = status;
    failBody_ = std::move(body);
}

// Replaces any answers still waiting. They are used up in order, one per request, and a request to
// the notification channel can take one too.
void CloudStorageDouble::answerNext(std::vector<test_http::Answer> answers) {
    std::lock_guard lock(mutex_);
    scripted_ = std::move(answers);
}

// Works once, for the first request whose target contains the text. The target includes the query
// string, so a part such as "name=a.txt" can pick out one upload. An empty part switches it off.
void CloudStorageDouble::failNextMatching(std::string targetPart, int status, std::string body) {
    std::lock_guard lock(mutex_);
    failPart_ = std::move(targetPart);
    failPartAnswer_ = test_http::Answer::text(status, std::move(body));
}

void CloudStorageDouble::dropAnswerAfterNextUpload() {
    std::lock_guard lock(mutex_);
    dropNextUpload_ = true;
}

// Answers are served in order and the last one repeats. Resetting the counter makes a new list
// start from its first body.
void CloudStorageDouble::setSearchAnswers(std::vector<std::string> bodies) {
    std::lock_guard lock(mutex_);
    searchAnswers_ = std::move(bodies);
    searchServed_ = 0;
}

// An empty path means the root. The gsdata folder itself is not found, as it has no parent, but
// nodes below it are, under paths that begin with its name.
std::optional<std::string> CloudStorageDouble::idOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    if (path.empty()) return rootId_;
    for (const auto& [id, node] : nodes_) {
        if (id != rootId_ && !node->parent.empty() && pathOf(id) == path) return id;
    }
    return std::nullopt;
}

test_http::Answer CloudStorageDouble::metadata(const std::string& path) {
    // /api/v1/assets/<id>/metadata[/rootcontext] or the same with collections.
    std::string rest = path.substr(std::string("/api/v1/").size());
    auto slash = rest.find('/');
    // Cuts out the text between the first two slashes of rest. For "assets/id5/metadata" they are
    // at 6 and 10, so 10 - 6 - 1 = 3 characters from position 7 give "id5".
    std::string id = rest.substr(slash + 1, rest.find('/', slash + 1) - slash - 1);
    auto found = nodes_.find(id);
    if (found == nodes_.end()) return error(404, "not found");
    const Node& node = *found->second;
    if (path.ends_with("/rootcontext")) {
        ns::Array chain;
        for (std::string at = node.parent; !at.empty(); at = nodes_.at(at)->parent) {
            chain.insert(chain.begin(), ns::Value(ns::Dictionary{{"id", "/api/v1/collections/" + at}}));
        }
        return jsonAnswer(200, ns::Dictionary{{"value", chain}});
    }
    return jsonAnswer(200, metadataOfNode(node));
}

void CloudStorageDouble::setToken(std::string token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

std::string CloudStorageDouble::token() const {
    std::lock_guard lock(mutex_);
    return token_;
}

void CloudStorageDouble::setPasswordLogin(std::string user, std::string password, std::string clientSecret) {
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
    password_ = std::move(password);
    clientSecret_ = std::move(clientSecret);
}

void CloudStorageDouble::setDeleteStatus(int status) {
    std::lock_guard lock(mutex_);
    deleteStatus_ = status;
}

void CloudStorageDouble::setQuotaBody(std::string body) {
    std::lock_guard lock(mutex_);
    quotaBody_ = std::move(body);
}

// Reads a form body and hands out the current token_ for a matching password login. It is reached
// before the Authorization check, because a client without a token has to be able to ask for one.
test_http::Answer CloudStorageDouble::tokenGrant(const test_http::RecordedRequest& request) {
    std::map<std::string, std::string> form;
    std::string_view rest = request.body;
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        auto eq = pair.find('=');
        std::string value = eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1));
        // Has to come before decoding, so that an escaped plus survives: "a+b%2Bc" becomes "a
        // b+c".
        std::ranges::replace(value, '+', ' ');
        form[decoded(pair.substr(0, eq))] = decoded(value);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    // The test on user_ refuses logins until setPasswordLogin has given a user; without it, a form
    // with no username would match the empty default.
    const bool granted = form["grant_type"] == "password" && !user_.empty() && form["username"] == user_ &&
                         form["password"] == password_ && form["client_secret"] == clientSecret_;
    if (!granted) return error(400, "invalid_grant");
    return jsonAnswer(200, ns::Dictionary{{"access_token", token_}, {"token_type", "bearer"}});
}

void CloudStorageDouble::silenceNext() {
    std::lock_guard lock(mutex_);
    silenceNext_ = true;
}

// Follows a path such as "/docs/new" from the root, one name at a time; an empty path gives the
// root. A non-empty path must start with a slash, as the first character is dropped unread.
// Missing folders are made when create is set, otherwise the result is null. The pointer belongs
// to nodes_ and lasts as long as the node's entry there.
CloudStorageDouble::Node* CloudStorageDouble::folderAt(const std::string& path, bool create) {
    Node* folder = nodes_[rootId_].get();
    std::string_view rest = path;
    while (!rest.empty()) {
        rest.remove_prefix(1);
        auto slash = rest.find('/');
        std::string name(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        Node* next = nullptr;
        for (const auto& child : folder->children) {
            if (nodes_[child]->name == name) next = nodes_[child].get();
        }
        if (!next) {
            if (!create) return nullptr;
            auto made = std::make_shared<Node>();
            made->id = makeId();
            made->name = name;
            made->folder = true;
            made->parent = folder->id;
            folder->children.push_back(made->id);
            nodes_[made->id] = made;
            next = made.get();
        }
        folder = next;
    }
    return folder;
}

// Makes missing folders on the way. The path needs a slash: "/docs/a.txt" splits at 5 into "/docs"
// and "a.txt". Replacing a file keeps its id and created time.
void CloudStorageDouble::putFile(const std::string& path, std::string content, std::int64_t modified) {
    std::lock_guard lock(mutex_);
    auto slash = path.rfind('/');
    Node* folder = folderAt(path.substr(0, slash), true);
    std::string name = path.substr(slash + 1);
    for (const auto& child : folder->children) {
        if (nodes_[child]->name == name) {
            // The size is read before content is moved from; after the move it could no longer be
            // relied on.
            nodes_[child]->size = content.size();
            nodes_[child]->content = std::make_shared<const std::string>(std::move(content));
            nodes_[child]->modified = modified;
            return;
        }
    }
    auto file = std::make_shared<Node>();
    file->id = makeId();
    file->name = name;
    file->parent = folder->id;
    file->size = content.size();
    file->content = std::make_shared<const std::string>(std::move(content));
    file->modified = file->created = modified;
    folder->children.push_back(file->id);
    nodes_[file->id] = file;
}

bool CloudStorageDouble::removeFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, node] : nodes_) {
        if (!node->folder && id != gsdataId_ && !node->parent.empty() && pathOf(id) == path) {
            // The loop has to end here, since the removal erases the map entry it is standing on.
            removeTree(id);
            return true;
        }
    }
    return false;
}

// Builds the path from the end towards the top. The root adds nothing, so its own path is empty,
// while a node below gsdata gets that folder's name as its first part.
std::string CloudStorageDouble::pathOf(const std::string& id) const {
    std::string path;
    for (std::string at = id; at != rootId_ && !at.empty();) {
        const auto& node = *nodes_.at(at);
        path = "/" + node.name + path;
        at = node.parent;
    }
    return path;
}

// Gives nullopt both for a missing file and for one whose body was counted without being kept;
// fileSummary tells the two apart.
std::optional<std::string> CloudStorageDouble::fileContent(const std::string& path) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, node] : nodes_) {
        if (!node->folder && id != gsdataId_ && !node->parent.empty() && pathOf(id) == path)
            return node->content ? std::optional<std::string>(*node->content) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<CloudStorageDouble::ContentSummary> CloudStorageDouble::fileSummary(const std::string& path) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, node] : nodes_) {
        if (node->folder || id == gsdataId_ || node->parent.empty() || pathOf(id) != path) continue;
        // The digest is computed from the bytes when they are there and otherwise taken from what
        // storeBody saved, so callers can compare large and small files in the same way.
        return ContentSummary{node->size, node->content ? test_http::BodyDigest::of(*node->content) : node->sha256};
    }
    return std::nullopt;
}

void CloudStorageDouble::keepBodiesUpTo(std::size_t bytes) { server_->keepBodiesUpTo(bytes); }

// Leaves either content or sha256 filled, never both, and sets size in both cases. A new string is
// made rather than the old one changed, because an answer being sent may still share the old
// bytes.
void CloudStorageDouble::storeBody(Node& node, const test_http::RecordedRequest& request) {
    node.size = request.bodyLength;
    if (request.bodyKept) {
        node.content = std::make_shared<const std::string>(request.body);
        node.sha256.clear();
    } else {
        node.content.reset();
        node.sha256 = request.bodySha256;
    }
}

// Maps paths to contents for comparison in tests. Folders appear with a trailing slash and an
// empty value, as in "/docs/"; a file whose body was not kept also has an empty value. The gsdata
// tree is left out.
std::map<std::string, std::string> CloudStorageDouble::tree() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::string> result;
    for (const auto& [id, node] : nodes_) {
        if (id == rootId_ || id == gsdataId_ || node->parent.empty()) continue;
        std::string path = pathOf(id);
        bool inState = false;
        for (std::string at = node->parent; !at.empty(); at = nodes_.at(at)->parent) inState = inState || at == gsdataId_;
        if (inState) continue;
        result[node->folder ? path + "/" : path] = node->folder || !node->content ? "" : *node->content;
    }
    return result;
}

// Gives JSON text for an array holding one item, the node asked for. That node always lists its
// direct children if it is a folder. With recursive false, folders among them carry no "children"
// key at all, whereas an empty folder asked for directly has an empty array.
std::string CloudStorageDouble::listing(const std::string& id, bool recursive) const {
    std::function<ns::Value(const Node&, bool)> entry = [&](const Node& node, bool withChildren) {
        ns::Dictionary item{{"id", std::string(node.folder ? "/api/sync/directories/" : "/api/sync/files/") + node.id},
                            {"name", node.name},
                            {"modified", isoTime(node.modified)},
                            {"created", isoTime(node.created)}};
        if (node.folder) {
            item["type"] = "application/vnd.tavex.driftcell.collection";
            ns::Array children;
            for (const auto& child : node.children) children.push_back(entry(*nodes_.at(child), recursive));
            if (withChildren) item["children"] = std::move(children);
        } else {
            item["size"] = static_cast<long long>(node.size);
        }
        return ns::Value(std::move(item));
    };
    return ns::dataFromJson(ns::Value(ns::Array{entry(*nodes_.at(id), true)})).value_or("[]");
}

void CloudStorageDouble::removeTree(const std::string& id) {
    // This copy keeps the node alive until the call ends. The DELETE handler passes node.id, a
    // string inside the node, which would otherwise vanish along with the map entry.
    auto node = nodes_.at(id);
    for (const auto& child : node->children) removeTree(child);
    if (!node->parent.empty()) std::erase(nodes_.at(node->parent)->children, id);
    nodes_.erase(id);
}

// The order of the checks decides which set-up wins: silence, then the token grant, the token
// check, counted failures, the matching failure, scripted answers, and last the real work. The
// notification channel takes its own way and heeds just the token and the scripted answers before
// polling.
test_http::Answer CloudStorageDouble::handle(const test_http::RecordedRequest& request) {
    if (request.path() == "/api/notification") {
        {
            // This lock ends with the block, before notificationChannel locks mutex_ for itself.
            std::lock_guard lock(mutex_);
            if (request.header("Authorization") != "Bearer " + token_) return error(401, "invalid token");
            if (!scripted_.empty()) {
                test_http::Answer next = std::move(scripted_.front());
                scripted_.erase(scripted_.begin());
                return next;
            }
        }
        return notificationChannel(request);
    }
    std::lock_guard lock(mutex_);
    if (silenceNext_) {
        silenceNext_ = false;
        test_http::Answer silent;
        silent.silent = true;
        return silent;
    }
    if (request.path() == "/qis/token" && request.method == "POST") return tokenGrant(request);
    if (request.header("Authorization") != "Bearer " + token_) return error(401, "invalid token");
    if (failCount_ > 0 && request.path() != "/api/sync/index") {
        --failCount_;
        return test_http::Answer::text(failStatus_, failBody_);
    }
    if (!failPart_.empty() && request.target.find(failPart_) != std::string::npos) {
        failPart_.clear();
        return failPartAnswer_;
    }
    // As with counted failures, the index gets its real answer, so a client may list the tree
    // without using up a scripted one.
    if (!scripted_.empty() && request.path() != "/api/sync/index") {
        test_http::Answer next = std::move(scripted_.front());
        scripted_.erase(scripted_.begin());
        return next;
    }
    return handleLocked(request);
}

test_http::Answer CloudStorageDouble::handleLocked(const test_http::RecordedRequest& request) {
    const std::string path = request.path();
    auto query = queryOf(request.target);
    // Made once per request so that the answer and any events it causes carry the same id.
    test_http::HeaderFields tid{{"x-driftcell-tid", "tid-" + std::to_string(nextTid_++)}};
    auto idAfter = [&](const std::string& prefix) { return path.substr(prefix.size()); };

    if (path == "/api/sync/index" && request.method == "GET") {
        std::string rootList = listing(rootId_, true);
        auto root = ns::jsonFromData(rootList)->arrayValue().at(0);
        // The gsdata tree is not below the root, so the root item names it here and it follows as
        // the second element of the array.
        root.mutableDictionary()["gsdata"] = "/api/sync/directories/" + gsdataId_;
        auto gsdata = ns::jsonFromData(listing(gsdataId_, true))->arrayValue().at(0);
        return jsonAnswer(200, ns::Array{root, gsdata});
    }
    if (path == "/api/search" && request.method == "POST") {
        if (searchAnswers_.empty()) return jsonAnswer(200, ns::Array{});
        // With two bodies, requests read index 0, then 1, then 1 again. The counter goes on rising
        // and the minimum holds it at the last body.
        std::string body = searchAnswers_[std::min(searchServed_++, searchAnswers_.size() - 1)];
        for (auto at = body.find("$LAST_UPLOAD"); at != std::string::npos; at = body.find("$LAST_UPLOAD")) {
            // 12 is the length of the marker. The search starts again from the front after each
            // replacement, so a body may hold the marker several times.
            body.replace(at, 12, lastUpload_);
        }
        return test_http::Answer::text(200, body, {{"Content-Type", "application/json"}});
    }
    if (path.starts_with("/api/v1/") && path.find("/metadata") != std::string::npos && request.method == "GET") {
        return metadata(path);
    }
    if (path == "/api/profile/quota") {
        return test_http::Answer::text(200, quotaBody_, {{"Content-Type", "application/json"}});
    }
    bool files = path.starts_with("/api/sync/files");
    bool folders = path.starts_with("/api/sync/directories");
    if (!files && !folders) return error(404, "no such resource");

    std::string prefix = files ? "/api/sync/files/" : "/api/sync/directories/";
    if (request.method == "POST" && (path == "/api/sync/files" || path == "/api/sync/directories")) {
        // A missing directory parameter reads as an empty id, which matches no node and ends in
        // 404.
        auto parent = nodes_.find(query["directory"]);
        if (parent == nodes_.end() || !parent->second->folder) return error(404, "no such directory");
        for (const auto& child : parent->second->children) {
            if (nodes_[child]->name == query["name"]) return test_http::Answer::text(403, "name already exists in directory");
        }
        if (query["name"].empty() || query["name"].find('/') != std::string::npos) return error(400, "bad name");
        auto node = std::make_shared<Node>();
        node->id = makeId();
        node->name = query["name"];
        node->folder = folders;
        node->parent = parent->first;
        if (files) storeBody(*node, request);
        node->modified = readIso(query["modified"]).value_or(1'700'000'000);
        // Without its own value, created follows modified, so a new node given just a modification
        // time does not look older or newer than that.
        node->created = readIso(query["created"]).value_or(node->modified);
        parent->second->children.push_back(node->id);
        nodes_[node->id] = node;
        tid.emplace_back("Location", prefix + node->id);
        if (files) lastUpload_ = node->id;
        // The event names the parent folder as the resource that changed and gives the new node in
        // its data. It is sent even when the answer is dropped below.
        echo(request, tid.front().second,
             ns::Dictionary{{"event", "update"},
                            {"resource", "/api/v1/collections/" + node->parent},
                            {"data", ns::Dictionary{{"detail", "resource_added"},
                                                    {"uri", resourceOfNode(*node)},
                                                    {"metadata", metadataOfNode(*node)}}}});
        // Comes after the node is stored and echoed: the client sees a broken connection although
        // the upload took effect. Folder creation and PUT leave the flag waiting.
        if (files && dropNextUpload_) {
            dropNextUpload_ = false;
            test_http::Answer dropped;
            dropped.closeWithoutAnswer = true;
            return dropped;
        }
        return test_http::Answer::text(201, "", tid);
    }
    if (!path.starts_with(prefix)) return error(404, "no such resource");
    auto found = nodes_.find(idAfter(prefix));
    // An id used under the wrong kind of resource, such as a folder's id below files, is answered
    // as not found.
    if (found == nodes_.end() || found->second->folder != folders) return error(404, "not found");
    Node& node = *found->second;

    if (request.method == "GET") {
        if (folders) return jsonAnswer(200, *ns::jsonFromData(listing(node.id, query["recursive"] == "true")));
        if (!node.content) return error(501, "the double counted this body without keeping it");
        test_http::Answer content;
        content.headers = tid;
        // Shares the bytes instead of copying them. A later upload puts a new string in the node,
        // so this answer keeps the content it started with.
        content.sharedBody = node.content;
        return content;
    }
    if (request.method == "DELETE") {
        if (node.id == rootId_ || node.id == gsdataId_) return error(403, "cannot delete");
        if (auto condition = request.header("If-Unmodified-Since"); condition && files) {
            auto since = readHttpDate(*condition);
            // An equal time passes: with modified at 1'700'000'000, a header of 22:13:20 GMT on 14
            // Nov 2023 is accepted and one second earlier gives 412. A date that cannot be read
            // also gives 412 instead of being ignored.
            if (!since || node.modified > *since) return test_http::Answer::text(412, "precondition failed");
        }
        // Has to come before removeTree, as the event is built from the node and the reference is
        // dead afterwards.
        echo(request, tid.front().second,
             ns::Dictionary{{"event", "update"},
                            {"resource", resourceOfNode(node) + "/metadata/trashed"},
                            {"data", ns::Dictionary{{"value", "true"}}}});
        removeTree(node.id);
        return test_http::Answer::text(files ? deleteStatus_ : 200, "", tid);
    }
    // A PUT with old_directory moves or renames, for files and folders alike, and does not touch
    // the body. The caller must name the current parent, so a request based on an outdated place
    // gets 409. A missing directory or name keeps the present one.
    if (request.method == "PUT" && query.count("old_directory")) {
        if (query["old_directory"] != node.parent) return error(409, "old directory does not match");
        std::string target = query.count("directory") ? query["directory"] : node.parent;
        std::string name = query.count("name") ? query["name"] : node.name;
        auto destination = nodes_.find(target);
        if (destination == nodes_.end() || !destination->second->folder) return error(404, "no such directory");
        for (const auto& child : destination->second->children) {
            if (child != node.id && nodes_[child]->name == name) return test_http::Answer::text(403, "destination exists");
        }
        // Both are worked out before the node is changed, since afterwards the comparisons would
        // find no difference.
        const bool moved = target != node.parent;
        const bool renamed = name != node.name;
        // Erase first, then add: in a plain rename both lists are the same one, and the other
        // order would remove the new entry too.
        std::erase(nodes_.at(node.parent)->children, node.id);
        destination->second->children.push_back(node.id);
        node.parent = target;
        node.name = name;
        // A request that both moves and renames sends two events with the same tid. The first
        // already shows the new name, because the node was updated above.
        if (moved) {
            echo(request, tid.front().second,
                 ns::Dictionary{{"event", "update"},
                                {"resource", "/api/v1/collections/" + target},
                                {"data", ns::Dictionary{{"detail", "resource_added"}, {"uri", resourceOfNode(node)},
                                                        {"metadata", metadataOfNode(node)}}}});
        }
        if (renamed) {
            echo(request, tid.front().second,
                 ns::Dictionary{{"event", "update"},
                                {"resource", resourceOfNode(node) + "/metadata/name"},
                                {"data", ns::Dictionary{{"value", name}}}});
        }
        return test_http::Answer::text(200, "", tid);
    }
    if (request.method == "PUT" && files) {
        if (auto condition = request.header("If-Unmodified-Since")) {
            auto since = readHttpDate(*condition);
            if (!since || node.modified > *since) return test_http::Answer::text(412, "precondition failed");
        }
        storeBody(node, request);
        // Times missing from the query keep their old values, so an upload without modified
        // changes the content but not the time.
        node.modified = readIso(query["modified"]).value_or(node.modified);
        node.created = readIso(query["created"]).value_or(node.created);
        echo(request, tid.front().second, ns::Dictionary{{"event", "update"}, {"resource", resourceOfNode(node)}, {"data", ns::Dictionary{}}});
        return test_http::Answer::text(200, "", tid);
    }
    return error(405, "method not allowed");
}

}  // namespace test_services
