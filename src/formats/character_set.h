// What each byte of a picture stands for as text (the HTML page's text layer, UTF-8 and plain
// text): the character its font draws, so that the text reads and searches as the picture shows.
// Code page 437 for the PC fonts and a file's own font; the code page a SAUCE font name with a
// font of its own gives ("IBM VGA 866"); ISO 8859-1 for the Amiga fonts, whose control codes and
// 0x7F-0x9F keep code page 437's symbols.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/canvas.h"

namespace formats {

class CharacterSet {
 public:
  // The byte's character in UTF-8; the view stays valid for the whole program.
  std::string_view Utf8(std::uint8_t b) const { return text_[b]; }
  // Whether the font draws the byte as a blank (a space, NUL, a no-break space).
  bool Blank(std::uint8_t b) const { return text_[b] == " "; }
  // The code page 437 byte of the same character, for views that draw code page 437 cells; the
  // byte itself where code page 437 has no such character.
  std::uint8_t Cp437(std::uint8_t b) const { return cp437_[b]; }
  // Whether every byte is code page 437's own.
  bool IsCp437() const { return is_cp437_; }

  std::array<std::string_view, 256> text_;
  std::array<std::uint8_t, 256> cp437_;
  bool is_cp437_ = true;
};

// The set the canvas's font draws with (see above).
const CharacterSet& CharacterSetOf(const Canvas& canvas);
// Code page 437 itself, for text that is in it whatever the font (a SAUCE field).
const CharacterSet& Cp437Set();

namespace code_pages {
struct CodePageTable {
  std::string_view page;  // "850"
  char16_t high[128];     // bytes 0x80-0xFF
};
// Written by scripts/code_pages.py.
extern const CodePageTable kTables[];
extern const std::size_t kTableCount;
}  // namespace code_pages

}  // namespace formats
