#pragma once
// The picker's network task as the screens see it: the outcome of one request. The network side owns the
// rest of the class; its screens and alert texts only read the result.

namespace assetra::mui::cloud {

class NetworkTask {
public:
    enum ResultType {
        kResultSuccess = 0,
        kResultNoConnection = 1,
        kResultConnectionLost = 2,
        kResultServerNotResponding = 3,
        kResultRoamingNotAllowed = 4,
        kResultNotModified = 5,
        kResultBadRequest = 6,
        kResultUnauthorized = 7,
        kResultForbidden = 8,
        kResultNotFound = 9,
        kResultNotAcceptable = 10,
        kResultServerError = 11,
        kResultOther = 12,
    };
};

}  // namespace assetra::mui::cloud
