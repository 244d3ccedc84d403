// The attribute a cell shows with in a terminal's 16 colours: a picture's own palette and its
// 24-bit colours become the nearest VGA colours (of 8 backgrounds, or 16 with iCE), so the
// browser's cell views show them as near as a text screen can.
#pragma once

#include <array>
#include <cstdint>

#include "formats/canvas.h"

namespace formats {

class TextColours {
 public:
  explicit TextColours(const Canvas& canvas);

  std::uint8_t Attr(int x, int y) const { return plain_ ? canvas_.Attr(x, y) : Nearest(x, y); }

 private:
  std::uint8_t Nearest(int x, int y) const;

  const Canvas& canvas_;
  bool plain_;  // VGA colours only: the attribute as it is
  // The picture's palette colours as the nearest VGA foreground and background.
  std::array<std::uint8_t, 16> fg_{}, bg_{};
};

}  // namespace formats
