// The glyphs of code page 437 that must look exactly as on a VGA screen, since art is built from
// them cell against cell: the shades (0xB0-0xB2), the blocks (0xDB-0xDF) and the box lines
// (0xB3-0xDA). Fonts differ here (some draw double lines single, or leave a seam), so these are
// drawn here, in the VGA's 8x16 cell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace formats {

// One 8x16 glyph: a byte per pixel row, the leftmost pixel in bit 7.
using GlyphRows = std::array<std::uint8_t, 16>;

// The glyph for code if it is one of those drawn here.
std::optional<GlyphRows> VgaDrawnGlyph(std::uint8_t code);

}  // namespace formats
