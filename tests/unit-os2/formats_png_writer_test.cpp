// The PNG decoded back must give each cell's colours in its glyph's shape, the VGA's block and
// line glyphs pixel for pixel, the ninth column of 9-pixel cells, and the glyphs a font gives.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "formats/bitmap_font.h"
#include "formats/png_writer.h"

namespace formats {
namespace {

// The decoded picture as packed RGB, three bytes a pixel with no padding between rows. In an image
// 9 pixels wide, pixel (8, 7) starts at byte (7 * 9 + 8) * 3 = 213. At does not check its
// arguments, so x and y must lie inside the image.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
};

// Writes the canvas to a temporary file with the writer under test, then decodes it with libpng's
// simplified API, so the tests compare pixels and do not depend on how the file was compressed. If
// decoding cannot start, the failure is recorded and an empty image of size 0 by 0 comes back.
Image Encode(const Canvas& canvas, const Cp437Glyphs& glyphs) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  std::string error;
  EXPECT_TRUE(WritePng(canvas, glyphs, file.get(), error)) << error;
  std::vector<std::uint8_t> bytes;
  // Writing left the position at the end of the file. A stream also needs a reposition or a flush
  // between writing and reading.
  std::rewind(file.get());
  // c is an int so that EOF stays distinct from the byte 0xFF.
  for (int c; (c = std::fgetc(file.get())) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  png_image image{};
  // libpng refuses a png_image whose version is not set before the first call.
  image.version = PNG_IMAGE_VERSION;
  Image out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << "not a PNG: " << image.message;
    return out;
  }
  // Starting the read filled in the file's own format; replacing it here makes libpng convert the
  // pixels to 8-bit RGB. It must come before PNG_IMAGE_SIZE, which works out the buffer from the
  // format.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // The row stride of 0 asks for rows without padding, which At counts on.
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) << image.message;
  return out;
}

// A font of our own: 'A' as a box outline, '<' as a diagonal, so their shapes are known here.
constexpr GlyphRows kGlyphA = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x7E,
                               0x42, 0x42, 0x42, 0x42, 0x42, 0x00, 0x00, 0x01};
// One pixel a row, from bit 7 at the left to bit 0 at the right, twice down the cell. A mirrored
// or shifted glyph cannot pass for it.
constexpr GlyphRows kGlyphLess = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,
                                  0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Builds a version 1 PSF font in memory: a 4-byte header, 256 bitmaps of 16 bytes, then the
// Unicode table. The table has one entry a glyph, holding little-endian 16-bit code points closed
// by 0xFFFF, so 'A' is stored as 41 00 FF FF. Slots beyond the given list get a blank bitmap and
// an entry with the terminator alone. Code points must fit in 16 bits.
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

// Builds a version 2 PSF font: eight little-endian 32-bit header fields, the bitmaps, then the
// table. After the magic number come version 0, header size 32, flag 1 for a Unicode table, the
// glyph count, 16 bytes a glyph, height 16 and width 8. Unlike Psf1 it does not pad to 256 glyphs,
// and its table holds UTF-8 closed by 0xFF, a byte that UTF-8 text cannot contain.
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

Cp437Glyphs TestGlyphs() {
  std::string error;
  auto font = PsfFont::Parse(Psf1({{U'A', kGlyphA}, {U'<', kGlyphLess}}), error);
  EXPECT_TRUE(font) << error;
  std::vector<PsfFont> fonts;
  // A failed parse has already been reported; the list then stays empty instead of a missing font
  // being dereferenced.
  if (font) fonts.push_back(std::move(*font));
  return Cp437GlyphsFrom(fonts);
}

