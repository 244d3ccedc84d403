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

// Reverse video: the intensity is lost, foreground and background swap, blink stays. Applied
// twice it gives back the colours, without the intensity.
constexpr std::uint8_t ReversedAttr(std::uint8_t attr) {
  return static_cast<std::uint8_t>((attr & 0x80) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
}
