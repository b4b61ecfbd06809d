#pragma once
// The application's sandbox: every file the application writes lives under one data root.

#include <string>

#include "platform/foundation/error.h"

namespace ns::paths {

// $DORVO_HOME when set, else $XDG_DATA_HOME/dorvo, else ~/.local/share/dorvo. Read on every call (tests
// point DORVO_HOME at a fresh folder per test) and created on demand, as are the folders below.
std::string dataRoot();
std::string documentsDirectory();  // <root>/Documents
std::string libraryDirectory();    // <root>/Library
std::string cachesDirectory();     // <root>/Library/Caches
std::string temporaryDirectory();  // <root>/tmp

// A new, uniquely named, empty folder inside `parent` (default temporaryDirectory()), named
// "<prefix>XXXXXX"; "" on failure.
std::string makeUniqueDirectory(const std::string& prefix, const std::string& parent = {}, ErrorPtr* error = nullptr);

}  // namespace ns::paths
