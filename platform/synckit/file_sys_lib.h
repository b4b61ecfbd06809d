#pragma once
// The registry from URL scheme to file system: "file" is built in; others come as prototypes that are
// cloned for each side that names their scheme.

#include <memory>
#include <string>

#include "platform/synckit/inet_file_sys.h"

namespace synckit {

class FileSysLib {
public:
    // Remembers the kit's temporary folder (where transfers between two remote sides are staged).
    static bool Init(const std::string& tempFolder);
    static std::string TempFolder();

    // The prototype answers for its scheme from now on (replacing an earlier one). The scheme is read from
    // the prototype's GetStr(1) ("tsvf://" → "tsvf").
    static void Register(std::unique_ptr<GsInetFileSys> prototype);
    static void Unregister(const std::string& scheme);

    // A fresh, unconnected file system for the URL's scheme, or nothing when no file system handles it.
    static std::unique_ptr<GsInetFileSys> GetFsInfo(const std::string& url);
};

}  // namespace synckit
