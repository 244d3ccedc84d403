// A picture of character/attribute cells of any width, as every loader fills it: the engine's
// ANSI picture copied out, BIN, XBin, PCBoard and plain text alike. The browser draws it and the
// converter writes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/colour_map.h"

namespace formats {

struct Canvas {
  int width = 80;
  int height = 0;
  // width * height cells, row after row, two bytes each: character, attribute.
  std::vector<std::uint8_t> cells;
  // Attribute of cells past the picture (blank rows below it, columns right of it).
  std::uint8_t fill_attr = 7;
  // Attribute bit 7: the bright half of the background (iCE) instead of blink.
  bool ice = false;
  // Letter spacing in pixels, 8 or 9 (9: the line-drawing glyphs 0xC0-0xDF repeat their eighth
  // column).
  int letter_spacing = 8;
  // An XBin palette: colour i of the attribute as 0xRRGGBB; none means the VGA palette.
  std::optional<std::array<std::uint32_t, 16>> palette;
  // The rows down to the last one the art drew a cell into (-1: every row). An ANSI picture
  // keeps room below that for its cursor: the row a final line break opens, and one more.
  int drawn_rows = -1;
  // What the picture could not show, for an info panel (e.g. "custom font, 16 lines, not drawn").
  std::string note;

  std::uint8_t Char(int x, int y) const { return cells[Index(x, y)]; }
  std::uint8_t Attr(int x, int y) const { return cells[Index(x, y) + 1]; }
  // Makes the picture w x h: cells inside both the old and the new size stay, the others are
  // blanks in fill_attr. Drawn rows cut off are drawn no more.
  void Resize(int w, int h);

 private:
  std::size_t Index(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           2;
  }
};

using ::kVgaPalette;

}  // namespace formats
