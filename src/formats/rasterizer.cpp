/*
 * Draws the cells of a canvas as pixels, one row of cells per call. Look decodes a cell into a
 * glyph number and two palette indexes, Colours resolves them to 24-bit values, and PixelOn
 * decides a single pixel. The four row writers share these and differ in output: packed nibbles,
 * RGB bytes, an index a byte or a 32-bit colour a pixel. The two that write indexes blend whole
 * glyph rows through mask tables when cells are 8 pixels wide. The caller owns the buffer, which
 * must hold the font's height times the stride.
 */
#include "formats/rasterizer.h"

#include <algorithm>
#include <cstring>

#include "formats/builtin_fonts.h"

namespace formats {
namespace {

// A glyph row's 8 pixels as 4 bytes of nibble masks (0xF where the pixel is on), in the order
// they are stored: the first pixel in the high nibble.
std::array<std::uint32_t, 256> MakeNibbleMasks() {
  std::array<std::uint32_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::uint8_t bytes[4] = {};
    // Bit 7 is the leftmost pixel: 0xA0 lights pixels 0 and 2 and gives the bytes F0 F0 00 00.
    for (int px = 0; px < 8; ++px)
      if ((bits >> (7 - px)) & 1) bytes[px / 2] |= px % 2 == 0 ? 0xF0 : 0x0F;
    // Copied as bytes, and written back as bytes by PackedRows, so the pixel order does not depend
    // on the machine's byte order.
    std::memcpy(&masks[bits], bytes, sizeof bytes);
  }
  return masks;
}

// A glyph row's 8 pixels as 8 bytes, 0xFF where the pixel is on.
std::array<std::uint64_t, 256> MakeByteMasks() {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::uint8_t bytes[8] = {};
    for (int px = 0; px < 8; ++px)
      if ((bits >> (7 - px)) & 1) bytes[px] = 0xFF;
    std::memcpy(&masks[bits], bytes, sizeof bytes);
  }
  return masks;
}

}  // namespace

// The canvas's own font wins over the replacement, and the built-in one is looked up by name only
// when neither exists. The result refers to the chosen font and is not a copy.
const Font& FontFor(const Canvas& canvas, const Font* replacement) {
  if (canvas.font) return *canvas.font;
  if (replacement != nullptr) return *replacement;
  return BuiltinFont(canvas.font_name);
}

// Only a letter spacing of 9 widens the cells; other values give 8 pixels. A font of 512 glyphs or
// more makes Look take a ninth glyph bit from the attribute.
Rasterizer::Rasterizer(const Canvas& canvas, const Font& font)
    : canvas_(canvas),
      font_(font),
      cell_width_(canvas.letter_spacing == 9 ? 9 : 8),
      wide_font_(font.glyph_count >= 512),
      palette_(canvas.palette ? *canvas.palette : kVgaPalette) {}

std::size_t Rasterizer::PixelWidth() const {
  // A negative width counts as 0; converted to size_t as it is, it would become a huge number.
  return static_cast<std::size_t>(std::max(canvas_.width, 0)) *
         static_cast<std::size_t>(cell_width_);
}

std::size_t Rasterizer::PixelHeight() const {
  return static_cast<std::size_t>(std::max(canvas_.height, 0)) *
         static_cast<std::size_t>(font_.height);
}

Rasterizer::CellLook Rasterizer::Look(int x, int y) const {
  const std::uint8_t ch = canvas_.Char(x, y), attr = canvas_.Attr(x, y);
  // Without iCE bit 7 means blink and is left out of the background: attribute 0x9E gives
  // foreground 14 and background 1, or 9 with iCE. With a wide font, character 0x41 under this
  // attribute becomes glyph 0x141, since bit 3 is set.
  CellLook look{ch, attr & 0x0F, canvas_.ice ? attr >> 4 : (attr >> 4) & 7};
  // Bit 3 also still indexes the palette, as on a VGA: a 512-glyph piece keeps 16 foregrounds
  // unless its palette repeats the first 8.
  if (wide_font_) look.glyph = ch | (attr & 0x08) << 5;
  return look;
}

Rasterizer::CellColours Rasterizer::Colours(int x, int y, const CellLook& look) const {
  std::uint32_t fg = canvas_.Foreground(x, y), bg = canvas_.Background(x, y);
  // Each of the two colours falls back on the palette by itself, so a cell can pair a 24-bit
  // foreground with a palette background.
  if (fg == Canvas::kPaletteColour) fg = palette_[static_cast<std::size_t>(look.foreground)];
  if (bg == Canvas::kPaletteColour) bg = palette_[static_cast<std::size_t>(look.background)];
  return {fg, bg};
}

bool Rasterizer::PixelOn(int glyph, unsigned bits, int px) const {
  if (px < 8) return (bits >> (7 - px)) & 1;
  // The ninth column: the line-drawing glyphs reach into it, as on a VGA.
  const int code = glyph & 0xFF;
  // The ninth pixel repeats the eighth, which is bit 0. Masking to 8 bits applies the same range
  // to the second 256 glyphs: 0x1C4 is treated as 0xC4.
  return code >= 0xC0 && code <= 0xDF && (bits & 1);
}

