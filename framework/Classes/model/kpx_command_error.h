#pragma once
// The command error: how a command tells its caller and the user that it failed. Its message and its
// optional title are Z-strings kept as written and localised each time they are read, so a language
// change shows in later reads. Domain "Command", code 1; the error that caused it, when there is one,
// is its underlying error (its user info stays empty).

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"

namespace kpx {
inline constexpr const char* kCommandErrorDomain = "Command";
inline constexpr long kCommandErrorCode = 1;
}  // namespace kpx

class KPXCommandError : public ns::Error {
public:
    // initWithMessage:title:error:
    KPXCommandError(std::string message, std::optional<std::string> title, ns::ErrorPtr error);

    // The localised title; none when the error has no title of its own.
    std::optional<std::string> localizedTitle() const;
    // The localised message, followed by a line feed and the underlying error's description when
    // there is an underlying error.
    std::string localizedDescription() const override;

    const std::string& message() const { return message_; }
    const std::optional<std::string>& title() const { return title_; }

private:
    std::optional<std::string> title_;
    std::string message_;
};
