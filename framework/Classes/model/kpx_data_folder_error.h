#pragma once
// The error that tells the user a data folder cannot be used: it names the folder that is in the way
// (the first item on the way to what was needed that is no folder, or else the folder itself) and the
// system's reason, in words.

#include <string>

#include "platform/foundation/error.h"

namespace kpx {

// `folder`: the data folder; `needed`: the deepest path below it that had to be a folder or be made
// there; `cause`: the failure met, whose POSIX error gives the reason when nothing else does.
ns::ErrorPtr DataFolderError(const std::string& folder, const std::string& needed, const ns::ErrorPtr& cause);

// Why the installed framework model's file system could not set up its data folder; nil when it could
// (or when there is none). Documents cannot be made or reached there meanwhile.
ns::ErrorPtr InstalledDataFolderError();

}  // namespace kpx
