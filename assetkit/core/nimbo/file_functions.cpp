#include "assetkit/core/nimbo/file_functions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/foundation/file_manager.h"

namespace assetra::nimbo::detail {

namespace {

constexpr const char* kTemporaryTemplate = "nimbo-temp.XXXXXX";

// Also a dangling link, which the file manager's existence test does not see.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string FSGetFileComponentFromPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FSGetRemoveLastComponentFromPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool FSCreateTempFileAtPath(const std::string& folder, std::string& path) {
    std::string candidate = folder;
    if (!candidate.empty() && candidate.back() != '/') candidate.push_back('/');
    candidate += kTemporaryTemplate;
    std::vector<char> buffer(candidate.begin(), candidate.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) return false;
    ::close(fd);
    path.assign(buffer.data());
    return true;
}

bool FSMoveFile(const std::string& source, const std::string& destination) {
    // The old destination goes only in the same step as the new one arrives: removing it first would lose
    // it whenever the move then failed.
    if (!Exists(source)) return false;
    const auto& manager = ns::FileManager::defaultManager();
    ns::ErrorPtr error;
    bool moved = Exists(destination) ? manager->replaceItemAtPath(destination, source, &error)
                                     : manager->moveItemAtPath(source, destination, &error);
    return moved && !error;
}

bool FSDeleteFile(const std::string& path) {
    ns::ErrorPtr error;
    return ns::FileManager::defaultManager()->removeItemAtPath(path, &error) && !error;
}

}  // namespace assetra::nimbo::detail
