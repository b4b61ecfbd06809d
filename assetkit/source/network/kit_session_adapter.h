#pragma once
// Lets the picker's network side read the kit's own session (its token source, download folder, task limit
// and locale); the application installs it once at start-up.

namespace assetra::mui {

void InstallKitSessionForNetwork();

}  // namespace assetra::mui
