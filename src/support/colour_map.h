// Attribute helpers both ANSI interpreters share.
//
// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) in the display's
// own colour order, as the attribute byte holds them.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::array<std::uint8_t, 8> ColourMap = {0, 4, 2, 6, 1, 5, 3, 7};

// Reverse video: the intensity is lost, foreground and background swap, blink stays. Applied
// twice it gives back the colours, without the intensity.
constexpr std::uint8_t ReversedAttr(std::uint8_t attr) {
  return static_cast<std::uint8_t>((attr & 0x80) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
}
