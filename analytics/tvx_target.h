#pragma once
// The targeting client: a location request (an "mbox") asks the targeting service which content to show at
// a named place of the application, and hands the answer, or the request's default content, to a callback.
// Each request carries the caller's parameters, the last lifecycle data, the persistent parameters and the
// session and visitor ids the service set as cookies ("mboxSession", "mboxPC").
//
// The server is the client code followed by the configuration's domain suffix, over https unless the
// configuration turns ssl off for a loopback server; every value in the URL is percent-encoded.

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

struct TVXTargetLocationRequest {
    std::string name;
    std::optional<std::string> defaultContent;
    ns::Dictionary parameters;
};

using TVXTargetCallback = std::function<void(const std::optional<std::string>& content)>;

// The most content bytes a location request takes in; a longer answer fails it, and the callback gets the
// default content.
inline constexpr std::int64_t kTVXTargetContentMaximumBytes = 1024 * 1024;

TVXTargetLocationRequest TVXTargetCreateRequestWithDefaultContentAndParameters(
    const std::optional<std::string>& name, const std::optional<std::string>& defaultContent,
    const std::optional<ns::Dictionary>& parameters);
// "orderId", "orderTotal" and "productPurchasedId" when given, then the caller's parameters over them.
TVXTargetLocationRequest TVXTargetCreateRequestWithOrderConfirm(const std::optional<std::string>& name,
                                                                const std::optional<std::string>& orderId,
                                                                const std::optional<std::string>& orderTotal,
                                                                const std::optional<std::string>& productPurchasedId,
                                                                const std::optional<ns::Dictionary>& parameters);

// Queued on the analytics processing queue. The callback runs on the main thread with the content, or with
// the default content when there is none (a blank or non-UTF-8 answer, a failed load, or a user who has not
// opted in, for whom nothing is sent); a request without a name gets its default content at once, on the
// processing queue.
void TVXTargetLoadRequest(const TVXTargetLocationRequest& request, TVXTargetCallback callback);
// Deletes the service's cookies and forgets the session and visitor ids.
void TVXTargetClearCookies();

// The request's URL (runs the lifecycle start first); nothing without a name.
std::optional<std::string> TVXTargetGetURLRequestString(const TVXTargetLocationRequest& request);

// Forgets the ids and the server of this process.
void TVXTargetResetForTesting();
