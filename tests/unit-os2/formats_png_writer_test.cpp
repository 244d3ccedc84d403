// The rasterizer through the PNG decoded back: each cell's colours in its glyph's shape, the
// VGA's block and line glyphs pixel for pixel, the ninth column of 9-pixel cells, the font a
// picture names or carries (512 glyphs too), its palette and its 24-bit colours.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "decoded_png.h"
#include "formats/builtin_fonts.h"
#include "formats/png_writer.h"
#include "formats/rasterizer.h"

namespace formats {
namespace {

// Every cell is its foreground where its glyph is set and its background elsewhere.
TEST(PngWriter, EveryCellHasItsColoursInItsGlyphsShape) {
  const Font& font = BuiltinFont("");
  for (Drawn drawn : DrawnPictures()) {
    // The loop works on its own copy of each picture, so setting the spacing here leaves the list
    // unchanged, and every picture is drawn at both cell widths.
    for (const int spacing : {8, 9}) {
      drawn.letter_spacing = spacing;
      SCOPED_TRACE(std::string(drawn.name) + " at " + std::to_string(spacing) + " pixels");
      const Canvas canvas = MakeCanvas(drawn);
      const Image image = PngOf(canvas);
      ASSERT_EQ(image.width, canvas.width * spacing);
      ASSERT_EQ(image.height, canvas.height * 16);
      // Colour type 3 is PNG's indexed form: a picture whose cells hold only attribute colours
      // must come out with a palette, not as RGB.
      EXPECT_EQ(image.colour_type, 3);
      // Counts wrong pixels so that a broken picture reports at most five. The two outer loops
      // stop between cells, and the test at the pixel itself silences the rest of the cell that
      // reached the limit.
      int wrong = 0;
      for (int y = 0; y < canvas.height && wrong < 5; ++y) {
        for (int x = 0; x < canvas.width && wrong < 5; ++x) {
          const std::uint8_t ch = canvas.Char(x, y), attr = canvas.Attr(x, y);
          const std::uint32_t fg = kVgaPalette[attr & 15];
          // With ice colours all four high bits choose the background; otherwise bit 7 is dropped,
          // leaving eight backgrounds. Attribute 0x9E has background 9 with ice and 1 without.
          const std::uint32_t bg = kVgaPalette[canvas.ice ? attr >> 4 : (attr >> 4) & 7];
          for (int r = 0; r < 16; ++r) {
            for (int px = 0; px < spacing; ++px) {
              const unsigned bits = font.Glyph(ch)[static_cast<std::size_t>(r)];
              const bool line_glyph = ch >= 0xC0 && ch <= 0xDF;
              // Bit 7 is the leftmost pixel. Pixel 8 has no bit of its own: it copies bit 0 for
              // codes in the range and is background for all others.
              const bool on = px < 8 ? (bits >> (7 - px)) & 1 : line_glyph && (bits & 1);
              const std::uint32_t got = image.At(x * spacing + px, y * 16 + r);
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

// Glyphs of the VGA's ROM font, written out here pixel for pixel ('#' foreground).
struct ExactGlyph {
  std::uint8_t code;
  // Sixteen strings from top to bottom, each exactly 8 characters: the test compares them whole,
  // so a row of another length can never match.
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
     {"........", "........", "........", "........", "........", "..######", "..##....",
      "..##.###", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
      "..##.##.", "..##.##."}},
    {0xCE,
     {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "####.###", "........",
      "####.###", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
      "..##.##.", "..##.##."}},
    {0xC5,
     {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
      "########", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
      "...##...", "...##..."}},
};

TEST(PngWriter, BlockAndLineGlyphsArePixelExact) {
  // One row with a cell for each table entry, in table order. The width comes from the table, so a
  // new glyph needs only a new entry; the row's characters and attributes start empty and are
  // filled below.
  Drawn drawn{"exact", static_cast<int>(std::size(kExact)), {""}, {{}}};
  for (const ExactGlyph& g : kExact) {
    drawn.chars[0] += static_cast<char>(g.code);
    drawn.attrs[0].push_back(0x1E);  // yellow on blue
  }
  const Image image = PngOf(MakeCanvas(drawn));
  // Entry i is drawn in cell i, whose pixels begin at x = 8 * i. A pixel that is not exactly
  // yellow reads as '.', so this compares shapes and does not check the blue.
  for (std::size_t i = 0; i < std::size(kExact); ++i) {
    for (int r = 0; r < 16; ++r) {
      std::string got;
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
  // Code, row and whether the ninth pixel is lit. 0xB0 is the telling case: its row 0 ends in a
  // set pixel, yet the ninth stays dark because the code is below 0xC0. 0xDC at row 3 is the
  // reverse, a code in the range whose eighth pixel is clear.
  const Case cases[] = {{0xC4, 7, true},  {0xC4, 6, false}, {0xDB, 0, true},  {0xDF, 3, true},
                        {0xDC, 3, false}, {0xCD, 5, true},  {0xB3, 0, false}, {0xB0, 0, false},
                        {0xC0, 7, true},  {0xD9, 7, false}, {'A', 15, false}};
  for (const Case& c : cases) {
    // Attribute 0x0F is white on black, so the ninth pixel can only be 0xFFFFFF or 0.
    Drawn drawn{"ninth", 1, {std::string(1, static_cast<char>(c.code))}, {{0x0F}}};
    drawn.letter_spacing = 9;
    const Image image = PngOf(MakeCanvas(drawn));
    ASSERT_EQ(image.width, 9);
    EXPECT_EQ(image.At(8, c.row), c.lit ? 0xFFFFFFu : 0u) << "byte " << int{c.code};
  }
}

TEST(PngWriter, UsesThePicturesOwnPalette) {
  // Attribute 0x21 is foreground 1 on background 2. The full block shows only the foreground and
  // the space only the background, so one pixel of each cell is enough to check both.
  Drawn drawn{"palette", 2, {"\xDB "}, {{0x21, 0x21}}};
  Canvas canvas = MakeCanvas(drawn);
  std::array<std::uint32_t, 16> palette{};
  // Sixteen different colours: entry 1 is 0x020406 and entry 2 is 0x030609. The largest, 0x102030,
  // still fits its channels without a carry.
  for (std::size_t i = 0; i < 16; ++i) palette[i] = 0x010203 * static_cast<std::uint32_t>(i + 1);
  canvas.palette = palette;
  const Image image = PngOf(canvas);
  EXPECT_EQ(image.At(0, 0), palette[1]);
  EXPECT_EQ(image.At(8, 0), palette[2]);
}

// Row r of glyph g in a font of our own: the low byte of g plus r, inverted past 255.
std::uint8_t CountingRow(int g, int r) {
  // The cast keeps the low 8 bits, so the sum may wrap. Glyph 0x110 at row 2 gives 0x10 + 2 =
  // 0x12, inverted to 0xED; glyph 0x10 gives 0x12 there. Glyphs 256 apart therefore differ in
  // every pixel, and a mix-up of the two halves cannot pass.
  return static_cast<std::uint8_t>(((g & 0xFF) + r) ^ (g >= 256 ? 0xFF : 0));
}

// Rows are stored glyph after glyph, one byte a row, so row r of glyph g is at g * height + r and
// the vector holds glyphs * height bytes.
std::shared_ptr<Font> CountingFont(int glyphs, int height) {
  auto font = std::make_shared<Font>();
  font->name = "test";
  font->height = height;
  font->glyph_count = glyphs;
  for (int g = 0; g < glyphs; ++g)
    for (int r = 0; r < height; ++r) font->rows.push_back(CountingRow(g, r));
  return font;
}

// The pixel row r of cell x as '#' (colour on) and '.' (colour off), 8 pixels.
std::string Bits(const Image& image, int x, int r, std::uint32_t on) {
  // Here r counts from the top of the image, not of the cell, so callers add the cell's offset.
  // Cells must be 8 pixels wide. Every colour other than on becomes '.', so a wrong background
  // goes unnoticed.
  std::string bits;
  for (int px = 0; px < 8; ++px) bits += image.At(x * 8 + px, r) == on ? '#' : '.';
  return bits;
}

std::string BitsOf(std::uint8_t value) {
  std::string bits;
  // Goes from bit 7 down to match the order of pixels from left to right: 0xB1 becomes "#.##...#".
  for (int px = 7; px >= 0; --px) bits += (value >> px) & 1 ? '#' : '.';
  return bits;
}

TEST(Rasterizer, DrawsWithTheFontThePictureNamesOrCarries) {
  struct Case {
    const char* what;
    const char* font_name;
    std::shared_ptr<Font> own;
    int height;
  };
  const Case cases[] = {
      {"the default", "", nullptr, 16},
      {"80x50", "IBM VGA50", nullptr, 8},
      {"EGA", "IBM EGA", nullptr, 14},
      {"an Amiga font", "Amiga Topaz 2+", nullptr, 16},
      {"its own font wins over the name", "IBM VGA50", CountingFont(256, 12), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas = MakeCanvas(Drawn{"font", 2, {"A\xB1", "\x01z"}, {{0x0F, 0x0F}, {0x0F, 0x0F}}});
    canvas.font_name = c.font_name;
    canvas.font = c.own;
    const Font& font = FontFor(canvas);
    // Compares addresses, not contents, so looking up a built-in font by the same name twice has
    // to give the same object.
    EXPECT_EQ(&font, c.own ? c.own.get() : &BuiltinFont(c.font_name));
    const Image image = PngOf(canvas);
    // Two rows of cells make the image twice the font's height, for example 28 pixels for a 14-row
    // font. A mismatch ends the test before pixels are read at offsets that depend on that height.
    ASSERT_EQ(image.height, 2 * c.height);
    // Cells are numbered along the rows of the 2 x 2 picture: cell 3 is x = 1, y = 1.
    for (int cell = 0; cell < 4; ++cell) {
      const int x = cell % 2, y = cell / 2;
      for (int r = 0; r < c.height; ++r)
        EXPECT_EQ(Bits(image, x, y * c.height + r, 0xFFFFFF),
                  BitsOf(font.Glyph(canvas.Char(x, y))[static_cast<std::size_t>(r)]))
            << "cell " << cell << " row " << r;
    }
  }
}

TEST(Rasterizer, AReplacementFontDrawsInPlaceOfTheBuiltInOnesOnly) {
  const auto replacement = CountingFont(256, 10);
  Canvas canvas = MakeCanvas(Drawn{"one", 1, {"A"}, {{0x07}}});
  canvas.font_name = "IBM VGA50";
  EXPECT_EQ(&FontFor(canvas, replacement.get()), replacement.get());
  EXPECT_EQ(PngOf(canvas, replacement.get()).height, 10);
  // The picture's own font comes before the replacement, which in turn came before the font named
  // above.
  canvas.font = CountingFont(256, 6);
  EXPECT_EQ(&FontFor(canvas, replacement.get()), canvas.font.get());
}

// With 512 glyphs, attribute bit 3 picks the second 256 and still picks the bright colour.
TEST(Rasterizer, AFiveHundredTwelveGlyphFont) {
  // Both cells hold character 0x10. Attribute 0x1A has bit 3 set, so it draws glyph 0x110 in
  // colour 10; 0x12 has it clear and draws glyph 0x10 in colour 2. Both have background 1.
  Canvas canvas = MakeCanvas(Drawn{"512", 2, {"\x10\x10"}, {{0x1A, 0x12}}});
  canvas.font = CountingFont(512, 4);
  const Image image = PngOf(canvas);
  ASSERT_EQ(image.height, 4);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(Bits(image, 0, r, kVgaPalette[10]), BitsOf(CountingRow(0x110, r))) << r;
    EXPECT_EQ(Bits(image, 1, r, kVgaPalette[2]), BitsOf(CountingRow(0x10, r))) << r;
  }
  EXPECT_EQ(image.At(8, 0), kVgaPalette[1]);  // glyph 0x10's first pixel is off: the background
}

TEST(Rasterizer, TwentyFourBitColoursMakeAnRgbImage) {
  Canvas canvas = MakeCanvas(Drawn{"rgb", 3, {"\xDB\xDB "}, {{0x1F, 0x1F, 0x1F}}});
  // kPaletteColour leaves that half of the cell to its attribute. The first cell, a full block,
  // gets only an RGB foreground and the third, a space, only an RGB background, each the half that
  // is visible.
  canvas.SetRgb(0, 0, 0x123456, Canvas::kPaletteColour);
  canvas.SetRgb(2, 0, Canvas::kPaletteColour, 0xABCDEF);
  const Image image = PngOf(canvas);
  // Colour type 2 is PNG's RGB form. Cells with 24-bit colours turn the whole image into it,
  // including the middle cell that has none.
  EXPECT_EQ(image.colour_type, 2);
  EXPECT_EQ(image.At(0, 0), 0x123456u);
  EXPECT_EQ(image.At(8, 0), kVgaPalette[15]);  // a cell without: the attribute's colours
  EXPECT_EQ(image.At(16, 0), 0xABCDEFu);
  // The same through the packed rows: the attribute's colours.
  const Rasterizer raster(canvas, FontFor(canvas));
  // Room for one row of cells: 16 pixel rows of the default font.
  std::vector<std::uint8_t> packed(raster.PackedStride() * 16);
  raster.PackedRows(0, packed);
  // Two pixels share a byte, so a cell takes 4 bytes and the third cell starts at byte 8. The
  // first cell gives index 15 twice, 0xFF, and the space gives background 1 twice, 0x11, although
  // both have an RGB colour set.
  EXPECT_EQ(packed[0], 0xFF);
  EXPECT_EQ(packed[8], 0x11);
}

}  // namespace
}  // namespace formats
