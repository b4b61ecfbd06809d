#pragma once
// The system's hardware model string, as the system control name "hw.machine" gives it on the platform.
// The desktop has no such model: it answers "x86_64" (a desktop, which the stylus layer turns away) unless
// the host reports a pen tablet, when it answers kPenTabletHardwareModel, which the layer accepts.

#include <optional>
#include <string>

namespace cb {

inline constexpr const char* kDesktopHardwareModel = "x86_64";
inline constexpr const char* kPenTabletHardwareModel = "PenTablet1,1";

std::string hardwareModel();
// Replaces the answer (tests); std::nullopt goes back to the desktop's own.
void setHardwareModelForTesting(std::optional<std::string> model);

}  // namespace cb
