// ANSI art wider than the engine's 80 columns (132 or 160, as SAUCE says): the engine's honoured
// sequences and rules, with the width as the right margin and the last column a forward move
// reaches. At 80 columns it gives the engine's picture, which the tests hold it to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/canvas.h"

namespace formats {

// Reads bytes (up to an end-of-file mark) into canvas: width columns, as many rows as the
// picture has, or at most max_cells / width rows, the rest cut (then it returns false).
bool LoadWideAnsi(std::span<const std::uint8_t> bytes, int width, std::size_t max_cells,
                  Canvas& canvas);

}  // namespace formats
