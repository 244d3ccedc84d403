// A bitmap font as a picture is drawn with: the built-in fonts SAUCE names, or the one a file
// carries (XBin, ADF, IDF, TND). Glyphs are 8 pixels wide (the ninth column of 9-pixel letter
// spacing is the rasterizer's business) and 1 to 32 rows high.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace formats {

struct Font {
  std::string name;       // as shown to a person: "IBM VGA", "Amiga Topaz 1200", "XBin font"
  int height = 16;        // pixel rows a glyph
  int glyph_count = 256;  // 256, or 512 for a 512-glyph XBin font
  // glyph_count * height bytes, glyph after glyph, a byte a pixel row, the leftmost pixel in
  // bit 7.
  std::vector<std::uint8_t> rows;

  std::span<const std::uint8_t> Glyph(int code) const {
    return {rows.data() + static_cast<std::size_t>(code) * static_cast<std::size_t>(height),
            static_cast<std::size_t>(height)};
  }
};

}  // namespace formats
