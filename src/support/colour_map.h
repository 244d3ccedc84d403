// Attribute helpers both ANSI interpreters share.
//
// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) in the display's
// own colour order, as the attribute byte holds them. The two orders differ by swapping the red
// and blue bits, so the same table also turns a display colour into its ANSI number.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::array<std::uint8_t, 8> ColourMap = {0, 4, 2, 6, 1, 5, 3, 7};

static_assert([] {
  for (std::uint8_t c = 0; c < 8; ++c)
    if (ColourMap[ColourMap[c]] != c) return false;
  return true;
}());

// The VGA palette's 16 colours as 0xRRGGBB, in the display's colour order: what true-colour
// output and the converted pictures show.
inline constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Reverse video: the intensity is lost, foreground and background swap, blink stays. Applied
// twice it gives back the colours, without the intensity.
constexpr std::uint8_t ReversedAttr(std::uint8_t attr) {
  return static_cast<std::uint8_t>((attr & 0x80) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
}
