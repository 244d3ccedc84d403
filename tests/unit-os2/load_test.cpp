// The art loaders: ANSI and text through the art reader at the SAUCE width, BIN, XBin and
// PCBoard against small pictures drawn here, and the kinds a file's name and bytes give.
#include "formats/load.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../unit/picture_fixture.h"
#include "canvas_fixture.h"
#include "formats_fixture.h"

namespace {

using formats::ArtKind;
using formats::Canvas;
using formats::LoadArt;
using formats::Picture;

// The canvas's row y as (character, attribute) pairs.
std::string CanvasRow(const Canvas& c, int y) {
  // Each cell takes two bytes, so column x starts at byte 2 * x of the row; callers scale their
  // substr offsets to match.
  std::string row;
  for (int x = 0; x < c.width; ++x) {
    row += static_cast<char>(c.Char(x, y));
    row += static_cast<char>(c.Attr(x, y));
  }
  return row;
}

// A width of 0 counts as no request: the BIN cases pass it and still expect the SAUCE width or
// 160.
formats::LoadOptions WithWidth(int width) {
  formats::LoadOptions o;
  o.width = width;
  return o;
}

// The limit counts cells, not rows, so the rows it allows depend on the width: 80 * 50 cells are
// 50 rows at 80 columns.
formats::LoadOptions WithMaxCells(std::size_t cells) {
  formats::LoadOptions o;
  o.max_cells = cells;
  return o;
}

// Three states: std::nullopt leaves the choice to the file, while false is a real answer that
// turns iCE off even when the record's flag asks for it.
formats::LoadOptions WithIce(std::optional<bool> ice) {
  formats::LoadOptions o;
  o.ice = ice;
  return o;
}

formats::Loaded Load(std::string_view name, const Bytes& bytes, formats::LoadOptions o = {}) {
  return LoadArt(name, bytes, o);
}

// ANSI and text are read as art: bare line feeds and form feeds keep every row.
TEST(LoadAnsi, AnsiAndTextAreReadAsArt) {
  // The form feed here is stored as a glyph and clears nothing, and the closing CR LF opens no
  // fourth row.
  const std::string art = "\xC9\xCD\xBB Release\n\n\xBA\t\xBA\fx\r\n";
  // The names reach the reader by different kinds: text, ANSI, and a bare name settled by its
  // bytes. All must give the same picture.
  for (const char* name :
       {"FILE_ID.DIZ", "group.nfo", "readme.TXT", "logo.asc", "a.ans", "NONAME"}) {
    const auto loaded = Load(name, ToBytes(art));
    EXPECT_TRUE(loaded.error.empty()) << name;
    EXPECT_EQ(loaded.canvas.width, 80);
    EXPECT_EQ(Picture(loaded.canvas),
              (std::vector<std::string>{"\xC9\xCD\xBB Release", "", "\xBA        \xBA\fx"}))
        << name;
  }
}

TEST(LoadAnsi, SauceWidthWrapsTheArtAndTheRecordIsNeverShown) {
  RecordFields f;
  // For character art the record's first tinfo value is the width in columns, so the 60 x's below
  // break into 40 and 20.
  f.tinfo[0] = 40;
  const std::string art = "\x1b[1;32m" + std::string(60, 'x') + "\r\nrow two";
  for (const bool mark : {true, false}) {
    Bytes file = ToBytes(art);
    // The record must be found and kept out of the picture whether or not the 0x1A end mark stands
    // before it.
    if (mark) file.push_back(0x1A);
    file = Concat({file, Record(f)});
    const auto loaded = Load("forty.ans", file);
    ASSERT_TRUE(loaded.sauce);
    EXPECT_EQ(loaded.canvas.width, 40);
    EXPECT_EQ(Picture(loaded.canvas),
              (std::vector<std::string>{std::string(40, 'x'), std::string(20, 'x'), "row two"}))
        << mark;
    // Bold (0x08) and green (0x02) set before the first x must still hold after the wrap onto row
    // 1.
    EXPECT_EQ(loaded.canvas.Attr(0, 1), 0x0A);
  }
}

TEST(LoadAnsi, WiderThan80ColumnsKeepsLongRowsWhole) {
  RecordFields f;
  f.tinfo[0] = 132;
  const std::string row(100, 'w');
  // Cursor positions count from 1, so column 120 is x = 119. The "!" leaves the cursor at x = 120,
  // the move of 200 is held at the edge, and "x" lands on row 1. The last position goes back up to
  // row 0 for "z" at x = 131.
  Bytes file =
      Concat({ToBytes(row + "\r\n\x1b[1;120H\x1b[1;33m!\x1b[200Cx\x1b[1;132Hz"), Record(f)});
  const auto loaded = Load("wide.ans", file);
  const Canvas& c = loaded.canvas;
  ASSERT_EQ(c.width, 132);
  // With a fixed limit of 80, the last 20 of these would have wrapped to row 1.
  for (int x = 0; x < 100; ++x) EXPECT_EQ(c.Char(x, 0), 'w');
  EXPECT_EQ(c.Char(119, 0), '!');
  EXPECT_EQ(c.Attr(119, 0), 0x0E);
  // A forward move stops at the width; the next character wraps.
  EXPECT_EQ(c.Char(0, 1), 'x');
  EXPECT_EQ(c.Char(131, 0), 'z');
  EXPECT_EQ(c.height, 2);
}

TEST(LoadAnsi, OptionsWidthOverridesSauce) {
  RecordFields f;
  f.tinfo[0] = 40;
  const auto loaded =
      Load("a.ans", Concat({ToBytes(std::string(70, 'y')), Record(f)}), WithWidth(160));
  EXPECT_EQ(loaded.canvas.width, 160);
  // At the record's 40 columns the 70th character would sit on row 1; finding it at x = 69 of row
  // 0 proves the option was used for wrapping too, not just reported.
  EXPECT_EQ(loaded.canvas.Char(69, 0), 'y');
  // No width past what a record can hold, whatever is asked.
  EXPECT_EQ(Load("a.ans", ToBytes("z"), WithWidth(1 << 30)).canvas.width, 65535);
  // BIN is laid out by its own rule, so the same cap is checked there. The two bytes are one cell.
  EXPECT_EQ(Load("a.bin", ToBytes("z\x07"), WithWidth(1 << 30)).canvas.width, 65535);
}

// SAUCE's font name and iCE flag reach the picture: the font it is drawn with, and reverse video
// as the reference colours it with iCE.
TEST(LoadAnsi, SauceFontNameAndIce) {
  RecordFields f;
  f.font = "IBM VGA50";
  // Bit 0 of the flags is the iCE flag.
  f.flags = 0x01;
  const auto loaded = Load("a.ans", Concat({ToBytes("\x1b[5;7mX"), Record(f)}));
  EXPECT_EQ(loaded.canvas.font_name, "IBM VGA50");
  EXPECT_TRUE(loaded.canvas.ice);
  // With iCE, blink counts as the background's bright bit: 0x87 with its halves swapped is 0x78.
  // Without iCE, further down, only the colours swap, 0x07 to 0x70, and the blink bit 0x80 is
  // added on top, giving 0xF0.
  EXPECT_EQ(loaded.canvas.Attr(0, 0), 0x78);
  const auto blinking = Load("a.ans", Concat({ToBytes("\x1b[5;7mX"), Record(f)}), WithIce(false));
  EXPECT_FALSE(blinking.canvas.ice);
  EXPECT_EQ(blinking.canvas.Attr(0, 0), 0xF0);
  EXPECT_EQ(Load("a.ans", ToBytes("X")).canvas.font_name, "");
}

TEST(LoadAnsi, AHugeCursorMoveStaysWithinThePicture) {
  // 2147483650 is just past the largest 32-bit signed integer, so a count kept in an int would
  // overflow. Held at the top row, the move leaves the column alone and "bottom" follows "top".
  const auto loaded = Load("bomb.ans", ToBytes("top\x1b[2147483650Abottom"), WithMaxCells(8000));
  EXPECT_EQ(Picture(loaded.canvas), std::vector<std::string>{"topbottom"});
  EXPECT_TRUE(loaded.canvas.note.empty());
  const auto down = Load("bomb.ans", ToBytes("top\x1b[2147483650Bbottom"), WithMaxCells(8000));
  // Down past the most cells: what is drawn there is cut, and the note says so.
  EXPECT_EQ(Picture(down.canvas), std::vector<std::string>{"top"});
  EXPECT_NE(down.canvas.note.find("cut"), std::string::npos);
}

// A picture ends with the last row the art drew a cell into.
TEST(LoadAnsi, DrawnRowsEndAtTheLastRowTheArtDrewInto) {
  struct Case {
    const char* art;
    int drawn_rows;
  };
  const Case cases[] = {
      {"", 0},
      {"no line end", 1},
      {"one line\r\n", 1},
      {"blank lines below\r\n\r\n\n\r\n", 1},
      {"a\r\n\x1b[44m   \r\n", 2},        // blanks on blue are drawn
      {"a\r\n\x1b[0m   \r\n\r\n", 2},     // and so are blanks on black
      {"\x1b[10;5Hplaced\x1b[1;1H", 10},  // the cursor back at the top
      {"\x1b[44m\x1b[2J", 0},             // a clear draws nothing
  };
  for (const Case& c : cases) {
    // PrintToString writes control bytes as escapes; raw ones would act on the terminal that shows
    // a failure.
    SCOPED_TRACE(testing::PrintToString(c.art));
    // No row here is long enough to wrap, so the count of drawn rows must not change with the
    // width.
    for (const int width : {80, 132}) {
      const auto loaded = Load("x.ans", ToBytes(c.art), WithWidth(width));
      EXPECT_EQ(loaded.canvas.drawn_rows, c.drawn_rows);
      // The canvas is cut to the drawn rows, so art that draws nothing has height 0, even after a
      // clear on blue.
      EXPECT_EQ(loaded.canvas.height, c.drawn_rows);
    }
  }
  // Other formats draw every row they have.
  const auto bin = Load("x.bin", Bytes(160 * 2 * 3, 0x20));
  // -1 stands for no count of its own, which differs from 0, nothing drawn. The 960 bytes are 480
  // cells, three rows of 160.
  EXPECT_EQ(bin.canvas.drawn_rows, -1);
  EXPECT_EQ(bin.canvas.height, 3);
}

TEST(LoadAnsi, TallPicturesAreCutAtTheMostCells) {
  std::string tall;
  for (int i = 0; i < 1000; ++i) tall += "x\n";
  // 4000 cells at the default 80 columns leave room for 50 of the 1000 rows.
  const auto loaded = Load("tall.ans", ToBytes(tall), WithMaxCells(80 * 50));
  EXPECT_EQ(loaded.canvas.height, 50);
  EXPECT_NE(loaded.canvas.note.find("cut at 50 rows"), std::string::npos);
}

struct BinCase {
  const char* what;
  std::size_t cells;
  // A BIN record keeps half the width, so 40 means 80 columns. std::nullopt writes no record at
  // all, while 0 writes one that gives no width.
  std::optional<std::uint8_t> sauce_half_width;
  int option_width;
  int width;
  // Rounded up to whole rows: 170 cells at 160 columns take 2.
  int height;
};

TEST(LoadBin, WidthFromOptionsThenSauceElse160AndTheLastRowPadded) {
  const BinCase cases[] = {
      {"default 160, two rows", 320, std::nullopt, 0, 160, 2},
      {"default 160, partial row", 170, std::nullopt, 0, 160, 2},
      {"SAUCE 80", 240, 40, 0, 80, 3},
      {"SAUCE 0 means the default", 160, 0, 0, 160, 1},
      {"option over SAUCE", 100, 40, 50, 50, 2},
      {"empty", 0, std::nullopt, 0, 160, 0},
  };
  for (const BinCase& c : cases) {
    Bytes data;
    for (std::size_t i = 0; i < c.cells; ++i) {
      data.push_back(static_cast<std::uint8_t>('A' + i % 26));
      // The periods 26 and 251 share no factor, so no character and attribute pair repeats within
      // the 320 cells of the largest case, and a cell read from the wrong place shows up.
      data.push_back(static_cast<std::uint8_t>(i % 251));
    }
    Bytes file = data;
    if (c.sauce_half_width) {
      RecordFields f;
      f.data_type = 5;
      f.file_type = *c.sauce_half_width;
      // Neither this mark nor the record may be read as cells: the "SAUCE 80" case fills exactly
      // three rows, and extra bytes would start a fourth.
      file.push_back(0x1A);
      file = Concat({file, Record(f)});
    }
    const auto loaded = Load("art.bin", file, WithWidth(c.option_width));
    SCOPED_TRACE(c.what);
    EXPECT_EQ(loaded.kind, ArtKind::kBin);
    const Canvas& canvas = loaded.canvas;
    // The loop below indexes the canvas by the expected size, so a wrong size must stop the test
    // here.
    ASSERT_EQ(canvas.width, c.width);
    ASSERT_EQ(canvas.height, c.height);
    for (std::size_t i = 0; i < static_cast<std::size_t>(c.width * c.height); ++i) {
      const int x = static_cast<int>(i % c.width), y = static_cast<int>(i / c.width);
      // Cells past the data, such as 170 to 319 in the partial row case, must be spaces in
      // attribute 7. The test also keeps data from being indexed past its end.
      const bool data_cell = i < c.cells;
      EXPECT_EQ(canvas.Char(x, y), data_cell ? data[2 * i] : ' ') << i;
      EXPECT_EQ(canvas.Attr(x, y), data_cell ? data[2 * i + 1] : 7) << i;
    }
  }
}

// The cells "ABCD" / "EFGH" in attributes 0x10 to 0x17, as a 4 x 2 XBin holds them.
const Bytes kXBinCells = {'A', 0x10, 'B', 0x11, 'C', 0x12, 'D', 0x13,
                          'E', 0x14, 'F', 0x15, 'G', 0x16, 'H', 0x17};

TEST(LoadXBin, PlainAndCompressedGiveTheSameCells) {
  const Bytes plain = Concat({XBinHeader(4, 2, 0), kXBinCells});
  // The same cells as two runs of four literal pairs.
  const Bytes literal = Concat({XBinHeader(4, 2, 0x04),
                                {0x03, 'A', 0x10, 'B', 0x11, 'C', 0x12, 'D', 0x13},
                                {0x03, 'E', 0x14, 'F', 0x15, 'G', 0x16, 'H', 0x17}});
  for (const Bytes& file : {plain, literal}) {
    const auto loaded = Load("a.xb", file);
    EXPECT_EQ(loaded.kind, ArtKind::kXBin);
    EXPECT_TRUE(loaded.error.empty());
    EXPECT_TRUE(loaded.canvas.note.empty()) << loaded.canvas.note;
    ASSERT_EQ(loaded.canvas.width, 4);
    ASSERT_EQ(loaded.canvas.height, 2);
    EXPECT_EQ(loaded.canvas.cells, kXBinCells);
  }
}

TEST(LoadXBin, EveryRunKind) {
  // The top two bits of a run's first byte choose its kind and the low six hold the count less
  // one, so 0x42 is three cells. The runs give 2 + 3 + 2 + 2 = 9 cells for a 3 x 3 picture, and
  // the second and third cross from one row to the next.
  const Bytes file = Concat({XBinHeader(3, 3, 0x04),
                             {0x01, 'a', 0x01, 'b', 0x02},   // two literal pairs
                             {0x42, 'c', 0x03, 0x04, 0x05},  // one character, three attributes
                             {0x81, 0x06, 'd', 'e'},         // one attribute, two characters
                             {0xC1, 'f', 0x07}});            // one pair, twice
  const auto loaded = Load("runs.xb", file);
  ASSERT_EQ(loaded.canvas.height, 3);
  const Bytes expected = {'a',  0x01, 'b',  0x02, 'c',  0x03, 'c',  0x04, 'c',
                          0x05, 'd',  0x06, 'e',  0x06, 'f',  0x07, 'f',  0x07};
  EXPECT_EQ(loaded.canvas.cells, expected);
  EXPECT_TRUE(loaded.canvas.note.empty());
}

TEST(LoadXBin, PaletteFontAndNonBlink) {
  Bytes palette;
  for (int i = 0; i < 16; ++i) {
    palette.push_back(static_cast<std::uint8_t>(i == 1 ? 63 : 0));
    palette.push_back(static_cast<std::uint8_t>(i == 1 ? 21 : 42));
    palette.push_back(static_cast<std::uint8_t>(i == 1 ? 0 : 99));  // past 63: the brightest
  }
  // 256 glyphs of 8 rows, one byte a row, to match the font height of 8 given to the header.
  const Bytes font(8 * 256, 0x55);
  const Bytes file = Concat({XBinHeader(4, 2, 0x01 | 0x02 | 0x08, 8), palette, font, kXBinCells});
  const auto loaded = Load("pal.xb", file);
  ASSERT_TRUE(loaded.canvas.palette);
  // Levels run from 0 to 63 and are widened to 8 bits: 63, 21, 0 become FF, 55, 00. In the other
  // entries 42 becomes AA and 99 is held at 63, giving FF.
  EXPECT_EQ((*loaded.canvas.palette)[1], 0xFF5500u);
  EXPECT_EQ((*loaded.canvas.palette)[0], 0x00AAFFu);
  EXPECT_EQ(loaded.canvas.cells, kXBinCells);  // the font was read, not read as cells
  ASSERT_NE(loaded.canvas.font, nullptr);
  EXPECT_EQ(loaded.canvas.font->rows, font);
  EXPECT_TRUE(loaded.canvas.ice);
  EXPECT_FALSE(Load("pal.xb", file, WithIce(false)).canvas.ice);
}

struct DamageCase {
  const char* what;
  Bytes file;
  int height;         // rows kept
  std::size_t cells;  // cells read
  bool error;         // nothing could be drawn
};

TEST(LoadXBin, DamagedFilesKeepWhatWasReadAndSaySo) {
  // Damage among the cells keeps each whole cell: 11 bytes of plain data are five cells, the lone
  // F is dropped, and the fifth cell makes a second row. A cut header, palette or font is an error
  // instead, as the cells cannot be reached.
  const DamageCase cases[] = {
      {"plain data cut short",
       Concat({XBinHeader(4, 2, 0), {'A', 1, 'B', 2, 'C', 3, 'D', 4, 'E', 5, 'F'}}), 2, 5, false},
      {"a run past the last cell", Concat({XBinHeader(2, 1, 0x04), {0xC4, 'x', 0x1F}}), 1, 2,
       false},
      {"the data ends inside a run",
       Concat({XBinHeader(4, 2, 0x04), {0x01, 'a', 1, 'b', 2, 0x05, 'c'}}), 1, 2, false},
      {"no cells at all", XBinHeader(4, 2, 0x04), 0, 0, false},
      {"header cut short", ToBytes(std::string_view("XBIN\x1A\x04\x00", 7)), 0, 0, true},
      {"palette cut short", Concat({XBinHeader(4, 2, 0x01), Bytes(20, 1)}), 0, 0, true},
      {"font cut short", Concat({XBinHeader(4, 2, 0x02), Bytes(100, 1)}), 0, 0, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto loaded = Load("bad.xb", c.file);
    EXPECT_EQ(loaded.canvas.height, c.height);
    EXPECT_EQ(!loaded.error.empty(), c.error) << loaded.error;
    if (!c.error) {
      EXPECT_NE(loaded.canvas.note.find("damaged"), std::string::npos) << loaded.canvas.note;
      // The note counts the cells kept, not those a run asked for: 0xC4 asks for five in a picture
      // of two, and the note says 2.
      EXPECT_NE(loaded.canvas.note.find(std::to_string(c.cells) + " of"), std::string::npos)
          << loaded.canvas.note;
    }
  }
}

TEST(LoadXBin, AHugeHeaderWithLittleDataTakesLittleRoom) {
  // The header claims over four billion cells, but the one run, 0xFF, holds 64. Room must follow
  // the data read, not the header, hence a single row.
  const auto loaded = Load("big.xb", Concat({XBinHeader(65535, 65535, 0x04), {0xFF, 'x', 0x07}}));
  EXPECT_EQ(loaded.canvas.width, 65535);
  EXPECT_EQ(loaded.canvas.height, 1);
}

TEST(LoadXBin, ANameThatSaysXBinWithoutTheHeaderIsAnError) {
  // The name settles the kind before the bytes are looked at, so this is not read as plain text
  // instead.
  const auto loaded = Load("fake.xb", ToBytes("just text"));
  EXPECT_FALSE(loaded.error.empty());
  EXPECT_EQ(loaded.canvas.height, 0);
}

TEST(LoadPcBoard, ColourCodesClearAndPosition) {
  const std::string text =
      "@X1Fwhite on blue@X8Eblink yellow\r\n@X07@POS:10@ten@BEEP@ @Xzz @x1F"
      "\x1b[1;31mansi\r\n@X4E@CLS@after";
  const auto loaded = Load("menu.pcb", ToBytes(text));
  EXPECT_EQ(loaded.kind, ArtKind::kPcBoard);
  const Canvas& c = loaded.canvas;
  // The clear leaves only what follows it.
  EXPECT_EQ(c.height, 1);
  // The colour set just before @CLS@ stays in force after it. Ten bytes are the five cells of
  // "after".
  EXPECT_EQ(CanvasRow(c, 0).substr(0, 10), Cells("after", 0x4E));

  // Cutting the text before the clear lets the rows it would wipe be checked.
  const std::string before = text.substr(0, text.find("@X4E"));
  const auto first = Load("menu.pcb", ToBytes(before));
  const Canvas& d = first.canvas;
  // 13 + 12 cells of text, then two untouched ones: the last colour does not run on to the row's
  // end.
  EXPECT_EQ(CanvasRow(d, 0).substr(0, 2 * 27),
            Cells("white on blue", 0x1F) + Cells("blink yellow", 0x8E) + Blanks(2, 7));
  // Column 10, then the unknown macro and broken codes as they stand, then ANSI honoured.
  EXPECT_EQ(CanvasRow(d, 1).substr(0, 2 * 9), Blanks(9, 7));
  // @POS:10@ counts from 1, so the text starts at x = 9, byte 18. It takes 19 cells, with the
  // lower-case @x1F kept as text, then four in bright red.
  EXPECT_EQ(CanvasRow(d, 1).substr(18, 2 * 23),
            Cells("ten@BEEP@ @Xzz @x1F", 7) + Cells("ansi", 0x0C));
}

TEST(LoadPcBoard, TheBytesSayPcBoardWhenTheNameDoesNot) {
  // The name has no extension, so the @X1F code alone makes the difference from plain words, which
  // count as ANSI.
  EXPECT_EQ(formats::KindOf("MENU", ToBytes("hello @X1Fthere")), ArtKind::kPcBoard);
  EXPECT_EQ(Load("MENU", ToBytes("@X1Fx")).canvas.Attr(0, 0), 0x1F);
}

struct KindCase {
  const char* name;
  // A std::string, since some samples hold zero bytes and need their length kept.
  std::string bytes;
  ArtKind kind;
};

TEST(LoadKinds, NameThenBytes) {
  RecordFields bin;
  bin.data_type = 5;
  bin.file_type = 80;
  RecordFields gif;
  gif.data_type = 2;
  const Bytes bin_record = Record(bin), gif_record = Record(gif);
  // A known extension decides first, in either case. Otherwise a signature or a SAUCE record does:
  // data type 5 gives BIN and 2 gives kOther. Plain words with neither fall to ANSI.
  const KindCase cases[] = {
      {"a.ANS", "x", ArtKind::kAnsi},
      {"dir/b.Ice", "x", ArtKind::kAnsi},
      {"c.drk", "x", ArtKind::kAnsi},
      {"d.cia", "x", ArtKind::kAnsi},
      {"FILE_ID.DIZ", "x", ArtKind::kText},
      {"e.nfo", "x", ArtKind::kText},
      {"f.BIN", "x", ArtKind::kBin},
      {"g.xb", "x", ArtKind::kXBin},
      {"h.pcb", "x", ArtKind::kPcBoard},
      {"noext", std::string("XBIN\x1A\x01\x00\x01\x00\x10\x00", 11), ArtKind::kXBin},
      {"noext", "\x89PNG\r\n", ArtKind::kOther},
      {"pack.zip", "whatever", ArtKind::kOther},
      {"unknown.dat", "PK\x03\x04", ArtKind::kOther},
      {"prog.exe", "MZ", ArtKind::kOther},
      {"unknown.dat", std::string(bin_record.begin(), bin_record.end()), ArtKind::kBin},
      {"unknown.dat", std::string(gif_record.begin(), gif_record.end()), ArtKind::kOther},
      {"unknown.dat", "plain words", ArtKind::kAnsi},
      {"a.ans", "\x89PNG", ArtKind::kAnsi},  // the name wins
  };
  for (const KindCase& c : cases)
    EXPECT_EQ(formats::KindOf(c.name, ToBytes(c.bytes)), c.kind) << c.name << " " << c.bytes;
}

TEST(LoadKinds, OtherFilesNameTheirTypeAndSizeAndHaveNoCells) {
  Bytes png = ToBytes("\x89PNG\r\n\x1a\n");
  // Padded to a known length, so that the size in the message can be checked.
  png.resize(300, 0);
  const auto loaded = Load("logo.png", png);
  EXPECT_EQ(loaded.kind, ArtKind::kOther);
  EXPECT_EQ(loaded.canvas.height, 0);
  EXPECT_TRUE(loaded.canvas.cells.empty());
  EXPECT_NE(loaded.error.find("PNG image"), std::string::npos) << loaded.error;
  EXPECT_NE(loaded.error.find("300 bytes"), std::string::npos) << loaded.error;
}

TEST(LoadFlags, IceFromOptionsElseSauceAndLetterSpacingFromSauce) {
  struct Case {
    std::optional<std::uint8_t> flags;
    std::optional<bool> option;
    bool ice;
    int spacing;
  };
  // Bit 0 is iCE and the two bits above it choose the letter spacing: 0x04 holds 2 there, for 9
  // pixels, while 0x03 holds 1, for 8, with iCE on. With no record the spacing is 8.
  const Case cases[] = {{std::nullopt, std::nullopt, false, 8},
                        {0x01, std::nullopt, true, 8},
                        {0x01, false, false, 8},
                        {0x00, true, true, 8},
                        {0x04, std::nullopt, false, 9},
                        {0x03, std::nullopt, true, 8}};
  for (const Case& c : cases) {
    Bytes file = ToBytes("art");
    // This asks whether a value is present, not whether it is nonzero, so flags of 0x00 still get
    // a record.
    if (c.flags) {
      RecordFields f;
      f.flags = *c.flags;
      file = Concat({file, Record(f)});
    }
    const auto loaded = Load("a.ans", file, WithIce(c.option));
    EXPECT_EQ(loaded.canvas.ice, c.ice);
    EXPECT_EQ(loaded.canvas.letter_spacing, c.spacing);
  }
}

}  // namespace
