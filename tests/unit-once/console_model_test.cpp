// The screen model: what each console operation does to the cells and the cursor.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/recording_sink.h"

namespace console {
namespace {

// Drives a Console over a recording back end and checks what each operation leaves in the cells,
// the cursor and the attribute. A test usually places the cursor with ConsoleGoto, sets the colour
// by assigning through ConsoleAttr, writes, and reads the result back with CellAt or RowText.
// Columns and rows count from 1, with column before row in calls. The table-driven tests build a
// new Screen for each case, so no cursor or attribute carries over. Most checks look at the model
// alone; the last two tests also search the bytes sent to the back end.
struct Screen {
  // Must stay declared before con: members are built in declaration order and con is built from
  // this one, and they are destroyed in reverse.
  RecordingSink backend;
  Console con{backend, 80, 25};
};

// Row r as characters, trailing blanks left off.
std::string RowText(const Console& con, int row) {
  std::string s;
  for (int c = 1; c <= con.Width(); ++c) s += static_cast<char>(con.CellAt(c, row).ch);
  // On an all-blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole
  // string is erased and the result is empty.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(ConsoleModel, StartsBlankInLightGreyWithTheCursorWhereAsked) {
  RecordingSink backend;
  Console con(backend, 80, 25, 7, 12);
  EXPECT_EQ(con.ConsoleAttr(), 0x07);
  EXPECT_EQ(con.ConsoleCol(), 7);
  EXPECT_EQ(con.ConsoleRow(), 12);
  EXPECT_TRUE(con.CursorVisible());
  EXPECT_EQ(con.CellAt(80, 25), (Cell{0x20, 0x07}));
  Rect w = con.ConsoleWindow();
  EXPECT_EQ(w.left, 1);
  EXPECT_EQ(w.top, 1);
  EXPECT_EQ(w.right, 80);
  EXPECT_EQ(w.bottom, 25);

  // A start position off the window is brought into it.
  Console off(backend, 80, 25, 120, 40);
  EXPECT_EQ(off.ConsoleCol(), 80);
  EXPECT_EQ(off.ConsoleRow(), 25);
}

TEST(ConsoleModel, GotoIgnoresZeroAndTargetsBeyondTheEdges) {
  struct Case {
    int col, row;
    bool moves;
  } cases[] = {
      {1, 1, true},   {80, 25, true}, {0, 5, false},     {5, 0, false},
      {81, 5, false}, {5, 26, false}, {255, 255, false},
  };
  for (const Case& c : cases) {
    Screen s;
    // The start differs from the targets so that a refused move shows. For {5, 26} the column must
    // stay 10: a valid column is not applied when the row is off the window.
    s.con.ConsoleGoto(10, 5);
    s.con.ConsoleGoto(static_cast<std::uint8_t>(c.col), static_cast<std::uint8_t>(c.row));
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    EXPECT_EQ(s.con.ConsoleCol(), c.moves ? c.col : 10);
    EXPECT_EQ(s.con.ConsoleRow(), c.moves ? c.row : 5);
  }
}

TEST(ConsoleModel, ClearBlanksTheWindowInTheAttributeAndHomes) {
  Screen s;
  s.con.ConsoleGoto(40, 20);
  s.con.ConsoleWrite("picture");
  s.con.ConsoleAttr() = 0x1F;
  s.con.ConsoleClear();
  EXPECT_EQ(s.con.ConsoleCol(), 1);
  EXPECT_EQ(s.con.ConsoleRow(), 1);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(s.con.CellAt(c, r), (Cell{0x20, 0x1F})) << c << "," << r;
}

TEST(ConsoleModel, ClearEolBlanksFromTheCursorToTheRightEdge) {
  Screen s;
  s.con.ConsoleGoto(1, 3);
  // Eighty glyphs from column 1 fill the row and wrap the cursor to (1, 4), so the next step has
  // to bring it back to row 3.
  s.con.ConsoleWrite(std::string(80, 'x'));
  s.con.ConsoleGoto(10, 3);
  s.con.ConsoleAttr() = 0x40;
  s.con.ConsoleClearEol();
  EXPECT_EQ(s.con.ConsoleCol(), 10);
  EXPECT_EQ(s.con.ConsoleRow(), 3);
  EXPECT_EQ(RowText(s.con, 3), std::string(9, 'x'));
  EXPECT_EQ(s.con.CellAt(9, 3), (Cell{'x', 0x07}));
  EXPECT_EQ(s.con.CellAt(10, 3), (Cell{0x20, 0x40}));
  EXPECT_EQ(s.con.CellAt(80, 3), (Cell{0x20, 0x40}));
  EXPECT_EQ(s.con.CellAt(1, 4), (Cell{0x20, 0x07}));

  // In the right column only that cell goes.
  s.con.ConsoleGoto(80, 3);
  s.con.ConsoleAttr() = 0x50;
  s.con.ConsoleClearEol();
  EXPECT_EQ(s.con.CellAt(79, 3), (Cell{0x20, 0x40}));
  EXPECT_EQ(s.con.CellAt(80, 3), (Cell{0x20, 0x50}));
}

// Teletype writes from a start position. Row 2 holds a marker so that a scroll shows: after one,
// the marker stands in row 1.
TEST(ConsoleModel, TeletypeWrite) {
  // end_col and end_row give the cursor after the write. In the last case 80 glyphs from (1, 5)
  // already wrap to (1, 6); CR stays there and LF goes on to (1, 7), leaving row 6 empty.
  struct Case {
    const char* name;
    int col, row;
    std::string_view bytes;
    int end_col, end_row;
    bool scrolls;
  } cases[] = {
      {"CR goes to the left column", 10, 5, "\r", 1, 5, false},
      {"LF goes down keeping the column", 10, 5, "\n", 10, 6, false},
      {"LF on the bottom row scrolls", 10, 25, "\n", 10, 25, true},
      {"BS goes left", 10, 5, "\b", 9, 5, false},
      {"BS stops in the left column", 1, 5, "\b", 1, 5, false},
      {"BEL does nothing to the screen", 10, 5, "\a", 10, 5, false},
      {"a glyph moves right", 10, 5, "A", 11, 5, false},
      {"the right column wraps at once", 80, 5, "A", 1, 6, false},
      {"the last cell of the bottom row scrolls at once", 80, 25, "A", 1, 25, true},
      {"the cell before it does not", 79, 25, "A", 80, 25, false},
      {"an 80-column line and CR LF leave an empty row", 1, 5,
       "0123456789012345678901234567890123456789012345678901234567890123456789012345678x\r\n", 1, 7,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.con.ConsoleGoto(1, 2);
    // The marker's attribute differs from the one used for the write under test, so the check also
    // shows that a scrolled row keeps its own colours while the new bottom row takes the current
    // ones.
    s.con.ConsoleAttr() = 0x1E;
    s.con.ConsoleWrite('M');
    s.con.ConsoleAttr() = 0x4F;
    s.con.ConsoleGoto(static_cast<std::uint8_t>(c.col), static_cast<std::uint8_t>(c.row));
    s.con.ConsoleWrite(c.bytes);
    EXPECT_EQ(s.con.ConsoleCol(), c.end_col);
    EXPECT_EQ(s.con.ConsoleRow(), c.end_row);
    EXPECT_EQ(s.con.CellAt(1, c.scrolls ? 1 : 2), (Cell{'M', 0x1E}));
    if (c.scrolls) {
      // The new bottom row is blanks in the attribute.
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(s.con.CellAt(col, 25), (Cell{0x20, 0x4F}));
    }
  }
}

TEST(ConsoleModel, GlyphsLandInTheAttributeWithControlCodesAsCharacters) {
  Screen s;
  s.con.ConsoleAttr() = 0x2A;
  s.con.ConsoleGoto(5, 5);
  // Built from a list of characters because a plain string literal would end at the leading zero
  // byte when converted to std::string.
  const std::string codes = {'\x00', '\x01', '\x1B', '\x7F', '\x0C', '\x09', '\xFF'};
  s.con.ConsoleWrite(codes);
  for (std::size_t i = 0; i < codes.size(); ++i)
    EXPECT_EQ(s.con.CellAt(5 + static_cast<int>(i), 5),
              (Cell{static_cast<std::uint8_t>(codes[i]), 0x2A}));
  // Seven codes from column 5 end at column 12, so each took exactly one cell, tab and form feed
  // included.
  EXPECT_EQ(s.con.ConsoleCol(), 12);
  // Text carries on over the wrap onto the next row.
  s.con.ConsoleGoto(79, 5);
  s.con.ConsoleWrite("abc");
  EXPECT_EQ(RowText(s.con, 6), "c");
  EXPECT_EQ(s.con.CellAt(80, 5).ch, 'b');
}

TEST(ConsoleModel, ScrollingMovesEveryRowUp) {
  Screen s;
  // Each text ends well before the right column, so filling row 25 does not scroll.
  for (int r = 1; r <= 25; ++r) {
    s.con.ConsoleGoto(1, static_cast<std::uint8_t>(r));
    s.con.ConsoleWrite("row" + std::to_string(r));
  }
  s.con.ConsoleGoto(1, 25);
  // Two line feeds on the bottom row scroll twice, so row r ends in row r - 2: row 3 in row 1, row
  // 25 in row 23.
  s.con.ConsoleWrite("\n\n");
  EXPECT_EQ(RowText(s.con, 1), "row3");
  EXPECT_EQ(RowText(s.con, 23), "row25");
  EXPECT_EQ(RowText(s.con, 24), "");
  EXPECT_EQ(RowText(s.con, 25), "");
}

TEST(ConsoleModel, SaveAndRestoreRectangle) {
  Screen s;
  s.con.ConsoleGoto(3, 2);
  s.con.ConsoleAttr() = 0x1F;
  s.con.ConsoleWrite("abcd");
  s.con.ConsoleGoto(3, 3);
  s.con.ConsoleWrite("efgh");
  // Both corners are inclusive: columns 3 to 6 by rows 2 to 3 make 8 cells, stored row by row, so
  // index 4 is the first cell of the second row.
  const Rect r{3, 2, 6, 3};
  std::vector<Cell> saved = s.con.ConsoleSaveRect(r);
  ASSERT_EQ(saved.size(), 8u);
  EXPECT_EQ(saved[4], (Cell{'e', 0x1F}));

  // Clearing in another attribute makes restored cells stand out from untouched ones; (7, 3), just
  // right of the rectangle, must keep 0x70.
  s.con.ConsoleAttr() = 0x70;
  s.con.ConsoleClear();
  s.con.ConsoleGoto(50, 20);
  s.con.ConsoleRestoreRect(r, saved);
  EXPECT_EQ(RowText(s.con, 2), "  abcd");
  EXPECT_EQ(RowText(s.con, 3), "  efgh");
  EXPECT_EQ(s.con.CellAt(6, 3), (Cell{'h', 0x1F}));
  EXPECT_EQ(s.con.CellAt(7, 3), (Cell{0x20, 0x70}));
  // Restoring moves neither the cursor nor the attribute.
  EXPECT_EQ(s.con.ConsoleCol(), 50);
  EXPECT_EQ(s.con.ConsoleRow(), 20);
  EXPECT_EQ(s.con.ConsoleAttr(), 0x70);
}

TEST(ConsoleModel, RectanglesReachingPastTheWindowAreSafe) {
  Screen s;
  s.con.ConsoleGoto(80, 25);
  s.con.ConsoleWrite('\x01');  // scrolls; the glyph ends in row 24
  // Four columns by three rows give 12 cells, though only columns 79 and 80 of rows 24 and 25
  // exist. Cells off the window still take their place in the block, so index 1 is (80, 24) and
  // index 2 is (81, 24).
  const Rect r{79, 24, 82, 26};
  std::vector<Cell> saved = s.con.ConsoleSaveRect(r);
  ASSERT_EQ(saved.size(), 12u);
  EXPECT_EQ(saved[1], (Cell{0x01, 0x07}));
  EXPECT_EQ(saved[2], Cell{});  // off the window

  s.con.ConsoleClear();
  s.con.ConsoleRestoreRect(r, saved);
  EXPECT_EQ(s.con.CellAt(80, 24), (Cell{0x01, 0x07}));
  // A block too short for its rectangle restores what it holds; an empty rectangle nothing.
  s.con.ConsoleRestoreRect(Rect{1, 1, 80, 25}, std::vector<Cell>(3, Cell{'z', 0x07}));
  EXPECT_EQ(RowText(s.con, 1), "zzz");
  // The right edge lies left of the left edge, which makes the rectangle empty.
  EXPECT_TRUE(s.con.ConsoleSaveRect(Rect{5, 5, 4, 5}).empty());
  EXPECT_EQ(s.con.CellAt(0, 1), Cell{});
  EXPECT_EQ(s.con.CellAt(81, 1), Cell{});
}

// Positions are not bytes: a terminal may be more than 255 cells wide or tall.
TEST(ConsoleModel, PositionsPast255) {
  RecordingSink backend;
  Console con(backend, 300, 280, 290, 270);
  EXPECT_EQ(con.ConsoleCol(), 290);
  EXPECT_EQ(con.ConsoleRow(), 270);
  // Cut down to a byte, 257 would become 1 and 279 would become 23, so a narrowed position would
  // put the glyph in the wrong cell.
  con.ConsoleGoto(257, 279);
  con.ConsoleWrite('x');
  EXPECT_EQ(con.CellAt(257, 279).ch, 'x');
  EXPECT_EQ(con.ConsoleCol(), 258);
  EXPECT_EQ(con.ConsoleRow(), 279);
  // The terminal's cursor sequence takes the row first, the reverse of ConsoleGoto's order.
  EXPECT_NE(backend.Bytes().find("\x1b[279;257H"), std::string::npos);
  con.ConsoleGoto(301, 1);  // off the window
  EXPECT_EQ(con.ConsoleCol(), 258);
}

TEST(ConsoleModel, HideCursor) {
  Screen s;
  s.con.ConsoleHideCursor();
  EXPECT_FALSE(s.con.CursorVisible());
  EXPECT_NE(s.backend.Bytes().find("\x1b[?25l"), std::string::npos);
}

}  // namespace
}  // namespace console
