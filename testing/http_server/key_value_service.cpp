/*
 * Answers form-encoded POST and GET requests on one path from a map of values, with scripted
 * answers taking precedence. The loopback server calls handle from its connection threads while
 * the test reads and sets values from its own, so the maps and the list of stores are guarded by
 * one mutex. handle decodes the fields, records a store, looks for a scripted answer and then
 * turns to the stored values.
 */
#include "testing/http_server/key_value_service.h"

namespace test_http {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

KeyValueService::KeyValueService(std::string resourcePath) : resourcePath_(std::move(resourcePath)) {
    server_.setHandler([this](const RecordedRequest& request) { return handle(request); });
}

std::optional<std::string> KeyValueService::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void KeyValueService::setValue(const std::string& key, std::string value) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
}

void KeyValueService::answerFetches(const std::string& key, Answer answer) {
    std::lock_guard lock(mutex_);
    fetchAnswers_[key] = std::move(answer);
}

void KeyValueService::answerStores(const std::string& key, Answer answer) {
    std::lock_guard lock(mutex_);
    storeAnswers_[key] = std::move(answer);
}

std::vector<std::pair<std::string, std::string>> KeyValueService::stores() const {
    std::lock_guard lock(mutex_);
    return stores_;
}

std::string KeyValueService::formDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // A plus sign stands for a space in form encoding; a real plus arrives as "%2B", so
            // "a%2Bb+c" becomes "a+b c".
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> KeyValueService::formFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // Ends for an empty body too: the one field found is empty and skipped, and `start` becomes 1,
    // past the size of 0.
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string field = body.substr(start, end - start);
        const std::size_t eq = field.find('=');
        if (!field.empty()) {
            if (eq == std::string::npos)
                fields[formDecode(field)] = "";
            else
                fields[formDecode(field.substr(0, eq))] = formDecode(field.substr(eq + 1));
        }
        start = end + 1;
    }
    return fields;
}

Answer KeyValueService::handle(const RecordedRequest& request) {
    if (request.path() != resourcePath_) return Answer::text(404, "not found");
    std::lock_guard lock(mutex_);
    if (request.method == "POST") {
        auto fields = formFields(request.body);
        // A request without a "key" field is handled under the empty key, as the lookup adds an
        // empty entry.
        const std::string key = fields["key"];
        // Recorded before the scripted answer is looked up, so stores() also lists the stores that
        // were refused.
        stores_.emplace_back(key, fields["value"]);
        if (auto it = storeAnswers_.find(key); it != storeAnswers_.end()) return it->second;
        values_[key] = fields["value"];
        return Answer::text(200, "");
    }
    if (request.method == "GET") {
        const std::size_t q = request.target.find('?');
        // Without a query there are no fields, and the lookup goes on with the empty key.
        auto fields = formFields(q == std::string::npos ? std::string() : request.target.substr(q + 1));
        const std::string key = fields["key"];
        if (auto it = fetchAnswers_.find(key); it != fetchAnswers_.end()) return it->second;
        if (auto it = values_.find(key); it != values_.end()) return Answer::text(200, it->second);
        return Answer::text(404, "");
    }
    return Answer::text(405, "");
}

}  // namespace test_http
