#include "interpreter.h"

#include <algorithm>

#include "support/colour_map.h"

namespace player {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kFormFeed = 0x0C;

// Sums and differences of columns and rows wrap in the natural integer's width.
profile::Int Wrap(std::int64_t value) {
  return static_cast<profile::Int>(value);
}

bool IsParamByte(std::uint8_t b) {
  return (b >= '0' && b <= '9') || b == ';';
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
  if (IsParamByte(b)) {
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

profile::Int Interpreter::TakeParam() {
  const std::size_t size = play_params_.size();
  std::size_t digits = 0;
  while (digits < size && play_params_[digits] != ';') ++digits;
  // Accumulated modulo 2^32, so digits beyond what the width holds wrap instead of overflowing;
  // the narrowing then keeps the value modulo the natural integer's width.
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) value = value * 10 + (play_params_[i] - '0');
  const std::size_t taken = digits < size ? digits + 1 : size;  // the ";" goes with its digits
  std::copy(play_params_.begin() + taken, play_params_.end(), play_params_.data());
  play_params_.set_size(size - taken);
  return static_cast<profile::Int>(value);
}

profile::Int Interpreter::TakeCount() {
  const profile::Int n = TakeParam();
  return n == 0 ? profile::Int{1} : n;
}

void Interpreter::EndControl() {
  play_state_ = 0;
  play_params_.clear();
}

void Interpreter::CursorPosition() {
  profile::Int row = TakeParam();
  profile::Int col = TakeParam();
  if (row == 0) row = 1;
  if (row > kArtRows) row = kArtRows;
  if (col == 0) col = 1;
  if (col > kArtColumns) col = kArtColumns;
  Goto(col, row);
}

void Interpreter::CursorUp() {
  const profile::Int row =
      std::max<profile::Int>(Wrap(std::int64_t{console_.ConsoleRow()} - TakeCount()), 1);
  Goto(console_.ConsoleCol(), row);
}

void Interpreter::CursorDown() {
  const profile::Int row =
      std::min<profile::Int>(Wrap(std::int64_t{console_.ConsoleRow()} + TakeCount()), kArtRows);
  Goto(console_.ConsoleCol(), row);
}

void Interpreter::CursorForward() {
  profile::Int col = Wrap(std::int64_t{console_.ConsoleCol()} + TakeCount());
  if (col > kArtColumns) col = 1;  // off the right edge: back to the row's first column
  Goto(col, console_.ConsoleRow());
}

void Interpreter::CursorBack() {
  const profile::Int col =
      std::max<profile::Int>(Wrap(std::int64_t{console_.ConsoleCol()} - TakeCount()), 1);
  Goto(col, console_.ConsoleRow());
}

void Interpreter::SelectGraphicRendition() {
  if (play_params_.empty()) play_params_.push_back('0');
  std::uint8_t& attr = console_.ConsoleAttr();
  while (!play_params_.empty()) {
    const profile::Int v = TakeParam();
    if (v == 0) {
      attr = 0x07;
    } else if (v == 1) {
      attr |= 0x08;
    } else if (v == 5) {
      attr |= 0x80;
    } else if (v == 7) {
      attr = ReversedAttr(attr);
    } else if (v >= 30 && v <= 37) {
      attr = static_cast<std::uint8_t>((attr & ~0x07) | ColourMap[v - 30]);
    } else if (v >= 40 && v <= 47) {
      attr = static_cast<std::uint8_t>((attr & ~0x70) | (ColourMap[v - 40] << 4));
    }
  }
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
