// The control functions: cursor moves, erasing, renditions, the saved cursor, TAB and FF.
#include <gtest/gtest.h>

#include "picture_fixture.h"

namespace {

TEST(ControlFunctions, CursorMovesClampToThePage) {
  // Each case holds the start column and row, the sequence, then the expected column and row. A
  // missing or zero parameter counts as 1, so 0A from row 40 gives 39. Moves down stop at row 25
  // even from row 40, yet a move up from there just subtracts. A move right past column 80 lands
  // in column 1 of the same row: 78 + 5 gives 1, while 78 + 2 gives 80.
  const MoveCase cases[] = {
      {10, 5, "\x1b[H", 1, 1},     {10, 5, "\x1b[0;0H", 1, 1}, {1, 1, "\x1b[30;99H", 80, 25},
      {1, 1, "\x1b[5;10f", 10, 5}, {1, 1, "\x1b[;7H", 7, 1},   {1, 1, "\x1b[3H", 1, 3},
      {1, 1, "\x1b[3;4;5H", 4, 3}, {1, 40, "\x1b[B", 1, 25},   {1, 40, "\x1b[3A", 1, 37},
      {1, 40, "\x1b[0A", 1, 39},   {5, 10, "\x1b[100A", 5, 1}, {5, 3, "\x1b[2B", 5, 5},
      {5, 20, "\x1b[9B", 5, 25},   {78, 2, "\x1b[5C", 1, 2},   {78, 2, "\x1b[2C", 80, 2},
      {78, 2, "\x1b[C", 79, 2},    {10, 2, "\x1b[3D", 7, 2},   {10, 2, "\x1b[20D", 1, 2},
      {10, 2, "\x1b[D", 9, 2},     {10, 2, "\x1b[0D", 9, 2},
  };
  ExpectMoves(cases);
}

TEST(ControlFunctions, RelativeMovesCreateAndPadTheTargetRow) {
  FreshPicture f;
  f.picture.FillAttr = 0x30;
  // Five down and nine right lead from column 1, row 1 to column 10, row 6, so nine blanks in the
  // fill attribute stand before the cursor.
  Feed(f.picture, "\x1b[5B\x1b[9C");
  EXPECT_EQ(f.picture.Lines().Count(), 7);
  EXPECT_EQ(RowText(f.picture, 6), Blanks(9, 0x30));
  EXPECT_EQ(RowText(f.picture, 1), "");
}

TEST(ControlFunctions, SelectRenditionAppliesParametersLeftToRight) {
  struct Case {
    std::uint8_t before;
    const char* sequence;
    std::uint8_t after;
  };
  // Sequence colours have red as bit 0 and blue as bit 2, the attribute the reverse, so 43 sets
  // background 6. Reverse swaps the two colours and drops the bright bit: 1E becomes 61, then 16.
  // An empty parameter resets like 0, but one after a last semicolon does nothing, so 1; keeps 0F.
  const Case cases[] = {
      {0x9E, "\x1b[m", 0x07},      {0x9E, "\x1b[0m", 0x07},
      {0x9E, "\x1b[;m", 0x07},     {0x07, "\x1b[1;33;44m", 0x1E},
      {0x07, "\x1b[43m", 0x67},    {0x07, "\x1b[47m", 0x77},
      {0x1E, "\x1b[7m", 0x61},     {0x1E, "\x1b[7;7m", 0x16},
      {0x07, "\x1b[1;31m", 0x0C},  {0x07, "\x1b[31;0m", 0x07},
      {0x1E, "\x1b[;1m", 0x0F},    {0x07, "\x1b[5m", 0x87},
      {0x1E, "\x1b[30;40m", 0x08}, {0x0C, "\x1b[37m", 0x0F},
      {0x07, "\x1b[36;45m", 0x53}, {0x9E, "\x1b[2;22;25;27;38;39;48;49;8;50m", 0x9E},
      {0x07, "\x1b[1;m", 0x0F},
  };
  for (const Case& c : cases) {
    FreshPicture f;
    f.picture.TextAttr = c.before;
    Feed(f.picture, c.sequence);
    EXPECT_EQ(f.picture.TextAttr, c.after) << testing::PrintToString(c.sequence);
    // A rendition alone leaves the fill as it was; erasing the display is what copies the
    // attribute into it.
    EXPECT_EQ(f.picture.FillAttr, 7);
  }
}

TEST(ControlFunctions, EraseDisplayDropsEverythingAndTakesTheAttributeAsFill) {
  for (const char* erase : {"\x1b[J", "\x1b[0J", "\x1b[1J", "\x1b[2J", "\f"}) {
    FreshPicture f;
    Feed(f.picture, "abc\x1b[5;9Hdef\x1b[44m");
    Feed(f.picture, erase);
    Feed(f.picture, "x");
    SCOPED_TRACE(testing::PrintToString(erase));
    EXPECT_EQ(AllRows(f.picture), (std::vector<std::string>{Cells("x", 0x17), ""}));
    EXPECT_EQ(f.picture.FillAttr, 0x17);
    EXPECT_EQ(f.picture.CurX(), 2);
    EXPECT_EQ(f.state.SeqState, 0);
  }
}

TEST(ControlFunctions, EraseLineCutsFromTheCursorWhateverTheParameter) {
  for (const char* erase : {"\x1b[K", "\x1b[0K", "\x1b[1K", "\x1b[2K"}) {
    FreshPicture f;
    // Ten characters leave the cursor in column 11; five back make it 6, so five cells stay.
    Feed(f.picture, "0123456789\x1b[5D");
    Feed(f.picture, erase);
    EXPECT_EQ(RowText(f.picture, 1), Cells("01234", 7)) << testing::PrintToString(erase);
    EXPECT_EQ(f.picture.CurX(), 6);
  }
}

TEST(ControlFunctions, SavedCursorBelongsToTheProgramAndKeepsItsRowModulo256) {
  TParserState state;
  {
    TPicture before_any_save(state);
    before_any_save.PlaceCursor(30, 9);
    Feed(before_any_save, "\x1b[u");
    EXPECT_EQ(before_any_save.CurX(), 1);
    EXPECT_EQ(before_any_save.CurY(), 1);

    // Row 300 is saved as 300 - 256 = 44.
    before_any_save.PlaceCursor(12, 300);
    Feed(before_any_save, "\x1b[s\x1b[H\x1b[2J");
  }
  EXPECT_EQ(state.SavedX, 12);
  EXPECT_EQ(state.SavedY, 44);
  // Another picture restores what the first one saved; clearing does not forget it.
  TPicture other(state);
  Feed(other, "\x1b[u");
  EXPECT_EQ(other.CurX(), 12);
  EXPECT_EQ(other.CurY(), 44);
  EXPECT_EQ(RowText(other, 44), Blanks(11, 7));
}

TEST(ControlFunctions, TabGoesToTheNextStopOfEight) {
  struct Case {
    int from, to;
  };
  // Stops are the multiples of 8, not the columns after them; a cursor on a stop moves to the
  // next, and column 80 stays.
  const Case cases[] = {{1, 8}, {7, 8}, {8, 16}, {15, 16}, {71, 72}, {72, 80}, {79, 80}, {80, 80}};
  for (const Case& c : cases) {
    FreshPicture f;
    f.picture.PlaceCursor(static_cast<profile::Int>(c.from), 2);
    Feed(f.picture, "\t");
    EXPECT_EQ(f.picture.CurX(), c.to) << "from " << c.from;
    EXPECT_EQ(f.picture.CurY(), 2);
    EXPECT_EQ(RowText(f.picture, 2), Blanks(static_cast<std::size_t>(c.to - 1), 7));
  }
  // A longer row keeps its cells.
  FreshPicture f;
  Feed(f.picture, "0123456789\x1b[H\t");
  EXPECT_EQ(RowText(f.picture, 1), Cells("0123456789", 7));
  EXPECT_EQ(f.picture.CurX(), 8);
}

}  // namespace
