#pragma once
// What the drawing targets share: the input as the drawing file of a fresh page folder, loaded into
// an artwork; a drawing that loads must save, and the saved drawing file must load again.
#include <cstddef>
#include <cstdint>

namespace dorvo::fuzz {

enum class DrawingFormat { Legacy, FXG };

void loadDrawing(DrawingFormat format, const std::uint8_t* data, std::size_t size);

}  // namespace dorvo::fuzz