// Every cell is its foreground where its glyph is set and its background elsewhere.
TEST(PngWriter, EveryCellHasItsColoursInItsGlyphsShape) {
  const Cp437Glyphs glyphs = TestGlyphs();
  for (Drawn drawn : DrawnPictures()) {
    for (const int spacing : {8, 9}) {
      // drawn is a copy of the picture, so changing its spacing leaves the source list alone.
      drawn.letter_spacing = spacing;
      SCOPED_TRACE(std::string(drawn.name) + " at " + std::to_string(spacing) + " pixels");
      const Canvas canvas = MakeCanvas(drawn);
      const Image image = Encode(canvas, glyphs);
      // These two checks stop the test on a wrong size or an empty image, before At reads outside
      // the pixels.
      ASSERT_EQ(image.width, canvas.width * spacing);
      ASSERT_EQ(image.height, canvas.height * 16);
      int wrong = 0;
      for (int y = 0; y < canvas.height && wrong < 5; ++y) {
        for (int x = 0; x < canvas.width && wrong < 5; ++x) {
          const std::uint8_t ch = canvas.Char(x, y), attr = canvas.Attr(x, y);
          const std::uint32_t fg = kVgaPalette[attr & 15];
          // With ice colours all four high bits choose the background; otherwise bit 7 is blink
          // and is masked off. For 0x8C that is colour 8 or colour 0.
          const std::uint32_t bg = kVgaPalette[canvas.ice ? attr >> 4 : (attr >> 4) & 7];
          for (int r = 0; r < 16; ++r) {
            for (int px = 0; px < spacing; ++px) {
              const unsigned bits = glyphs.rows[ch][static_cast<std::size_t>(r)];
              const bool line_glyph = ch >= 0xC0 && ch <= 0xDF;
              // Bit 7 is the leftmost pixel, so column px is bit 7 - px. Column 8 exists only at
              // spacing 9: it repeats bit 0 for bytes 0xC0 to 0xDF and is background for the
              // others.
              const bool on = px < 8 ? (bits >> (7 - px)) & 1 : line_glyph && (bits & 1);
              const std::uint32_t got = image.At(x * spacing + px, y * 16 + r);
              // The count rises only on a mismatch. The first five are printed, and the outer
              // loops stop at the next cell, so one broken glyph does not flood the log.
              if (got != (on ? fg : bg) && wrong++ < 5)
                ADD_FAILURE() << "cell " << x << "," << y << " byte " << int{ch} << " pixel " << px
                              << "," << r << ": " << std::hex << got;
            }
          }
        }
      }
    }
  }
}

// The glyphs as a VGA draws them, written out here pixel for pixel ('#' foreground).
struct ExactGlyph {
  std::uint8_t code;
  // Sixteen strings of eight characters, top row first. They are spelled out here and not taken
  // from VgaDrawnGlyph, so a mistake in the drawn glyphs cannot confirm itself.
  const char* rows[16];
};
const ExactGlyph kExact[] = {
    {0xB0,
     {"...#...#", ".#...#..", "...#...#", ".#...#..", "...#...#", ".#...#..", "...#...#",
      ".#...#..", "...#...#", ".#...#..", "...#...#", ".#...#..", "...#...#", ".#...#..",
      "...#...#", ".#...#.."}},
    {0xB1,
     {".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#",
      "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.",
      ".#.#.#.#", "#.#.#.#."}},
    {0xB2,
     {"##.###.#", ".###.###", "##.###.#", ".###.###", "##.###.#", ".###.###", "##.###.#",
      ".###.###", "##.###.#", ".###.###", "##.###.#", ".###.###", "##.###.#", ".###.###",
      "##.###.#", ".###.###"}},
    {0xDB,
     {"########", "########", "########", "########", "########", "########", "########",
      "########", "########", "########", "########", "########", "########", "########",
      "########", "########"}},
    {0xDC,
     {"........", "........", "........", "........", "........", "........", "........",
      "########", "########", "########", "########", "########", "########", "########",
      "########", "########"}},
    {0xDF,
     {"########", "########", "########", "########", "########", "########", "########",
      "........", "........", "........", "........", "........", "........", "........",
      "........", "........"}},
    {0xDD,
     {"####....", "####....", "####....", "####....", "####....", "####....", "####....",
      "####....", "####....", "####....", "####....", "####....", "####....", "####....",
      "####....", "####...."}},
    {0xDE,
     {"....####", "....####", "....####", "....####", "....####", "....####", "....####",
      "....####", "....####", "....####", "....####", "....####", "....####", "....####",
      "....####", "....####"}},
    {0xC4,
     {"........", "........", "........", "........", "........", "........", "........",
      "########", "........", "........", "........", "........", "........", "........",
      "........", "........"}},
    {0xB3,
     {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
      "...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
      "...##...", "...##..."}},
    {0xC9,
     {"........", "........", "........", "........", "........", "........", "..######",
      "..##....", "..##.###", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
      "..##.##.", "..##.##."}},
    {0xCE,
     {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "####.###",
      "........", "####.###", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
      "..##.##.", "..##.##."}},
    {0xC5,
     {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
      "########", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
      "...##...", "...##..."}},
};

