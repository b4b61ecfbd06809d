#pragma once
// One HTTP exchange of the kit: the request's header lines and body (text or a file streamed as it goes), the
// answer's sink (text or a file), and what came back (status, header fields looked up without case).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace synckit {

class SibHttpTxn {
public:
    // Header lines "Name: value\r\n", one or more, appended after those already given.
    void AddRequestHeaders(const std::string& lines);
    const std::vector<std::pair<std::string, std::string>>& RequestHeaders() const { return requestHeaders_; }

    void SetRequestBody(std::string text);
    void SetRequestBodyFile(std::string path);
    const std::string& RequestBody() const { return requestBody_; }
    const std::optional<std::string>& RequestBodyFile() const { return requestBodyFile_; }

    // The answer's body goes to this file instead of the text (created or emptied when the answer begins).
    void SetResponseFile(std::string path) { responseFile_ = std::move(path); }
    const std::optional<std::string>& ResponseFile() const { return responseFile_; }

    // The most answer body bytes accepted (0: the kit's cap for text answers, none for file answers); a
    // longer answer fails with code 7.
    void SetMaxResponseBytes(std::int64_t bytes) { maxResponseBytes_ = bytes; }
    std::int64_t MaxResponseBytes() const { return maxResponseBytes_; }

    // Never send the request a second time after a lost connection.
    void SetNoResend(bool noResend) { noResend_ = noResend; }
    bool NoResend() const { return noResend_; }

    int GetStatus() const { return status_; }
    void SetStatus(int status) { status_ = status; }
    std::optional<std::string> GetReceivedHeader(std::string_view name) const;
    const std::string& GetResponseText() const { return responseText_; }
    std::int64_t GetBytesReceived() const { return bytesReceived_; }
    std::int64_t GetBytesSent() const { return bytesSent_; }
    int GetSendCount() const { return sendCount_; }

    // Forgets the answer (the request stays), before it is sent again.
    void ClearResponse();

private:
    friend class SibSocketProxyHttp;

    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::string requestBody_;
    std::optional<std::string> requestBodyFile_;
    std::optional<std::string> responseFile_;
    bool noResend_ = false;
    std::int64_t maxResponseBytes_ = 0;

    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> receivedHeaders_;
    std::string responseText_;
    std::int64_t bytesReceived_ = 0;
    std::int64_t bytesSent_ = 0;
    int sendCount_ = 0;
};

}  // namespace synckit
