/*
 * Writes the fuzz input to a file, loads it into an artwork and, if it is accepted, saves and
 * reloads the result. A refusal by exception is a normal outcome and ends the run, while a saved
 * file that is refused is reported through fail.
 */
#include "fuzz/drawing_check.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include "fuzz/harness.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"

namespace fs = std::filesystem;

namespace dorvo::fuzz {

void loadDrawing(DrawingFormat format, const std::uint8_t* data, std::size_t size) {
    const fs::path page = fs::path(scratchFolder()) / "page";
    std::error_code ignored;
    fs::remove_all(page, ignored);
    fs::create_directories(page);
    const fs::path input = page / (format == DrawingFormat::FXG ? "drawing.fxg" : "drawing.xml");
    {
        // The inner block closes the stream, so the bytes are on disk before the artwork opens the
        // file.
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    artwork::Artwork drawing(artwork::Artwork::undoPolicyPerLayer);
    try {
        if (format == DrawingFormat::FXG) {
            drawing.loadFromFXG(input.string());
        } else {
            drawing.load(input.string());
        }
    } catch (const std::exception&) {
        // a refused drawing leaves the artwork as it was, which the destructor below exercises
        return;
    }

    const fs::path saved = page / "saved.fxg";
    // Saving stands outside both try blocks, so an exception here is not taken for a refusal and
    // ends the process.
    drawing.saveAsFXG(saved.string(), 0);
    artwork::Artwork reloaded(artwork::Artwork::undoPolicyPerLayer);
    try {
        reloaded.loadFromFXG(saved.string());
    } catch (const std::exception& fault) {
        fail(__FILE__, __LINE__, std::string("a drawing we saved does not load: ") + fault.what());
    }
}

}  // namespace dorvo::fuzz
