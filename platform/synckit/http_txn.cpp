/*
 * Holds the request and answer of one exchange; SibSocketProxyHttp, a friend, reads the request
 * fields and fills in the answer. Setting a body replaces the other kind, and clearing the answer
 * leaves the request ready to be sent again.
 */
#include "platform/synckit/http_txn.h"

#include "platform/net/url_request.h"

namespace synckit {

namespace {
// The result is a view into the caller's text, so it must be copied before that text goes away.
std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}
}  // namespace

void SibHttpTxn::AddRequestHeaders(const std::string& lines) {
    std::string_view rest = lines;
    while (!rest.empty()) {
        auto end = rest.find("\r\n");
        std::string_view line = rest.substr(0, end);
        // The last line may lack its line break; the rest then becomes empty and the loop ends.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        if (line.empty()) continue;
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            // Kept whole so that the load refuses it rather than sending something else.
            requestHeaders_.emplace_back(std::string(line), std::string());
            continue;
        }
        // Only the first colon separates, so "Host: a:80" gives "Host" and "a:80".
        requestHeaders_.emplace_back(std::string(trimmedSpaces(line.substr(0, colon))),
                                     std::string(trimmedSpaces(line.substr(colon + 1))));
    }
}

void SibHttpTxn::SetRequestBody(std::string text) {
    requestBody_ = std::move(text);
    requestBodyFile_.reset();
}

void SibHttpTxn::SetRequestBodyFile(std::string path) {
    requestBodyFile_ = std::move(path);
    requestBody_.clear();
}

std::optional<std::string> SibHttpTxn::GetReceivedHeader(std::string_view name) const {
    // When a field occurs more than once, the first one is returned.
    for (const auto& [key, value] : receivedHeaders_) {
        if (net::headerNamesEqual(key, name)) return value;
    }
    return std::nullopt;
}

void SibHttpTxn::ClearResponse() {
    // sendCount_ is left alone because it counts sends across attempts.
    status_ = 0;
    receivedHeaders_.clear();
    responseText_.clear();
    bytesReceived_ = 0;
    bytesSent_ = 0;
}

}  // namespace synckit
