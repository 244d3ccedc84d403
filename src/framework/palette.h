// Palettes: a view's colour index is an entry of its palette, which is an index into its
// owner's palette, and so on up to the application's palette, whose entries are attributes.
#pragma once

#include <cstdint>
#include <span>

using TPalette = std::span<const std::uint8_t>;

// The three application palettes (colour, black-and-white, monochrome), 135 entries each.
TPalette AppPalette(int which);

// Window and dialog palettes, by wp*/dp* number.
TPalette WindowPalette(int which);
TPalette DialogPalette(int which);

// The attribute shown for a colour that cannot be mapped.
inline constexpr std::uint8_t kErrorAttr = 0xCF;
