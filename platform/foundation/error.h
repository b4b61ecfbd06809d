#pragma once
// Errors as the platform has them: a domain, a code and user info.

#include <memory>
#include <string>

#include "platform/foundation/value.h"

namespace ns {

inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* NSOSStatusErrorDomain = "NSOSStatusErrorDomain";

inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* NSLocalizedRecoverySuggestionErrorKey = "NSLocalizedRecoverySuggestion";
inline constexpr const char* NSFilePathErrorKey = "NSFilePath";
inline constexpr const char* NSUnderlyingErrorKey = "NSUnderlyingError";

class Error;
using ErrorPtr = std::shared_ptr<const Error>;

// Subclasses (a framework's command error, say) may give their own description, built when it is
// read; everything that shows an error asks localizedDescription(), so it reaches them through a base
// pointer.
class Error {
public:
    Error(std::string domain, long code, Dictionary userInfo = {}, ErrorPtr underlying = nullptr)
        : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)),
          underlying_(std::move(underlying)) {}
    virtual ~Error() = default;

    static ErrorPtr make(std::string domain, long code, Dictionary userInfo = {}, ErrorPtr underlying = nullptr) {
        return std::make_shared<const Error>(std::move(domain), code, std::move(userInfo), std::move(underlying));
    }
    // A POSIX error for errno value `err`, with the system's text and, when given, the path.
    static ErrorPtr posix(int err, const std::string& path = {});

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    const Dictionary& userInfo() const { return userInfo_; }
    // The error under this one (the platform keeps it under NSUnderlyingErrorKey).
    const ErrorPtr& underlyingError() const { return underlying_; }

    // The user info's localized description, or a text made from domain and code as the platform does.
    virtual std::string localizedDescription() const;
    std::string localizedFailureReason() const;

private:
    std::string domain_;
    long code_;
    Dictionary userInfo_;
    ErrorPtr underlying_;
};

}  // namespace ns
