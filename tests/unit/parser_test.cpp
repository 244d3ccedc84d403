// The escape-sequence parser: line ends, the end-of-file mark, the three states and parameters.
#include <gtest/gtest.h>

#include "picture_fixture.h"
#include "support/ansi.h"

namespace {

using namespace std::string_literals;

// Feeds byte strings to the picture, mostly by loading them as files, and checks the rows, cursor,
// attributes and parser state they leave. Rows are compared as character and attribute byte pairs,
// the form Cells builds. The parser state lives outside the picture and outlasts a load, so a test
// that must start from the ground state takes a new FreshPicture. The last test runs the parameter
// reader alone, without a picture.
TEST(LoadFile, EachBreakingCrOrLfSwallowsOneThatFollowsIt) {
  struct Case {
    std::string between;
    int breaks;
  };
  // A swallowed byte cannot swallow another: in "\r\n\r" the CR breaks, the LF is swallowed and
  // the last CR breaks again, giving 2.
  const Case cases[] = {
      {"", 0},         {"\r", 1},     {"\n", 1},        {"\r\n", 1},
      {"\n\r", 1},     {"\r\r", 1},   {"\n\n", 1},      {"\r\n\r", 2},
      {"\r\n\r\n", 2}, {"\n\n\n", 2}, {"\r\nx\r\n", 2}, {"\x1b[m\n\n", 1},
  };
  for (const Case& c : cases) {
    auto f = Loaded("a" + c.between + "b");
    const TPicture& p = f->picture;
    SCOPED_TRACE(testing::PrintToString(c.between));
    EXPECT_EQ(p.CurY(), 1 + c.breaks);
    EXPECT_EQ(p.Lines().Count(), 2 + c.breaks);
    // With no break both letters share row 1, so only the first cell is compared here and only the
    // last cell below.
    EXPECT_EQ(RowText(p, 1).substr(0, 2), Cells("a", 7));
    EXPECT_EQ(RowText(p, p.CurY()).substr(RowText(p, p.CurY()).size() - 2), Cells("b", 7));
  }
}

TEST(LoadFile, GivesExactlyTheCellsOfTheBytesWithNoExtraCell) {
  auto f = Loaded("abc");
  // The second, empty row is the one kept below the cursor's row.
  EXPECT_EQ(AllRows(f->picture), (std::vector<std::string>{Cells("abc", 7), ""}));
  EXPECT_EQ(f->picture.CurX(), 4);

  auto empty = Loaded("");
  EXPECT_EQ(AllRows(empty->picture), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(empty->picture.CurX(), 1);
  EXPECT_EQ(empty->picture.CurY(), 1);
}

TEST(LoadFile, AFileThatCannotBeReadGivesAnEmptyPictureInAttribute7) {
  FreshPicture f;
  f.Load("\x1b[44mabc\r\n\r\ndef");
  // Set away from 7 so that the 7 expected below can only come from the failed load.
  f.picture.TextAttr = 0x4E;
  f.picture.LoadFile(ByteString("/nonexistent/quire/picture.ans"));
  EXPECT_EQ(AllRows(f.picture), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(f.picture.CurX(), 1);
  EXPECT_EQ(f.picture.CurY(), 1);
  EXPECT_EQ(f.picture.TextAttr, 7);
  EXPECT_EQ(f.picture.FillAttr, 7);
}

TEST(LoadFile, TheEndOfFileMarkHidesEverythingAfterIt) {
  auto f = Loaded("ab\x1a\x1b[2Jcd\r\nef");
  EXPECT_EQ(AllRows(f->picture), (std::vector<std::string>{Cells("ab", 7), ""}));

  // Inside a sequence too; the open sequence is carried over, as the state belongs to the
  // program and loading does not reset it.
  FreshPicture g;
  // The mark cuts off the "m", leaving "1" pending; the next load's "m" completes it as bold, so X
  // gets 0x0F.
  g.Load("x\x1b[1\x1am");
  EXPECT_EQ(g.state.SeqState, 2);
  EXPECT_EQ(g.state.SeqParams, ByteString("1"));
  g.Load("mX");
  EXPECT_EQ(g.state.SeqState, 0);
  EXPECT_EQ(RowText(g.picture, 1), Cells("X", 0x0F));
}

TEST(InterpretByte, StateMachineAndWhatBrokenSequencesLeaveAsText) {
  struct Case {
    // A std::string can hold the zero byte in one case, where the s suffix keeps the literal from
    // ending at it.
    std::string bytes;
    std::string row;  // the first row's cells
    std::uint8_t attr;
  };
  // A byte that breaks a sequence is itself consumed, even a second escape, and what follows is
  // text. The escape before "7A" is a separate literal because the hex escape would absorb those
  // digits. 0x9C is blink 0x80, blue background 0x10 and bright red 0x0C. In the last case 253
  // semicolons, "1" and ";" fill the 255 bytes, so "31" is dropped and only bold applies.
  const Case cases[] = {
      {"\x1b[?7h", Cells("7h", 7), 7},
      {"\x1b\x1b[1m", Cells("[1m", 7), 7},
      {"\x1b[3\x1b[1m", Cells("[1m", 7), 7},
      {"\x1bxA", Cells("A", 7), 7},
      {"\x1b"
       "7A",
       Cells("A", 7), 7},
      {"\x1b[1mA\x1b[mB", Cells("A", 0x0F) + Cells("B", 7), 7},
      {"\x1b[31xA", Cells("A", 7), 7},  // "x" ends the sequence unrun
      {"\x1b[1;5;31;44mC", Cells("C", 0x9C), 0x9C},
      {"\x00\x07\x08\x7f\xdb\xb0"s, Cells("\x00\x07\x08\x7f\xdb\xb0"s, 7), 7},
      {"\x1b[" + std::string(253, ';') + "1;31mX", Cells("X", 0x0F), 0x0F},  // 255 bytes kept
  };
  for (const Case& c : cases) {
    auto f = Loaded(c.bytes);
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(RowText(f->picture, 1), c.row);
    EXPECT_EQ(f->picture.TextAttr, c.attr);
    EXPECT_EQ(f->state.SeqState, 0);
    EXPECT_EQ(f->state.SeqParams, ByteString());
  }
}

TEST(InterpretByte, ALineEndInsideASequenceBreaksAndLeavesItOpen) {
  auto f = Loaded("1\n2\n3\n4\n5\n6\n7\x1b[5\r\nA");
  // Line 7, a break to line 8 within the sequence, then five rows up.
  EXPECT_EQ(f->picture.CurY(), 3);
  EXPECT_EQ(f->picture.Lines().Count(), 9);
}

TEST(InterpretByte, KeepsOnlyParameterBytesAndTheStateBetweenCalls) {
  FreshPicture f;
  // Each byte is a separate call, so the pending parameters must survive from one to the next.
  for (char b : std::string("\x1b[1;2")) f.picture.InterpretByte(static_cast<std::uint8_t>(b));
  EXPECT_EQ(f.state.SeqState, 2);
  EXPECT_EQ(f.state.SeqParams, ByteString("1;2"));
  f.picture.SequenceByte('3');
  EXPECT_EQ(f.state.SeqParams, ByteString("1;23"));
  // Abandons the sequence: state and parameters are cleared, and nothing reaches the rows.
  f.picture.EndSequence();
  EXPECT_EQ(f.state.SeqState, 0);
  EXPECT_TRUE(f.state.SeqParams.empty());
  EXPECT_EQ(AllRows(f.picture), (std::vector<std::string>{"", ""}));
}

TEST(ParamReader, TakesOneParameterAndItsSeparatorAtATime) {
  struct Case {
    const char* text;
    std::vector<int> values;
  };
  // A separator is taken with the parameter before it, so "1;" gives one value while ";5" starts
  // with an empty one, read as 0. 4294967297 is 2^32 + 1, which leaves 1.
  const Case cases[] = {
      {"12;;7", {12, 0, 7}},
      {"1;", {1}},
      {";5", {0, 5}},
      {"", {0}},
      {"007;0", {7, 0}},
      {";;", {0, 0}},
      {"4294967297", {1}},  // read modulo 2^32 in both
                            // profiles
      {"25;80", {25, 80}},
  };
  for (const Case& c : cases) {
    const ByteString text(c.text);
    ansi::ParamReader<profile::Int> params(text);
    std::vector<int> values;
    // The test comes after the read because an empty text still yields one parameter, 0.
    do {
      values.push_back(params.Next());
    } while (!params.Empty());
    EXPECT_EQ(values, c.values) << '"' << c.text << '"';
  }
}

}  // namespace
