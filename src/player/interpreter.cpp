#include "interpreter.h"

#include <algorithm>

#include "support/ansi.h"

namespace player {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kReturn = 0x0D;

// Sums and differences of columns and rows wrap in the natural integer's width.
profile::Int Wrap(std::int64_t value) {
  return static_cast<profile::Int>(value);
}

}  // namespace

void Interpreter::PlayByte(std::uint8_t b) {
  switch (play_state_) {
    case 0:
      if (b == kEsc) {
        play_state_ = 1;
      } else if (b == kTab) {
        TabStep();
      } else if (b == kFormFeed) {
        console_.ConsoleClear();
      } else if (b == kLineFeed && line_feed_ == LineFeed::kNewLine) {
        console_.ConsoleWrite(kReturn);
        console_.ConsoleWrite(kLineFeed);
      } else {
        console_.ConsoleWrite(b);
      }
      break;
    case 1:
      // Anything but "[" after ESC is dropped with it.
      if (b == '[') {
        play_state_ = 2;
        play_params_.clear();
      } else {
        play_state_ = 0;
      }
      break;
    default:
      ControlByte(b);
      break;
  }
}

void Interpreter::ControlByte(std::uint8_t b) {
  if (ansi::IsParameterByte(b)) {
    play_params_.push_back(b);  // past 255 characters the byte is dropped
    return;
  }
  // An unknown final or a byte that breaks the sequence off ends it too.
  ansi::Dispatch(b, *this, Params(play_params_));
  EndControl();
}

void Interpreter::EndControl() {
  play_state_ = 0;
  play_params_.clear();
}

void Interpreter::CursorPosition(Params params) {
  profile::Int row = params.Next();
  profile::Int col = params.Next();
  if (row == 0) row = 1;
  if (row > kArtRows) row = kArtRows;
  if (col == 0) col = 1;
  if (col > kArtColumns) col = kArtColumns;
  Goto(col, row);
}

void Interpreter::CursorUp(Params params) {
  const profile::Int n = params.Count();
  const profile::Int row = std::max<profile::Int>(Wrap(std::int64_t{console_.ConsoleRow()} - n), 1);
  Goto(console_.ConsoleCol(), row);
}

void Interpreter::CursorDown(Params params) {
  const profile::Int n = params.Count();
  const profile::Int row =
      std::min<profile::Int>(Wrap(std::int64_t{console_.ConsoleRow()} + n), kArtRows);
  Goto(console_.ConsoleCol(), row);
}

void Interpreter::CursorForward(Params params) {
  const profile::Int n = params.Count();
  profile::Int col = Wrap(std::int64_t{console_.ConsoleCol()} + n);
  if (col > kArtColumns) col = 1;  // off the right edge: back to the row's first column
  Goto(col, console_.ConsoleRow());
}

void Interpreter::CursorBack(Params params) {
  const profile::Int n = params.Count();
  const profile::Int col = std::max<profile::Int>(Wrap(std::int64_t{console_.ConsoleCol()} - n), 1);
  Goto(col, console_.ConsoleRow());
}

void Interpreter::EraseDisplay() {
  console_.ConsoleClear();
}

void Interpreter::EraseLine() {
  console_.ConsoleClearEol();
}

void Interpreter::SelectRendition(Params params) {
  std::uint8_t& attr = console_.ConsoleAttr();
  attr = ansi::SelectRendition(attr, params);
}

void Interpreter::SaveCursor() {
  saved_col_ = console_.ConsoleCol();
  saved_row_ = console_.ConsoleRow();
}

void Interpreter::RestoreCursor() {
  console_.ConsoleGoto(saved_col_, saved_row_);
}

void Interpreter::TabStep() {
  // To the next multiple of 8; a target beyond the window leaves the cursor where it is.
  const profile::Int col = Wrap((console_.ConsoleCol() / 8 + 1) * 8);
  Goto(col, console_.ConsoleRow());
}

void Interpreter::Goto(profile::Int col, profile::Int row) {
  console_.ConsoleGoto(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
}

}  // namespace player
