#pragma once
// The picker's result code for the outcome of a URL load.

#include "assetkit/source/network/network_task.h"
#include "platform/foundation/error.h"
#include "platform/net/http_url_response.h"

namespace assetra::mui {

// A response decides by its status alone; without one, the loading error's code; without either, 12.
cloud::NetworkTask::ResultType RequestResultCode(const net::HTTPURLResponsePtr& response, const ns::ErrorPtr& error);

// The outcome of a whole transfer: as RequestResultCode, except that a load that failed after a successful
// status (a cut connection, an answer over the size limit) is that failure, never a success. An answer
// longer than allowed gives 11.
cloud::NetworkTask::ResultType TransferResultCode(const net::HTTPURLResponsePtr& response, const ns::ErrorPtr& error);

}  // namespace assetra::mui
