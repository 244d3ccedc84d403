// The art reader: bytes to cells as the reference renderer reads ANSI art. Pictures are text,
// a row a string of the characters drawn (blanks right of the last trimmed); attributes and 24-bit
// colours are checked cell by cell.
#include "formats/art_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_fixture.h"

namespace formats {
namespace {

// Only `bytes` is required; the defaults give an 80-column canvas without iCE and up to 1,048,576
// cells, which is 13,107 full rows. The canvas comes back even when the reader reports false, and
// the cut-off test relies on that to inspect what was kept.
Canvas Read(std::string_view bytes, int width = 80, bool ice = false,
            std::size_t max_cells = std::size_t{1} << 20, bool* whole = nullptr) {
  Canvas canvas;
  // The bytes are viewed in place, with their explicit length, so a NUL in the middle of the art
  // reaches the reader instead of ending the input.
  const bool read = ReadAnsiArt({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                {.width = width, .max_cells = max_cells, .ice = ice}, canvas);
  // The result is dropped unless the caller passes a pointer, so a table case that should also
  // prove nothing was cut has to ask for it.
  if (whole != nullptr) *whole = read;
  return canvas;
}

// Each case is one input and the rows it must leave. `bytes` is a std::string because one case
// holds a zero byte and needs its length of 8 given explicitly.
struct PictureCase {
  const char* what;
  std::string bytes;
  int width;
  std::vector<std::string> picture;
};

TEST(ArtReader, BytesToThePictureTheReferenceDraws) {
  // Widths are chosen to land on the edges. Three TABs reach column 24 of 24, so X wraps to the
  // next row; a TAB from column 5 reaches 13 of 10, so XY is lost until the LF. In "5;5zQRS" no
  // final byte comes, so ESC, [ and the first 5 go and ";5zQRS" is drawn as text.
  const PictureCase cases[] = {
      {"LF starts the next line at column 0", "AB\nC\n\nD", 80, {"AB", "C", "", "D"}},
      {"CR LF is one line end", "A\r\nB\r\n\r\nC", 80, {"A", "B", "", "C"}},
      {"a lone CR does nothing", "AB\rC", 80, {"ABC"}},
      {"line ends after the last row draw nothing", "A\n\n\n", 80, {"A"}},
      {"blanks are drawn", "A\n\n \n\n", 80, {"A", "", ""}},
      {"form feed and other C0 bytes are glyphs",
       std::string("A\fB\x07\x08\x00\x7f\x01", 8),
       80,
       {std::string("A\fB\x07\x08\x00\x7f\x01", 8)}},
      {"0x1A ends the art", "AB\x1a\nCD", 80, {"AB"}},
      {"TAB moves 8 columns on, drawing nothing", "A\tB", 80, {"A        B"}},
      {"TAB to the width wraps", "\t\t\tX", 24, {"", "X"}},
      {"TAB past the width leaves the picture", "ABCDE\tXY\nZ", 10, {"ABCDE", "Z"}},
      {"the last column wraps", "ABCDEF", 4, {"ABCD", "EF"}},
      {"a full row then LF leaves a blank row", "ABCD\nE", 4, {"ABCD", "", "E"}},
      {"a full row at the end adds none", "ABCD", 4, {"ABCD"}},
      {"forward moves stop at the width, then wrap", "A\x1b[9CB", 4, {"A", "B"}},
      {"forward moves within the row", "A\x1b[2CB\x1b[0CC", 80, {"A  B C"}},
      {"back moves stop at column 0", "ABCD\x1b[9DX\x1b[CY\x1b[DZ", 80, {"XBZD"}},
      {"up moves stop at row 0", "A\nB\x1b[5AC", 80, {"AC", "B"}},
      {"down moves have no bottom", "A\x1b[3BB", 80, {"A", "", "", " B"}},
      {"position", "\x1b[2;3HX\x1b[HY\x1b[;5fZ", 80, {"Y   Z", "  X"}},
      {"position 0 is 1", "\x1b[3;3HA\x1b[0;0HB", 80, {"B", "", "  A"}},
      {"position past the width draws nothing", "A\x1b[1;20HBC\nD", 10, {"A", "D"}},
      {"position just past the width wraps", "A\x1b[1;11HB", 10, {"A", "B"}},
      {"save and restore", "AB\x1b[sCD\nEF\x1b[uX", 80, {"ABXD", "EF"}},
      {"restore without a save goes home", "AB\x1b[uX", 80, {"XB"}},
      {"ESC[2J clears the picture", "AB\nCD\x1b[2JE", 80, {"E"}},
      {"other clears and erases do nothing", "AB\x1b[1D\x1b[K\x1b[J\x1b[1JC", 80, {"AC"}},
      {"modes and key settings do nothing", "A\x1b[?7hB\x1b[=1lC\x1b[0;0;0p", 80, {"ABC"}},
      {"a lone ESC is dropped", "A\x1bXB\x1b", 80, {"AXB"}},
      {"an unknown final byte is a parameter", "A\x1b[5zQRs", 80, {"A"}},
      {"no final within 14 bytes: ESC [ and one byte dropped", "A\x1b[5;5zQRS", 80, {"A;5zQRS"}},
      {"no final within 14 bytes after other bytes: text",
       "\x1b[ 1;1;1;1;1;1;1mX",
       80,
       {"1;1;1;1;1;1;1mX"}},
      {"parameters alone make a sequence at any length", "\x1b[1;1;1;1;1;1;1;1;1;1;mX", 80, {"X"}},
      {"an empty picture", "", 80, {}},
      {"only moves", "\x1b[5B\x1b[10C", 80, {}},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Canvas canvas = Read(c.bytes, c.width);
    EXPECT_EQ(canvas.width, c.width);
    // A row holding only a drawn space compares as "", the same as a skipped row, so the number of
    // rows is what shows that the space was drawn.
    EXPECT_EQ(Picture(canvas), c.picture);
    EXPECT_EQ(canvas.drawn_rows, canvas.height);
    // No case here sets a 24-bit colour, so the colour plane must stay unallocated.
    EXPECT_TRUE(canvas.rgb.empty());
  }
}

// The low four bits of `attr` are the foreground and the high four the background, with bit 7 as
// blink or, under iCE, a bright background. For 1;31;44, ANSI red 1 becomes palette 4, bold adds
// 8, and ANSI blue 4 becomes 1, giving 0x1C.
struct AttrCase {
  const char* what;
  std::string bytes;
  bool ice;
  std::uint8_t attr;  // of the cell the last byte draws
};

TEST(ArtReader, RenditionsAsTheReferenceColoursThem) {
  // Reverse depends on iCE: 5;7 swaps 0x87 whole into 0x78 with it, but without it only the
  // colours swap and bit 7 stays, giving 0xF0. In the case of the field that is no number, the
  // unknown b does not end the sequence, so "4b", ESC and "[0" form one field that reads as 0 and
  // resets.
  const AttrCase cases[] = {
      {"default", "X", false, 0x07},
      {"bold, colours in ANSI's order", "\x1b[1;31;44mX", false, 0x1C},
      {"blink is attribute bit 7", "\x1b[5;41mX", false, 0xC7},
      {"0 resets", "\x1b[1;5;32;43m\x1b[0mX", false, 0x07},
      {"an empty ESC[m resets", "\x1b[1;31;44m\x1b[mX", false, 0x07},
      {"an empty field is 0", "\x1b[32;45m\x1b[;1mX", false, 0x0F},
      {"a bold colour stays bold on another bold", "\x1b[1;34m\x1b[1mX", false, 0x09},
      {"a field that is no number reads as 0", "\x1b[1;31m\x1b[4b\x1b[0mX", false, 0x07},
      {"unknown renditions change nothing", "\x1b[31m\x1b[2;3;4;8;21;22;25;27;39;49;90mX", false,
       0x04},
      {"one sequence past 14 bytes", "\x1b[0;0;0;0;0;0;0;0;1;33;44mX", false, 0x1E},
      {"reverse swaps", "\x1b[31;44m\x1b[7mX", false, 0x41},
      {"reverse takes bold to the new foreground", "\x1b[1;7mX", false, 0x78},
      {"reverse keeps blink as blink", "\x1b[5;7mX", false, 0xF0},
      {"with iCE, reverse takes blink to the foreground", "\x1b[5;7mX", true, 0x78},
      {"with iCE, bold and blink", "\x1b[1;5;36;45mX", true, 0xDB},
  };
  for (const AttrCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Canvas canvas = Read(c.bytes, 80, c.ice);
    // These are ASSERTs because the cell has no meaning without a row; a failure also ends the
    // remaining cases of the table.
    ASSERT_EQ(canvas.height, 1);
    ASSERT_EQ(canvas.Char(0, 0), 'X');
    // The casts make a failure print numbers, as gtest would show a uint8_t as a character.
    EXPECT_EQ(static_cast<int>(canvas.Attr(0, 0)), static_cast<int>(c.attr));
  }
}

// A colour of `kPalette` means the cell has no 24-bit colour there and takes it from `attr`.
struct RgbCase {
  const char* what;
  std::string bytes;
  std::uint32_t foreground, background;  // of the cell "X" draws
  std::uint8_t attr;                     // the nearest palette colours
};

TEST(ArtReader, TwentyFourBitColoursBesideTheNearestAttribute) {
  constexpr std::uint32_t kPalette = Canvas::kPaletteColour;
  // In the t sequences a first parameter of 1 sets the foreground and 0 the background. Index 196
  // is 16 + 36 * 5, the cube's full red 0xFF0000, and "38;2;105;0;200" is exactly 14 bytes, so its
  // m is the fifteenth.
  const RgbCase cases[] = {
      {"PabloDraw foreground", "\x1b[1;255;0;128tX", 0xFF0080, kPalette, 0x05},
      {"PabloDraw background", "\x1b[0;10;20;170tX", kPalette, 0x0A14AA, 0x17},
      {"both", "\x1b[1;0;170;0t\x1b[0;170;0;0tX", 0x00AA00, 0xAA0000, 0x42},
      {"bold drops the 24-bit foreground", "\x1b[1;255;0;128t\x1b[1mX", kPalette, kPalette, 0x0F},
      {"a colour drops it too", "\x1b[1;255;0;128t\x1b[44mY\x1b[31mX", kPalette, kPalette, 0x14},
      {"blink drops the background", "\x1b[0;9;9;9t\x1b[5mX", kPalette, kPalette, 0x87},
      {"0 drops both", "\x1b[1;1;2;3t\x1b[0;4;5;6t\x1b[0mX", kPalette, kPalette, 0x07},
      {"reverse shows none", "\x1b[1;255;0;128t\x1b[7mX", kPalette, kPalette, 0x70},
      {"other counts of parameters are not colours", "\x1b[1;255;0t\x1b[2;1;2;3tX", kPalette,
       kPalette, 0x07},
      {"SGR 38;2 and 48;2", "\x1b[38;2;1;2;3;48;2;250;250;250mX", 0x010203, 0xFAFAFA, 0x70},
      {"SGR 38;2 whose final byte is the first past the window", "\x1b[38;2;105;0;200mX", 0x6900C8,
       kPalette, 0x05},
      {"SGR 38;5 past 15: the xterm colours", "\x1b[38;5;196;48;5;232mX", 0xFF0000, 0x080808, 0x04},
      {"SGR 38;5 below 16: the palette", "\x1b[38;5;9mX", 0xFF5555, kPalette, 0x0C},
  };
  for (const RgbCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Canvas canvas = Read(c.bytes);
    ASSERT_EQ(canvas.height, 1);
    // One case draws a Y first, which puts X in column 1.
    const int x = canvas.Char(1, 0) == 'X' ? 1 : 0;
    ASSERT_EQ(canvas.Char(x, 0), 'X');
    EXPECT_EQ(canvas.Foreground(x, 0), c.foreground);
    EXPECT_EQ(canvas.Background(x, 0), c.background);
    EXPECT_EQ(static_cast<int>(canvas.Attr(x, 0)), static_cast<int>(c.attr));
    // The plane may be absent, but once present it must match the cells one for one.
    if (!canvas.rgb.empty()) {
      EXPECT_EQ(canvas.rgb.size(), canvas.cells.size());
    }
  }
  // Cells drawn before the first 24-bit colour keep the attribute's colours.
  const Canvas mixed = Read("A\x1b[1;255;0;0tB\nC");
  // A was drawn before the plane was needed, so its entry must be filled with the palette marker
  // and not with black.
  EXPECT_EQ(mixed.Foreground(0, 0), kPalette);
  EXPECT_EQ(mixed.Foreground(1, 0), 0xFF0000u);
  // A line end does not reset the colour, so C is still red.
  EXPECT_EQ(mixed.Foreground(0, 1), 0xFF0000u);
}

TEST(ArtReader, TallPicturesAreCutAtTheMostCells) {
  // Starts true so that the false below can only come from the reader.
  bool whole = true;
  const Canvas canvas =
      Read(std::string(100, 'x') + "\x1b[200BY\x1b[HZ", 10, false, 10 * 5, &whole);
  // 100 characters at width 10 need 10 rows, but 50 cells allow 5. Y falls below the limit and is
  // lost, while Z still lands at the home position, so reading goes on after the cut.
  EXPECT_FALSE(whole);
  EXPECT_EQ(canvas.height, 5);
  EXPECT_EQ(Picture(canvas), (std::vector<std::string>{"Zxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxx",
                                                       "xxxxxxxxxx", "xxxxxxxxxx"}));
  // A huge move and a huge count stay within the most cells too.
  const Canvas moved = Read("top\x1b[4294967295B\x1b[2147483650Abottom", 80, false, 8000, &whole);
  // Taken literally, the two moves would end on row 2,147,483,645, yet "bottom" must land beside
  // "top". Moving past the limit alone is not a cut, as nothing was drawn there.
  EXPECT_EQ(Picture(moved), std::vector<std::string>{"topbottom"});
  EXPECT_TRUE(whole);
  Read("top\x1b[99999999Bbottom", 80, false, 8000, &whole);
  // Here the text itself falls below the 100 rows that 8000 cells allow, so characters are lost
  // and the picture is not whole.
  EXPECT_FALSE(whole);
}

}  // namespace
}  // namespace formats
