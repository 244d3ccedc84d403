/*
 * Opens the terminal, switches it to unechoed input without line buffering, learns where the
 * cursor stands and builds the one console that draws on it. StartConsole drives this: it records
 * the descriptor and registers the clean-up before it changes any mode. The variables in the
 * unnamed namespace carry the state to RestoreTerminal, which works only once. PendingCursor keeps
 * the final cursor position up to date for it.
 */
#include "console/tty_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "profile.h"
#include "support/terminate.h"

namespace console {
namespace {

// A write may take only part of the bytes, so the loop advances until none are left. An
// interrupted call is repeated; on any other error the result is false and part of the text may
// already be out.
bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

bool NonEmpty(const char* s) {
  return s != nullptr && *s != '\0';
}

// What the clean-up step needs, kept where a signal handler may read it.
int out_fd = -1;
// Set only once tcgetattr has filled saved_termios, so the clean-up never applies modes that were
// not read.
bool termios_saved = false;
struct termios saved_termios;
// Positions count from 1; a zero in either means no position is known and the clean-up leaves the
// cursor alone.
std::atomic<int> pending_col{0}, pending_row{0};
std::atomic<bool> cleaned_up{false};

// Undoes what the kit changed: the cursor goes where the model has it, colours and autowrap are
// reset, and the terminal's input mode comes back. The hidden cursor stays hidden on purpose.
void RestoreTerminal() {
  // Registered on two exit routes, so the second call must find the work done and return.
  if (cleaned_up.exchange(true)) return;
  if (out_fd < 0) return;
  // There is no bounds check: the longest text is 20 bytes of cursor move (two numbers of at most
  // 8 digits) plus 9 of resets, 29 in all.
  char buf[32];
  std::size_t n = 0;
  auto put = [&](const char* s) {
    while (*s) buf[n++] = *s++;
  };
  // Digits come out lowest first and are copied backwards: 25 is stored as 5, 2 and sent as "25".
  auto put_number = [&](int v) {
    char digits[8];
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 && k < 8);
    while (k > 0) buf[n++] = digits[--k];
  };
  const int col = pending_col.load(), row = pending_row.load();
  if (col > 0 && row > 0) {
    put("\x1b[");
    put_number(row);
    put(";");
    put_number(col);
    put("H");
  }
  put("\x1b[0m\x1b[?7h");
  WriteAll(out_fd, buf, n);
  if (termios_saved) tcsetattr(out_fd, TCSANOW, &saved_termios);
}

// Asks the terminal where its cursor stands; the terminal is in non-canonical mode already.
bool QueryCursor(int fd, int& col, int& row) {
  static const char kAsk[] = "\x1b[6n";
  if (!WriteAll(fd, kAsk, sizeof kAsk - 1)) return false;
  char reply[64];
  std::size_t have = 0;
  int waited_ms = 0;
  // Only polls without input count towards the 200 ms, so ten empty slices end the wait; steady
  // input is bounded by the buffer instead.
  while (waited_ms < 200 && have < sizeof reply) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    const int slice = 20;
    int ready = poll(&p, 1, slice);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) {
      waited_ms += slice;
      continue;
    }
    ssize_t k = ::read(fd, reply + have, sizeof reply - have);
    if (k <= 0) return false;
    have += static_cast<std::size_t>(k);
    // The answer may come in pieces, and an R may be a typed key, so the parser has to agree
    // before the wait ends.
    if (std::memchr(reply, 'R', have) != nullptr &&
        ParsePositionReport(std::string_view(reply, have), col, row))
      return true;
  }
  return ParsePositionReport(std::string_view(reply, have), col, row);
}

// Members are built in declaration order: backend has to stand before console, which is
// constructed from it.
struct ProgramConsole {
  explicit ProgramConsole(int fd, int w, int h, int col, int row)
      : backend(fd), console(backend, w, h, col, row) {}
  TtyBackend backend;
  Console console;
};

}  // namespace

TtyBackend::TtyBackend(int fd)
    : fd_(fd),
      true_color_(TrueColorAnnounced(std::getenv("COLORTERM"))),
      bell_(!profile::kBellNeedsDesktop || NonEmpty(std::getenv("DISPLAY")) ||
            NonEmpty(std::getenv("WAYLAND_DISPLAY"))) {}

void TtyBackend::Write(std::string_view bytes) {
  WriteAll(fd_, bytes.data(), bytes.size());
}

void TtyBackend::FlushInput() {
  tcflush(fd_, TCIFLUSH);
}

// Sends nothing; RestoreTerminal reads the values at the end.
void TtyBackend::PendingCursor(int col, int row) {
  pending_col.store(col);
  pending_row.store(row);
}

bool TrueColorAnnounced(const char* colorterm) {
  if (colorterm == nullptr) return false;
  std::string_view v(colorterm);
  return v == "truecolor" || v == "24bit";
}

// Takes "ab", ESC, "[12;5R" as row 12, column 5. The outputs are written only on success, so
// callers keep their defaults otherwise.
bool ParsePositionReport(std::string_view text, int& col, int& row) {
  // The last complete report counts; keys typed before it may stand in front.
  for (std::size_t end = text.rfind('R'); end != std::string_view::npos && end > 0;
       end = text.rfind('R', end - 1)) {
    std::size_t start = text.rfind("\x1b[", end);
    if (start == std::string_view::npos) return false;
    std::string_view body = text.substr(start + 2, end - start - 2);
    std::size_t semi = body.find(';');
    if (semi == std::string_view::npos || semi == 0 || semi + 1 == body.size()) continue;
    auto number = [](std::string_view digits, int& value) {
      // Five digits at most keep the value within 99999, far from overflow; zero is refused below
      // because positions start at 1.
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
      return true;
    }
    if (end == 0) break;
  }
  return false;
}

// The first call decides the width; later calls return the same console and ignore max_width.
Console& StartConsole(int max_width) {
  static std::optional<ProgramConsole> program;
  if (program) return program->console;

  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = STDOUT_FILENO;
  out_fd = fd;
  const bool interactive = isatty(fd) == 1;

  int width = 80, height = 25;
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    width = ws.ws_col;
    height = ws.ws_row;
  }
  if (max_width > 0) width = std::min(width, max_width);
  // Cursor positions are bytes.
  width = std::min(width, 255);
  height = std::min(height, 255);

  // Registered before the modes change, so an exit during the rest of the set-up still restores
  // them.
  AddExitProc(RestoreTerminal);
  std::atexit(RestoreTerminal);

  int col = 1, row = 1;
  if (interactive && tcgetattr(fd, &saved_termios) == 0) {
    termios_saved = true;
    // Typed keys would land on the picture; Ctrl-C must still raise its signal.
    struct termios quiet = saved_termios;
    // ISIG is left as found, which is what keeps Ctrl-C a signal.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &quiet);
    // Has to follow the mode change: the answer has no newline, so line mode would hold it back
    // and echo it. Without an answer the position stays 1, 1.
    QueryCursor(fd, col, row);
  }

  program.emplace(fd, width, height, col, row);
  InstallBreakHandler();
  return program->console;
}

}  // namespace console
