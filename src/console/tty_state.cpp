#include "console/tty_state.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "support/terminate.h"

namespace console::tty {
namespace {

int fd = -1;
bool interactive = false;
bool controlling = false;
struct termios found_modes, quiet_modes, raw_modes;
std::atomic<int> input_mode{static_cast<int>(InputMode::kAsFound)};

std::atomic<bool> autowrap_off{false}, program_cursor_hidden{false}, driver_cursor_hidden{false},
    mouse_on{false}, alternate_on{false}, query_unanswered{false}, show_cursor_at_end{false};
std::atomic<int> pending_col{0}, pending_row{0};
std::atomic<int> images_shown{static_cast<int>(ImagesShown::kNone)};
std::atomic<bool> regained{false};
std::atomic<unsigned> resume_queries{0};
std::atomic<int> wake_fd{-1};
// A stop handed the terminal back and it has not been taken again yet.
std::atomic<bool> suspended{false};
// Since the last hand-back the terminal has been seen to be another job's: only then may an idle
// look take it back. A stop's handler running on another thread hands it back while it is still
// ours, and a look meanwhile must not take it again under the handler.
std::atomic<bool> seen_elsewhere{false};
std::atomic<bool> finished{false};
std::atomic<bool> quiet_loss{false};
std::string early_input;

struct sigaction interrupt_before {
}, break_action{};
bool interrupt_saved = false, break_noted = false;

// A small buffer for sequences built inside signal handlers.
struct Bytes {
  char buf[160];
  std::size_t n = 0;
  void Put(const char* s) {
    while (*s && n < sizeof buf) buf[n++] = *s++;
  }
  void PutNumber(int v) {
    char digits[12];
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 && k < 11);
    while (k > 0 && n < sizeof buf) buf[n++] = digits[--k];
  }
};

const struct termios* ModesFor(int mode) {
  switch (static_cast<InputMode>(mode)) {
    case InputMode::kQuiet:
      return &quiet_modes;
    case InputMode::kRaw:
      return &raw_modes;
    default:
      return &found_modes;
  }
}

// Reads and drops what the terminal sends until an answer to the cursor query has gone by (its
// R), for at most kAnswerWaitMs: a late answer must not reach the shell as typed text.
void DrainLateAnswer() {
  if (!query_unanswered.exchange(false) || fd < 0) return;
  char buf[256];
  char last = 0;
  for (int waited = 0; waited < kAnswerWaitMs;) {
    struct pollfd p {
      fd, POLLIN, 0
    };
    const int ready = poll(&p, 1, 10);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      waited += 10;
      continue;
    }
    if (!(p.revents & POLLIN)) return;
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k <= 0) return;
    for (ssize_t i = 0; i < k; ++i) {
      // ESC [ digits ; digits R: the R ends it.
      if (buf[i] == 'R' && last >= '0' && last <= '9') return;
      last = buf[i];
    }
  }
}

bool Foreground() {
  return tcgetpgrp(fd) == getpgrp();
}

// A read or a mode change from the background: the terminal is not ours until a continue finds
// us in the foreground. The call that raised it fails instead of stopping the program.
void OnBackgroundAccess(int) {
  suspended.store(true);
}

void OnStop(int) {
  const int saved_errno = errno;
  seen_elsewhere.store(false);
  suspended.store(true);
  HandBack(true);
  // Stop as the system would have.
  signal(SIGTSTP, SIG_DFL);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(SIGTSTP);
  // Continued (or the stop was discarded, as for an orphaned process group).
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (suspended.load()) TakeBack();
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (suspended.load()) {
    TakeBack();
  } else {
    // Stopped by something else: the modes stayed, but the screen may have changed.
    regained.store(true);
    Wake('C');
  }
  errno = saved_errno;
}

void InstallJobControl() {
  struct sigaction before {};
  sigaction(SIGTSTP, nullptr, &before);
  struct sigaction sa {};
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  // A stop the caller chose to ignore stays ignored.
  if (before.sa_handler != SIG_IGN) {
    sa.sa_handler = OnStop;
    sigaction(SIGTSTP, &sa, nullptr);
  }
  sa.sa_handler = OnContinue;
  sigaction(SIGCONT, &sa, nullptr);
  // No restart: the read or mode change that raised it gives up.
  sa.sa_flags = 0;
  sa.sa_handler = OnBackgroundAccess;
  for (int sig : {SIGTTIN, SIGTTOU}) {
    sigaction(sig, nullptr, &before);
    if (before.sa_handler != SIG_IGN) sigaction(sig, &sa, nullptr);
  }
}

