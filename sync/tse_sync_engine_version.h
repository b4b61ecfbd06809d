#pragma once
// The facade's version text.

#include <string>

namespace tse {

class TSESyncEngineVersion {
public:
    static int major() { return 1; }
    static int minor() { return 5; }
    static int dot() { return 0; }
    // The change number of the source-control keyword text.
    static int change();
    static std::string version();
};

}  // namespace tse
