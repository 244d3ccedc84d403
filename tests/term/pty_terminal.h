// Runs a program in a pseudo-terminal and shows what a real terminal (libvterm) would show.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace term {

// A cell's colour as the terminal holds it: a palette index (from SGR 30-37, 90-97, 38;5;n ...)
// or a 24-bit value (from SGR 38;2;r;g;b ...), or the terminal's default.
struct Colour {
  bool is_default = false;
  bool is_rgb = false;
  int index = -1;         // valid when !is_rgb
  std::uint32_t rgb = 0;  // 0xRRGGBB, valid when is_rgb
};

// A libvterm terminal that keeps what it was fed and the answers it gave.
class Terminal {
 public:
  Terminal(int cols, int rows);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Bytes as the program wrote them, in pieces cut anywhere (a read of the pty ends where it
  // happens to): a UTF-8 character cut at a piece's end waits for its rest.
  void Feed(std::string_view bytes);
  // Bytes the terminal sent back (answers to queries such as ESC [ 6 n) since the last call.
  std::string TakeReplies();

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }

  // 1-based cells. A cell never written, or erased, reads as U+0020.
  char32_t Char(int col, int row) const;
  // len cells from (col, row) as UTF-8.
  std::string Text(int col, int row, int len) const;
  // The whole row as UTF-8, trailing blanks removed.
  std::string RowText(int row) const;
  Colour Fg(int col, int row) const;
  Colour Bg(int col, int row) const;
  bool Blink(int col, int row) const;
  // First (col, row) where text starts, searching rows top to bottom.
  std::optional<std::pair<int, int>> Find(std::string_view utf8) const;

  int CursorCol() const;  // 1-based
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }

  // Every row, for failure messages.
  std::string Dump() const;

 private:
  static int SetTermProp(int prop, void* val, void* user);
  static void Output(const char* s, std::size_t len, void* user);

  int cols_, rows_;
  VTerm* vt_;
  VTermScreen* screen_;
  std::string replies_;
  std::string unfinished_;  // the start of a UTF-8 character that the last piece cut off
  bool cursor_visible_ = true;
};

struct RunOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  int cols = 80;
  int rows = 25;
  // What the terminal shows before the program starts (the shell's screen); the cursor stays
  // where these bytes leave it, and that is where the terminal says it is when asked.
  std::string screen;
  // COLORTERM's value; unset when empty.
  std::optional<std::string> colour_term;
  std::string cwd;
  // Sent to the program once it has written at least send_after bytes.
  std::string send;
  std::size_t send_after = 0;
  std::chrono::milliseconds timeout{20000};
  // Called again and again while the program runs, until it answers true: the place to signal
  // the program, or feed the file it waits for, at a chosen moment.
  std::function<bool(pid_t pid, std::string_view output)> while_running;
};

struct RunResult {
  std::string output;  // every byte the program wrote to the terminal
  bool timed_out = false;
  bool exited = false;  // ended through exit (exit_code valid), else by signal
  int exit_code = -1;
  int signal = 0;
  bool sent = false;  // RunOptions::send went out
  termios before{};   // the pty's modes before the program started and after it ended
  termios after{};
  std::unique_ptr<Terminal> screen;

  // Normal input mode: the modes the program found are back.
  bool ModesRestored() const;
  // Autowrap (DECAWM) as the output leaves it.
  bool AutowrapOn() const;
};

RunResult RunInTerminal(const RunOptions& options);

// Autowrap (DECAWM) after a terminal has been fed these bytes, starting from on.
bool AutowrapAfter(std::string_view bytes);

// UTF-8 of one code point.
std::string Utf8(char32_t c);

}  // namespace term
