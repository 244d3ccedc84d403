// The sink on a real terminal: the controlling terminal (standard output when there is none).
#pragma once

#include <string>
#include <string_view>

#include "console/terminal.h"

namespace console {

class TtySink : public Sink {
 public:
  // Writes to fd, which the caller keeps open. The colour depth and the bell follow the
  // environment (COLORTERM; DISPLAY and WAYLAND_DISPLAY when the bell needs a desktop).
  TtySink(int fd, bool bell_needs_desktop);
  void SetBellNeedsDesktop(bool needs);

  void Write(std::string_view bytes) override;
  bool TrueColour() const override { return true_colour_; }
  bool BellAvailable() const override { return bell_; }
  void FlushInput() override;

 private:
  int fd_;
  bool true_colour_;
  bool bell_;
};

// The program's terminal, made once: the controlling terminal (standard output without one), the
// owner every console and driver of the program draws through.
Terminal& ProgramTerminal();

// Whether COLORTERM announces 24-bit colour.
bool TrueColourAnnounced(const char* colour_term);

// Reads the answer to a cursor position report, ESC [ row ; col R, from text that may hold other
// bytes around it. False when there is none.
bool ParsePositionReport(std::string_view text, int& col, int& row);
// text without the report ParsePositionReport reads in it: the keys typed around it (all of text
// when it holds none).
std::string KeysAroundPositionReport(std::string_view text);

}  // namespace console
