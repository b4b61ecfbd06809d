#pragma once
// A picker item's identifier: the cloud-storage client's guid exactly as the service gave it (the
// item's path below the base URL). An identifier may be missing; a missing one equals nothing.

#include <optional>
#include <string>

namespace assetra::mui::cloud {

class Guid {
public:
    Guid() = default;
    explicit Guid(std::string identifier) : mIdentifier(std::move(identifier)) {}

    bool HasIdentifier() const { return mIdentifier.has_value(); }
    // The identifier, or the empty string when there is none.
    std::string GetGuidString() const { return mIdentifier.value_or(std::string()); }

    bool operator==(const Guid& other) const { return mIdentifier && other.mIdentifier && *mIdentifier == *other.mIdentifier; }
    bool operator!=(const Guid& other) const { return !(*this == other); }

private:
    std::optional<std::string> mIdentifier;
};

// The short form the browser records for a picked file: the identifier's last "/" part, the whole
// identifier when it has no "/", and the empty string when there is none.
std::string GetGuidString(const Guid& guid);

}  // namespace assetra::mui::cloud
