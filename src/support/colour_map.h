// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) in the display's
// own colour order, as the attribute byte holds them.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::array<std::uint8_t, 8> ColourMap = {0, 4, 2, 6, 1, 5, 3, 7};
