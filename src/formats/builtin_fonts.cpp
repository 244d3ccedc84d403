/*
 * Turns a SAUCE font name into a decoded bitmap font, or into the answer whether that font is an
 * Amiga one. Both public functions use the same lookup, which yields an index into one constant
 * table, so they agree on the entry a name means. The hex bitmaps are all decoded on the first
 * request for a font, into an array in table order that the same index then picks from. Asking
 * only for the Amiga flag reads the table and decodes nothing.
 */
#include "formats/builtin_fonts.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

namespace formats {
namespace {

struct BuiltinEntry {
  std::string_view sauce_name;  // as SAUCE writes it
  std::string_view shown_name;
  int height;
  // Two digits a byte: Decode reads 512 * height of them without looking for an end, so a 16-row
  // font needs 8192.
  const char* hex;
  bool amiga;
};

// Each font once; scripts/font_bitmaps.py says where each bitmap comes from.
constexpr std::array<BuiltinEntry, 25> kFonts{{
    {"IBM VGA", "IBM VGA", 16, font_bitmaps::kIbmVga, false},
    {"IBM VGA50", "IBM VGA50", 8, font_bitmaps::kIbmVga50, false},
    {"IBM EGA", "IBM EGA", 14, font_bitmaps::kIbmEga, false},
    {"IBM EGA43", "IBM EGA43", 8, font_bitmaps::kIbmVga50, false},
    {"Amiga Topaz 1", "Amiga Topaz 1", 16, font_bitmaps::kTopaz1, true},
    {"Amiga Topaz 1+", "Amiga Topaz 1+", 16, font_bitmaps::kTopaz1Plus, true},
    {"Amiga Topaz 2", "Amiga Topaz 2", 16, font_bitmaps::kTopaz2, true},
    {"Amiga Topaz 2+", "Amiga Topaz 2+", 16, font_bitmaps::kTopaz2Plus, true},
    {"Amiga MicroKnight", "Amiga MicroKnight", 16, font_bitmaps::kMicroKnight, true},
    {"Amiga MicroKnight+", "Amiga MicroKnight+", 16, font_bitmaps::kMicroKnightPlus, true},
    {"Amiga mOsOul", "Amiga mO'sOul", 16, font_bitmaps::kMosoul, true},
    {"Amiga P0T-NOoDLE", "Amiga P0T-NOoDLE", 16, font_bitmaps::kPotNoodle, true},
    {"IBM VGA 737", "IBM VGA 737", 16, font_bitmaps::kIbmVga737, false},
    {"IBM VGA 775", "IBM VGA 775", 16, font_bitmaps::kIbmVga775, false},
    {"IBM VGA 850", "IBM VGA 850", 16, font_bitmaps::kIbmVga850, false},
    {"IBM VGA 852", "IBM VGA 852", 16, font_bitmaps::kIbmVga852, false},
    {"IBM VGA 855", "IBM VGA 855", 16, font_bitmaps::kIbmVga855, false},
    {"IBM VGA 857", "IBM VGA 857", 16, font_bitmaps::kIbmVga857, false},
    {"IBM VGA 860", "IBM VGA 860", 16, font_bitmaps::kIbmVga860, false},
    {"IBM VGA 861", "IBM VGA 861", 16, font_bitmaps::kIbmVga861, false},
    {"IBM VGA 862", "IBM VGA 862", 16, font_bitmaps::kIbmVga862, false},
    {"IBM VGA 863", "IBM VGA 863", 16, font_bitmaps::kIbmVga863, false},
    {"IBM VGA 865", "IBM VGA 865", 16, font_bitmaps::kIbmVga865, false},
    {"IBM VGA 866", "IBM VGA 866", 16, font_bitmaps::kIbmVga866, false},
    {"IBM VGA 869", "IBM VGA 869", 16, font_bitmaps::kIbmVga869, false},
}};

// The casts matter: std::tolower is undefined for a negative char, which a byte from 0x80 up can
// be.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The entry a name asks for: exact (any case), or a PC font's name followed by a code page.
std::size_t EntryIndex(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  // Whole names go first, so "IBM VGA 866" finds its own entry before the code page could be split
  // off.
  for (std::size_t i = 0; i < kFonts.size(); ++i)
    if (SameLetters(name, kFonts[i].sauce_name)) return i;
  // Only the first character after the last space has to be a digit. "IBM EGA 850" is cut to "IBM
  // EGA" and gives entry 2.
  if (const std::size_t space = name.rfind(' ');
      space != std::string_view::npos && space + 1 < name.size() &&
      std::isdigit(static_cast<unsigned char>(name[space + 1])) != 0) {
    const std::string_view base = name.substr(0, space);
    for (std::size_t i = 0; i < kFonts.size(); ++i)
      if (!kFonts[i].amiga && SameLetters(base, kFonts[i].sauce_name)) return i;
  }
  // Entry 0 is the default, so IBM VGA has to stay first in the table.
  return 0;
}

// Takes hex digits only and checks nothing. Setting bit 0x20 folds the case: 'B' (0x42) becomes
// 'b' and gives 11.
int HexDigit(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

Font Decode(const BuiltinEntry& entry) {
  Font font;
  font.name = entry.shown_name;
  font.height = entry.height;
  font.glyph_count = 256;
  const std::size_t bytes = static_cast<std::size_t>(entry.height) * 256;
  font.rows.resize(bytes);
  // The high digit comes first: "3C" gives 3 << 4 | 12, which is 0x3C.
  for (std::size_t i = 0; i < bytes; ++i)
    font.rows[i] =
        static_cast<std::uint8_t>(HexDigit(entry.hex[2 * i]) << 4 | HexDigit(entry.hex[2 * i + 1]));
  return font;
}

}  // namespace

const Font& BuiltinFont(std::string_view sauce_name) {
  // Decoded once each, on first use; function-local statics are thread-safe to start.
  static const std::array<Font, kFonts.size()> fonts = [] {
    std::array<Font, kFonts.size()> decoded;
    for (std::size_t i = 0; i < kFonts.size(); ++i) decoded[i] = Decode(kFonts[i]);
    return decoded;
  }();
  return fonts[EntryIndex(sauce_name)];
}

bool IsAmigaFont(std::string_view sauce_name) {
  return kFonts[EntryIndex(sauce_name)].amiga;
}

}  // namespace formats
