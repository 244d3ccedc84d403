// The loaders of files that carry their own fonts, palettes or 24-bit colours (XBin, ArtWorx ADF,
// iCE Draw IDF, TundraDraw TND), and PCBoard's cursor moves, against small files written here
// byte by byte: what each gives in cells, fonts and colours, and what a damaged file keeps.
#include <gtest/gtest.h>

#include <string>

#include "formats/load.h"
#include "formats_fixture.h"

namespace {

using formats::ArtKind;
using formats::Canvas;

// Names and bytes both matter to the kind: an extension decides it in some tests, a header under
// the name "noname" in others. The default limit, 1048576 cells, is far above what these small
// files draw, so a picture is cut only where a test passes its own limit.
formats::Loaded Load(std::string_view name, const Bytes& bytes, std::size_t max_cells = 1 << 20) {
  formats::LoadOptions options;
  options.max_cells = max_cells;
  return formats::LoadArt(name, bytes, options);
}

// A font whose glyph g has every row g + row, so glyphs and rows are told apart.
Bytes NumberedFont(int height, int glyphs) {
  // The cast keeps the low byte, so row 2 of glyph 300 is 302 - 256 = 46, and glyphs 256 apart are
  // alike. With 0 glyphs the result is empty, which stands for a file without font bytes.
  Bytes font;
  for (int g = 0; g < glyphs; ++g)
    for (int row = 0; row < height; ++row) font.push_back(static_cast<std::uint8_t>(g + row));
  return font;
}

// DAC colours, entry i being (i, 2i mod 64, 63 - i): each entry differs from the others.
Bytes DacColours(int count) {
  // Three bytes an entry: 64 entries make ADF's 192 bytes, 16 entries make IDF's 48. The modulo
  // keeps each level within the DAC's six bits.
  Bytes palette;
  for (int i = 0; i < count; ++i) {
    palette.push_back(static_cast<std::uint8_t>(i % 64));
    palette.push_back(static_cast<std::uint8_t>((2 * i) % 64));
    palette.push_back(static_cast<std::uint8_t>(63 - i % 64));
  }
  return palette;
}

std::uint32_t Dac(int r, int g, int b) {
  // Six bits widened to eight by repeating the top two below: 20 gives 80 | 1 = 81, and 63 gives
  // 252 | 3 = 255, so full level stays full.
  auto level = [](int v) { return static_cast<std::uint32_t>(v << 2 | v >> 4); };
  return level(r) << 16 | level(g) << 8 | level(b);
}

// Character, then attribute. This is both XBin's uncompressed data and the layout of
// Canvas::cells, so the same bytes serve as input and as the expected result.
const Bytes kTwoCells = {'A', 0x1F, 'B', 0x8E};

// ---- XBin

TEST(LoadXBinFont, TheFontTheHeaderFlagsIsRead) {
  struct Case {
    const char* what;
    // Bits used here: 0x02 a font follows, 0x04 the cells are compressed, 0x10 512 glyphs. So 0x16
    // is a compressed picture with a 512-glyph font.
    std::uint8_t flags;
    int font_height;
    int font_bytes_glyphs;  // glyphs the file holds (0: no font bytes)
    int glyphs;             // glyphs of the canvas's font (0: no font)
    const char* font_name;  // the built-in font asked for
    const char* note;       // a part of the note ("": none)
  };
  const Case cases[] = {
      {"8x16, 256 glyphs", 0x02, 16, 256, 256, "", ""},
      {"8x8, 512 glyphs", 0x12, 8, 512, 512, "", ""},
      {"one row", 0x02, 1, 256, 256, "", ""},
      {"32 rows", 0x02, 32, 256, 256, "", ""},
      {"compressed with 512 glyphs", 0x16, 14, 512, 512, "", ""},
      {"0 rows: no font", 0x02, 0, 0, 0, "", "font of 0 rows"},
      {"33 rows: skipped, not drawn", 0x02, 33, 256, 0, "", "font of 33 rows"},
      {"512 glyphs without a font", 0x10, 16, 0, 0, "", "512-glyph mode without a font"},
      {"no font, 8 rows: the built-in 8x8", 0x00, 8, 0, 0, "IBM VGA50", ""},
      {"no font, 14 rows: the built-in 8x14", 0x00, 14, 0, 0, "IBM EGA", ""},
      {"no font, 16 rows", 0x00, 16, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes font = NumberedFont(c.font_height, c.font_bytes_glyphs);
    // Compressed: one run of two literal pairs.
    const Bytes data = (c.flags & 0x04) ? Concat({{0x01}, kTwoCells}) : kTwoCells;
    // The font stands between the header and the cells, and its size follows from the header: 14
    // rows of 512 glyphs are 7168 bytes.
    const auto loaded = Load(
        "f.xb",
        Concat({XBinHeader(2, 1, c.flags, static_cast<std::uint8_t>(c.font_height)), font, data}));
    ASSERT_TRUE(loaded.error.empty()) << loaded.error;
    // Checked in every case, since it also shows that the loader found where the cells start. With
    // 33 rows it has to pass over 33 * 256 = 8448 font bytes it does not use.
    EXPECT_EQ(loaded.canvas.cells, kTwoCells);
    EXPECT_EQ(loaded.canvas.font_name, c.font_name);
    if (c.glyphs == 0) {
      EXPECT_EQ(loaded.canvas.font, nullptr);
    } else {
      ASSERT_NE(loaded.canvas.font, nullptr);
      EXPECT_EQ(loaded.canvas.font->height, c.font_height);
      EXPECT_EQ(loaded.canvas.font->glyph_count, c.glyphs);
      EXPECT_EQ(loaded.canvas.font->rows, font);
      // The last glyph shows that the count and the row stride agree. Its number goes through the
      // same cast as in NumberedFont: 511 becomes 255.
      const auto glyph = loaded.canvas.font->Glyph(c.glyphs - 1);
      EXPECT_EQ(glyph[0], static_cast<std::uint8_t>(c.glyphs - 1));
    }
    if (*c.note == '\0')
      EXPECT_TRUE(loaded.canvas.note.empty()) << loaded.canvas.note;
    else
      EXPECT_NE(loaded.canvas.note.find(c.note), std::string::npos) << loaded.canvas.note;
  }
}

TEST(LoadXBinPalette, SixBitLevelsScaleAsTheReferenceRendererShowsThem) {
  // Level: the 8-bit value ansilove draws (its top two bits repeated below the six).
  const std::pair<std::uint8_t, std::uint8_t> levels[] = {
      {0, 0},    {1, 4},    {11, 44},  {19, 77},  {21, 85},  {31, 125},
      {32, 130}, {42, 170}, {62, 251}, {63, 255}, {64, 255}, {200, 255}};
  Bytes palette(48, 0);
  // Level i goes into the green byte of entry i, the middle one of three. Red and blue stay 0, so
  // the expected colour is the 8-bit level shifted left by 8. Levels above 63 are expected at full
  // brightness, not wrapped round.
  for (std::size_t i = 0; i < std::size(levels); ++i) palette[3 * i + 1] = levels[i].first;
  const auto loaded = Load("p.xb", Concat({XBinHeader(2, 1, 0x01, 16), palette, kTwoCells}));
  ASSERT_TRUE(loaded.canvas.palette);
  for (std::size_t i = 0; i < std::size(levels); ++i)
    EXPECT_EQ((*loaded.canvas.palette)[i], std::uint32_t{levels[i].second} << 8)
        << int{levels[i].first};
}

// ---- ArtWorx ADF

Bytes Adf(const Bytes& cells, std::size_t dac_colours = 64, bool font = true) {
  // The order is fixed: a version byte, the palette, the 4096 bytes of an 8x16 font, then cells to
  // the end of the file. Fewer colours or no font give a file that ends early.
  return Concat({{1},
                 DacColours(static_cast<int>(dac_colours)),
                 font ? NumberedFont(16, 256) : Bytes{},
                 cells});
}

TEST(LoadAdf, PaletteFromTheDacByTheEgaRegistersFontAnd80Columns) {
  // 85 cells are 170 bytes. ADF states no width, so 80 columns put five cells in the second row
  // and leave column 5 there as the first blank.
  Bytes cells;
  for (int i = 0; i < 85; ++i) {  // a row and five cells
    cells.push_back(static_cast<std::uint8_t>('a' + i % 26));
    cells.push_back(static_cast<std::uint8_t>(i));
  }
  const auto loaded = Load("art.adf", Adf(cells));
  EXPECT_EQ(loaded.kind, ArtKind::kAdf);
  ASSERT_TRUE(loaded.error.empty()) << loaded.error;
  const Canvas& c = loaded.canvas;
  EXPECT_EQ(c.width, 80);
  EXPECT_EQ(c.height, 2);  // the half row kept
  EXPECT_EQ(Bytes(c.cells.begin(), c.cells.begin() + 170), cells);
  EXPECT_EQ(c.Char(5, 1), ' ');
  EXPECT_TRUE(c.ice);
  ASSERT_TRUE(c.palette);
  // The DAC entry each of the 16 colours is taken from. Colour 6 uses entry 20 and colours 8 to 15
  // use 56 to 63, so reading the first 16 entries in order would fail from colour 6 on, except at
  // 7.
  const int dac[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ((*c.palette)[static_cast<std::size_t>(i)],
              Dac(dac[i], (2 * dac[i]) % 64, 63 - dac[i]))
        << i;
  ASSERT_NE(c.font, nullptr);
  EXPECT_EQ(c.font->height, 16);
  EXPECT_EQ(c.font->rows, NumberedFont(16, 256));
}

TEST(LoadAdf, CutShortBeforeItsCellsIsAnError) {
  // The three files are 31, 193 and 4290 bytes long: cut in the palette, cut before the font, and
  // complete but with half a cell after the font.
  for (const Bytes& file : {Adf({}, 10, false), Adf({}, 64, false), Concat({Adf({}), {'x'}})}) {
    const auto loaded = Load("bad.adf", file);
    EXPECT_EQ(loaded.canvas.height, 0);
    // The version byte, palette and font take 4289 bytes. From that size on the file is whole, and
    // the odd last byte makes no cell and no error.
    if (file.size() < 1 + 192 + 4096)
      EXPECT_NE(loaded.error.find("damaged ADF"), std::string::npos) << loaded.error;
    else
      EXPECT_TRUE(loaded.error.empty()) << loaded.error;  // no cells at all: an empty picture
  }
}

// ---- iCE Draw IDF

Bytes Idf(int x2, const Bytes& data, bool trailer = true) {
  // The literal is split after \x04 because a hex escape takes all the hex digits that follow it,
  // and would swallow the 1.
  Bytes b =
      ToBytes(std::string_view("\x04"
                               "1.4",
                               4));
  // Four little-endian words complete the 12-byte header. The third is the last column, not the
  // width: x2 = 2 gives three columns. The font and palette have no offset in the header; they are
  // the last 4096 + 48 = 4144 bytes, so the data ends where they begin.
  for (int v : {0, 0, x2, 0}) Word(b, static_cast<std::uint32_t>(v), 2);
  return trailer ? Concat({b, data, NumberedFont(16, 256), DacColours(16)}) : Concat({b, data});
}

TEST(LoadIdf, PairsRunsAndTheFontAndPaletteAtTheEnd) {
  // The pair 0x01 0x00 starts a run: a count byte, a byte that is ignored, then the cell to
  // repeat. The second run thus gives two D, not 258. In all 2 + 3 + 2 + 0 + 1 = 8 cells.
  const Bytes data = {'A',  0x01, 'B', 0x02, 0x01, 0x00, 3, 0x00, 'C', 0x03,  // three C
                      0x01, 0x00, 2,   0x01, 'D',  0x04,  // the byte after the count is not counted
                      0x01, 0x00, 0,   0x00, 'E',  0x05,  // a run of none
                      'F',  0x9F};
  const auto loaded = Load("noname", Idf(2, data));
  EXPECT_EQ(loaded.kind, ArtKind::kIdf);  // by its header
  ASSERT_TRUE(loaded.error.empty()) << loaded.error;
  const Canvas& c = loaded.canvas;
  EXPECT_EQ(c.width, 3);
  EXPECT_EQ(c.height, 3);  // eight cells: two rows and a part of a row kept
  const Bytes expected = {'A', 1, 'B', 2, 'C', 3, 'C', 3, 'C', 3, 'D', 4, 'D', 4, 'F', 0x9F};
  EXPECT_EQ(Bytes(c.cells.begin(), c.cells.begin() + 16), expected);
  EXPECT_EQ(c.Char(2, 2), ' ');
  EXPECT_TRUE(c.ice);
  ASSERT_TRUE(c.palette);
  EXPECT_EQ((*c.palette)[5], Dac(5, 10, 58));
  ASSERT_NE(c.font, nullptr);
  EXPECT_EQ(c.font->rows, NumberedFont(16, 256));
}

TEST(LoadIdf, DamagedFilesKeepWhatWasReadAndSaySo) {
  struct Case {
    const char* what;
    Bytes file;
    // 0 also means that the file is refused, which decides where the message is looked for.
    std::size_t cells;  // cells read
    const char* message;
  };
  const Case cases[] = {
      {"a run past the end of the data", Idf(79, {'A', 7, 'B', 7, 0x01, 0x00, 9, 0}), 2,
       "ends inside a run"},
      {"too short for the font and palette", Idf(79, {'A', 7}, false), 0,
       "too short for the font and palette"},
      {"header cut short",
       ToBytes(std::string_view("\x04"
                                "1.4\0\0",
                                6)),
       0, "header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto loaded = Load("bad.idf", c.file);
    // A picture that could be read in part carries its message as a note; one with no cells
    // carries an error instead.
    const std::string& said = c.cells ? loaded.canvas.note : loaded.error;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    if (c.cells) {
      ASSERT_EQ(loaded.canvas.height, 1);
      // The cells before the damage are A, B and so on, so with two cells read the last is 'A' + 1
      // = 'B'.
      EXPECT_EQ(loaded.canvas.Char(c.cells - 1, 0), 'A' + c.cells - 1);
    } else {
      EXPECT_EQ(loaded.canvas.height, 0);
    }
  }
}

TEST(LoadIdf, AHugeRunStopsAtTheMostCells) {
  Bytes data;
  // 50 runs of 255 ask for 12750 cells. At 10 columns the limit of 100 cells leaves 10 rows,
  // reached within the first run.
  for (int i = 0; i < 50; ++i) data.insert(data.end(), {0x01, 0x00, 255, 0, 'x', 7});
  const auto loaded = Load("big.idf", Idf(9, data), 100);
  EXPECT_EQ(loaded.canvas.height, 10);
  EXPECT_NE(loaded.canvas.note.find("cut at 10 rows"), std::string::npos) << loaded.canvas.note;
}

// ---- TundraDraw TND

void Big32(Bytes& b, std::uint32_t v) {
  // Most significant byte first, the opposite of Word in the fixture: TND's numbers are
  // big-endian.
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Builds a TND file by chained calls, each adding one record or a stretch of text to b, which
// starts with the nine-byte header. Colours last until another record changes them, so the order
// of calls is part of the picture.
struct Tnd {
  Bytes b = ToBytes(std::string_view("\x18TUNDRA24", 9));
  Tnd& Text(std::string_view text) {
    // Text has no record code before it, so it must not hold the bytes 1, 2, 4 or 6, which would
    // be read as the start of a record.
    Append(b, text);
    return *this;
  }
  Tnd& At(std::uint32_t y, std::uint32_t x) {
    b.push_back(1);
    // Row before column, both counted from 0.
    Big32(b, y);
    Big32(b, x);
    return *this;
  }
  Tnd& Fg(char ch, std::uint32_t rgb) {
    b.push_back(2);
    b.push_back(static_cast<std::uint8_t>(ch));
    Big32(b, rgb);
    return *this;
  }
  Tnd& Bg(char ch, std::uint32_t rgb) {
    b.push_back(4);
    b.push_back(static_cast<std::uint8_t>(ch));
    Big32(b, rgb);
    return *this;
  }
  Tnd& Both(char ch, std::uint32_t fg, std::uint32_t bg) {
    // 6 is 2 | 4, foreground and background together, with the colours in that order.
    b.push_back(6);
    b.push_back(static_cast<std::uint8_t>(ch));
    Big32(b, fg);
    Big32(b, bg);
    return *this;
  }
};

TEST(LoadTnd, GlyphsColourRecordsAndCursorMoves) {
  // The bytes are copied out of the temporary Tnd before it is destroyed at the end of the
  // statement.
  const Bytes file = Tnd()
                         .Text("ab")
                         .Fg('c', 0x12FF0000)  // the top byte is not a colour
                         .Bg('d', 0x0000AA)
                         .Text("e")
                         .Both('f', 0xFFFF55, 0x555555)
                         .At(2, 78)
                         .Text("ghi")  // wraps after column 80
                         .At(1, 500)   // past the right edge: the last column
                         .Text("j")
                         .b;
  const auto loaded = Load("x.tnd", file);
  EXPECT_EQ(loaded.kind, ArtKind::kTnd);
  ASSERT_TRUE(loaded.error.empty()) << loaded.error;
  const Canvas& c = loaded.canvas;
  EXPECT_EQ(c.width, 80);
  EXPECT_EQ(c.height, 4);
  EXPECT_TRUE(c.note.empty()) << c.note;
  struct Cell {
    int x, y;
    char ch;
    std::uint32_t fg, bg;
    std::uint8_t attr;  // the nearest VGA colours
  };
  // Text before any colour record is black on black. Fg and Bg each leave the other colour as it
  // was, so 'd' is still red. From column 78, 'g' and 'h' fill row 2 and 'i' starts row 3, which
  // makes the height 4.
  const Cell cells[] = {
      {0, 0, 'a', 0x000000, 0x000000, 0x00},  {1, 0, 'b', 0x000000, 0x000000, 0x00},
      {2, 0, 'c', 0xFF0000, 0x000000, 0x04},  {3, 0, 'd', 0xFF0000, 0x0000AA, 0x14},
      {4, 0, 'e', 0xFF0000, 0x0000AA, 0x14},  {5, 0, 'f', 0xFFFF55, 0x555555, 0x8E},
      {78, 2, 'g', 0xFFFF55, 0x555555, 0x8E}, {79, 2, 'h', 0xFFFF55, 0x555555, 0x8E},
      {0, 3, 'i', 0xFFFF55, 0x555555, 0x8E},  {79, 1, 'j', 0xFFFF55, 0x555555, 0x8E},
  };
  for (const Cell& e : cells) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y);
    EXPECT_EQ(c.Char(e.x, e.y), e.ch);
    EXPECT_EQ(c.Attr(e.x, e.y), e.attr);
    EXPECT_EQ(c.Foreground(e.x, e.y), e.fg);
    EXPECT_EQ(c.Background(e.x, e.y), e.bg);
  }
  // A cell nothing was drawn into: a blank in palette colours.
  EXPECT_EQ(c.Char(10, 1), ' ');
  // Tells an untouched cell from one drawn in true black, such as 'a', whose colours are 0x000000.
  EXPECT_EQ(c.Foreground(10, 1), Canvas::kPaletteColour);
  EXPECT_EQ(c.Background(10, 1), Canvas::kPaletteColour);
}

TEST(LoadTnd, RecordsCutShortKeepWhatWasDrawnAndSaySo) {
  struct Case {
    const char* what;
    Bytes file;
    const char* note;
  };
  const Bytes two = Tnd().Text("ab").b;
  // keep must not exceed the bytes given, or resize would pad with zeros and might complete the
  // record. The record is a copy, so the caller's bytes stay as they are.
  auto cut = [&](Bytes record, std::size_t keep) {
    record.resize(keep);
    return Concat({two, record});
  };
  const Case cases[] = {
      {"foreground", cut({2, 'x', 0, 0xFF, 0, 0}, 4), "colour record is cut short"},
      {"background", cut({4, 'x', 0, 0xFF, 0, 0}, 2), "colour record is cut short"},
      {"both", cut({6, 'x', 0, 1, 2, 3, 0, 4, 5, 6}, 9), "colour record is cut short"},
      {"position", cut({1, 0, 0, 0, 5, 0, 0}, 7), "position record is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto loaded = Load("cut.tnd", c.file);
    ASSERT_TRUE(loaded.error.empty()) << loaded.error;
    EXPECT_NE(loaded.canvas.note.find(c.note), std::string::npos) << loaded.canvas.note;
    ASSERT_EQ(loaded.canvas.height, 1);
    EXPECT_EQ(loaded.canvas.Char(1, 0), 'b');
    // The character of a cut record is not drawn, although its byte was there.
    EXPECT_EQ(loaded.canvas.Char(2, 0), ' ');
  }
}

TEST(LoadTnd, AFarCursorMoveIsCutAtTheMostCells) {
  // A limit of 4000 gives 10 rows of 80 here, so each cell counts five times, where IDF's count
  // once. Row 4000000000 is also above the largest 32-bit signed number. The 'b' is lost and the
  // height stays that of the 'a'.
  const auto far = Load("far.tnd", Tnd().Text("a").At(4000000000u, 0).Text("b").b, 80 * 5 * 10);
  EXPECT_EQ(far.canvas.height, 1);
  EXPECT_NE(far.canvas.note.find("cut at 10 rows"), std::string::npos) << far.canvas.note;
  // The leading 0x18 is missing, so the name says TND but the header does not match.
  const auto wrong = Load("bad.tnd", ToBytes("TUNDRA24"));
  EXPECT_FALSE(wrong.error.empty());
}

// ---- Kinds

TEST(LoadKinds, TheNewFormatsByNameHeaderAndSauce) {
  // SAUCE's data type 1 is character art, and its file type 8 is TundraDraw. The record decides
  // for unknown.dat, whose name and content say nothing.
  RecordFields tundra;
  tundra.data_type = 1;
  tundra.file_type = 8;
  const struct {
    const char* name;
    Bytes bytes;
    ArtKind kind;
    std::string_view kind_name;
  } cases[] = {
      {"A.ADF", ToBytes("x"), ArtKind::kAdf, "ArtWorx ADF"},
      {"b.idf", ToBytes("x"), ArtKind::kIdf, "iCE Draw"},
      {"c.TND", ToBytes("x"), ArtKind::kTnd, "TundraDraw"},
      {"noname",
       ToBytes(std::string_view("\x04"
                                "1.4",
                                4)),
       ArtKind::kIdf, "iCE Draw"},
      {"noname", Tnd().b, ArtKind::kTnd, "TundraDraw"},
      {"unknown.dat", Concat({ToBytes("x"), Record(tundra)}), ArtKind::kTnd, "TundraDraw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formats::KindOf(c.name, c.bytes), c.kind);
    EXPECT_EQ(formats::KindName(c.kind), c.kind_name);
  }
}

// ---- PCBoard

TEST(LoadPcBoard, AttributeBit7IsABrightBackground) {
  const auto loaded = Load("p.pcb", ToBytes("@X9Cx"));
  EXPECT_EQ(loaded.canvas.Attr(0, 0), 0x9C);
  EXPECT_TRUE(loaded.canvas.ice);
  // Load has no parameter for ice, so LoadArt is called directly; the same bytes then give a
  // canvas without bright backgrounds.
  formats::LoadOptions blink;
  blink.ice = false;
  EXPECT_FALSE(formats::LoadArt("p.pcb", ToBytes("@X9Cx"), blink).canvas.ice);
}

TEST(LoadPcBoard, PositionIsClampedToThePicturesWidth) {
  const struct {
    int sauce_width;
    const char* text;
    // @POS counts columns from 1 and the canvas from 0, so 10 lands in column 9. Positions past
    // the edge stop at width - 1, here 79 or 39.
    int column;  // where X lands
  } cases[] = {
      {80, "@POS:10@X", 9},
      {80, "@POS:99@X", 79},
      {40, "@POS:30@X", 29},
      {40, "@POS:60@X", 39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RecordFields f;
    f.data_type = 1;
    f.file_type = 4;
    // For character art the first type-dependent number is the width in columns; file type 4 is
    // PCBoard.
    f.tinfo[0] = static_cast<std::uint16_t>(c.sauce_width);
    // 0x1A ends the text, so the record after it is not drawn as part of the picture.
    const auto loaded = Load("p.pcb", Concat({ToBytes(c.text), {0x1A}, Record(f)}));
    ASSERT_EQ(loaded.canvas.width, c.sauce_width);
    ASSERT_GE(loaded.canvas.height, 1);
    EXPECT_EQ(loaded.canvas.Char(c.column, 0), 'X');
  }
}

}  // namespace
