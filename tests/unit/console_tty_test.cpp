// The console on a real terminal: a child process gets a pseudo-terminal as its controlling
// terminal, starts the console there and plays; the test stands in for the terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/tty_backend.h"
#include "profile.h"
#include "support/terminate.h"

namespace console {
namespace {

TEST(ConsoleTty, PositionReport) {
  struct Case {
    std::string_view text;
    bool ok;
    int col, row;
  } cases[] = {
      {"\x1b[5;10R", true, 10, 5},
      {"ab\x1b[12;80R", true, 80, 12},     // keys typed before the answer
      {"\x1b[1;1R\x1b[3;4R", true, 4, 3},  // the last answer counts
      {"\x1b[7;9Rzz", true, 9, 7},
      {"\x1b[5;10", false, 0, 0},  // cut short
      {"\x1b[;10R", false, 0, 0},
      {"\x1b[5;R", false, 0, 0},
      {"\x1b[0;3R", false, 0, 0},
      {"\x1b[5x;10R", false, 0, 0},
      {"\x1b[999999;10R", false, 0, 0},
      {"R", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    int col = 0, row = 0;
    EXPECT_EQ(ParsePositionReport(c.text, col, row), c.ok) << c.text.substr(1);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(row, c.row);
  }
}

TEST(ConsoleTty, TrueColorFromColorterm) {
  EXPECT_TRUE(TrueColorAnnounced("truecolor"));
  EXPECT_TRUE(TrueColorAnnounced("24bit"));
  EXPECT_FALSE(TrueColorAnnounced(nullptr));
  EXPECT_FALSE(TrueColorAnnounced(""));
  EXPECT_FALSE(TrueColorAnnounced("256color"));
}

// Puts an environment variable back as it was.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v, had_ = true;
  }
  ~EnvGuard() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(ConsoleTty, BellNeedsADesktopOnlyWhereTheProfileSaysSo) {
  EnvGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(TtyBackend(1).BellAvailable(), !profile::kBellNeedsDesktop);
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  EXPECT_TRUE(TtyBackend(1).BellAvailable());
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":0", 1);
  EXPECT_TRUE(TtyBackend(1).BellAvailable());
}

TEST(ConsoleTty, WritesReachTheDescriptorWhole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TtyBackend backend(fds[1]);
  const std::string big(10000, 'x');
  backend.Write(big);
  close(fds[1]);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  EXPECT_EQ(got, big);
}

// Writes what the console sends to standard error, where a death test can read it.
class StderrBackend : public Backend {
 public:
  void Write(std::string_view bytes) override { (void)!write(2, bytes.data(), bytes.size()); }
  bool TrueColor() const override { return false; }
  bool BellAvailable() const override { return false; }
  void FlushInput() override { Write("<flushed>"); }
};

TEST(ConsoleBreakDeathTest, CtrlCIsNoticedAtTheNextWrite) {
  if constexpr (!profile::kBreakChecking) {
    struct sigaction before {
    }, after{};
    sigaction(SIGINT, nullptr, &before);
    InstallBreakHandler();
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
  } else {
    EXPECT_EXIT(
        {
          StderrBackend backend;
          Console con(backend, 80, 25);
          InstallBreakHandler();
          raise(SIGINT);
          con.ConsoleGoto(5, 5);  // not a write: nothing happens yet
          (void)!write(2, "<goto>", 6);
          con.ConsoleWrite('x');
          Halt(0);
        },
        ::testing::ExitedWithCode(255), "<goto><flushed>.*\\^C");
  }
}

struct ChildRun {
  std::string output;
  int status = 0;
  termios before{}, after{};
};

// Runs body in a child whose controlling terminal is a new pseudo-terminal of cols x rows. The
// test answers the cursor position query with (col, row) and, once marker has been seen, types
// keys.
ChildRun RunInPty(const std::function<void()>& body, int cols, int rows,
                  std::string_view marker = {}, std::string_view keys = {}) {
  ChildRun run;
  int master = -1;
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return run;
  tcgetattr(slave, &run.before);
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    login_tty(slave);  // a new session with the pseudo-terminal as its controlling terminal
    body();
    _exit(99);
  }
  close(slave);
  if (pid < 0) return run;
  bool answered = false, typed = keys.empty();
  for (int idle = 0; idle < 500;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) {
      ++idle;
      continue;
    }
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // the child has gone
    run.output.append(buf, static_cast<std::size_t>(n));
    if (!answered && run.output.find("\x1b[6n") != std::string::npos) {
      answered = true;
      const char reply[] = "\x1b[5;10R";
      (void)!write(master, reply, sizeof reply - 1);
    }
    if (!typed && run.output.find(marker) != std::string::npos) {
      typed = true;
      (void)!write(master, keys.data(), keys.size());
    }
  }
  waitpid(pid, &run.status, 0);
  tcgetattr(master, &run.after);
  close(master);
  return run;
}

