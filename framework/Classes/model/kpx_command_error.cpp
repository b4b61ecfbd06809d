/*
 * Puts a command's own message in front of the description of the error beneath it. A command
 * error wrapping another asks that one in turn, so A over B over C reads A, B, C, each starting on
 * a new line.
 */
#include "framework/Classes/model/kpx_command_error.h"

#include <utility>

#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/format.h"

KPXCommandError::KPXCommandError(std::string message, std::optional<std::string> title, ns::ErrorPtr error)
    : ns::Error(kpx::kCommandErrorDomain, kpx::kCommandErrorCode, {}, std::move(error)),
      title_(std::move(title)), message_(std::move(message)) {}

std::optional<std::string> KPXCommandError::localizedTitle() const { return kpx::LocalizeZString(title_); }

std::string KPXCommandError::localizedDescription() const {
    std::string text = kpx::LocalizeZString(message_);
    if (const auto& underlying = underlyingError())
        return ns::format("%@\n%@", text, underlying->localizedDescription());
    return text;
}
