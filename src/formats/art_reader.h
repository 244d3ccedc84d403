// ANSI art read as the art scene's reference renderer (ansilove) reads it, at any width: LF
// starts the next line at column 0, a lone CR does nothing, TAB moves eight columns on, every
// other byte but ESC is a glyph, and 0x1A ends the art. A line wraps once its last column is
// written; cursor moves are bounded by the picture's top and left edges only; ESC[2J clears the
// picture. Colours: ESC[...m (bold, blink, reverse, 30-37, 40-47, 38;2 and 48;2) and
// PabloDraw's 24-bit ESC[0;R;G;Bt (background) and ESC[1;R;G;Bt (foreground), kept in
// Canvas::rgb beside the nearest palette colours. The picture is as tall as its last drawn row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/canvas.h"

namespace formats {

struct ArtReadOptions {
  int width = 80;
  // The most cells the picture gets: rows past them are dropped (then the reader returns false).
  std::size_t max_cells = std::size_t{1} << 25;
  // Attribute bit 7 is a bright background: reverse video then takes it into the foreground, as
  // the reference does.
  bool ice = false;
};

// Reads bytes into canvas (width columns, as many rows as drawn); false when rows were cut.
bool ReadAnsiArt(std::span<const std::uint8_t> bytes, const ArtReadOptions& options,
                 Canvas& canvas);

}  // namespace formats
