// Fonts read from PSF console font files (PSF 1 or 2, gzip-compressed or not), to draw pictures
// with in place of the built-in fonts: QUIRE_FONT names them. A font with a Unicode table gives
// each code page 437 cell the glyph of its code point; one without gives glyphs by position.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/font.h"

namespace formats {

class PsfFont {
 public:
  // Reads a font from its bytes (already decompressed); nullopt with why in error when it is not
  // a PSF font of glyphs 8 pixels wide and 1 to 32 rows high.
  static std::optional<PsfFont> Parse(std::span<const std::uint8_t> bytes, std::string& error);
  // Reads a font file, gzip-compressed or not.
  static std::optional<PsfFont> Load(const std::string& path, std::string& error);

  int Height() const { return height_; }
  bool HasTable() const { return !index_.empty(); }
  std::size_t Count() const { return glyphs_.size() / static_cast<std::size_t>(height_); }
  // Glyph g's rows.
  std::span<const std::uint8_t> Glyph(std::size_t g) const;
  // The glyph drawn for a code point, or an empty span.
  std::span<const std::uint8_t> Find(char32_t code_point) const;

 private:
  int height_ = 16;
  std::vector<std::uint8_t> glyphs_;
  std::unordered_map<char32_t, std::size_t> index_;
};

// A 256-glyph font for code page 437 from fonts, each tried in turn for a glyph the ones before
// lack (all must be as high as the first). missing gets the codes none had, as hex, drawn blank.
Font Cp437Font(std::span<const PsfFont> fonts, std::string& missing);

// The font QUIRE_FONT names (paths separated by ':'), if it names one; nullopt with why in error
// when a file cannot be used. Unset or empty: nullopt and no error.
std::optional<Font> ReplacementFont(std::string& error);
// The same for a list of paths given.
std::optional<Font> LoadFontList(std::string_view paths, std::string& error);

}  // namespace formats
