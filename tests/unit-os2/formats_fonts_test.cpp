// The fonts pictures are drawn with: the built-in ones by SAUCE's name, their heights and a few
// glyph rows known from the VGA's and the Amiga's fonts, and PSF fonts read in their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/bitmap_font.h"
#include "formats/builtin_fonts.h"

namespace formats {
namespace {

using GlyphRows = std::array<std::uint8_t, 16>;

// Glyph code of font as hex, a byte a row.
std::string Hex(const Font& font, int code) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t row : font.Glyph(code)) {
    hex += kHex[row >> 4];
    hex += kHex[row & 15];
  }
  return hex;
}

TEST(BuiltinFonts, ChosenBySauceName) {
  struct Case {
    const char* sauce_name;
    const char* font;
    int height;
    bool amiga;
  };
  const Case cases[] = {
      {"", "IBM VGA", 16, false},
      {"IBM VGA", "IBM VGA", 16, false},
      {"IBM VGA 437", "IBM VGA", 16, false},
      {"ibm vga", "IBM VGA", 16, false},
      {"IBM VGA50", "IBM VGA50", 8, false},
      {"IBM VGA50 850", "IBM VGA50", 8, false},
      {"IBM VGA 866", "IBM VGA 866", 16, false},
      {"IBM VGA 850", "IBM VGA 850", 16, false},
      {"IBM VGA 720", "IBM VGA", 16, false},  // a code page without a font of its own
      {"IBM EGA 866", "IBM EGA", 14, false},
      {"IBM EGA", "IBM EGA", 14, false},
      {"IBM EGA43", "IBM EGA43", 8, false},
      {"Amiga Topaz 1", "Amiga Topaz 1", 16, true},
      {"Amiga Topaz 1+", "Amiga Topaz 1+", 16, true},
      {"Amiga Topaz 2", "Amiga Topaz 2", 16, true},
      {"Amiga Topaz 2+", "Amiga Topaz 2+", 16, true},
      {"Amiga MicroKnight", "Amiga MicroKnight", 16, true},
      {"Amiga MicroKnight+", "Amiga MicroKnight+", 16, true},
      {"Amiga mOsOul", "Amiga mO'sOul", 16, true},
      {"Amiga P0T-NOoDLE", "Amiga P0T-NOoDLE", 16, true},
      {"Amiga Topaz 2+ 437", "IBM VGA", 16, false},  // no code pages for the Amiga's
      {"Terminus", "IBM VGA", 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sauce_name);
    const Font& font = BuiltinFont(c.sauce_name);
    EXPECT_EQ(font.name, c.font);
    EXPECT_EQ(font.height, c.height);
    EXPECT_EQ(font.glyph_count, 256);
    EXPECT_EQ(font.rows.size(), static_cast<std::size_t>(256 * c.height));
    EXPECT_EQ(IsAmigaFont(c.sauce_name), c.amiga);
  }
  // Each font is its own, but EGA43 is VGA50's 8x8.
  EXPECT_NE(BuiltinFont("Amiga Topaz 2").rows, BuiltinFont("Amiga Topaz 2+").rows);
  EXPECT_NE(BuiltinFont("Amiga Topaz 1").rows, BuiltinFont("Amiga Topaz 2").rows);
  EXPECT_EQ(BuiltinFont("IBM EGA43").rows, BuiltinFont("IBM VGA50").rows);
}

