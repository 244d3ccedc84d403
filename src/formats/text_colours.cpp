/*
 * Maps each palette entry to its nearest VGA index once, in the constructor, so a cell lookup
 * searches the palette only for 24-bit colours.
 */
#include "formats/text_colours.h"

#include <span>

#include "console/encoder.h"

namespace formats {
namespace {

std::uint8_t NearestVga(std::uint32_t rgb, std::size_t count) {
  return static_cast<std::uint8_t>(
      console::NearestColour(rgb, std::span<const std::uint32_t>(kVgaPalette).first(count)));
}

}  // namespace

TextColours::TextColours(const Canvas& canvas)
    : canvas_(canvas), plain_(!canvas.palette && canvas.rgb.empty()) {
  const auto& palette = canvas.palette ? *canvas.palette : kVgaPalette;
  // Without iCE, bit 7 of an attribute is blink, so backgrounds must come from the first 8
  // colours.
  const std::size_t backgrounds = canvas.ice ? 16 : 8;
  for (std::size_t i = 0; i < 16; ++i) {
    fg_[i] = NearestVga(palette[i], 16);
    bg_[i] = NearestVga(palette[i], backgrounds);
  }
}

std::uint8_t TextColours::Nearest(int x, int y) const {
  const std::uint8_t attr = canvas_.Attr(x, y);
  const std::uint32_t fg = canvas_.Foreground(x, y), bg = canvas_.Background(x, y);
  const int bg_index = canvas_.ice ? attr >> 4 : (attr >> 4) & 7;
  const std::uint8_t f = fg == Canvas::kPaletteColour ? fg_[attr & 15] : NearestVga(fg, 16);
  const std::uint8_t b = bg == Canvas::kPaletteColour ? bg_[static_cast<std::size_t>(bg_index)]
                                                      : NearestVga(bg, canvas_.ice ? 16 : 8);
  // With iCE, b already fills bits 4-7. Otherwise b is at most 7, leaving bit 7 free: f 12, b 1
  // and blink 0x80 give 0x9C.
  const std::uint8_t blink = canvas_.ice ? 0 : attr & 0x80;
  return static_cast<std::uint8_t>(f | b << 4 | blink);
}

}  // namespace formats
