#pragma once
// Counts what an eraser did to the figures of a scene, so a test can tell that its scenes really
// cut some figures, keep others and remove some whole.

#include <cstddef>
#include <string>

namespace shapes::testing {

struct ErasureTally {
    int cut = 0;
    int kept = 0;
    int removed = 0;

    // One figure: whether the eraser hit it, and how many pieces remain of it.
    void add(bool hit, std::size_t pieces) {
        if (!hit)
            ++kept;
        else if (pieces == 0)
            ++removed;
        else
            ++cut;
    }
    std::string describe() const {
        return std::to_string(cut) + " cut, " + std::to_string(kept) + " kept, " + std::to_string(removed) +
               " removed";
    }
};

}  // namespace shapes::testing
