// The colour-markup writer: which cells it writes, in which attribute, and that the console's
// attribute is back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/recording_sink.h"
#include "viewer/credits.h"
#include "viewer/markup.h"

namespace {

using console::Cell;

constexpr std::uint8_t kBefore = 0x1E;  // the attribute in force before the call

// The cells written from (1, 1) on, up to the cursor, as (character, attribute) pairs.
std::vector<Cell> Written(const std::string& markup, int& col_after) {
  console::RecordingSink backend;
  console::Console con(backend, 80, 25);
  con.ConsoleAttr() = kBefore;
  WriteColourMarkup(con, ByteString(markup));
  EXPECT_EQ(con.ConsoleAttr(), kBefore) << markup;
  EXPECT_EQ(con.ConsoleRow(), 1);
  col_after = con.ConsoleCol();
  std::vector<Cell> cells;
  for (int c = 1; c < col_after; ++c) cells.push_back(con.CellAt(c, 1));
  return cells;
}

std::string Show(const std::vector<Cell>& cells) {
  std::string s;
  char buf[8];
  for (const Cell& c : cells) {
    std::snprintf(buf, sizeof buf, "%c%02X ", c.ch, c.attr);
    s += buf;
  }
  return s;
}

TEST(ViewerMarkup, WritesPlainRunsMarkersAndCodes) {
  struct Case {
    std::string markup;
    std::vector<Cell> cells;
  } cases[] = {
      {"", {}},
      {"plain", {{'p', kBefore}, {'l', kBefore}, {'a', kBefore}, {'i', kBefore}, {'n', kBefore}}},
      {"~0A~x", {{'x', 0x0A}}},
      {"~0a~x", {{'x', 0x0A}}},  // lower-case digits read alike
      {"~0A~x~1e~y", {{'x', 0x0A}, {'y', 0x1E}}},
      {"a~~b", {{'a', kBefore}, {'~', kBefore}, {'b', kBefore}}},
      {"~~~0A~x", {{'~', kBefore}, {'x', 0x0A}}},
      {"~~~~", {{'~', kBefore}}},  // the second pair is an empty code
      {"~~~~x", {{'~', kBefore}, {'x', 0x00}}},
      {"~~x", {{'~', kBefore}, {'x', kBefore}}},          // a pair at the start is a literal
      {"~1F0~x", {{'x', 0xF0}}},                          // only the low 8 bits
      {"~g~x", {{'x', 0x10}}},                            // g counts 16 even in base 16
      {"~#~x", {{'x', 0xFF}}},                            // outside the alphabet counts -1
      {"~0Ax", {{'0', 0x00}, {'A', 0x00}, {'x', 0x00}}},  // no closing marker
      {"ab~", {{'a', kBefore}, {'b', kBefore}}},          // a lone marker at the end
      {"~0A~~~", {{'~', 0x0A}}},
      {"~12345678~x", {{'x', 0x78}}},
  };
  for (const Case& c : cases) {
    int col = 0;
    EXPECT_EQ(Show(Written(c.markup, col)), Show(c.cells)) << "markup: " << c.markup;
  }
}

TEST(ViewerMarkup, TheBannerEndsOnTheNextLineInTheOldAttribute) {
  console::RecordingSink backend;
  console::Console con(backend, 80, 25, 5, 3);
  con.ConsoleAttr() = 0x4F;
  ByteString banner("~0A~");
  banner += CreditText(1);
  banner += std::string_view("\r\n");
  WriteColourMarkup(con, banner);
  const std::string_view text = CreditText(1);
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    EXPECT_EQ(con.CellAt(5 + i, 3), (Cell{static_cast<std::uint8_t>(text[i]), 0x0A})) << i;
  }
  EXPECT_EQ(con.ConsoleCol(), 1);
  EXPECT_EQ(con.ConsoleRow(), 4);
  EXPECT_EQ(con.ConsoleAttr(), 0x4F);
}

TEST(ViewerMarkup, ALineFeedOnTheBottomRowScrolls) {
  console::RecordingSink backend;
  console::Console con(backend, 80, 25, 1, 25);
  WriteColourMarkup(con, ByteString("~0A~last\r\n"));
  EXPECT_EQ(con.CellAt(1, 24), (Cell{'l', 0x0A}));
  EXPECT_EQ(con.ConsoleRow(), 25);
  EXPECT_EQ(con.ConsoleCol(), 1);
}

}  // namespace
