#include "platform/synckit/kit_env.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdlib>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"

namespace synckit {

std::string GsExpandPath(const std::string& path) {
    if (path != "~" && !path.starts_with("~/")) return path;
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + path.substr(1) : path;
}

bool GsPathExists(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

bool GsGetTempFolderPath(std::string* path) {
    const std::string folder = ns::paths::temporaryDirectory();
    if (folder.empty() || !ns::FileManager::defaultManager()->createDirectoryAtPath(folder, true)) return false;
    *path = folder;
    return true;
}

bool GsInitLocalizationMin() { return true; }

bool GsGetOsInfo(std::string* info) {
    struct utsname name {};
    if (::uname(&name) != 0) return false;
    *info = std::string(name.sysname) + " " + name.release + " " + name.machine;
    return true;
}

}  // namespace synckit