TEST(BuiltinFonts, KnownGlyphRows) {
  struct Case {
    const char* font;
    int code;
    const char* hex;
  };
  const Case cases[] = {
      {"IBM VGA", 'A', "000010386cc6c6fec6c6c6c600000000"},
      {"IBM VGA", 0x00, "00000000000000000000000000000000"},
      {"IBM VGA", 0xB0, "11441144114411441144114411441144"},
      {"IBM VGA", 0xB1, "55aa55aa55aa55aa55aa55aa55aa55aa"},
      {"IBM VGA", 0xDB, "ffffffffffffffffffffffffffffffff"},
      {"IBM VGA", 0xDC, "00000000000000ffffffffffffffffff"},
      {"IBM VGA", 0xC9, "00000000003f30373636363636363636"},  // the double lines' corner
      {"IBM VGA", 0xCD, "0000000000ff00ff0000000000000000"},
      {"IBM VGA50", 0xDB, "ffffffffffffffff"},
      {"IBM VGA50", 0xDF, "ffffffff00000000"},
      {"IBM EGA", 0xDB, "ffffffffffffffffffffffffffff"},
      {"IBM EGA", 0xB0, "1144114411441144114411441144"},
      // Code page 866's first Cyrillic capital, and 737's Greek alpha, which is an A.
      {"IBM VGA 866", 0x80, "00001e3666c6c6fec6c6c6c600000000"},
      {"IBM VGA 737", 0x80, "000010386cc6c6fec6c6c6c600000000"},
      // ISO 8859-1: 0xAF a macron, not code page 437's "»".
      {"Amiga Topaz 2+", 0xAF, "ffff0000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(BuiltinFont(c.font), c.code), c.hex) << c.font << " " << c.code;
  }
}

std::vector<std::uint8_t> Psf1(const std::vector<std::pair<char32_t, GlyphRows>>& glyphs) {
  std::vector<std::uint8_t> b = {0x36, 0x04, 0x02, 16};  // 256 glyphs with a Unicode table
  std::vector<std::uint8_t> table;
  for (std::size_t g = 0; g < 256; ++g) {
    GlyphRows rows{};
    if (g < glyphs.size()) {
      rows = glyphs[g].second;
      table.push_back(static_cast<std::uint8_t>(glyphs[g].first));
      table.push_back(static_cast<std::uint8_t>(glyphs[g].first >> 8));
    }
    b.insert(b.end(), rows.begin(), rows.end());
    table.push_back(0xFF);
    table.push_back(0xFF);
  }
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

std::vector<std::uint8_t> Psf2(const std::vector<std::pair<std::string, GlyphRows>>& glyphs) {
  std::vector<std::uint8_t> b;
  auto le32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  le32(0x864AB572);
  le32(0);
  le32(32);
  le32(1);
  le32(static_cast<std::uint32_t>(glyphs.size()));
  le32(16);
  le32(16);
  le32(8);
  for (const auto& g : glyphs) b.insert(b.end(), g.second.begin(), g.second.end());
  for (const auto& g : glyphs) {
    b.insert(b.end(), g.first.begin(), g.first.end());
    b.push_back(0xFF);
  }
  return b;
}

// A font of our own: 'A' as a box outline, '<' as a diagonal, so their shapes are known here.
constexpr GlyphRows kGlyphA = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x7E,
                               0x42, 0x42, 0x42, 0x42, 0x42, 0x00, 0x00, 0x01};
constexpr GlyphRows kGlyphLess = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,
                                  0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

std::vector<std::uint8_t> Rows(const Font& font, int code) {
  const auto glyph = font.Glyph(code);
  return {glyph.begin(), glyph.end()};
}

std::vector<std::uint8_t> Rows(const GlyphRows& rows) {
  return {rows.begin(), rows.end()};
}

TEST(PsfFonts, ReadsBothVersionsAndFallsBackFontByFont) {
  std::string error;
  auto first = PsfFont::Parse(Psf2({{"A", kGlyphA}, {"\xE2\x99\xA5", kGlyphLess}}), error);
  ASSERT_TRUE(first) << error;
  auto second = PsfFont::Parse(Psf1({{U'A', kGlyphLess}, {U'\u263A', kGlyphLess}}), error);
  ASSERT_TRUE(second) << error;
  std::vector<PsfFont> fonts;
  fonts.push_back(std::move(*first));
  fonts.push_back(std::move(*second));
  std::string missing;
  const Font font = Cp437Font(fonts, missing);
  EXPECT_EQ(font.height, 16);
  EXPECT_EQ(Rows(font, 'A'), Rows(kGlyphA));      // the first font's
  EXPECT_EQ(Rows(font, 0x03), Rows(kGlyphLess));  // heart, U+2665, from the first
  EXPECT_EQ(Rows(font, 0x01), Rows(kGlyphLess));  // smiley, U+263A, only in the second
  EXPECT_EQ(Rows(font, 0x42), std::vector<std::uint8_t>(16, 0));  // 'B' is in neither: blank
  EXPECT_NE(missing.find("0x42"), std::string::npos);
  EXPECT_EQ(missing.find("0x20"), std::string::npos);  // a blank needs no glyph
}

TEST(PsfFonts, AFontWithoutATableGivesGlyphsByPositionAtItsHeight) {
  std::vector<std::uint8_t> bytes = {0x36, 0x04, 0x00, 8};  // 256 glyphs of 8 rows, no table
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < 8; ++r) bytes.push_back(static_cast<std::uint8_t>(g ^ r));
  std::string error;
  auto psf = PsfFont::Parse(bytes, error);
  ASSERT_TRUE(psf) << error;
  std::string missing;
  const Font font = Cp437Font(std::span<const PsfFont>(&*psf, 1), missing);
  EXPECT_EQ(font.height, 8);
  EXPECT_EQ(Rows(font, 0xB1),
            (std::vector<std::uint8_t>{0xB1, 0xB0, 0xB3, 0xB2, 0xB5, 0xB4, 0xB7, 0xB6}));
  EXPECT_EQ(missing, "");
}

TEST(PsfFonts, RejectsWhatItCannotDraw) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  std::vector<std::uint8_t> short_font = Psf1({{U'A', kGlyphA}});
  short_font.resize(100);
  std::vector<std::uint8_t> tall = Psf1({});
  tall[3] = 40;
  std::vector<std::uint8_t> wide = Psf2({{"A", kGlyphA}});
  wide[28] = 9;
  const Case cases[] = {
      {"not a font", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
      {"cut short", short_font, "the font is cut short"},
      {"40 rows", tall, "not a font 1 to 32 rows high"},
      {"9 pixels wide", wide, "not a font 8 pixels wide"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(PsfFont::Parse(c.bytes, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  std::string error;
  EXPECT_FALSE(LoadFontList("/nonexistent/font.psf.gz", error));
  EXPECT_NE(error.find("/nonexistent/font.psf.gz"), std::string::npos) << error;
}

}  // namespace
}  // namespace formats
