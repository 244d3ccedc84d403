#include "interpreter.h"

#include <algorithm>

#include "support/ansi.h"

namespace player {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kFormFeed = 0x0C;

// Sums and differences of columns and rows wrap in the natural integer's width.
profile::Int Wrap(std::int64_t value) {
  return static_cast<profile::Int>(value);
}

using Params = ansi::ParamReader<profile::Int>;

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
  switch (b) {
    case 'H':
    case 'f':
      CursorPosition();
      break;
    case 'A':
      CursorUp();
      break;
    case 'B':
      CursorDown();
      break;
    case 'C':
      CursorForward();
      break;
    case 'D':
      CursorBack();
      break;
    case 'J':
      console_.ConsoleClear();
      break;
    case 'K':
      console_.ConsoleClearEol();
      break;
    case 'm':
      SelectGraphicRendition();
      break;
    case 's':
      saved_col_ = console_.ConsoleCol();
      saved_row_ = console_.ConsoleRow();
      break;
    case 'u':
      console_.ConsoleGoto(saved_col_, saved_row_);
      break;
    default:
      break;  // an unknown final or a byte that breaks the sequence off
  }
  EndControl();
}

void Interpreter::EndControl() {
  play_state_ = 0;
  play_params_.clear();
}

void Interpreter::CursorPosition() {
  Params params(play_params_);
  profile::Int row = params.Next();
  profile::Int col = params.Next();
  if (row == 0) row = 1;
  if (row > kArtRows) row = kArtRows;
  if (col == 0) col = 1;
  if (col > kArtColumns) col = kArtColumns;
  Goto(col, row);
}

void Interpreter::CursorUp() {
  const profile::Int n = Params(play_params_).Count();
  const profile::Int row = std::max<profile::Int>(Wrap(std::int64_t{console_.ConsoleRow()} - n), 1);
  Goto(console_.ConsoleCol(), row);
}

void Interpreter::CursorDown() {
  const profile::Int n = Params(play_params_).Count();
  const profile::Int row =
      std::min<profile::Int>(Wrap(std::int64_t{console_.ConsoleRow()} + n), kArtRows);
  Goto(console_.ConsoleCol(), row);
}

void Interpreter::CursorForward() {
  const profile::Int n = Params(play_params_).Count();
  profile::Int col = Wrap(std::int64_t{console_.ConsoleCol()} + n);
  if (col > kArtColumns) col = 1;  // off the right edge: back to the row's first column
  Goto(col, console_.ConsoleRow());
}

void Interpreter::CursorBack() {
  const profile::Int n = Params(play_params_).Count();
  const profile::Int col = std::max<profile::Int>(Wrap(std::int64_t{console_.ConsoleCol()} - n), 1);
  Goto(col, console_.ConsoleRow());
}

void Interpreter::SelectGraphicRendition() {
  std::uint8_t& attr = console_.ConsoleAttr();
  attr = ansi::SelectRendition<profile::Int>(attr, play_params_);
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
