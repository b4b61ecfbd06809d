/*
 * Shortens a guid by searching for its last slash: "a/b/c" gives "c", and an identifier ending in
 * a slash gives the empty string.
 */
#include "assetkit/source/network/guid.h"

namespace assetra::mui::cloud {

std::string GetGuidString(const Guid& guid) {
    if (!guid.HasIdentifier()) return {};
    const std::string identifier = guid.GetGuidString();
    const std::string::size_type slash = identifier.rfind('/');
    return slash == std::string::npos ? identifier : identifier.substr(slash + 1);
}

}  // namespace assetra::mui::cloud
