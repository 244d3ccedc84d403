/*
 * Runs a program on a pty and plays the terminal's part: what the program writes goes into a
 * Terminal model and a log, and the model's replies go back as if typed. Output is read only
 * inside the calls that wait, settle or drain, so the screen a test sees is as old as the last of
 * them. The exit fields and the final modes hold results only after WaitExit has returned true.
 */
#include "viewer_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "pty_spawn.h"

namespace term {
Session::Session(const std::vector<std::string>& argv, int cols, int rows, std::string_view screen,
                 const std::string& cwd, std::optional<std::string> colour_term)
    : terminal_(std::make_unique<Terminal>(cols, rows)) {
  terminal_->Feed(screen);
  // Replies to the shell's screen are dropped, or the first Pump would type them into the program.
  terminal_->TakeReplies();
  PtyChild child = SpawnInPty(argv, ProgramEnvironment(colour_term), cols, rows, cwd);
  pid_ = child.pid;
  master_ = child.master;
  slave_ = child.slave;
  before = child.before;
  if (master_ >= 0) ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Session::~Session() {
  // A reaped pid may already belong to another process, so it gets no signal.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

bool Session::Pump(int wait_ms) {
  pollfd p{master_, POLLIN, 0};
  // A hang-up with nothing left to read sets no POLLIN and counts as nothing read, which ends the
  // loops on Pump.
  if (::poll(&p, 1, wait_ms) <= 0 || !(p.revents & POLLIN)) return false;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  const std::string_view chunk(buffer, static_cast<std::size_t>(n));
  output_.append(chunk);
  terminal_->Feed(chunk);
  WriteAll(master_, terminal_->TakeReplies());
  return true;
}

void Session::Drain() {
  const std::string rest = ReadWhatIsThere(master_);
  output_ += rest;
  terminal_->Feed(rest);
}

bool Session::WaitFor(const std::function<bool(const Terminal&)>& test,
                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    while (Pump(0)) {
    }
    if (test(*terminal_)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump(20);
  }
}

void Session::Settle(int quiet_ms) {
  // The credits write every 300 ms, so a longer quiet may never come: read for at most a while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(quiet_ms);
  // A Pump begun just before the deadline still waits its full time: with 150 the call can take
  // nearly 300 ms.
  while (Pump(quiet_ms) && std::chrono::steady_clock::now() < deadline) {
  }
}

void Session::Send(std::string_view bytes) {
  WriteAll(master_, bytes);
}

long long Session::BytesRead() const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  for (std::string key; io >> key;) {
    long long value = -1;
    if (!(io >> value)) break;
    if (key == "rchar:") return value;
  }
  return -1;
}

bool Session::SendAndWaitRead(std::string_view bytes, std::chrono::milliseconds timeout) {
  // Counted before the typing, or bytes read at once would be missed: from 1000, four bytes make
  // want 1004.
  const long long before = BytesRead();
  if (before < 0) return false;
  Send(bytes);
  const auto want = before + static_cast<long long>(bytes.size());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (BytesRead() < want) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump(5);
  }
  Drain();
  return true;
}

void Session::Resize(int cols, int rows) {
  // Output drawn for the old size goes to the old model; the new one is in place before the
  // program hears of the change.
  Settle(50);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  terminal_ = std::make_unique<Terminal>(cols, rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void Session::Signal(int sig) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, sig);
}

bool Session::WaitExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (!reaped_) {
    // Keeps reading, as a program blocked on a full pty could never exit.
    Pump(20);
    rusage usage{};
    if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
      reaped_ = true;
      peak_kib = usage.ru_maxrss;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      reaped_ = true;
      return false;
    }
  }
  // The last output can still sit in the pty after the program has ended.
  Drain();
  if (WIFEXITED(status)) {
    exited = true;
    exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    signal = WTERMSIG(status);
  }
  ::tcgetattr(slave_, &after);
  return true;
}

std::string Session::TakeOutput() {
  std::string out = output_.substr(taken_);
  taken_ = output_.size();
  return out;
}

bool Session::ModesRestored() const {
  // Compared field by field, which leaves out the line speeds and any padding.
  return before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
         before.c_cflag == after.c_cflag && before.c_lflag == after.c_lflag &&
         std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
}

}  // namespace term
