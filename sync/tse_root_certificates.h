#pragma once
// The bundle of public root certificates that jobs check the server against: the system's trust store.

#include <optional>
#include <string>

namespace tse {

class TSERootCertificates {
public:
    // The bundle in PEM form, or nothing when the system has none to give.
    static std::optional<std::string> get();
    // Where get() reads from; tests point it elsewhere (an empty path: the system's bundle again).
    static void setBundlePathForTesting(const std::string& path);
};

}  // namespace tse
