// The console on a real terminal: a child process gets a pseudo-terminal as its controlling
// terminal, starts the console there and plays; the test stands in for the terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/tty_driver.h"
#include "console/tty_sink.h"
#include "console/tty_state.h"
#include "profile.h"
#include "support/terminate.h"

namespace console {
namespace {

// What the programs of this profile pass.
const ConsoleRules kRules{profile::kBreakChecking, profile::kBellNeedsDesktop};

// The answer read from what the start-up read, and the keys typed around it, which are kept.
TEST(ConsoleTty, PositionReport) {
  struct Case {
    std::string_view text;
    bool ok;
    int col, row;
    std::string_view keys;
  } cases[] = {
      {"\x1b[5;10R", true, 10, 5, ""},
      {"ab\x1b[12;80R", true, 80, 12, "ab"},            // keys typed before the answer
      {"\x1b[1;1R\x1b[3;4R", true, 4, 3, "\x1b[1;1R"},  // the last answer counts
      {"\x1b[7;9Rzz", true, 9, 7, "zz"},
      {"j\x1b[B\x1b[2;3Rk", true, 3, 2, "j\x1b[Bk"},
      {"\x1b[5;10", false, 0, 0, "\x1b[5;10"},  // cut short
      {"\x1b[;10R", false, 0, 0, "\x1b[;10R"},
      {"\x1b[5;R", false, 0, 0, "\x1b[5;R"},
      {"\x1b[0;3R", false, 0, 0, "\x1b[0;3R"},
      {"\x1b[5x;10R", false, 0, 0, "\x1b[5x;10R"},
      {"\x1b[999999;10R", false, 0, 0, "\x1b[999999;10R"},
      {"R", false, 0, 0, "R"},
      {"", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    int col = 0, row = 0;
    EXPECT_EQ(ParsePositionReport(c.text, col, row), c.ok) << c.text.substr(1);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(KeysAroundPositionReport(c.text), c.keys) << c.text.substr(1);
  }
}

TEST(ConsoleTty, TrueColourFromColourTerm) {
  EXPECT_TRUE(TrueColourAnnounced("truecolor"));
  EXPECT_TRUE(TrueColourAnnounced("24bit"));
  EXPECT_FALSE(TrueColourAnnounced(nullptr));
  EXPECT_FALSE(TrueColourAnnounced(""));
  EXPECT_FALSE(TrueColourAnnounced("256color"));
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

TEST(ConsoleTty, BellNeedsADesktopOnlyWhereTheRulesSaySo) {
  EnvGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  for (const bool needs : {false, true}) {
    SCOPED_TRACE(needs);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(TtySink(1, needs).BellAvailable(), !needs);
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(TtySink(1, needs).BellAvailable());
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":0", 1);
    EXPECT_TRUE(TtySink(1, needs).BellAvailable());
  }
}

TEST(ConsoleTty, WritesReachTheDescriptorWhole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TtySink backend(fds[1], kRules.bell_needs_desktop);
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
class StderrSink : public Sink {
 public:
  void Write(std::string_view bytes) override { (void)!write(2, bytes.data(), bytes.size()); }
  bool TrueColour() const override { return false; }
  bool BellAvailable() const override { return false; }
  void FlushInput() override { Write("<flushed>"); }
};

TEST(ConsoleBreakDeathTest, CtrlCIsNoticedAtTheNextWrite) {
  if constexpr (!profile::kBreakChecking) {
    struct sigaction before {
    }, after{};
    sigaction(SIGINT, nullptr, &before);
    InstallBreakHandler(profile::kBreakChecking);
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
  } else {
    EXPECT_EXIT(
        {
          StderrSink backend;
          Console con(backend, 80, 25);
          InstallBreakHandler(profile::kBreakChecking);
          raise(SIGINT);
          con.ConsoleGoto(5, 5);  // not a write: nothing happens yet
          (void)!write(2, "<goto>", 6);
          con.ConsoleWrite('x');
          Halt(0);
        },
        ::testing::ExitedWithCode(255), "<goto><flushed>.*\\^C");
    // An interrupt the caller ignores stays ignored.
    EXPECT_EXIT(
        {
          StderrSink backend;
          Console con(backend, 80, 25);
          signal(SIGINT, SIG_IGN);
          InstallBreakHandler(profile::kBreakChecking);
          raise(SIGINT);
          con.ConsoleWrite('x');
          Halt(3);
        },
        ::testing::ExitedWithCode(3), "x");
  }
}

struct ChildRun {
  std::string output;
  int status = 0;
  termios before{}, after{};
};

// What the test does once the child has written the marker: master is the terminal's side.
using Action = std::function<void(int master, pid_t child)>;

// Runs body in a child whose controlling terminal is a new pseudo-terminal of cols x rows. The
// test answers the cursor position query with (col, row) and, once marker has been seen, types
// keys and then runs act.
ChildRun RunInPty(const std::function<void()>& body, int cols, int rows,
                  std::string_view marker = {}, std::string_view keys = {}, const Action& act = {},
                  int answer_delay_ms = 0) {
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
  bool answered = false, typed = keys.empty() && !act;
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
      usleep(static_cast<useconds_t>(answer_delay_ms) * 1000);
      const char reply[] = "\x1b[5;10R";
      (void)!write(master, reply, sizeof reply - 1);
    }
    if (!typed && run.output.find(marker) != std::string::npos) {
      typed = true;
      (void)!write(master, keys.data(), keys.size());
      if (act) act(master, pid);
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

// The child's own view of its input mode, written where the test can read it.
std::string ModeReport(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  std::string r = "<";
  r += (t.c_lflag & ICANON) ? "canon" : "nocanon";
  r += (t.c_lflag & ECHO) ? ",echo" : ",noecho";
  r += (t.c_lflag & ISIG) ? ",isig" : ",noisig";
  r += (t.c_iflag & ICRNL) ? ",icrnl" : ",noicrnl";
  r += (t.c_iflag & IXON) ? ",ixon>" : ",noixon>";
  return r;
}

std::string Hex(unsigned v) {
  char buf[16];
  snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

// Waits for events and writes what came as text: keys as hex codes, resizes and resumes; stops
// after a Ctrl-Q.
void EchoEvents(Console& con, TerminalDriver& driver) {
  for (int rounds = 0; rounds < 200; ++rounds) {
    for (const InputEvent& e : driver.Wait(50)) {
      if (e.kind == InputKind::kKey && e.key_code == 0x1011) return;
      if (e.kind == InputKind::kKey) con.ConsoleWrite("<" + Hex(e.key_code) + ">");
      if (e.kind == InputKind::kMouseDown)
        con.ConsoleWrite("<down " + std::to_string(e.x) + "," + std::to_string(e.y) + ">");
      if (e.kind == InputKind::kResize)
        con.ConsoleWrite("<size " + std::to_string(e.x) + "x" + std::to_string(e.y) + ">");
      if (e.kind == InputKind::kResume) con.ConsoleWrite("<resume>");
    }
  }
}

TEST(ConsoleTty, StartsAtTheReportedPositionAndRestoresTheTerminal) {
  ChildRun run = RunInPty(
      [] {
        Console& con = StartConsole(80, kRules);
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
        Console& con = StartConsole(80, kRules);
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
        Console& con = StartConsole(80, kRules);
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

// The viewer's order: console, whole-window save, driver, events, shut-down, restore, banner.
TEST(ConsoleTty, TheDriverTakesTheTerminalAndGivesItBack) {
  ChildRun run = RunInPty(
      [] {
        InstallFaultHandlers();
        Console& con = StartConsole(0, kRules);
        std::vector<Cell> saved = con.ConsoleSaveRect(con.ConsoleWindow());
        TerminalDriver& driver = StartTerminalDriver();
        con.ConsoleWrite(ModeReport(1) + "<" + std::to_string(driver.Width()) + "x" +
                         std::to_string(driver.Height()) + "><ready>");
        EchoEvents(con, driver);
        driver.Shutdown();
        con.ConsoleWrite(ModeReport(1));
        con.ConsoleRestoreRect(con.ConsoleWindow(), saved);
        con.ConsoleGoto(10, 5);
        con.ConsoleWrite("banner\r\n");
        Halt(0);
      },
      90, 30, "<ready>", "\x1b[A\x1b[1;5D\x1b[<0;5;7Mq\x1b\x1b[6~\x11");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  std::string out = run.output;
  for (std::size_t at; (at = out.find("\x1b[E")) != std::string::npos;) out.erase(at, 3);
  // Raw input that still raises Ctrl-C and Ctrl-Z; the alternate screen, mouse reporting and a
  // hidden cursor while it runs.
  EXPECT_NE(out.find("<nocanon,noecho,isig,noicrnl,noixon><90x30><ready>"), std::string::npos)
      << out;
  EXPECT_LT(out.find("\x1b[?1049h"), out.find("\x1b[?1000h\x1b[?1002h\x1b[?1006h"));
  // Keys decoded, Esc told apart by its timeout.
  EXPECT_NE(out.find("<4800><7300><down 4,6><1071><011B><5100>"), std::string::npos) << out;
  // Shut-down: mouse off, the cursor shown, the kit's quiet mode; then the main screen, the
  // banner where asked, and the modes found at start.
  const std::size_t off = out.find("\x1b[?1006l\x1b[?1002l\x1b[?1000l");
  ASSERT_NE(off, std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h", off), std::string::npos);
  EXPECT_NE(out.find("<nocanon,noecho,isig,icrnl,ixon>", off), std::string::npos);
  const std::size_t back = out.find("\x1b[?1049l", off);
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(out.find("\x1b[5;10H", back), std::string::npos);
  EXPECT_NE(out.find("banner", back), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 9), "\x1b[0m\x1b[?7h");
  EXPECT_TRUE(ModesEqual(run.before, run.after));
}

TEST(ConsoleTty, ALoneEscAndAResizeAreEvents) {
  ChildRun run = RunInPty(
      [] {
        Console& con = StartConsole(0, kRules);
        TerminalDriver& driver = StartTerminalDriver();
        con.ConsoleWrite("<ready>");
        EchoEvents(con, driver);
        con.ConsoleWrite("<now " + std::to_string(driver.Width()) + "x" +
                         std::to_string(driver.Height()) + ">");
        Halt(0);
      },
      80, 25, "<ready>", {},
      [](int master, pid_t) {
        // A lone Esc: the key once nothing has followed it for a moment.
        (void)!write(master, "\x1b", 1);
        usleep(150 * 1000);
        winsize ws{};
        ws.ws_col = 300;
        ws.ws_row = 270;
        ioctl(master, TIOCSWINSZ, &ws);
        usleep(200 * 1000);
        (void)!write(master, "\x11", 1);
      });
  EXPECT_NE(run.output.find("<011B><size 300x270><now 300x270>"), std::string::npos) << run.output;
}

// A stop and a continue give kResume (to draw everything again). Here the stop comes as SIGSTOP
// from outside, and as a SIGTSTP that the system discards (the test's child is an orphaned
// process group): the terminal is handed back and taken again at once, and raw input stays.
TEST(ConsoleTty, AContinueIsAResumeEvent) {
  for (int stop : {SIGSTOP, SIGTSTP}) {
    ChildRun run = RunInPty(
        [] {
          Console& con = StartConsole(0, kRules);
          con.ConsoleSaveRect(con.ConsoleWindow());
          TerminalDriver& driver = StartTerminalDriver();
          con.ConsoleWrite("<ready>");
          EchoEvents(con, driver);
          con.ConsoleWrite(ModeReport(1));
          Halt(0);
        },
        80, 25, "<ready>", {},
        [stop](int master, pid_t child) {
          usleep(50 * 1000);
          kill(child, stop);
          usleep(50 * 1000);
          kill(child, SIGCONT);
          usleep(200 * 1000);
          (void)!write(master, "\x11", 1);
        });
    SCOPED_TRACE(stop);
    EXPECT_NE(run.output.find("<resume><nocanon,noecho,isig,noicrnl,noixon>"), std::string::npos)
        << run.output;
    EXPECT_TRUE(ModesEqual(run.before, run.after));
    if (stop == SIGTSTP) {
      // Handed back (main screen, mouse off, cursor shown) and taken again.
      const std::size_t ready = run.output.find("<ready>");
      const std::size_t back = run.output.find(
          "\x1b[?1049l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h", ready);
      EXPECT_NE(back, std::string::npos) << run.output;
      EXPECT_NE(
          run.output.find("\x1b[?7l\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1006h", back),
          std::string::npos)
          << run.output;
    }
  }
}

// Ctrl-C while the viewer loads its file (the driver has the terminal, nobody reads keys yet):
// the program ends at once in both profiles, the terminal handed back.
TEST(ConsoleTty, CtrlCEndsTheProgramWhileTheDriverHasTheTerminal) {
  ChildRun run = RunInPty(
      [] {
        InstallFaultHandlers();
        Console& con = StartConsole(0, kRules);
        StartTerminalDriver();
        con.ConsoleWrite("<ready>");
        for (int i = 0; i < 3000; ++i) usleep(1000);
        Halt(3);
      },
      80, 25, "<ready>", "\x03");
  ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
  EXPECT_EQ(WTERMSIG(run.status), SIGINT);
  EXPECT_NE(run.output.find("\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h"),
            std::string::npos);
  EXPECT_TRUE(ModesEqual(run.before, run.after));
}

// A signal that ends the program while the driver has the terminal: everything handed back.
TEST(ConsoleTty, AnEndingSignalHandsTheTerminalBack) {
  ChildRun run = RunInPty(
      [] {
        InstallFaultHandlers();
        Console& con = StartConsole(0, kRules);
        std::vector<Cell> saved = con.ConsoleSaveRect(con.ConsoleWindow());
        TerminalDriver& driver = StartTerminalDriver();
        con.ConsoleWrite("<ready>");
        for (;;) driver.Wait(-1);
      },
      80, 25, "<ready>", {},
      [](int, pid_t child) {
        usleep(100 * 1000);
        kill(child, SIGTERM);
      });
  ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
  EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
  const std::string tail = "\x1b[?1049l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h";
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
  EXPECT_TRUE(ModesEqual(run.before, run.after));
}

// The terminal gone for good: the program ends instead of spinning on a failing write.
TEST(ConsoleTty, AWriteThatFailsForGoodEndsTheProgram) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_IGN);
    close(fds[0]);
    TtySink backend(fds[1], kRules.bell_needs_desktop);
    Console con(backend, 80, 25);
    close(fds[1]);  // the reader is gone too: EPIPE from now on
    for (int i = 0; i < 1000000; ++i) con.ConsoleWrite('x');
    _exit(0);
  }
  close(fds[0]);
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 101);
}

// The terminal answers the start-up cursor query late (a slow link): an answer within the bound
// is waited for and used; one after it is dropped before the hand-back. Neither is left in the
// input for the shell to read as typed text.
TEST(ConsoleTty, ALateCursorAnswerIsDroppedBeforeTheHandBack) {
  struct Case {
    int answer_ms;
    const char* col;
  } cases[] = {{400, "<col 10>"}, {tty::kAnswerWaitMs + 150, "<col 1>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer_ms);
    ChildRun run = RunInPty(
        [] {
          Console& con = StartConsole(0, kRules);
          con.ConsoleWrite("<col " + std::to_string(con.ConsoleCol()) + ">");
          usleep(300 * 1000);  // a later answer arrives meanwhile
          tty::HandBack(false);
          pollfd p{tty::Fd(), POLLIN, 0};
          const bool left = poll(&p, 1, 100) > 0;
          con.ConsoleWrite(left ? "<left>" : "<clean>");
          _exit(0);
        },
        80, 25, {}, {}, {}, c.answer_ms);
    EXPECT_NE(run.output.find(c.col), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("<clean>"), std::string::npos) << run.output;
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
    Console& con = StartConsole(0, kRules);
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
