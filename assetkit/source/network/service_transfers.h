#pragma once
// The transfers the picker's web image sources make from their worker steps: a JSON reply, an image into
// memory, an image into a file. Image transfers are bounded by the configured size limit.

#include <cstdint>
#include <optional>
#include <string>

#include "assetkit/source/network/network_task.h"
#include "platform/foundation/value.h"
#include "platform/net/url_request.h"
#include "platform/uikit/image.h"

class TavexAssetraNetworkTaskProxy;

namespace assetra::mui {

using ResultType = cloud::NetworkTask::ResultType;

// A request for an image address: http or https only (http is raised to https, except for this machine,
// when `raiseToHttps`); nothing for any other address.
std::optional<net::URLRequest> ImageRequest(const std::string& address, bool raiseToHttps);

// A service's JSON reply (a page of search hits, a photo's information or sizes) is a few dozen KiB; a
// longer one fails the request rather than fill memory.
inline constexpr std::int64_t kMaximumServiceReplyBytes = 4 * 1024 * 1024;

// The reply as a JSON value, at most kMaximumServiceReplyBytes; 11 when the body is not JSON.
ResultType FetchJson(net::URLRequest request, TavexAssetraNetworkTaskProxy* proxy, ns::Value& reply);
// The body decoded as an image; 11 when it is none or longer than the limit.
ResultType FetchImage(net::URLRequest request, TavexAssetraNetworkTaskProxy* proxy, bool progress,
                      ui::ImagePtr& image);
// The body into `path`; on any failure no file stays behind.
ResultType FetchFile(net::URLRequest request, TavexAssetraNetworkTaskProxy* proxy, const std::string& path,
                     bool progress);

}  // namespace assetra::mui
