#pragma once
// The picker's blocking URL loads, run on the worker thread of a queue task. Each returns when the load
// has ended, failed or been cancelled through the task's proxy (noticed within 0.2 s, also while the
// server is silent). A cancelled load hands out the response that had arrived and no error.

#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/net/http_url_response.h"
#include "platform/net/url_request.h"

class TavexAssetraNetworkTaskProxy;

namespace assetra::mui {

// The body in memory. Progress (when enabled) counts received bytes, or sent bytes when the request
// states a "Content-Length". Every output may be null.
void SendSynchronousRequestForData(const net::URLRequest& request, TavexAssetraNetworkTaskProxy* proxy,
                                   std::optional<ns::Data>* data, net::HTTPURLResponsePtr* response,
                                   ns::ErrorPtr* error, bool enableProgressInfo);

// The body into the file at `filePath`. A file that cannot be prepared sends nothing and leaves the
// outputs empty; a load that fails or is cancelled leaves no file behind.
void SendSynchronousRequestForFile(const net::URLRequest& request, TavexAssetraNetworkTaskProxy* proxy,
                                   const std::string& filePath, net::HTTPURLResponsePtr* response,
                                   ns::ErrorPtr* error, bool enableProgressInfo);

}  // namespace assetra::mui
