// The exchange behind graphics_support.h: the burst written, the answers read within the bound.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "console/graphics_support.h"
#include "console/tty_state.h"

namespace console {
namespace {

long long NowMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Writes the queries and reads until the DA1 answer came or wait_ms passed, whatever else
// arrives (keys typed, answers in pieces, garbage).
std::string Exchange(int fd, const std::function<void(std::string_view)>& write,
                     std::string_view queries, int wait_ms) {
  write(queries);
  std::string reply;
  constexpr std::size_t kMostRead = 1 << 16;  // a flood of input ends the wait too
  const long long deadline = NowMs() + wait_ms;
  while (reply.size() < kMostRead) {
    const long long left = deadline - NowMs();
    if (left <= 0) break;
    struct pollfd p {
      fd, POLLIN, 0
    };
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & POLLIN) == 0) break;
    char buf[1024];
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (k <= 0) break;
    reply.append(buf, static_cast<std::size_t>(k));
    if (HasDa1Answer(reply)) break;
  }
  return reply;
}

// The cell size the window size in pixels gives, 0 x 0 when the terminal gives none.
void WindowCell(int fd, int& width, int& height) {
  width = height = 0;
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  width = ws.ws_xpixel / ws.ws_col;
  height = ws.ws_ypixel / ws.ws_row;
}

}  // namespace

GraphicsSupport DetectGraphics() {
  static std::optional<GraphicsSupport> once;
  if (once) return *once;
  const GraphicsEnvironment env = GraphicsEnvironment::FromProcess();
  const int fd = tty::Open();
  int cell_w, cell_h;
  WindowCell(fd, cell_w, cell_h);
  // Keys come from the terminal only when it is the controlling one; in the background the
  // terminal is the shell's to read.
  if (!tty::Interactive() || !tty::Controlling() || !tty::Owned() || !MayQueryGraphics(env))
    return *once = DecideGraphics(env, nullptr, cell_w, cell_h);
  const tty::InputMode before = tty::CurrentInputMode();
  if (before == tty::InputMode::kAsFound) tty::SetInputMode(tty::InputMode::kQuiet);
  const std::string reply = Exchange(
      fd, [](std::string_view bytes) { tty::Write(bytes); }, GraphicsQueries(InsideTmux(env)),
      GraphicsWaitMs(env.wait_ms));
  if (before == tty::InputMode::kAsFound) tty::SetInputMode(before);
  const GraphicsAnswers answers = ParseGraphicsAnswers(reply);
  tty::KeepEarlyInput(answers.keys);
  return *once = DecideGraphics(env, &answers, cell_w, cell_h);
}

GraphicsSupport DetectGraphicsOn(int fd) {
  const GraphicsEnvironment env = GraphicsEnvironment::FromProcess();
  if (isatty(fd) != 1) return DecideGraphics(env, nullptr, 0, 0);
  int cell_w, cell_h;
  WindowCell(fd, cell_w, cell_h);
  // Asked only on the controlling terminal in the foreground: reading it from the background
  // would stop the program, and another terminal's input is another program's.
  const char* name = ttyname(fd);
  const int own = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  struct termios found {};
  if (own < 0 || tcgetpgrp(own) != getpgrp() || tcgetattr(own, &found) != 0 ||
      !MayQueryGraphics(env)) {
    if (own >= 0) ::close(own);
    return DecideGraphics(env, nullptr, cell_w, cell_h);
  }
  // No echo and no line input for the answers; the signals that would end the program with
  // those modes left in place wait until they are put back.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&ending, s);
  sigprocmask(SIG_BLOCK, &ending, &before);
  struct termios quiet = found;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(own, TCSANOW, &quiet);
  const std::string reply = Exchange(
      own, [own](std::string_view bytes) { tty::WriteAll(own, bytes.data(), bytes.size()); },
      GraphicsQueries(InsideTmux(env)), GraphicsWaitMs(env.wait_ms));
  tcsetattr(own, TCSANOW, &found);
  const GraphicsAnswers answers = ParseGraphicsAnswers(reply);
  // Keys typed meanwhile were meant for whatever reads the terminal next: back into its input
  // where the system allows it.
  for (const char c : answers.keys)
    if (ioctl(own, TIOCSTI, &c) != 0) break;
  ::close(own);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return DecideGraphics(env, &answers, cell_w, cell_h);
}

}  // namespace console
