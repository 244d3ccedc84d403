// A picture of character/attribute cells of any width, as every loader fills it: ANSI, BIN,
// XBin, ADF, IDF, TND, PCBoard and plain text alike. The browser draws it and the converter
// writes it. The common case (16 palette colours, a built-in font) is just the cell bytes; a
// file's own font and 24-bit colours ride beside them only when the file has them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/font.h"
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
  // The file's own palette (XBin, ADF, IDF, TND): colour i of the attribute as 0xRRGGBB; none
  // means the VGA palette.
  std::optional<std::array<std::uint32_t, 16>> palette;
  // The built-in font the picture asks for, by SAUCE's font name ("IBM VGA50", "Amiga Topaz 2");
  // empty: IBM VGA 8x16. Ignored when the file carries its own font.
  std::string font_name;
  // The file's own font. With 512 glyphs, attribute bit 3 picks the second 256 (and still
  // indexes the palette), as on a VGA with two character sets loaded.
  std::shared_ptr<const Font> font;
  // 24-bit colours (TND, PabloDraw's ESC[...t, SGR 38;2 / 48;2): empty, or two entries a cell
  // (foreground, background) in cell order, each 0xRRGGBB or kPaletteColour for the colour the
  // attribute gives. The attribute keeps the nearest palette colours for text views.
  std::vector<std::uint32_t> rgb;
  static constexpr std::uint32_t kPaletteColour = 0xFF000000u;
  // The rows down to the last one the art drew a cell into (-1: every row); the art reader's
  // pictures end there.
  int drawn_rows = -1;
  // What the picture could not show, for an info panel (e.g. "custom font, 16 lines, not drawn").
  std::string note;

  std::uint8_t Char(int x, int y) const { return cells[Index(x, y)]; }
  std::uint8_t Attr(int x, int y) const { return cells[Index(x, y) + 1]; }
  // The 24-bit foreground and background of a cell (kPaletteColour: the attribute's colour).
  std::uint32_t Foreground(int x, int y) const {
    return rgb.empty() ? kPaletteColour : rgb[Index(x, y)];
  }
  std::uint32_t Background(int x, int y) const {
    return rgb.empty() ? kPaletteColour : rgb[Index(x, y) + 1];
  }
  // Sets a cell's 24-bit colours, making room for them on first use.
  void SetRgb(int x, int y, std::uint32_t foreground, std::uint32_t background);
  // Makes the picture w x h: cells inside both the old and the new size stay, the others are
  // blanks in fill_attr (and palette colours). Drawn rows cut off are drawn no more.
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
