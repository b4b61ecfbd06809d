/*
 * Reads the PEM bundle from a settable path that starts out as the system's. Each get() reads the
 * file again, so a new path or bundle counts at once.
 */
#include "sync/tse_root_certificates.h"

#include <mutex>

#include "platform/foundation/atomic_file.h"

namespace tse {
namespace {

constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

std::mutex& pathMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& bundlePath() {
    static std::string path = kSystemBundle;
    return path;
}

}  // namespace

std::optional<std::string> TSERootCertificates::get() {
    std::string path;
    {
        // Only the path is copied under the lock; the file is read after its release.
        std::lock_guard lock(pathMutex());
        path = bundlePath();
    }
    const auto bytes = ns::readFile(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    const std::string text(bytes->begin(), bytes->end());
    // A file without a PEM certificate header counts as no bundle.
    if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return std::nullopt;
    return text;
}

void TSERootCertificates::setBundlePathForTesting(const std::string& path) {
    std::lock_guard lock(pathMutex());
    bundlePath() = path.empty() ? std::string(kSystemBundle) : path;
}

}  // namespace tse
