/*
 * Keeps one process-wide table from lower-case scheme to prototype, along with the temporary
 * folder, all behind one mutex. Register and Unregister change the table, and GetFsInfo looks up a
 * URL's scheme and returns a clone, so callers never get the shared prototype itself.
 */
#include "platform/synckit/file_sys_lib.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/synckit/local_file_sys.h"

namespace synckit {

namespace {

struct Registry {
    std::mutex mutex;
    std::string tempFolder;
    std::map<std::string, std::shared_ptr<const GsInetFileSys>> prototypes;
};

Registry& registry() {
    // Built once on first use, with "file" already in place, and never deleted, so it stays usable
    // while other static objects are being destroyed.
    static Registry* instance = [] {
        auto* made = new Registry;
        made->prototypes["file"] = std::make_shared<GsLocalFileSys>();
        return made;
    }();
    return *instance;
}

std::string schemeOf(const std::string& text) {
    std::string scheme = text.substr(0, text.find(':'));
    std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

}  // namespace

bool FileSysLib::Init(const std::string& tempFolder) {
    std::lock_guard lock(registry().mutex);
    registry().tempFolder = tempFolder;
    return true;
}

std::string FileSysLib::TempFolder() {
    std::lock_guard lock(registry().mutex);
    return registry().tempFolder;
}

void FileSysLib::Register(std::unique_ptr<GsInetFileSys> prototype) {
    if (!prototype) return;
    std::string scheme = schemeOf(prototype->GetStr(kFsPropSchemePrefix));
    std::lock_guard lock(registry().mutex);
    // Replacing an entry drops only the table's reference; a GetFsInfo that already copied the old
    // pointer can still clone from it.
    registry().prototypes[scheme] = std::shared_ptr<const GsInetFileSys>(std::move(prototype));
}

void FileSysLib::Unregister(const std::string& scheme) {
    std::lock_guard lock(registry().mutex);
    if (scheme != "file") registry().prototypes.erase(schemeOf(scheme + ":"));
}

std::unique_ptr<GsInetFileSys> FileSysLib::GetFsInfo(const std::string& url) {
    if (url.find("://") == std::string::npos) return nullptr;
    std::shared_ptr<const GsInetFileSys> prototype;
    {
        std::lock_guard lock(registry().mutex);
        auto found = registry().prototypes.find(schemeOf(url));
        if (found == registry().prototypes.end()) return nullptr;
        // The copied pointer keeps the prototype alive after the lock is released, so Clone runs
        // without holding up other users of the registry.
        prototype = found->second;
    }
    return prototype->Clone();
}

}  // namespace synckit
