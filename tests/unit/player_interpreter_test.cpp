#include <gtest/gtest.h>

#include <string>

#include "player_fixture.h"

namespace {

// Positions are column first, but H and f take the row first, so 5;12 ends at {12, 5}. A missing
// or zero parameter counts as 1 for H, f and A, which is why 2^32, wrapped to 0, still moves up
// one row. Moving right past column 80 returns to column 1, while 70 + 10 lands on 80 and stays.
TEST(PlayerInterpreterTest, CursorMovesStopAtTheArtsEdges) {
  const MoveCase cases[] = {
      {{10, 10}, "\x1b[50;99H", {80, 25}},
      {{10, 10}, "\x1b[H", {1, 1}},
      {{10, 10}, "\x1b[0;0f", {1, 1}},
      {{10, 10}, "\x1b[5;12f", {12, 5}},
      {{10, 10}, "\x1b[12H", {1, 12}},
      {{10, 10}, "\x1b[;7H", {7, 1}},
      {{5, 5}, "\x1b[A", {5, 4}},
      {{5, 5}, "\x1b[0A", {5, 4}},
      {{5, 1}, "\x1b[A", {5, 1}},
      {{5, 5}, "\x1b[9A", {5, 1}},
      {{5, 5}, "\x1b[B", {5, 6}},
      {{5, 5}, "\x1b[30B", {5, 25}},
      {{5, 25}, "\x1b[B", {5, 25}},
      {{79, 3}, "\x1b[3C", {1, 3}},  // past column 80: column 1, same row
      {{70, 3}, "\x1b[3C", {73, 3}},
      {{70, 3}, "\x1b[10C", {80, 3}},
      {{80, 3}, "\x1b[C", {1, 3}},
      {{3, 3}, "\x1b[5D", {1, 3}},
      {{3, 3}, "\x1b[D", {2, 3}},
      {{10, 5}, "\x1b[u", {10, 5}},  // nothing saved yet: 0, 0 is ignored
      {{10, 5}, "\x1b[s\x1b[20;30H\x1b[u", {10, 5}},
      {{10, 5}, "\x1b[s\x1b[2;2H\x1b[s\x1b[9;9H\x1b[u", {2, 2}},
      {{10, 5}, "\x1b[2J", {1, 1}},
      {{10, 5}, "\x1b[0J", {1, 1}},
      {{10, 5}, "\x1b[K", {10, 5}},
      {{10, 5}, "\x0c", {1, 1}},
      // Tab steps to the next multiple of 8; beyond the window the cursor stays.
      {{1, 2}, "\t", {8, 2}},
      {{7, 2}, "\t", {8, 2}},
      {{8, 2}, "\t", {16, 2}},
      {{72, 2}, "\t", {80, 2}},
      {{79, 2}, "\t", {80, 2}},
      {{80, 2}, "\t", {80, 2}},
      // Parameters beyond nine digits wrap instead of overflowing: 2^32 + 1 is 1.
      {{5, 5}, "\x1b[4294967297C", {6, 5}},
      {{5, 5}, "\x1b[4294967296A", {5, 4}},
  };
  CheckMoves(cases);
}

// The art keeps 80 columns and 25 rows even on a screen of 100 by 40. Moves down and right are
// held to those limits, so column 90 goes to 1, while tab and line feed look at the window
// instead.
TEST(PlayerInterpreterTest, RowsBelow25OfATallScreenAreOutsideTheArt) {
  const MoveCase cases[] = {
      {{5, 40}, "\x1b[B", {5, 25}},  // down moves the cursor up to the art's last row
      {{5, 40}, "\x1b[A", {5, 39}}, {{5, 5}, "\x1b[50;99H", {80, 25}}, {{90, 5}, "\x1b[C", {1, 5}},
      {{80, 5}, "\t", {88, 5}},  // the window is wide enough for the target
      {{5, 30}, "\n", {5, 31}},  // line ends scroll only at the window's bottom
      {{5, 40}, "\n", {5, 40}},
  };
  CheckMoves(cases, 100, 40);
}

// zoetrope moves down in the column; the companions' new-line reading starts the next line, as a
// terminal with onlcr shows `cat` of the file. CR LF stays one line break, and FF still clears.
TEST(PlayerInterpreterTest, LineFeedsAsZoetropeAndAsATerminalWithOnlcr) {
  struct Case {
    player::LineFeed line_feed;
    std::string bytes;
    std::string rows[4];
    Cursor end;
  } cases[] = {
      {player::LineFeed::kDown, "AB\nCD", {"AB", "  CD", "", ""}, {5, 2}},
      {player::LineFeed::kNewLine, "AB\nCD", {"AB", "CD", "", ""}, {3, 2}},
      {player::LineFeed::kNewLine, "A\n\nB\n", {"A", "", "B", ""}, {1, 4}},
      {player::LineFeed::kNewLine, "A\r\nB\r\n", {"A", "B", "", ""}, {1, 3}},
      {player::LineFeed::kNewLine, "A\rB\n", {"B", "", "", ""}, {1, 2}},
      {player::LineFeed::kNewLine, "A\nB\x0c\nC", {"", "C", "", ""}, {2, 2}},
  };
  for (const Case& c : cases) {
    PlayerOnScreen p(80, 25, 1, 1, c.line_feed);
    p.Play(c.bytes);
    for (int row = 1; row <= 4; ++row)
      EXPECT_EQ(p.Row(row), c.rows[row - 1]) << testing::PrintToString(c.bytes) << " row " << row;
    EXPECT_EQ(CursorOf(p.console), c.end) << testing::PrintToString(c.bytes);
  }
}

// The byte that breaks a sequence is lost with it, and what follows is read as plain text. That
// holds for a second ESC too: it opens no new sequence, so the [2J behind it is printed.
TEST(PlayerInterpreterTest, BrokenOffSequencesAreDroppedAndTheRestWritten) {
  struct Case {
    std::string bytes;
    std::string row1;
    Cursor end;
  } cases[] = {
      {"\x1b[?7h", "7h", {3, 1}}, {"\x1b\x1b[2J", "[2J", {4, 1}}, {"\x1bxA", "A", {2, 1}},
      {"\x1b[3 C", "C", {2, 1}},  {"\x1b[5X", "", {1, 1}},        {"\x1b[\x1b[5C", "[5C", {4, 1}},
      {"\x1b[12;", "", {1, 1}},  // the file may end inside a sequence
  };
  for (const Case& c : cases) {
    PlayerOnScreen p;
    p.Play(c.bytes);
    EXPECT_EQ(p.Row(1), c.row1) << testing::PrintToString(c.bytes);
    EXPECT_EQ(CursorOf(p.console), c.end) << testing::PrintToString(c.bytes);
  }
}

// State 0 is plain text, 1 follows an ESC and 2 collects parameters; breaking off returns to 0 and
// empties the parameter text.
TEST(PlayerInterpreterTest, StateFollowsTheSequence) {
  PlayerOnScreen p;
  p.Play("\x1b");
  EXPECT_EQ(p.interpreter.PlayState(), 1);
  p.Play("[12;3");
  EXPECT_EQ(p.interpreter.PlayState(), 2);
  EXPECT_EQ(p.interpreter.PlayParams().str(), "12;3");
  p.Play("?");
  EXPECT_EQ(p.interpreter.PlayState(), 0);
  EXPECT_TRUE(p.interpreter.PlayParams().empty());
  p.Play("\x1b[4;9H\x1b[s");
  EXPECT_EQ(p.interpreter.SavedCol(), 9);
  EXPECT_EQ(p.interpreter.SavedRow(), 4);
}

TEST(PlayerInterpreterTest, ParameterTextKeeps255Characters) {
  // The kept 255 characters read 10; the digits after them are dropped, the final still acts.
  PlayerOnScreen p(80, 25, 5, 5);
  p.Play("\x1b[" + std::string(253, '0') + "10" + "99999" + "C");
  EXPECT_EQ(CursorOf(p.console), (Cursor{15, 5}));
  EXPECT_EQ(p.interpreter.PlayState(), 0);

  // The empty parameters count as zeros and reset the attribute to 0x07, then the kept 1 adds
  // intensity: 0x0F.
  p.Play("\x1b[" + std::string(254, ';') + "1" + "4m");  // the 1 is kept, the 4 dropped
  EXPECT_EQ(p.console.ConsoleAttr(), 0x0F);
}

// Parameters act from left to right: in 0;1;31 the attribute goes to 0x07, 0x0F and then 0x0C. The
// sequences number red as 1 and blue as 4, the attribute byte the other way round, so 31 stores 4
// and 34 stores 1.
TEST(PlayerInterpreterTest, SelectGraphicRendition) {
  struct Case {
    std::uint8_t before;
    std::string bytes;
    std::uint8_t after;
  } cases[] = {
      {0x1F, "\x1b[0;1;31m", 0x0C},
      {0xF0, "\x1b[0;1;31m", 0x0C},
      {0x1F, "\x1b[7m", 0x71},
      {0x9F, "\x1b[7m", 0xF1},  // blink stays, intensity goes
      {0x1F, "\x1b[7;7m", 0x17},
      {0x0E, "\x1b[44m", 0x1E},
      {0x70, "\x1b[1;m", 0x78},  // the trailing ";" leaves nothing to take
      {0x70, "\x1b[;1m", 0x0F},  // the leading one is a 0
      {0x5A, "\x1b[m", 0x07},
      {0x9F, "\x1b[0m", 0x07},
      {0x07, "\x1b[5m", 0x87},
      {0x0F, "\x1b[30m", 0x08},
      {0x8C, "\x1b[47m", 0xFC},
      {0x07, "\x1b[31;32m", 0x02},
      {0x07, "\x1b[33;45m", 0x56},
      {0x07, "\x1b[34;46;36;41m", 0x43},
      {0x1E, "\x1b[2;38;48;100;39;49;29m", 0x1E},  // unknown values change nothing
  };
  for (const Case& c : cases) {
    PlayerOnScreen p;
    p.console.ConsoleAttr() = c.before;
    p.Play(c.bytes);
    EXPECT_EQ(p.console.ConsoleAttr(), c.after)
        << std::hex << int{c.before} << " " << testing::PrintToString(c.bytes);
  }
}

TEST(PlayerInterpreterTest, WritesAndErasesInTheCurrentAttribute) {
  PlayerOnScreen p;
  // Erasing uses the attribute in force at that moment, not the one the cells had: AB goes out in
  // 0x0C, yet row 1 ends as blanks in 0x1C.
  p.Play("\x1b[1;31mAB\x1b[44m\x1b[2;1HC\x1b[1;1H\x1b[K");
  EXPECT_EQ(p.console.CellAt(1, 2), (console::Cell{'C', 0x1C}));
  for (int col : {1, 40, 80}) EXPECT_EQ(p.console.CellAt(col, 1), (console::Cell{' ', 0x1C}));
  EXPECT_EQ(CursorOf(p.console), (Cursor{1, 1}));

  p.Play("xyz\x1b[0;32m\x1b[2J");
  for (int row : {1, 2, 25}) EXPECT_EQ(p.console.CellAt(80, row), (console::Cell{' ', 0x02}));

  p.Play("\t!");  // a tab writes nothing
  EXPECT_EQ(p.Row(1), "       !");
}

// The 80th x has already wrapped the cursor to row 2, so the line feed moves it on to row 3.
TEST(PlayerInterpreterTest, FullLineThenCrLfLeavesAnEmptyRow) {
  PlayerOnScreen p;
  p.Play(std::string(80, 'x') + "\r\n" + "y");
  EXPECT_EQ(p.Row(1), std::string(80, 'x'));
  EXPECT_EQ(p.Row(2), "");
  EXPECT_EQ(p.Row(3), "y");
}

// 0x1A is not among the skipped bytes: the interpreter draws it as a glyph, and stopping there is
// PlayFile's part.
TEST(PlayerInterpreterTest, ControlBytesWithoutAMeaningAreGlyphs) {
  for (int b = 0; b < 0x20; ++b) {
    if (b == 0x1B || b == '\t' || b == '\f' || b == '\r' || b == '\n' || b == '\b' || b == 0x07)
      continue;
    PlayerOnScreen p(80, 25, 5, 5);
    p.interpreter.PlayByte(static_cast<std::uint8_t>(b));
    EXPECT_EQ(p.console.CellAt(5, 5).ch, b);
    EXPECT_EQ(CursorOf(p.console), (Cursor{6, 5})) << b;
  }
  const MoveCase teletype[] = {
      {{5, 5}, "\r", {1, 5}}, {{5, 5}, "\n", {5, 6}}, {{5, 5}, "\b", {4, 5}},
      {{1, 5}, "\b", {1, 5}}, {{5, 5}, "\a", {5, 5}},
  };
  CheckMoves(teletype);
}

}  // namespace
