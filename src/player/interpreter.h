// The player's ANSI interpreter: turns a byte stream, one byte at a time, into operations on the
// live console. It keeps no picture of its own; the console holds it.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "profile.h"
#include "support/ansi.h"
#include "support/bytestring.h"

namespace player {

// The screen the art was drawn for. Cursor moves stop at its edges whatever the window's size.
inline constexpr profile::Int kArtColumns = 80;
inline constexpr profile::Int kArtRows = 25;

// What a bare line feed does. zoetrope moves down in the same column, as the console it was made
// for; the companions drive a terminal, whose tty (with onlcr) turns LF into CR LF, so they do as
// `cat` of the file would show it.
enum class LineFeed { kDown, kNewLine };

class Interpreter {
 public:
  // Ground state, no parameters, no saved position.
  explicit Interpreter(console::Console& console, LineFeed line_feed = LineFeed::kDown)
      : console_(console), line_feed_(line_feed) {}

  // Acts on one byte of the stream at once.
  void PlayByte(std::uint8_t b);

  // 0 ground, 1 after ESC, 2 inside a control sequence.
  std::uint8_t PlayState() const { return play_state_; }
  const ByteString& PlayParams() const { return play_params_; }
  std::uint8_t SavedCol() const { return saved_col_; }
  std::uint8_t SavedRow() const { return saved_row_; }

  // The controls, as ansi::Dispatch calls them with the sequence's parameters.
  using Params = ansi::ParamReader<profile::Int>;
  void CursorPosition(Params params);
  void CursorUp(Params params);
  void CursorDown(Params params);
  void CursorForward(Params params);
  void CursorBack(Params params);
  void EraseDisplay();
  void EraseLine();
  void SelectRendition(Params params);
  void SaveCursor();
  void RestoreCursor();

 private:
  void ControlByte(std::uint8_t b);
  void EndControl();

  void TabStep();
  // Columns and rows reach the console as their low 8 bits.
  void Goto(profile::Int col, profile::Int row);

  console::Console& console_;
  LineFeed line_feed_;
  std::uint8_t play_state_ = 0;
  ByteString play_params_;
  std::uint8_t saved_col_ = 0;
  std::uint8_t saved_row_ = 0;
};

}  // namespace player
