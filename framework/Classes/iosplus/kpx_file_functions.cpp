/*
 * Makes GUIDs, sandbox folder paths, temporary file names and rounded number texts, mostly by
 * combining platform helpers. The named folder functions go through one lookup by directory kind.
 * Paths are only put together as strings here; no folder or file is created. The sole state is the
 * counter behind temporary names.
 */
#include "framework/Classes/iosplus/kpx_file_functions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "platform/foundation/format.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/uuid.h"

namespace kpx {

std::string GuidString() { return ns::uuidString(); }

bool isGuidString(const std::string& text) { return ns::isUuidString(text); }

std::string NSGetUserDirectory(unsigned int directoryKind) {
    switch (directoryKind) {
    case NSLibraryDirectory: return ns::paths::libraryDirectory();
    case NSDocumentDirectory: return ns::paths::documentsDirectory();
    case NSCachesDirectory: return ns::paths::cachesDirectory();
    default: return {};
    }
}

std::string NSDocumentsDirectory() { return NSGetUserDirectory(NSDocumentDirectory); }

std::string NSPrivateDocumentsDirectory() { return NSGetUserDirectory(NSLibraryDirectory) + "/Private Documents"; }

std::string NSTemporaryFilePath(const std::string* extension) {
    // The file-system queue packs two documents at once, so a time stamp alone can name two packages
    // alike: the counter keeps names apart within this process, the random part across processes.
    static std::atomic<std::uint64_t> counter{0};
    // Relaxed order is enough: only the uniqueness of the number matters, and no other data is
    // published through it.
    const auto number = counter.fetch_add(1, std::memory_order_relaxed);
    std::string path = ns::paths::temporaryDirectory() + "/" + ns::format("temp%llu-", static_cast<unsigned long long>(number)) + ns::uuidString();
    // The dot is added here, so the extension comes without one. A null pointer adds nothing, but
    // an empty string still adds the dot.
    if (extension) path += "." + *extension;
    return path;
}

std::string FloatRoundedToString(float value, int digits) {
    if (value == 0) return ns::format("%g", value);
    // The limit of 9 keeps the power within 32 bits: 10^9 fits, 10^10 would not.
    const auto scale = static_cast<std::int32_t>(std::pow(10.0, std::clamp(digits, 0, 9)));
    // For 0.375 and two digits: 37.5 rounds to 38, giving 0.38. The "%g" below then drops trailing
    // zeros and keeps six significant digits.
    const float rounded = std::round(value * static_cast<float>(scale)) / static_cast<float>(scale);
    return ns::format("%g", rounded);
}

}  // namespace kpx
