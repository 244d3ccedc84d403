// The glyphs of the 256 code page 437 cells for a picture: drawn here where a VGA must be matched
// exactly (vga_glyphs.h), the rest from 8x16 PSF console fonts with a Unicode table (PSF 1 or 2,
// gzip-compressed or not), read at run time from where a Debian package installs them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/vga_glyphs.h"

namespace formats {

class PsfFont {
 public:
  // Reads a font from its bytes (already decompressed); nullopt with why in error when it is not
  // an 8x16 PSF font with a Unicode table.
  static std::optional<PsfFont> Parse(std::span<const std::uint8_t> bytes, std::string& error);
  // Reads a font file, gzip-compressed or not.
  static std::optional<PsfFont> Load(const std::string& path, std::string& error);

  // The glyph drawn for a code point, or null.
  const GlyphRows* Find(char32_t code_point) const;

 private:
  std::vector<GlyphRows> glyphs_;
  std::unordered_map<char32_t, std::size_t> index_;
};

struct Cp437Glyphs {
  std::array<GlyphRows, 256> rows{};
  std::string missing;  // the codes no font had, as hex, drawn blank
};

// fonts: paths separated by ':', each tried in turn for a glyph the ones before lack.
std::optional<Cp437Glyphs> LoadCp437Glyphs(std::string_view fonts, std::string& error);
// The same from fonts already read (tests).
Cp437Glyphs Cp437GlyphsFrom(std::span<const PsfFont> fonts);

// The build's default font list, or $QUIRE_FONT when set.
std::string DefaultFontList();

}  // namespace formats