TEST(PngWriter, BlockAndLineGlyphsArePixelExact) {
  // One row with a cell for each entry of kExact, so entry i fills the pixel columns from 8 * i to
  // 8 * i + 7.
  Drawn drawn{"exact", static_cast<int>(std::size(kExact)), {""}, {{}}};
  for (const ExactGlyph& g : kExact) {
    drawn.chars[0] += static_cast<char>(g.code);
    drawn.attrs[0].push_back(0x1E);  // yellow on blue
  }
  // The fonts given do not matter for these: an empty one.
  const Image image = Encode(MakeCanvas(drawn), Cp437GlyphsFrom({}));
  for (std::size_t i = 0; i < std::size(kExact); ++i) {
    for (int r = 0; r < 16; ++r) {
      std::string got;
      // Only the foreground, palette entry 14, becomes '#'; every other colour becomes '.'.
      for (int px = 0; px < 8; ++px)
        got += image.At(static_cast<int>(i) * 8 + px, r) == kVgaPalette[14] ? '#' : '.';
      EXPECT_EQ(got, kExact[i].rows[r]) << "byte " << int{kExact[i].code} << " row " << r;
    }
  }
}

TEST(PngWriter, NinthColumnRepeatsTheEighthForLineGlyphsOnly) {
  struct Case {
    std::uint8_t code;
    int row;
    bool lit;
  };
  // 0xB0 in row 0 and 'A' in row 15 have their eighth pixel set but lie outside 0xC0 to 0xDF, so
  // their ninth stays dark. 0xDC in row 3 and 0xD9 in row 7 lie inside the range, but their eighth
  // pixel is clear. A lit ninth column needs both conditions.
  const Case cases[] = {{0xC4, 7, true},  {0xC4, 6, false}, {0xDB, 0, true},  {0xDF, 3, true},
                        {0xDC, 3, false}, {0xCD, 6, true},  {0xB3, 0, false}, {0xB0, 0, false},
                        {0xC0, 7, true},  {0xD9, 7, false}, {'A', 15, false}};
  const Cp437Glyphs glyphs = TestGlyphs();
  for (const Case& c : cases) {
    Drawn drawn{"ninth", 1, {std::string(1, static_cast<char>(c.code))}, {{0x0F}}};
    drawn.letter_spacing = 9;
    const Image image = Encode(MakeCanvas(drawn), glyphs);
    ASSERT_EQ(image.width, 9);
    // Column 8 is the ninth pixel. The attribute 0x0F is white on black, so a lit pixel is
    // 0xFFFFFF and a dark one 0.
    EXPECT_EQ(image.At(8, c.row), c.lit ? 0xFFFFFFu : 0u) << "byte " << int{c.code};
  }
}

