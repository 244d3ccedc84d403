#include "console/tty_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "console/tty_sink.h"
#include "support/terminate.h"

namespace console {
namespace {

// The interrupted code may be about to test errno, which the write in Wake can change.
void OnResize(int) {
  const int saved_errno = errno;
  tty::Wake('W');
  errno = saved_errno;
}

// The terminal has gone (hung up, closed): end through the termination chain instead of spinning.
[[noreturn]] void TerminalGone() {
  tty::TerminalLost(100, ImageOffset(__builtin_return_address(0)));
}

}  // namespace

TtyDriver::TtyDriver(Terminal& terminal) : fd_(tty::Open()), term_(terminal) {
  // Non-blocking on both ends: a handler cannot hang on a full pipe, and the draining loop in Wait
  // ends when it is empty. After a failure both ends are -1, which Wake skips and poll ignores.
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  tty::SetWakeFd(wake_[1]);
  struct sigaction sa {};
  sa.sa_handler = OnResize;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
}

TtyDriver::~TtyDriver() {
  // Detached before the close, so a late signal cannot write into a closed or reused descriptor.
  tty::SetWakeFd(-1);
  for (int f : wake_)
    if (f >= 0) close(f);
}

// Does nothing while active; after Shutdown a new call takes the terminal again.
void TtyDriver::Start() {
  if (active_) return;
  active_ = true;
  input_closed_ = false;
  // Ctrl-C ends the program at once, even in the 16-bit profile, whose player only notes it.
  tty::RestoreInterruptAction();
  mode_before_ = tty::CurrentInputMode();
  if (tty::Interactive()) tty::SetInputMode(tty::InputMode::kRaw);
  // The query made at console start may still be answered, and that answer would arrive among the
  // keys.
  if (tty::CursorQueryUnanswered()) decoder_.ExpectCursorPosition();
  // Earlier queries are taken as seen; only continues from here on add to what the decoder
  // expects.
  resume_queries_seen_ = tty::CursorQueriesOnResume();
  // The flags are set before the sequences go out, so a stop or exit in between undoes them as
  // well.
  tty::SetMouseReporting(true);
  tty::SetDriverCursorHidden(true);
  tty::SetAutowrapOff(true);
  term_.Enc().Append("\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?25l\x1b[?7l");
  term_.Flush();
  ReadSize();
  term_.Invalidate();
}

bool TtyDriver::ReadSize() {
  int w, h;
  tty::WindowSize(fd_, w, h);
  const bool changed = w != width_ || h != height_;
  width_ = w;
  height_ = h;
  return changed;
}

// The count wraps after about 49 days, but unsigned differences stay right: from 4294967290 to 10
// is 16 ms.
std::uint32_t TtyDriver::NowMs() const {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

std::vector<InputEvent> TtyDriver::Wait(int timeout_ms) {
  std::vector<InputEvent> events;
  const std::uint32_t start = NowMs();
  // Without a controlling terminal keys come from standard input.
  const bool from_terminal = tty::Controlling();
  const int in = from_terminal ? fd_ : STDIN_FILENO;
  if (!from_terminal && closing_esc_given_) {
    // The Esc that the end of input gave did not end the program (it only went back a step):
    // with nothing more to come, the end of input ends it from wherever it is.
    Halt(0);
  }
  if (std::string early = tty::TakeEarlyInput(); !early.empty()) {
    // Keys typed while the start-up waited for its cursor answer come before anything read now.
    decoder_.Feed(early, events);
    last_byte_ms_ = NowMs();
  }
  for (;;) {
    // Idle in the background, the program looks every kBackgroundLookMs whether the terminal is
    // its own again (a shell's fg on a running job sends no continue) or gone.
    const tty::Background background =
        from_terminal ? tty::LookFromBackground() : tty::Background::kNo;
    if (background == tty::Background::kLost) TerminalGone();
    // Never from the background: the shell reads the terminal then.
    const bool reads = from_terminal ? tty::Interactive() && tty::Owned() : !input_closed_;
    const std::uint32_t now = NowMs();
    const std::uint32_t waited = now - start;
    int wait = timeout_ms < 0 ? -1
               : waited >= static_cast<std::uint32_t>(timeout_ms)
                   ? 0
                   : timeout_ms - static_cast<int>(waited);
    if (decoder_.Pending()) {
      const std::uint32_t since = now - last_byte_ms_;
      const int left = since >= kEscapeMs ? 0 : kEscapeMs - static_cast<int>(since);
      if (wait < 0 || left < wait) wait = left;
    }
    if (background == tty::Background::kStill && (wait < 0 || wait > tty::kBackgroundLookMs))
      wait = tty::kBackgroundLookMs;
    if (!events.empty()) wait = 0;  // keys kept from the start-up are there to be taken now
    struct pollfd fds[2] = {{wake_[0], POLLIN, 0}, {in, POLLIN, 0}};
    const int ready = poll(fds, reads ? 2 : 1, wait);
    if (ready < 0 && errno != EINTR) break;

    bool resized = false, resumed = false;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      char why[64];
      for (ssize_t k; (k = read(wake_[0], why, sizeof why)) > 0;) {
        for (ssize_t i = 0; i < k; ++i) {
          if (why[i] == 'W') resized = true;
          if (why[i] == 'C') resumed = true;
        }
      }
    }
    if (ready > 0 && reads && fds[1].revents) {
      char buf[4096];
      const ssize_t k = (fds[1].revents & POLLIN) ? read(in, buf, sizeof buf) : 0;
      if (!from_terminal && k <= 0 && (k == 0 || (errno != EINTR && errno != EAGAIN))) {
        // Input closed: the user can type nothing more, so it ends as Esc would.
        input_closed_ = true;
        closing_esc_given_ = true;
        decoder_.Feed("\x1b", events);
        decoder_.Timeout(events);
      } else if (k == 0 || (k < 0 && errno != EINTR && errno != EAGAIN && errno != EIO)) {
        TerminalGone();
      } else if (k < 0 && errno == EIO && tty::Owned()) {
        TerminalGone();  // a hang-up, not a read from the background
      }
      if (k > 0) {
        // A continue may have asked where the cursor is since the last read: its answer must
        // not be taken for F3 with modifiers.
        for (const unsigned sent = tty::CursorQueriesOnResume(); resume_queries_seen_ != sent;
             ++resume_queries_seen_) {
          decoder_.ExpectCursorPosition();
          main_cursor_awaited_ = true;
        }
        const std::size_t first = events.size();
        decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(k)), events);
        last_byte_ms_ = NowMs();
        for (std::size_t i = first; i < events.size(); ++i) {
          if (events[i].kind != InputKind::kCursorPosition) continue;
          tty::SetCursorQueryUnanswered(false);
          if (main_cursor_awaited_) {
            main_cursor_awaited_ = false;
            main_cursor_known_ = true;
            main_col_ = events[i].x;
            main_row_ = events[i].y;
          }
        }
      }
    }
    if (decoder_.Pending() && NowMs() - last_byte_ms_ >= static_cast<std::uint32_t>(kEscapeMs))
      decoder_.Timeout(events);
    if (resumed) {
      term_.Invalidate();
      resized = true;  // the size may have changed while stopped
      InputEvent e;
      e.kind = InputKind::kResume;
      events.push_back(e);
    }
    if (resized && ReadSize()) {
      term_.Invalidate();
      InputEvent e;
      e.kind = InputKind::kResize;
      e.x = width_;
      e.y = height_;
      events.push_back(e);
    }
    if (!events.empty()) {
      const std::uint32_t when = NowMs();
      for (InputEvent& e : events) e.when = when;
      return events;
    }
    if (timeout_ms >= 0 && NowMs() - start >= static_cast<std::uint32_t>(timeout_ms) &&
        !decoder_.Pending())
      return events;
    if (timeout_ms == 0) return events;
  }
  return events;
}

