#pragma once
// What the archive targets share: the input as a file in a fresh folder of its own, and the check
// that an extraction wrote nothing outside the folder it was given.
#include <cstddef>
#include <cstdint>
#include <string>

namespace dorvo::fuzz {

struct ExtractionRoom {
    std::string room;     // fresh, emptied again by the destructor
    std::string archive;  // the input, inside the room
    std::string folder;   // where extraction goes: an empty folder inside the room

    ExtractionRoom(const std::uint8_t* data, std::size_t size);
    ~ExtractionRoom();

    // Aborts unless the room holds only the archive and `allowed` (its folder, by default), and no
    // symbolic link anywhere below.
    void checkNothingEscaped() const;
    void checkNothingEscaped(const std::string& allowedSibling) const;
};

}  // namespace dorvo::fuzz
