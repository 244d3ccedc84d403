// One screen cell: a code page 437 character and its PC attribute (foreground in the low
// nibble, background in bits 4-6, blink or bright background in bit 7).
#pragma once

#include <cstdint>

namespace console {

struct Cell {
  std::uint8_t ch = 0x20;
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

}  // namespace console
