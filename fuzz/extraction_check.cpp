/*
 * Sets up a folder with the fuzz input as an archive and, after an extraction, looks for anything
 * written where it should not be. The check goes level by level, first the room, then the folder
 * around the archive, and last the whole tree for symbolic links.
 */
#include "fuzz/extraction_check.h"

#include <filesystem>
#include <fstream>

#include "fuzz/harness.h"

namespace fs = std::filesystem;

namespace dorvo::fuzz {

namespace {

// The counter gives each room its own name within the process, so rooms alive at the same time do
// not mix.
std::string freshRoom() {
    static unsigned long counter = 0;
    fs::path room = fs::path(scratchFolder()) / ("room" + std::to_string(counter++));
    fs::create_directories(room / "parent" / "folder");
    return room.string();
}

}  // namespace

// The other two paths are built from room, so room must stay declared first: members are
// initialised in declaration order.
ExtractionRoom::ExtractionRoom(const std::uint8_t* data, std::size_t size)
    : room(freshRoom()), archive(room + "/parent/archive.zip"), folder(room + "/parent/folder") {
    std::ofstream out(archive, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    DORVO_FUZZ_CHECK(out.good(), "cannot write the input");
}

ExtractionRoom::~ExtractionRoom() {
    std::error_code ignored;
    fs::remove_all(room, ignored);
}

void ExtractionRoom::checkNothingEscaped() const { checkNothingEscaped(""); }

void ExtractionRoom::checkNothingEscaped(const std::string& allowedSibling) const {
    // The archive sits one level down, so a name with one ".." too many lands in the room and shows.
    for (const auto& entry : fs::directory_iterator(room)) {
        DORVO_FUZZ_CHECK(entry.path().filename() == "parent", "extraction wrote into " + entry.path().string());
    }
    for (const auto& entry : fs::directory_iterator(room + "/parent")) {
        const std::string name = entry.path().filename().string();
        DORVO_FUZZ_CHECK(name == "archive.zip" || name == "folder" || (!allowedSibling.empty() && name == allowedSibling),
                         "extraction wrote beside its folder: " + entry.path().string());
    }
    std::error_code error;
    for (fs::recursive_directory_iterator it(room, error), end; !error && it != end; it.increment(error)) {
        DORVO_FUZZ_CHECK(!it->is_symlink(), "extraction made a symbolic link: " + it->path().string());
    }
    // An error ends the loop early, so without this check a half-walked tree would pass.
    DORVO_FUZZ_CHECK(!error, "cannot walk the extraction room");
}

}  // namespace dorvo::fuzz
