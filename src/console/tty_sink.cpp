#include "console/tty_sink.h"

#include "console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "console/tty_state.h"
#include "support/terminate.h"

namespace console {
namespace {

bool NonEmpty(const char* s) {
  return s != nullptr && *s != '\0';
}

// Asks the terminal where its cursor stands; the terminal is in non-canonical mode already. Keys
// typed meanwhile are kept for the input reader.
bool QueryCursor(int fd, int& col, int& row) {
  static const char kAsk[] = "\x1b[6n";
  tty::Write(std::string_view(kAsk, sizeof kAsk - 1));
  std::string reply;
  // Keys typed at once (a paste) may come first: room for them, within a bound.
  constexpr std::size_t kMostRead = 4096;
  int waited_ms = 0;
  bool answered = false;
  // Up to the answer's R, however late it comes within the bound.
  while (waited_ms < tty::kAnswerWaitMs && reply.size() < kMostRead) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    const int slice = 20;
    int ready = poll(&p, 1, slice);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      waited_ms += slice;
      continue;
    }
    char buf[256];
    const ssize_t k = ::read(fd, buf, std::min(sizeof buf, kMostRead - reply.size()));
    if (k <= 0) break;
    reply.append(buf, static_cast<std::size_t>(k));
    if (std::memchr(buf, 'R', static_cast<std::size_t>(k)) != nullptr &&
        ParsePositionReport(reply, col, row)) {
      answered = true;
      break;
    }
  }
  tty::KeepEarlyInput(answered ? KeysAroundPositionReport(reply) : reply);
  return answered;
}

struct ProgramTty {
  ProgramTty() : sink(tty::Open(), false), terminal(sink, true) {}
  TtySink sink;
  Terminal terminal;
};

ProgramTty& Program() {
  static ProgramTty program;
  return program;
}

}  // namespace

TtySink::TtySink(int fd, bool bell_needs_desktop)
    : fd_(fd), true_colour_(TrueColourAnnounced(std::getenv("COLORTERM"))) {
  SetBellNeedsDesktop(bell_needs_desktop);
}

void TtySink::SetBellNeedsDesktop(bool needs) {
  bell_ = !needs || NonEmpty(std::getenv("DISPLAY")) || NonEmpty(std::getenv("WAYLAND_DISPLAY"));
}

Terminal& ProgramTerminal() {
  return Program().terminal;
}

void TtySink::Write(std::string_view bytes) {
  // Not while the program is in the background: the console draws its screen again when a
  // continue gives the terminal back.
  const tty::StopsDeferred deferred;
  if (fd_ == tty::Fd() && !tty::Owned()) return;
  // A terminal that has gone away ends the program: nothing may spin writing into it.
  if (!tty::WriteAll(fd_, bytes.data(), bytes.size()))
    tty::TerminalLost(101, ImageOffset(__builtin_return_address(0)));
}

void TtySink::FlushInput() {
  tcflush(fd_, TCIFLUSH);
}

bool TrueColourAnnounced(const char* colour_term) {
  if (colour_term == nullptr) return false;
  std::string_view v(colour_term);
  return v == "truecolor" || v == "24bit";
}

namespace {

// The last complete report in text: its row and column, where it starts and where its R stands.
bool FindPositionReport(std::string_view text, int& col, int& row, std::size_t& at,
                        std::size_t& r_at) {
  // The last complete report counts; keys typed before it may stand in front.
  for (std::size_t end = text.rfind('R'); end != std::string_view::npos && end > 0;
       end = text.rfind('R', end - 1)) {
    std::size_t start = text.rfind("\x1b[", end);
    if (start == std::string_view::npos) return false;
    std::string_view body = text.substr(start + 2, end - start - 2);
    std::size_t semi = body.find(';');
    if (semi == std::string_view::npos || semi == 0 || semi + 1 == body.size()) continue;
    auto number = [](std::string_view digits, int& value) {
      if (digits.empty() || digits.size() > 5) return false;
      value = 0;
      for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
      }
      return value > 0;
    };
    int r = 0, c = 0;
    if (number(body.substr(0, semi), r) && number(body.substr(semi + 1), c)) {
      row = r;
      col = c;
      at = start;
      r_at = end;
      return true;
    }
    if (end == 0) break;
  }
  return false;
}

}  // namespace

bool ParsePositionReport(std::string_view text, int& col, int& row) {
  std::size_t at, r_at;
  return FindPositionReport(text, col, row, at, r_at);
}

std::string KeysAroundPositionReport(std::string_view text) {
  int col, row;
  std::size_t at, r_at;
  if (!FindPositionReport(text, col, row, at, r_at)) return std::string(text);
  return std::string(text.substr(0, at)).append(text.substr(r_at + 1));
}

Console& StartConsole(int max_width, const ConsoleRules& rules) {
  static std::optional<Console> program;
  if (program) return *program;

  const int fd = tty::Open();
  int width, height;
  tty::WindowSize(fd, width, height);
  if (max_width > 0) width = std::min(width, max_width);

  int col = 1, row = 1;
  if (tty::Interactive()) {
    // Typed keys would land on the picture; Ctrl-C must still raise its signal.
    tty::SetInputMode(tty::InputMode::kQuiet);
    // Started in the background, the program neither asks nor reads: the terminal is the shell's.
    if (tty::Owned() && !QueryCursor(fd, col, row)) tty::SetCursorQueryUnanswered(true);
  }

  tty::SetAutowrapOff(true);
  Program().sink.SetBellNeedsDesktop(rules.bell_needs_desktop);
  program.emplace(ProgramTerminal(), width, height, col, row);
  tty::SaveInterruptAction();
  InstallBreakHandler(rules.break_checking);
  tty::NoteBreakAction();
  return *program;
}

}  // namespace console
