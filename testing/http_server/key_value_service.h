#pragma once
// A key/value web service on the loopback server, for tests of clients that store form values and fetch
// them back: a POST of "key=...&value=..." (form-encoded) to the resource path stores the value, a GET of
// "<path>?key=..." answers it as the body (404 for a key never stored). Scripted answers for a key replace
// the stored value or refuse stores, so a test can make the service fail, answer "null", an empty or
// non-UTF-8 body, or nothing at all.
//
//   test_http::KeyValueService service("/clipboard");
//   ... client posts to service.server().url("/clipboard") ...
//   EXPECT_EQ(service.value("dorvo"), "...");

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace test_http {

class KeyValueService {
public:
    explicit KeyValueService(std::string resourcePath);

    LoopbackServer& server() { return server_; }
    // The server's address without the resource path.
    std::string baseURL() const { return server_.url(""); }

    // The stored value, nothing when the key was never stored.
    std::optional<std::string> value(const std::string& key) const;
    void setValue(const std::string& key, std::string value);
    // Fetches of the key get this answer instead of the stored value.
    void answerFetches(const std::string& key, Answer answer);
    // Stores of the key get this answer and store nothing.
    void answerStores(const std::string& key, Answer answer);

    // The decoded form fields of every store, in the order they arrived: (key, value).
    std::vector<std::pair<std::string, std::string>> stores() const;

    // "%XX" and "+" of a form value back to bytes; a broken escape stays as it is.
    static std::string formDecode(const std::string& text);
    // The fields of a form body, decoded.
    static std::map<std::string, std::string> formFields(const std::string& body);

private:
    Answer handle(const RecordedRequest& request);

    std::string resourcePath_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
    std::map<std::string, Answer> fetchAnswers_;
    std::map<std::string, Answer> storeAnswers_;
    std::vector<std::pair<std::string, std::string>> stores_;
    // Last, so that its threads are joined before the state its handler reads goes.
    LoopbackServer server_;
};

}  // namespace test_http