bool ModesEqual(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

TEST(ConsoleTty, StartsAtTheReportedPositionAndRestoresTheTerminal) {
  ChildRun run = RunInPty(
      [] {
        Console& con = StartConsole(80);
        con.ConsoleWrite("@" + std::to_string(con.Width()) + "x" + std::to_string(con.Height()) +
                         "," + std::to_string(con.ConsoleCol()));
        con.ConsoleHideCursor();
        con.ConsoleGoto(3, 4);
        Halt(0);
      },
      100, 30);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  // The window is no wider than asked, as tall as the terminal; the cursor starts at the
  // reported position.
  EXPECT_NE(run.output.find("\x1b[5;10H\x1b[0;37;40m@80x30,10"), std::string::npos) << run.output;
  // On the way out the hidden cursor goes where the model has it, colours and autowrap come back,
  // and the cursor stays hidden.
  const std::string_view tail = "\x1b[4;3H\x1b[0m\x1b[?7h";
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
  EXPECT_TRUE(ModesEqual(run.before, run.after));
}

TEST(ConsoleTty, TypedKeysDoNotLandOnThePicture) {
  ChildRun run = RunInPty(
      [] {
        Console& con = StartConsole(80);
        con.ConsoleWrite("ready");
        usleep(300 * 1000);
        con.ConsoleWrite("done");
        Halt(0);
      },
      80, 25, "ready", "typed");
  EXPECT_NE(run.output.find("done"), std::string::npos);
  EXPECT_EQ(run.output.find("typed"), std::string::npos);
  EXPECT_TRUE(ModesEqual(run.before, run.after));
}

TEST(ConsoleTty, CtrlCWhilePlaying) {
  ChildRun run = RunInPty(
      [] {
        InstallFaultHandlers();
        Console& con = StartConsole(80);
        con.ConsoleWrite("ready");
        for (int i = 0; i < 3000; ++i) {
          con.ConsoleWrite('.');
          usleep(1000);
        }
        Halt(3);
      },
      80, 25, "ready", "\x03");
  EXPECT_TRUE(ModesEqual(run.before, run.after));
  EXPECT_NE(run.output.find("\x1b[0m\x1b[?7h"), std::string::npos);
  if constexpr (profile::kBreakChecking) {
    // The next write shows ^C and a line break, and the program ends with 255.
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 255);
    EXPECT_NE(run.output.find("^C\x1b[E"), std::string::npos) << run.output;
  } else {
    // The system's default action, after the clean-up; nothing is written.
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGINT);
    EXPECT_EQ(run.output.find("^C"), std::string::npos);
  }
}

TEST(ConsoleTty, WithoutATerminalItWritesToStandardOutput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal any more
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    Console& con = StartConsole(0);
    con.ConsoleWrite(std::to_string(con.Width()) + "x" + std::to_string(con.Height()));
    Halt(0);
  }
  close(fds[1]);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(got.find("80x25"), std::string::npos) << got;
  EXPECT_EQ(got.find("\x1b[6n"), std::string::npos);  // nobody to answer
}

}  // namespace
}  // namespace console
