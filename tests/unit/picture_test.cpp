// The picture buffer: placement, padding, wrapping, erasing and attributes.
#include <gtest/gtest.h>

#include "picture_fixture.h"

namespace {

TEST(Picture, StartsAndClearsToTwoEmptyRowsWithTheCursorHome) {
  FreshPicture f;
  TPicture& p = f.picture;
  EXPECT_EQ(p.Lines().Count(), 2);
  EXPECT_EQ(AllRows(p), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(p.CurX(), 1);
  EXPECT_EQ(p.CurY(), 1);
  EXPECT_EQ(p.TextAttr, 7);
  EXPECT_EQ(p.FillAttr, 7);
  EXPECT_EQ(p.WinMin(), 0x0000);
  EXPECT_EQ(p.WinMax(), 0x184F);

  // Clearing homes the cursor and leaves TextAttr alone, while FillAttr takes over TextAttr's
  // value, here going from 7 to 0x1E.
  p.PlaceCursor(10, 30);
  p.WriteText(ByteString("abc"));
  p.TextAttr = 0x1E;
  p.ClearPicture();
  EXPECT_EQ(AllRows(p), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(p.CurX(), 1);
  EXPECT_EQ(p.CurY(), 1);
  EXPECT_EQ(p.FillAttr, 0x1E);
  EXPECT_EQ(p.TextAttr, 0x1E);
}

// Coordinates below 1 become 1 and a column above 80 becomes 80, while rows as far down as 1000
// are created. In these cases the list ends one row past the cursor's row and has at least two
// rows, so row 7 gives 8. The cursor's own row is padded up to the cell before the cursor: column
// 10 needs 9 blanks.
TEST(Picture, PlaceCursorClampsCreatesRowsAndPads) {
  struct Case {
    int x, y;
    int cur_x, cur_y;
    int rows;
    std::size_t padded;  // blank cells in the cursor's row
  };
  const Case cases[] = {
      {0, 0, 1, 1, 2, 0},   {-5, -7, 1, 1, 2, 0},  {200, 7, 80, 7, 8, 79},
      {10, 3, 10, 3, 4, 9}, {80, 1, 80, 1, 2, 79}, {1, 1000, 1, 1000, 1001, 0},
  };
  for (const Case& c : cases) {
    FreshPicture f;
    TPicture& p = f.picture;
    p.FillAttr = 0x00;  // blanks carry the fill attribute even when it is 0
    p.PlaceCursor(static_cast<profile::Int>(c.x), static_cast<profile::Int>(c.y));
    SCOPED_TRACE(testing::Message() << "PlaceCursor(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(p.CurX(), c.cur_x);
    EXPECT_EQ(p.CurY(), c.cur_y);
    EXPECT_EQ(p.Lines().Count(), c.rows);
    EXPECT_EQ(RowText(p, c.cur_y), Blanks(c.padded, 0x00));
    for (int r = 1; r <= c.rows; ++r)
      if (r != c.cur_y) {
        EXPECT_EQ(RowText(p, r), "") << "row " << r;
      }
  }
}

// Padding adds just what is missing: column 15 needs 14 cells, the text supplies 10, so four
// blanks in the fill attribute follow. The existing cells keep attribute 7.
TEST(Picture, PlaceCursorNeverShortensARow) {
  FreshPicture f;
  TPicture& p = f.picture;
  p.WriteText(ByteString("0123456789"));
  p.FillAttr = 0x40;
  p.PlaceCursor(3, 1);
  EXPECT_EQ(RowText(p, 1), Cells("0123456789", 7));
  p.PlaceCursor(15, 1);
  EXPECT_EQ(RowText(p, 1), Cells("0123456789", 7) + Blanks(4, 0x40));
  EXPECT_EQ(p.Lines().Count(), 2);
}

// The wrap comes as soon as column 80 is filled, not when the next character arrives, so 80
// characters already leave the cursor at column 1 of row 2.
TEST(Picture, WritingPutsCellsAtTheCursorAndWrapsAtColumn80) {
  FreshPicture f;
  TPicture& p = f.picture;
  const std::string eighty(80, '#');
  p.WriteText(ByteString(eighty));
  EXPECT_EQ(RowText(p, 1), Cells(eighty, 7));
  EXPECT_EQ(p.CurX(), 1);
  EXPECT_EQ(p.CurY(), 2);
  EXPECT_EQ(p.Lines().Count(), 3);

  // Overwriting column 80 of a full row keeps 80 cells and wraps again.
  p.PlaceCursor(80, 1);
  p.TextAttr = 0x1E;
  p.WriteText(ByteString("!"));
  EXPECT_EQ(RowText(p, 1), Cells(std::string(79, '#'), 7) + Cells("!", 0x1E));
  EXPECT_EQ(p.CurX(), 1);
  EXPECT_EQ(p.CurY(), 2);
  // A wrap above the last row still appends a row at the bottom.
  EXPECT_EQ(p.Lines().Count(), 4);

  // Writing inside a longer row replaces just that cell.
  p.PlaceCursor(5, 1);
  p.WriteText(ByteString("x"));
  // A cell takes two bytes, so column 5 starts at byte (5 - 1) * 2 = 8 and a full row measures
  // 160.
  EXPECT_EQ(RowText(p, 1).substr(8, 2), Cells("x", 0x1E));
  EXPECT_EQ(RowText(p, 1).size(), 160u);
  EXPECT_EQ(p.CurX(), 6);
}

// The gap before the cursor takes FillAttr, the written cells TextAttr. Two wraps raise the row
// count from 2 to 4.
TEST(Picture, ALongTextFillsRowAfterRowPaddingTheFirst) {
  FreshPicture f;
  TPicture& p = f.picture;
  p.FillAttr = 0x10;
  p.PlaceCursor(75, 1);
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('A' + i % 26);
  p.WriteText(ByteString(text));
  // 6 characters reach column 80, the next 80 fill row 2, the last 14 start row 3.
  EXPECT_EQ(RowText(p, 1), Blanks(74, 0x10) + Cells(text.substr(0, 6), 7));
  EXPECT_EQ(RowText(p, 2), Cells(text.substr(6, 80), 7));
  EXPECT_EQ(RowText(p, 3), Cells(text.substr(86), 7));
  EXPECT_EQ(p.CurX(), 15);
  EXPECT_EQ(p.CurY(), 3);
  EXPECT_EQ(p.Lines().Count(), 4);
}

TEST(Picture, LineBreakGoesToColumn1OfTheNextRowAndKeepsItsCells) {
  FreshPicture f;
  TPicture& p = f.picture;
  p.PlaceCursor(1, 2);
  p.WriteText(ByteString("below"));
  p.PlaceCursor(30, 1);
  p.LineBreak();
  EXPECT_EQ(p.CurX(), 1);
  EXPECT_EQ(p.CurY(), 2);
  EXPECT_EQ(RowText(p, 2), Cells("below", 7));
  EXPECT_EQ(p.Lines().Count(), 3);
}

// The cut includes the cursor's own cell, so at column 5 the first four cells remain.
TEST(Picture, EraseToLineEndCutsAtTheCursor) {
  FreshPicture f;
  TPicture& p = f.picture;
  p.WriteText(ByteString("0123456789"));
  p.PlaceCursor(5, 1);
  p.EraseToLineEnd();
  EXPECT_EQ(RowText(p, 1), Cells("0123", 7));
  EXPECT_EQ(p.CurX(), 5);
  p.PlaceCursor(20, 1);  // past the row's end: nothing to cut
  // Moving to column 20 has already padded the row to 19 cells, so a cut would begin just past its
  // end.
  const std::string padded = RowText(p, 1);
  p.EraseToLineEnd();
  EXPECT_EQ(RowText(p, 1), padded);
  p.PlaceCursor(1, 1);
  p.EraseToLineEnd();
  // Cutting at column 1 leaves the row null. Lines() counts from 0, so At(0) is row 1.
  EXPECT_TRUE(p.Lines().At(0).IsNull());
}

// The expected bytes follow one layout: bits 0 to 3 foreground, with bit 3 as intensity, bits 4 to
// 6 background, bit 7 blink. SetForeground takes blink from bit 4 of its argument, so 20 (16 + 4)
// on 0x17 gives 0x80 + 0x10 + 0x04 = 0x94, while 9 clears blink. SetBackground keeps the low three
// bits, turning 14 into 6. ReverseVideo swaps the two three-bit colours and drops intensity, which
// is why a second call gives 0x16 and not 0x1E.
TEST(Picture, AttributeOperations) {
  struct Case {
    const char* what;
    std::uint8_t before;
    void (*op)(TPicture&);
    std::uint8_t after;
  };
  const Case cases[] = {
      {"SetForeground(20)", 0x17, [](TPicture& p) { p.SetForeground(20); }, 0x94},
      {"SetForeground(9)", 0x97, [](TPicture& p) { p.SetForeground(9); }, 0x19},
      {"SetForeground(255)", 0x20, [](TPicture& p) { p.SetForeground(255); }, 0xAF},
      {"SetBackground(14)", 0x8F, [](TPicture& p) { p.SetBackground(14); }, 0xEF},
      {"SetBackground(0)", 0xFF, [](TPicture& p) { p.SetBackground(0); }, 0x8F},
      {"LowIntensity", 0xFF, [](TPicture& p) { p.LowIntensity(); }, 0xF7},
      {"HighIntensity", 0x10, [](TPicture& p) { p.HighIntensity(); }, 0x18},
      {"ReverseVideo", 0x1E, [](TPicture& p) { p.ReverseVideo(); }, 0x61},
      {"ReverseVideo twice", 0x1E,
       [](TPicture& p) {
         p.ReverseVideo();
         p.ReverseVideo();
       },
       0x16},
      {"ReverseVideo keeps blink", 0xC2, [](TPicture& p) { p.ReverseVideo(); }, 0xA4},
  };
  for (const Case& c : cases) {
    FreshPicture f;
    f.picture.TextAttr = c.before;
    c.op(f.picture);
    EXPECT_EQ(f.picture.TextAttr, c.after) << c.what;
    EXPECT_EQ(f.picture.FillAttr, 7) << c.what;
  }
}

TEST(Picture, PutCellsPairsEachCharacterWithTheAttribute) {
  std::uint8_t cells[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PutCells(cells, ByteString("ab"), 0x4F);
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it. The four bytes behind the two cells must stay as they were.
  EXPECT_EQ(std::string(cells, cells + 8), std::string("a\x4F"
                                                       "b\x4F\x05\x06\x07\x08",
                                                       8));
  PutCells(cells, ByteString(), 0x00);
  EXPECT_EQ(cells[0], 'a');
  PutCells(std::span<std::uint8_t>(cells, 3), ByteString("xyz"), 0x01);  // room for one cell
  EXPECT_EQ(std::string(cells, cells + 4), std::string("x\x01"
                                                       "b\x4F",
                                                       4));
}

}  // namespace
