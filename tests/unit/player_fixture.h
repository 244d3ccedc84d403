// The player's interpreter on an in-memory console.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/recording_sink.h"
#include "player/interpreter.h"

// Plays byte strings through an interpreter whose console is built on a recording sink, so a test
// can then look at the rows and the cursor. CheckMoves does this for a table of cases, each on its
// own PlayerOnScreen, and compares where CursorOf finds the cursor.
struct PlayerOnScreen {
  explicit PlayerOnScreen(int width = 80, int height = 25, int col = 1, int row = 1,
                          player::LineFeed line_feed = player::LineFeed::kDown)
      : console(backend, width, height, col, row), interpreter(console, line_feed) {}

  void Play(std::string_view bytes) {
    for (char b : bytes) interpreter.PlayByte(static_cast<std::uint8_t>(b));
  }
  // The characters of a row, trailing blanks dropped.
  std::string Row(int row) const {
    std::string text;
    for (int col = 1; col <= console.Width(); ++col)
      text += static_cast<char>(console.CellAt(col, row).ch);
    // On a row of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
    // is an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // Declaration order matters: console is constructed from backend and interpreter from console,
  // so each must follow the one it uses.
  console::RecordingSink backend;
  console::Console console;
  player::Interpreter interpreter;
};

// Where the cursor stands, for readable failures.
struct Cursor {
  int col, row;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const Cursor& c) {
  return out << "(" << c.col << ", " << c.row << ")";
}
inline Cursor CursorOf(const console::Console& console) {
  return {console.ConsoleCol(), console.ConsoleRow()};
}

// A cursor-movement case: start position, bytes, where the cursor ends.
struct MoveCase {
  Cursor start;
  std::string bytes;
  Cursor end;
};

template <typename Cases>
void CheckMoves(const Cases& cases, int width = 80, int height = 25) {
  // The pointer type limits Cases to built-in arrays and the like; a std::vector's iterator would
  // not convert.
  for (const MoveCase* c = std::begin(cases); c != std::end(cases); ++c) {
    // A new player for each case keeps colours, cursor or a half-read sequence from reaching the
    // next.
    PlayerOnScreen p(width, height, c->start.col, c->start.row);
    p.Play(c->bytes);
    EXPECT_EQ(CursorOf(p.console), c->end)
        << "from " << c->start << ": " << testing::PrintToString(c->bytes);
  }
}