void TtyDriver::Show(std::span<const Cell> cells, int width, int height, bool cursor_visible,
                     int cursor_x, int cursor_y) {
  // Recorded so that HandBack and TakeBack know whether the cursor has to be shown or hidden.
  tty::SetDriverCursorHidden(!cursor_visible);
  term_.Show(cells, width, height, cursor_visible, cursor_x, cursor_y);
}

void TtyDriver::Shutdown() {
  if (!active_) return;
  // An answer on its way tells where the shell's cursor is now: worth a short wait.
  if (main_cursor_awaited_ || resume_queries_seen_ != tty::CursorQueriesOnResume()) {
    main_cursor_awaited_ = true;
    const std::uint32_t start = NowMs();
    // Wait can return early with other input, hence the loop; those events are dropped. Losing the
    // terminal to another job ends it too.
    for (std::uint32_t waited = 0; main_cursor_awaited_ && tty::Owned() &&
                                   waited < static_cast<std::uint32_t>(tty::kAnswerWaitMs);
         waited = NowMs() - start)
      Wait(tty::kAnswerWaitMs - static_cast<int>(waited));
  }
  active_ = false;
  Encoder& enc = term_.Enc();
  // Autowrap stays off here; HandBack switches it on at the end.
  enc.Append("\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h");
  // The colours are the terminal's defaults now, which no attribute names.
  enc.ForgetRendition();
  term_.Flush();
  // Cleared only after the flush: until then an exit still has to undo these settings.
  tty::SetMouseReporting(false);
  tty::SetDriverCursorHidden(false);
  if (tty::Interactive()) tty::SetInputMode(mode_before_);
}

// False, with the outputs untouched, until a query sent by a continue has been answered.
bool TtyDriver::MainCursor(int& col, int& row) const {
  if (!main_cursor_known_) return false;
  col = main_col_;
  row = main_row_;
  return true;
}

TerminalDriver& StartTerminalDriver() {
  static std::optional<TtyDriver> driver;
  if (!driver) driver.emplace(ProgramTerminal());
  driver->Start();
  return *driver;
}

}  // namespace console