void FinalHandBack() {
  if (finished.exchange(true)) return;
  HandBack(false);
}

}  // namespace

int Open() {
  if (fd >= 0) return fd;
  int opened = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  fd = opened >= 0 ? opened : STDOUT_FILENO;
  controlling = opened >= 0;
  if (isatty(fd) == 1 && tcgetattr(fd, &found_modes) == 0) {
    interactive = true;
    quiet_modes = found_modes;
    quiet_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    quiet_modes.c_cc[VMIN] = 0;
    quiet_modes.c_cc[VTIME] = 0;
    raw_modes = quiet_modes;
    raw_modes.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHONL | IEXTEN);
    raw_modes.c_cc[VMIN] = 1;
  }
  AddExitProc(FinalHandBack);
  std::atexit(FinalHandBack);
  InstallJobControl();
  return fd;
}

int Fd() {
  return fd;
}

bool Interactive() {
  return interactive;
}

bool Controlling() {
  return controlling;
}

void WindowSize(int terminal_fd, int& width, int& height) {
  width = 80;
  height = 25;
  struct winsize ws {};
  if (ioctl(terminal_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    width = ws.ws_col;
    height = ws.ws_row;
  }
  width = width < 1 ? 1 : width > kMaxSide ? kMaxSide : width;
  height = height < 1 ? 1 : height > kMaxSide ? kMaxSide : height;
}

void SetInputMode(InputMode mode) {
  input_mode.store(static_cast<int>(mode));
  // In the background the mode waits for the continue that takes the terminal back.
  if (interactive && Owned()) tcsetattr(fd, TCSANOW, ModesFor(static_cast<int>(mode)));
}

bool Owned() {
  if (!interactive) return true;
  if (suspended.load()) return false;
  // A terminal that cannot say (hung up) is left to the write, which then fails for good.
  const pid_t group = tcgetpgrp(fd);
  if (group < 0 || group == getpgrp()) return true;
  seen_elsewhere.store(true);
  suspended.store(true);
  return false;
}

InputMode CurrentInputMode() {
  return static_cast<InputMode>(input_mode.load());
}

void SetAutowrapOff(bool off) {
  autowrap_off.store(off);
}
void SetProgramCursorHidden(bool hidden) {
  program_cursor_hidden.store(hidden);
}
void SetDriverCursorHidden(bool hidden) {
  driver_cursor_hidden.store(hidden);
}
void SetShowCursorAtEnd() {
  show_cursor_at_end.store(true);
}
void SetMouseReporting(bool on) {
  mouse_on.store(on);
}
void SetAlternateScreen(bool on) {
  alternate_on.store(on);
  // The program draws pictures only on its own screen, which has gone with them.
  if (!on) images_shown.store(static_cast<int>(ImagesShown::kNone));
}
void SetPendingCursor(int col, int row) {
  pending_col.store(col);
  pending_row.store(row);
}
void SetCursorQueryUnanswered(bool unanswered) {
  query_unanswered.store(unanswered);
}
bool CursorQueryUnanswered() {
  return query_unanswered.load();
}

unsigned CursorQueriesOnResume() {
  return resume_queries.load();
}

bool TakeRegained() {
  return regained.exchange(false);
}
void SetWakeFd(int wfd) {
  wake_fd.store(wfd);
}
void Wake(char why) {
  const int w = wake_fd.load();
  if (w >= 0) (void)!::write(w, &why, 1);
}

bool WriteAll(int to, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(to, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        struct pollfd w {
          to, POLLOUT, 0
        };
        if (poll(&w, 1, -1) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    if (k == 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

StopsDeferred::StopsDeferred() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &stop, &before_);
}
StopsDeferred::~StopsDeferred() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void Write(std::string_view bytes) {
  const StopsDeferred deferred;
  // Not the terminal's foreground job: the shell's screen is not ours to draw on. Whoever draws
  // draws everything again when a continue gives the terminal back.
  if (!Owned()) return;
  if (!WriteAll(fd, bytes.data(), bytes.size()))
    TerminalLost(101, ImageOffset(__builtin_return_address(0)));
}

Background LookFromBackground() {
  if (!interactive || !controlling || !suspended.load()) return Background::kNo;
  const pid_t group = tcgetpgrp(fd);
  if (group < 0) return Background::kLost;
  if (group != getpgrp()) {
    seen_elsewhere.store(true);
    return Background::kStill;
  }
  if (!seen_elsewhere.load()) return Background::kStill;
  // Neither a stop nor a continue may run its half of the hand-over meanwhile.
  sigset_t jobs, before;
  sigemptyset(&jobs);
  sigaddset(&jobs, SIGTSTP);
  sigaddset(&jobs, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &jobs, &before);
  if (suspended.load()) TakeBack();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return Background::kRegained;
}

void SetQuietLoss() {
  quiet_loss.store(true);
}

void TerminalLost(int error_number, std::uintptr_t location) {
  if (quiet_loss.load()) {
    // Nothing of the hand-back can reach a terminal that is gone.
    finished.store(true);
    Halt(1);
  }
  RunError(error_number, location);
}

void KeepEarlyInput(std::string_view bytes) {
  early_input.append(bytes);
}

std::string TakeEarlyInput() {
  return std::exchange(early_input, std::string());
}

void HandBack(bool for_stop) {
  // A stop already handed it back, and since then it has not been ours.
  if (fd < 0 || (!for_stop && suspended.load())) return;
  Bytes b;
  // No picture outlives the program's screen: kitty keeps images a screen no longer shows.
  switch (static_cast<ImagesShown>(images_shown.load())) {
    case ImagesShown::kKitty:
      b.Put("\x1b_Ga=d,d=A,q=2\x1b\\");
      break;
    case ImagesShown::kInCells:
      if (alternate_on.load()) b.Put("\x1b[2J");
      break;
    case ImagesShown::kNone:
      break;
  }
  if (alternate_on.load()) {
    b.Put("\x1b[?1049l");  // the terminal puts the main screen's cursor back too
  } else if (const int col = pending_col.load(), row = pending_row.load(); col > 0 && row > 0) {
    b.Put("\x1b[");
    b.PutNumber(row);
    b.Put(";");
    b.PutNumber(col);
    b.Put("H");
  }
  if (mouse_on.load()) b.Put("\x1b[?1006l\x1b[?1002l\x1b[?1000l");
  b.Put("\x1b[0m\x1b[?7h");
  if (driver_cursor_hidden.load() ||
      ((for_stop || show_cursor_at_end.load()) && program_cursor_hidden.load()))
    b.Put("\x1b[?25h");
  WriteAll(fd, b.buf, b.n);
  DrainLateAnswer();
  if (interactive) tcsetattr(fd, TCSANOW, &found_modes);
}

void SetImagesShown(ImagesShown shown) {
  images_shown.store(static_cast<int>(shown));
}

void TakeBack() {
  if (fd < 0) return;
  // In the background (continued with bg) the terminal is not ours: wait for the next continue,
  // or for the idle look to find it ours again. It has been seen another job's here, so that
  // look may take it back even if it never runs before the fg (a busy machine, a quick fg).
  if (interactive && !Foreground()) {
    seen_elsewhere.store(true);
    return;
  }
  suspended.store(false);
  if (interactive) tcsetattr(fd, TCSANOW, ModesFor(input_mode.load()));
  Bytes b;
  // Asked on the main screen, before the switch saves its cursor and hides it: the program gives
  // the main screen back where the shell left its cursor, not where it was at start.
  if (alternate_on.load() && interactive) {
    b.Put("\x1b[6n");
    query_unanswered.store(true);
    resume_queries.fetch_add(1);
  }
  if (autowrap_off.load()) b.Put("\x1b[?7l");
  if (alternate_on.load()) b.Put("\x1b[?1049h");
  if (driver_cursor_hidden.load() || program_cursor_hidden.load()) b.Put("\x1b[?25l");
  if (mouse_on.load()) b.Put("\x1b[?1000h\x1b[?1002h\x1b[?1006h");
  WriteAll(fd, b.buf, b.n);
  regained.store(true);
  Wake('C');
}

void SaveInterruptAction() {
  interrupt_saved = sigaction(SIGINT, nullptr, &interrupt_before) == 0;
}

void NoteBreakAction() {
  break_noted = sigaction(SIGINT, nullptr, &break_action) == 0;
}

void RestoreInterruptAction() {
  // Only while the break checking's action is still in place: one installed later stays.
  struct sigaction now {};
  if (!interrupt_saved || !break_noted || sigaction(SIGINT, nullptr, &now) != 0) return;
  if (now.sa_handler == break_action.sa_handler) sigaction(SIGINT, &interrupt_before, nullptr);
}

}  // namespace console::tty
