// Whether a colour a terminal emulator (libvterm) holds is the one the console kit means for a
// VGA colour index: the 24-bit VGA value in true colour, else the ANSI palette index.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>

namespace console {

// The ANSI palette index of each VGA colour's low three bits, and the VGA colours' 24-bit values.
inline constexpr int kVtermAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
inline constexpr std::uint32_t kVtermVga[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// why says what differs when they are not the same.
inline bool SameColour(const VTermColor& c, int vga, bool true_colour, std::string& why) {
  if (true_colour) {
    if (!VTERM_COLOR_IS_RGB(&c)) return why = "not 24-bit", false;
    const std::uint32_t rgb = (std::uint32_t{c.rgb.red} << 16) | (c.rgb.green << 8) | c.rgb.blue;
    if (rgb != kVtermVga[vga]) return why = "rgb " + std::to_string(rgb), false;
    return true;
  }
  if (!VTERM_COLOR_IS_INDEXED(&c)) return why = "not indexed", false;
  const int want = (vga & 8) + kVtermAnsiOrder[vga & 7];
  if (c.indexed.idx != want) return why = "index " + std::to_string(c.indexed.idx), false;
  return true;
}

}  // namespace console
