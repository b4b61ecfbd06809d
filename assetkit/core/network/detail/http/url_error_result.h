#pragma once
// The transport result for a failed load, from its NSURLErrorDomain code.

#include "assetkit/core/network/http_types.h"

namespace assetra::network {

HttpResult HttpResultForURLError(long code);

}  // namespace assetra::network