TEST(PngWriter, UsesThePicturesOwnPalette) {
  // 0x21 is foreground 1 on background 2. The full block shows the first at pixel 0, and the blank
  // shows the second at pixel 8.
  Drawn drawn{"palette", 2, {"\xDB "}, {{0x21, 0x21}}};
  Canvas canvas = MakeCanvas(drawn);
  std::array<std::uint32_t, 16> palette{};
  // Red, green and blue differ in every entry, so swapped channels would show: entry 1 is 0x020406
  // and entry 2 is 0x030609. The last is 0x102030, so no channel carries into the next.
  for (std::size_t i = 0; i < 16; ++i) palette[i] = 0x010203 * static_cast<std::uint32_t>(i + 1);
  canvas.palette = palette;
  const Image image = Encode(canvas, Cp437GlyphsFrom({}));
  EXPECT_EQ(image.At(0, 0), palette[1]);
  EXPECT_EQ(image.At(8, 0), palette[2]);
}

TEST(BitmapFont, ReadsBothPsfVersionsAndFallsBackFontByFont) {
  std::string error;
  // Both fonts hold 'A' but with different shapes, so the result tells which font was used. The
  // heart is given as UTF-8 here, while the smiley in the version 1 font below is a 16-bit code
  // point.
  auto first = PsfFont::Parse(Psf2({{"A", kGlyphA}, {"\xE2\x99\xA5", kGlyphLess}}), error);
  ASSERT_TRUE(first) << error;
  auto second = PsfFont::Parse(Psf1({{U'A', kGlyphLess}, {U'\u263A', kGlyphLess}}), error);
  ASSERT_TRUE(second) << error;
  std::vector<PsfFont> fonts;
  fonts.push_back(std::move(*first));
  fonts.push_back(std::move(*second));
  const Cp437Glyphs glyphs = Cp437GlyphsFrom(fonts);
  EXPECT_EQ(glyphs.rows['A'], kGlyphA);                       // the first font's
  EXPECT_EQ(glyphs.rows[0x03], kGlyphLess);                   // heart, U+2665, from the first
  EXPECT_EQ(glyphs.rows[0x01], kGlyphLess);                   // smiley, U+263A, only in the second
  EXPECT_EQ(glyphs.rows[0xDB], *VgaDrawnGlyph(0xDB));         // drawn, whatever the fonts say
  EXPECT_NE(glyphs.missing.find("0x42"), std::string::npos);  // 'B' is in neither
  EXPECT_EQ(glyphs.missing.find("0x20"), std::string::npos);  // a blank needs no glyph
}

TEST(BitmapFont, RejectsWhatItCannotDraw) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  std::vector<std::uint8_t> no_table = Psf1({{U'A', kGlyphA}});
  // Clears only the mode byte; the table's bytes are still there, so the parser has to go by the
  // flag.
  no_table[2] = 0;
  std::vector<std::uint8_t> short_font = Psf1({{U'A', kGlyphA}});
  // 100 bytes leave the header and six bitmaps of the 256 that the font promises.
  short_font.resize(100);
  std::vector<std::uint8_t> tall = Psf1({});
  // The bitmaps keep their 16 rows, so there is more data than 14 rows need and the height alone
  // is at fault.
  tall[3] = 14;
  const Case cases[] = {
      {"not a font", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
      {"no Unicode table", no_table, "the font has no Unicode table"},
      {"cut short", short_font, "the font is cut short"},
      {"8x14", tall, "not an 8x16 font"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(PsfFont::Parse(c.bytes, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  std::string error;
  // A file that cannot be opened must give no glyphs and an error that names its path.
  EXPECT_FALSE(LoadCp437Glyphs("/nonexistent/font.psf.gz", error));
  EXPECT_NE(error.find("/nonexistent/font.psf.gz"), std::string::npos) << error;
}

// Reads the real fonts of the machine it runs on, so the result depends on what is installed
// there. An empty missing list means that every code page 437 byte that needs a glyph got one.
TEST(BitmapFont, TheInstalledFontsHaveEveryGlyph) {
  std::string error;
  const auto glyphs = LoadCp437Glyphs(DefaultFontList(), error);
  ASSERT_TRUE(glyphs) << error;
  EXPECT_EQ(glyphs->missing, "");
}

}  // namespace
}  // namespace formats
