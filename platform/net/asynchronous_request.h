#pragma once
// The platform's one-call asynchronous load (sendAsynchronousRequest:queue:completionHandler: with the main
// queue): the request starts on the main run loop and the completion runs there once, with the final answer
// and its whole body, or with no answer and the error.

#include <functional>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/net/http_url_response.h"
#include "platform/net/url_request.h"

namespace net {

using AsynchronousRequestCompletion =
    std::function<void(const HTTPURLResponsePtr& response, const ns::Data& body, const ns::ErrorPtr& error)>;

// May be called from any thread.
void sendAsynchronousRequest(const URLRequest& request, AsynchronousRequestCompletion completion);

}  // namespace net
