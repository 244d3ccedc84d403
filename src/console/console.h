// The console kit: a screen model of character/attribute cells that keeps a real terminal equal
// to itself, drawing through the terminal's one owner (console::Terminal).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "console/cell.h"
#include "console/terminal.h"

namespace console {

// Inclusive corners, 1-based screen columns and rows.
struct Rect {
  int left = 1, top = 1, right = 1, bottom = 1;
};

class Console {
 public:
  // A window of width x height cells at the terminal's top-left corner, the cursor at (col, row).
  // The window is as tall as the terminal (the terminal's own scrolling is the window's); it may
  // be narrower, and cells right of it are not the console's. Turns the terminal's autowrap off:
  // the model alone decides where text wraps.
  Console(Terminal& terminal, int width, int height, int col = 1, int row = 1);
  // The same on a terminal of its own that writes to sink (tests, a console nobody sees).
  Console(Sink& sink, int width, int height, int col = 1, int row = 1);
  ~Console();

  // The terminal it draws through.
  Terminal& Term();

  int Width() const;
  int Height() const;

  // The cursor, 1-based inside the window (any size: a terminal may be more than 255 cells wide
  // or tall).
  int ConsoleCol() const;
  int ConsoleRow() const;
  // Nothing happens if col or row is below 1 or lies beyond the window's right or bottom edge.
  void ConsoleGoto(int col, int row);
  // Every cell of the window becomes a blank in ConsoleAttr; the cursor goes to 1, 1.
  void ConsoleClear();
  // Blanks from the cursor to the window's right edge; the cursor stays.
  void ConsoleClearEol();
  // The attribute of written characters and of blanks made by clearing and scrolling.
  std::uint8_t& ConsoleAttr();
  std::uint8_t ConsoleAttr() const;
  // Teletype write: CR, LF, BS and BEL act; every other byte is a glyph. Wraps and scrolls.
  void ConsoleWrite(std::uint8_t b);
  void ConsoleWrite(std::string_view text);
  void ConsoleHideCursor();
  bool CursorVisible() const;
  // The window's corners on the screen.
  Rect ConsoleWindow() const;
  // Copies the cells of a screen rectangle into a new block, and back. Saving the whole window
  // also moves the terminal to its alternate screen (the console draws its cells there again),
  // and restoring the whole window goes back to the main screen, which the terminal kept as it
  // was; smaller rectangles are copies of the model only.
  std::vector<Cell> ConsoleSaveRect(const Rect& r);
  void ConsoleRestoreRect(const Rect& r, const std::vector<Cell>& cells);
  bool OnAlternateScreen() const;
  // The terminal's main screen is no longer what it was when the whole window was saved (the
  // shell wrote on it while the program was stopped): restoring the whole window then leaves it
  // as the terminal shows it and only takes the cells given as the model's.
  void ForgetMainScreen();

  // iCE colours: attribute bit 7 shows as the bright half of the background instead of blink.
  // Applies to what is drawn from now on.
  void SetIceColours(bool on);

  // A hidden cursor stays hidden when the program ends, as the player leaves it; after this it
  // is shown again on every way out.
  void ShowCursorAtEnd();

  // While held, what operations send collects instead of going to the terminal one write each;
  // ending the hold sends it all in one write. The bytes are the same either way: a player that
  // need not show each byte before reading the next uses it to write once per buffer read.
  void HoldOutput(bool on);

  // The model's cell at a 1-based window position.
  const Cell& CellAt(int col, int row) const;

 private:
  Console(Terminal* shared, std::unique_ptr<Terminal> own, int width, int height, int col, int row);

  struct State;
  std::unique_ptr<State> state_;
};

// What the profiles do differently in the console kit: each program passes its profile's.
struct ConsoleRules {
  // Ctrl-C only sets a flag, acted on at the console's next write (see InstallBreakHandler).
  bool break_checking = false;
  // The bell sounds only on a graphical desktop (DISPLAY or WAYLAND_DISPLAY set).
  bool bell_needs_desktop = false;
};

// The program's console on the real terminal: opens the controlling terminal (standard output
// when there is none), asks where the cursor stands, registers the clean-up step with the
// termination chain and returns the console, created once. The window is the whole terminal,
// no wider than max_width columns (0: no limit); 80 x 25 when the size cannot be had.
Console& StartConsole(int max_width, const ConsoleRules& rules);

// Break checking (the 16-bit profile's): Ctrl-C only sets a flag, and the console's next write
// empties the typed-ahead keys, shows ^C and a line break and ends the program with exit code 255.
// Does nothing without break_checking, where Ctrl-C keeps the system's default action.
void InstallBreakHandler(bool break_checking);

}  // namespace console
