// Cells to pixels: a Canvas drawn with a font, its palette (or 24-bit colours) and its letter
// spacing, a cell row at a time, so that memory stays one row of cells' pixels whatever the
// picture's height. The PNG writer draws through it, and so can any writer of pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/canvas.h"
#include "formats/font.h"

namespace formats {

// The font a canvas is drawn with: its own, else the one asked for in place of the built-in
// fonts (QUIRE_FONT), else the built-in font SAUCE names.
const Font& FontFor(const Canvas& canvas, const Font* replacement = nullptr);

class Rasterizer {
 public:
  // canvas and font must outlive the rasterizer.
  Rasterizer(const Canvas& canvas, const Font& font);

  int CellWidth() const { return cell_width_; }  // 8, or 9 with 9-pixel letter spacing
  int CellHeight() const { return font_.height; }
  std::size_t PixelWidth() const;
  std::size_t PixelHeight() const;
  // Whether some cell has a 24-bit colour: then only RgbRows gives its true colours.
  bool TrueColour() const { return !canvas_.rgb.empty(); }
  // The 16 colours the palette indices stand for, 0xRRGGBB.
  const std::array<std::uint32_t, 16>& Palette() const { return palette_; }

  // Bytes a pixel row takes in PackedRows: two pixels a byte.
  std::size_t PackedStride() const { return (PixelWidth() + 1) / 2; }
  // Cell row y as CellHeight() pixel rows of PackedStride() bytes each, a palette index a pixel,
  // the first pixel in the high nibble. out holds CellHeight() * PackedStride() bytes.
  void PackedRows(int y, std::span<std::uint8_t> out) const;
  // Cell row y as CellHeight() pixel rows of 3 * PixelWidth() bytes each (red, green, blue).
  void RgbRows(int y, std::span<std::uint8_t> out) const;
  // Cells x0..x1-1 of cell row y as CellHeight() pixel rows, stride bytes apart, a byte a pixel:
  // its palette index (the animations' frames draw only the cells that changed).
  void IndexRows(int y, int x0, int x1, std::uint8_t* out, std::size_t stride) const;
  // The same as 0xRRGGBB words, 24-bit colours where cells have them; stride counts words.
  void ColourRows(int y, int x0, int x1, std::uint32_t* out, std::size_t stride) const;

  struct CellLook {
    int glyph;
    int foreground;  // palette index
    int background;
  };
  // How cell (x, y) is drawn: its glyph and its colours' palette indices.
  CellLook Look(int x, int y) const;
  struct CellColours {
    std::uint32_t foreground, background;  // 0xRRGGBB
  };
  // The colours cell (x, y) is drawn in: its own 24-bit ones, else look's from the palette.
  CellColours Colours(int x, int y, const CellLook& look) const;

 private:
  // Pixel px (0..cell width - 1) of a glyph's row: on or off.
  bool PixelOn(int glyph, unsigned bits, int px) const;

  const Canvas& canvas_;
  const Font& font_;
  const int cell_width_;
  const bool wide_font_;  // 512 glyphs: attribute bit 3 picks the second 256
  std::array<std::uint32_t, 16> palette_;
};

}  // namespace formats
