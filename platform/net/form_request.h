#pragma once
// The small HTTP request package of the OAuth clients: a GET of a URL, or a POST of a parameter dictionary
// form-encoded, whose completion gets the reply (parsed JSON, else the raw bytes), the HTTP status and,
// only when the transfer itself failed or timed out, an error. Requests start and call back on the main
// thread; a cancelled request never calls back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/net/url.h"
#include "platform/net/url_connection.h"

namespace net {

class FormRequest : public URLConnectionDelegate, public std::enable_shared_from_this<FormRequest> {
public:
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;
    // reply: the parsed JSON value when the body parses as JSON, else the body as data, null when the body
    // is empty; status: the HTTP status, 0 when no answer arrived.
    using Completion = std::function<void(const ns::Value& reply, int status, const ns::ErrorPtr& error)>;

    static constexpr double kDefaultTimeoutInterval = 20;
    // A larger reply fails as NSURLErrorDataLengthExceedsMaximum: no server can fill the memory.
    static constexpr std::int64_t kMaximumReplySize = 1024 * 1024;

    static std::shared_ptr<FormRequest> GET(const URL& url, const HeaderFields& headers, Completion completion);
    static std::shared_ptr<FormRequest> POST(const URL& url, const ns::Dictionary& parameters,
                                             const HeaderFields& headers, Completion completion);

    // Seconds without data moving after which a request fails as timed out (20 unless set), for every
    // request started afterwards.
    static double timeoutInterval();
    static void setTimeoutInterval(double seconds);

    // Ends the request; its completion is never called. Safe at any time and more than once.
    void cancel();
    bool isFinished() const { return !completion_; }
    const URLRequest& request() const { return request_; }

    explicit FormRequest(URLRequest request, Completion completion);

    void connectionDidReceiveResponse(const URLConnectionPtr&, const HTTPURLResponsePtr& response) override;
    void connectionDidReceiveData(const URLConnectionPtr&, const ns::Data& data) override;
    void connectionDidFinishLoading(const URLConnectionPtr&) override;
    void connectionDidFailWithError(const URLConnectionPtr&, const ns::ErrorPtr& error) override;

private:
    void start();
    void finish(const ns::Value& reply, const ns::ErrorPtr& error);

    URLRequest request_;
    Completion completion_;
    URLConnectionPtr connection_;
    std::shared_ptr<FormRequest> self_;
    ns::Data body_;
    int status_ = 0;
};

}  // namespace net