void Rasterizer::PackedRows(int y, std::span<std::uint8_t> out) const {
  static const std::array<std::uint32_t, 256> kMasks = MakeNibbleMasks();
  const std::size_t stride = PackedStride();
  const int height = font_.height;
  // The 9-pixel path ORs nibbles in, and the caller may reuse the buffer, so the previous band has
  // to be cleared.
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(stride * height), 0);
  for (int x = 0; x < canvas_.width; ++x) {
    const CellLook look = Look(x, y);
    const std::span<const std::uint8_t> glyph = font_.Glyph(look.glyph);
    if (cell_width_ == 8) {
      // Four whole bytes a cell row: a table lookup and a blend instead of pixel by pixel.
      const std::uint32_t fg_bytes = static_cast<std::uint32_t>(look.foreground) * 0x11111111u;
      const std::uint32_t bg_bytes = static_cast<std::uint32_t>(look.background) * 0x11111111u;
      std::uint8_t* at = out.data() + static_cast<std::size_t>(x) * 4;
      for (int r = 0; r < height; ++r, at += stride) {
        const std::uint32_t mask = kMasks[glyph[static_cast<std::size_t>(r)]];
        const std::uint32_t cell = (fg_bytes & mask) | (bg_bytes & ~mask);
        std::memcpy(at, &cell, sizeof cell);
      }
      continue;
    }
    for (int r = 0; r < height; ++r) {
      std::uint8_t* line = out.data() + static_cast<std::size_t>(r) * stride;
      const unsigned bits = glyph[static_cast<std::size_t>(r)];
      for (int px = 0; px < cell_width_; ++px) {
        const auto colour = static_cast<std::uint8_t>(
            PixelOn(look.glyph, bits, px) ? look.foreground : look.background);
        // With 9 pixels a cell, neighbours can share a byte: column 1 starts at pixel 9, the low
        // nibble of byte 4, whose high nibble is the last pixel of column 0.
        const std::size_t at = static_cast<std::size_t>(x) * 9 + static_cast<std::size_t>(px);
        line[at / 2] |= (at % 2 == 0) ? colour << 4 : colour;
      }
    }
  }
}

void Rasterizer::RgbRows(int y, std::span<std::uint8_t> out) const {
  // Must match the stride the caller laid its rows out with. No clearing is needed here, as each
  // pixel of the band is written.
  const std::size_t stride = 3 * PixelWidth();
  const int height = font_.height;
  for (int x = 0; x < canvas_.width; ++x) {
    const CellLook look = Look(x, y);
    const std::span<const std::uint8_t> glyph = font_.Glyph(look.glyph);
    const auto [fg, bg] = Colours(x, y, look);
    for (int r = 0; r < height; ++r) {
      std::uint8_t* at = out.data() + static_cast<std::size_t>(r) * stride +
                         static_cast<std::size_t>(x) * static_cast<std::size_t>(cell_width_) * 3;
      const unsigned bits = glyph[static_cast<std::size_t>(r)];
      for (int px = 0; px < cell_width_; ++px, at += 3) {
        const std::uint32_t colour = PixelOn(look.glyph, bits, px) ? fg : bg;
        at[0] = static_cast<std::uint8_t>(colour >> 16);
        at[1] = static_cast<std::uint8_t>(colour >> 8);
        at[2] = static_cast<std::uint8_t>(colour);
      }
    }
  }
}

// Draws columns x0 up to but not including x1, with out at the first pixel of column x0. The
// stride is in bytes and may exceed the drawn width, so rows can land inside a larger picture.
void Rasterizer::IndexRows(int y, int x0, int x1, std::uint8_t* out, std::size_t stride) const {
  static const std::array<std::uint64_t, 256> kMasks = MakeByteMasks();
  const int height = font_.height;
  for (int x = x0; x < x1; ++x) {
    const CellLook look = Look(x, y);
    const std::span<const std::uint8_t> glyph = font_.Glyph(look.glyph);
    std::uint8_t* at =
        out + static_cast<std::size_t>(x - x0) * static_cast<std::size_t>(cell_width_);
    if (cell_width_ == 8) {
      const std::uint64_t fg = static_cast<std::uint64_t>(look.foreground) * 0x0101010101010101u;
      const std::uint64_t bg = static_cast<std::uint64_t>(look.background) * 0x0101010101010101u;
      for (int r = 0; r < height; ++r, at += stride) {
        const std::uint64_t mask = kMasks[glyph[static_cast<std::size_t>(r)]];
        const std::uint64_t cell = (fg & mask) | (bg & ~mask);
        // memcpy stores all eight pixels at once and works at any alignment.
        std::memcpy(at, &cell, sizeof cell);
      }
      continue;
    }
    for (int r = 0; r < height; ++r, at += stride) {
      const unsigned bits = glyph[static_cast<std::size_t>(r)];
      for (int px = 0; px < cell_width_; ++px)
        at[px] = static_cast<std::uint8_t>(PixelOn(look.glyph, bits, px) ? look.foreground
                                                                         : look.background);
    }
  }
}

// The stride counts 32-bit pixels, not bytes, because it is added to a uint32_t pointer.
void Rasterizer::ColourRows(int y, int x0, int x1, std::uint32_t* out, std::size_t stride) const {
  const int height = font_.height;
  for (int x = x0; x < x1; ++x) {
    const CellLook look = Look(x, y);
    const std::span<const std::uint8_t> glyph = font_.Glyph(look.glyph);
    const auto [fg, bg] = Colours(x, y, look);
    std::uint32_t* at =
        out + static_cast<std::size_t>(x - x0) * static_cast<std::size_t>(cell_width_);
    for (int r = 0; r < height; ++r, at += stride) {
      const unsigned bits = glyph[static_cast<std::size_t>(r)];
      for (int px = 0; px < cell_width_; ++px) at[px] = PixelOn(look.glyph, bits, px) ? fg : bg;
    }
  }
}

}  // namespace formats
