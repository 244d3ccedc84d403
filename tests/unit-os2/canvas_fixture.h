// Small pictures drawn by hand for the writers' tests: each row a string of glyph bytes and one of
// attributes, so a table of cases reads as the picture it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/canvas.h"

namespace formats {

struct Drawn {
  const char* name;
  int width;
  std::vector<std::string> chars;                // one string of code page 437 bytes per row
  std::vector<std::vector<std::uint8_t>> attrs;  // the attribute of each cell
  bool ice = false;
  int letter_spacing = 8;
};

// The rows' characters, blanks right of the last trimmed: a picture to compare with a table.
inline std::vector<std::string> Picture(const Canvas& c) {
  std::vector<std::string> rows;
  for (int y = 0; y < c.height; ++y) {
    std::string row;
    for (int x = 0; x < c.width; ++x) row += static_cast<char>(c.Char(x, y));
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

inline Canvas MakeCanvas(const Drawn& d) {
  Canvas c;
  c.width = d.width;
  c.height = static_cast<int>(d.chars.size());
  c.ice = d.ice;
  c.letter_spacing = d.letter_spacing;
  c.cells.assign(static_cast<std::size_t>(c.width * c.height) * 2, 0);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * c.width + x) * 2;
      const std::string& row = d.chars[static_cast<std::size_t>(y)];
      const auto& attrs = d.attrs[static_cast<std::size_t>(y)];
      c.cells[at] = x < static_cast<int>(row.size()) ? static_cast<std::uint8_t>(row[x]) : ' ';
      c.cells[at + 1] = x < static_cast<int>(attrs.size()) ? attrs[static_cast<std::size_t>(x)] : 7;
    }
  return c;
}

// Pictures that cover what the writers must get right: every colour on every background, blink
// and iCE, blanks that carry a background, trailing blanks, the line-drawing and block glyphs,
// control-code glyphs, and bytes that mean something to HTML or a terminal.
inline std::vector<Drawn> DrawnPictures() {
  std::vector<Drawn> out;
  {
    Drawn all{"every_attribute", 32, {}, {}};
    for (int row = 0; row < 8; ++row) {
      std::string chars;
      std::vector<std::uint8_t> attrs;
      for (int i = 0; i < 32; ++i) {
        chars += static_cast<char>(i % 3 == 0 ? ' ' : i % 3 == 1 ? 'A' : '\xDB');
        attrs.push_back(static_cast<std::uint8_t>(row * 32 + i));
      }
      all.chars.push_back(chars);
      all.attrs.push_back(attrs);
    }
    out.push_back(all);
    Drawn ice = all;
    ice.name = "every_attribute_ice";
    ice.ice = true;
    out.push_back(ice);
  }
  out.push_back(
      Drawn{"trailing_blanks",
            12,
            {"ab          ", "  c     \xB0   ", "            ", std::string("x   \x00  \xFF", 8)},
            {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
             {7, 7, 0x1F, 7, 7, 7, 7, 7, 0x4E, 7, 0x10, 7},
             {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 0x20},
             {0x8C, 7, 7, 7, 0x07, 0x07, 0x07, 0x07}}});
  out.push_back(
      Drawn{"glyphs",
            16,
            {std::string("\x01\x02\x03\x1B\x7F\x9B<&>\"'\xC9\xCD\xBB\xB1\xB2", 16),
             std::string("\xBA\xDC\xDF\xDD\xDE\xC8\xCD\xBC\xE1\xF7\xFB\xAE\xAF\x10\x11\x18", 16)},
            {std::vector<std::uint8_t>(16, 0x1E), std::vector<std::uint8_t>(16, 0xF4)}});
  return out;
}

}  // namespace formats
