// Ctrl-Z and fg: the player runs as a job under a small job-control shell of the test's own, on a
// pseudo-terminal. A stop hands the terminal back to the shell as it was found; a continue takes
// it again and draws the picture again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "pty_spawn.h"
#include "pty_terminal.h"

namespace term {
namespace {

namespace fs = std::filesystem;

// The shell's side of the test: what it tells the test, and what the test tells it.
struct Shell {
  pid_t pid = -1;
  int master = -1, slave = -1;
  int status_read = -1;    // 's' stopped, 'b' continued in the background, 'r' resumed, 'x' then
                           // the exit code
  int control_write = -1;  // 'c': continue the job in the foreground; 'b': in the background
                           // (then 'c' brings it to the foreground, or 'f' without a continue,
                           // as a shell's fg does for a job running in the background)
};

// What a shell prints for a stopped job; then the user clears the screen and types fg.
constexpr std::string_view kStoppedAndCleared = "\r\n[1]+  Stopped\r\n\x1b[H\x1b[2J$ fg\r\n";

// Starts a shell process that makes the pty its controlling terminal and runs argv as a job in a
// process group of its own, in the foreground, as an interactive shell does. stop_text is what
// the shell writes while the job is stopped.
// With in_background the job starts in the background (`job &`) and the shell waits for 'f' before
// giving it the terminal (fg, which sends no continue to a running job), then tells 'r'.
// images: the terminal says it draws iTerm2's images (TERM_PROGRAM=WezTerm), with 8 x 16 pixel
// cells in its window size.
Shell StartShell(const std::vector<std::string>& argv, int cols, int rows,
                 std::string_view stop_text = kStoppedAndCleared, bool in_background = false,
                 bool images = false) {
  Shell sh;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  if (images) {
    size.ws_xpixel = static_cast<unsigned short>(cols * 8);
    size.ws_ypixel = static_cast<unsigned short>(rows * 16);
  }
  if (openpty(&sh.master, &sh.slave, nullptr, nullptr, &size) != 0) return sh;
  int status[2], control[2];
  if (pipe(status) != 0 || pipe(control) != 0) return sh;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  static char term_env[] = "TERM=xterm-256color";
  static char wezterm_env[] = "TERM_PROGRAM=WezTerm";
  static char* plain_env[] = {term_env, nullptr};
  static char* images_env[] = {term_env, wezterm_env, nullptr};
  char** env = images ? images_env : plain_env;

  sh.pid = fork();
  if (sh.pid == 0) {
    close(sh.master);
    close(status[0]);
    close(control[1]);
    setsid();
    ioctl(sh.slave, TIOCSCTTY, 0);
    signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal around
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      if (!in_background) tcsetpgrp(sh.slave, getpid());
      signal(SIGTTOU, SIG_DFL);
      dup2(sh.slave, 0);
      dup2(sh.slave, 1);
      dup2(sh.slave, 2);
      close(sh.slave);
      close(status[1]);
      close(control[0]);
      execve(args[0], args.data(), env);
      _exit(127);
    }
    setpgid(job, job);
    if (in_background) {
      char c = 0;
      if (read(control[0], &c, 1) != 1 || c != 'f') _exit(1);
    }
    tcsetpgrp(sh.slave, job);
    if (in_background) (void)!write(status[1], "r", 1);
    for (;;) {
      int st = 0;
      if (waitpid(job, &st, WUNTRACED) != job) _exit(1);
      if (WIFSTOPPED(st)) {
        tcsetpgrp(sh.slave, getpgrp());
        (void)!write(sh.slave, stop_text.data(), stop_text.size());
        (void)!write(status[1], "s", 1);
        char c = 0;
        if (read(control[0], &c, 1) != 1) _exit(1);
        if (c == 'b') {
          kill(-job, SIGCONT);
          (void)!write(status[1], "b", 1);
          if (read(control[0], &c, 1) != 1) _exit(1);
        }
        tcsetpgrp(sh.slave, job);
        if (c != 'f') kill(-job, SIGCONT);
        (void)!write(status[1], "r", 1);
      } else {
        const char done[2] = {'x', static_cast<char>(WIFEXITED(st) ? WEXITSTATUS(st) : 200)};
        (void)!write(status[1], done, 2);
        _exit(0);
      }
    }
  }
  close(status[1]);
  close(control[0]);
  sh.status_read = status[0];
  sh.control_write = control[1];
  fcntl(sh.master, F_SETFL, fcntl(sh.master, F_GETFL) | O_NONBLOCK);
  fcntl(sh.status_read, F_SETFL, fcntl(sh.status_read, F_GETFL) | O_NONBLOCK);
  return sh;
}

// Reads the program's output into the terminal (answering its queries) until pred holds or the
// time is up.
template <typename Pred>
bool PumpUntil(const Shell& sh, Terminal& terminal, std::string& output, Pred pred,
               int timeout_ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    pollfd p{sh.master, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      char buf[4096];
      const ssize_t n = read(sh.master, buf, sizeof buf);
      if (n > 0) {
        output.append(buf, static_cast<std::size_t>(n));
        terminal.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
        const std::string replies = terminal.TakeReplies();
        (void)!write(sh.master, replies.data(), replies.size());
      }
    }
  }
  return pred();
}

std::string ReadStatus(const Shell& sh, std::string& got) {
  char buf[8];
  const ssize_t n = read(sh.status_read, buf, sizeof buf);
  if (n > 0) got.append(buf, static_cast<std::size_t>(n));
  return got;
}

// The job the shell runs (its only child), or -1 before it has started one.
pid_t JobOf(const Shell& sh) {
  std::ifstream children("/proc/" + std::to_string(sh.pid) + "/task/" + std::to_string(sh.pid) +
                         "/children");
  pid_t job = -1;
  return children >> job ? job : -1;
}

bool Raw(int slave) {
  termios t{};
  tcgetattr(slave, &t);
  return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO);
}

TEST(JobControl, CtrlZAndFgDuringPlay) {
  const fs::path dir = fs::temp_directory_path() / ("quire-job-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path fifo = dir / "art.ans";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  Shell sh = StartShell({ZOETROPE_OS2, fifo.string()}, 80, 25);
  ASSERT_GT(sh.pid, 0);
  termios found{};
  tcgetattr(sh.slave, &found);
  Terminal terminal(80, 25);
  std::string output, status;

  // The player opens the file and blocks reading it: feed the first part of a picture.
  int art = -1;
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] {
    art = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    return art >= 0;
  }));
  const std::string first = "\x1b[1;31mRED\x1b[5;1HFIVE";
  ASSERT_EQ(write(art, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return terminal.RowText(5) == "FIVE"; }))
      << terminal.Dump();
  EXPECT_TRUE(Raw(sh.slave));
  EXPECT_FALSE(terminal.CursorVisible());

  // Ctrl-Z: the shell gets the terminal as it was found.
  const std::size_t before_stop = output.size();
  (void)!write(sh.master, "\x1a", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status) == "s"; }))
      << status;
  // What the stop wrote may still be on its way on a busy machine.
  PumpUntil(sh, terminal, output, [&] {
    return AutowrapAfter(output) && terminal.CursorVisible() &&
           terminal.RowText(terminal.CursorRow() - 1) == "$ fg";
  });
  termios stopped{};
  tcgetattr(sh.slave, &stopped);
  EXPECT_EQ(stopped.c_lflag, found.c_lflag);
  EXPECT_EQ(stopped.c_iflag, found.c_iflag);
  EXPECT_TRUE(AutowrapAfter(output)) << output.substr(before_stop);
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.RowText(terminal.CursorRow() - 1), "$ fg");

  // fg: raw again, autowrap off, the cursor hidden.
  (void)!write(sh.control_write, "c", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output,
                        [&] { return ReadStatus(sh, status) == "sr" && Raw(sh.slave); }));
  PumpUntil(sh, terminal, output,
            [&] { return !AutowrapAfter(output) && !terminal.CursorVisible(); });
  EXPECT_FALSE(AutowrapAfter(output));
  EXPECT_FALSE(terminal.CursorVisible());

  // The rest of the picture plays on over the picture drawn again, and the end gives everything
  // back.
  const std::string rest = "\x1b[7;1HSEVEN";
  ASSERT_EQ(write(art, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(art);
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status).size() >= 4; }));
  // The exit can be told before all that the player wrote has been read from the terminal.
  PumpUntil(sh, terminal, output,
            [&] { return terminal.RowText(7) == "SEVEN" && AutowrapAfter(output); });
  EXPECT_EQ(status, std::string("srx\0", 4));
  EXPECT_EQ(terminal.RowText(1), "RED");
  EXPECT_EQ(terminal.RowText(5), "FIVE");
  EXPECT_EQ(terminal.RowText(7), "SEVEN");
  termios after{};
  tcgetattr(sh.slave, &after);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_TRUE(AutowrapAfter(output));

  waitpid(sh.pid, nullptr, 0);
  for (int fd : {sh.master, sh.slave, sh.status_read, sh.control_write}) close(fd);
  fs::remove_all(dir);
}

// Ctrl-Z, bg, fg, Esc in the viewer: in the background it neither draws (the credits change
// every 300 ms) nor reads the terminal (which would stop it again); in the foreground again it
// takes the terminal back and draws the picture again.
TEST(JobControl, TheViewerInTheBackgroundLeavesTheTerminalAlone) {
  const fs::path dir = fs::temp_directory_path() / ("quire-bg-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path art = dir / "art.ans";
  {
    const std::string picture = "\x1b[1;33mMARKER\r\n";
    ASSERT_EQ(std::system(("printf '%s' '" + picture + "' > " + art.string()).c_str()), 0);
  }
  Shell sh = StartShell({QUIRE_OS2, art.string()}, 80, 25);
  ASSERT_GT(sh.pid, 0);
  Terminal terminal(80, 25);
  std::string output, status;
  auto shows_marker = [&] {
    for (int r = 1; r <= 25; ++r)
      if (terminal.RowText(r).find("MARKER") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(PumpUntil(sh, terminal, output, shows_marker)) << terminal.Dump();

  (void)!write(sh.master, "\x1a", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status) == "s"; }));
  PumpUntil(sh, terminal, output,
            [&] { return terminal.CursorVisible() && Raw(sh.slave) == false; });
  (void)!write(sh.control_write, "b", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status) == "sb"; }));
  // Long enough for three frames of the credits: nothing at all reaches the shell's screen.
  const std::size_t in_background = output.size();
  PumpUntil(
      sh, terminal, output, [] { return false; }, 1000);
  EXPECT_EQ(output.substr(in_background), "");
  EXPECT_FALSE(Raw(sh.slave));
  EXPECT_EQ(terminal.RowText(terminal.CursorRow() - 1), "$ fg");

  (void)!write(sh.control_write, "c", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output,
                        [&] { return ReadStatus(sh, status) == "sbr" && Raw(sh.slave); }));
  ASSERT_TRUE(PumpUntil(sh, terminal, output, shows_marker)) << terminal.Dump();
  (void)!write(sh.master, "\x1b", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status).size() >= 5; }));
  EXPECT_EQ(status, std::string("sbrx\0", 5));

  waitpid(sh.pid, nullptr, 0);
  for (int fd : {sh.master, sh.slave, sh.status_read, sh.control_write}) close(fd);
  fs::remove_all(dir);
}

// Ctrl-Z, fg, Esc in the viewer: the shell wrote while the viewer was stopped, so the cursor and
// the screen found at start are no longer the shell's. The banner goes on the row after the
// shell's last line, where its next prompt follows, and no old text is left under it.
// Shows the program, stops it with Ctrl-Z, brings it back with fg (the shell writing its stop
// text meanwhile), waits until it shows again and ends it with Esc; output holds all it wrote.
void StopFgThenEsc(const Shell& sh, Terminal& terminal, std::string& output,
                   const std::function<bool()>& shown) {
  ASSERT_TRUE(PumpUntil(sh, terminal, output, shown)) << terminal.Dump();
  std::string status;
  (void)!write(sh.master, "\x1a", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status) == "s"; }));
  (void)!write(sh.control_write, "c", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output,
                        [&] { return ReadStatus(sh, status) == "sr" && Raw(sh.slave); }));
  ASSERT_TRUE(PumpUntil(sh, terminal, output, shown)) << terminal.Dump();
  (void)!write(sh.master, "\x1b", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status).size() >= 4; }));
  EXPECT_EQ(status, std::string("srx\0", 4));
}

TEST(JobControl, TheBannerFollowsWhatTheShellWroteDuringAStop) {
  const fs::path dir = fs::temp_directory_path() / ("quire-fg-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path art = dir / "art.ans";
  {
    const std::string picture = "\x1b[1;33mMARKER\r\n";
    ASSERT_EQ(std::system(("printf '%s' '" + picture + "' > " + art.string()).c_str()), 0);
  }
  struct Case {
    const char* what;
    int shell_lines;  // lines the shell showed before the viewer started
    std::string_view stop_text;
    int fg_row;  // where "$ fg" stands once the viewer has ended
  } cases[] = {
      {"the shell clears its screen", 3, kStoppedAndCleared, 1},
      // At the bottom the shell's lines scroll the screen, and the banner's line break once more.
      {"the shell scrolls", 23, "\r\n[1]+  Stopped\r\n$ fg\r\n", 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shell sh = StartShell({QUIRE_OS2, art.string()}, 80, 25, c.stop_text);
    ASSERT_GT(sh.pid, 0);
    Terminal terminal(80, 25);
    for (int i = 1; i <= c.shell_lines; ++i) terminal.Feed("$ line " + std::to_string(i) + "\r\n");
    std::string output;
    StopFgThenEsc(sh, terminal, output, [&] { return terminal.Find("MARKER").has_value(); });
    if (HasFatalFailure()) return;
    const std::string banner = "[ quire - a full-screen ANSI viewer ]";
    // The exit can be told before all that the viewer wrote has been read from the terminal.
    PumpUntil(sh, terminal, output,
              [&] { return AutowrapAfter(output) && terminal.RowText(c.fg_row + 1) == banner; });
    EXPECT_EQ(terminal.RowText(c.fg_row), "$ fg") << terminal.Dump();
    EXPECT_EQ(terminal.RowText(c.fg_row + 1), banner) << terminal.Dump();
    EXPECT_EQ(terminal.CursorRow(), c.fg_row + 2);
    EXPECT_EQ(terminal.CursorCol(), 1);
    for (int r = c.fg_row + 2; r <= 25; ++r) EXPECT_EQ(terminal.RowText(r), "") << r;

    waitpid(sh.pid, nullptr, 0);
    for (int fd : {sh.master, sh.slave, sh.status_read, sh.control_write}) close(fd);
  }
  fs::remove_all(dir);
}

TEST(JobControl, TheBrowserGivesBackTheScreenTheShellWroteDuringAStop) {
  const fs::path dir = fs::temp_directory_path() / ("quire-fg-browse-" + std::to_string(getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(std::system(("printf 'art' > " + (dir / "marker.ans").string()).c_str()), 0);
  Shell sh = StartShell({QUIRE_BROWSE, dir.string()}, 80, 25);
  ASSERT_GT(sh.pid, 0);
  Terminal terminal(80, 25);
  for (int i = 1; i <= 3; ++i) terminal.Feed("$ line " + std::to_string(i) + "\r\n");
  std::string output;
  StopFgThenEsc(sh, terminal, output, [&] { return terminal.Find("marker.ans").has_value(); });
  if (HasFatalFailure()) return;
  // The exit can be told before all that the browser wrote has been read from the terminal.
  PumpUntil(sh, terminal, output, [&] { return AutowrapAfter(output); });
  EXPECT_EQ(terminal.RowText(1), "$ fg") << terminal.Dump();
  EXPECT_EQ(terminal.CursorRow(), 2);
  EXPECT_EQ(terminal.CursorCol(), 1);
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(terminal.RowText(r), "") << r;

  waitpid(sh.pid, nullptr, 0);
  for (int fd : {sh.master, sh.slave, sh.status_read, sh.control_write}) close(fd);
  fs::remove_all(dir);
}

// With pictures up (iTerm2's images, by the terminal's environment): Ctrl-Z clears them with the
// screen before the alternate screen is left, the continue and a resize draw them again, and
// Esc clears them before the browser leaves.
TEST(JobControl, TheBrowsersPicturesGoBeforeAStopAndComeBackAfter) {
  const fs::path dir = fs::temp_directory_path() / ("quire-fg-images-" + std::to_string(getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(std::system(
                ("printf '\\033[44mart\\r\\nmore art' > " + (dir / "marker.ans").string()).c_str()),
            0);
  Shell sh = StartShell({QUIRE_BROWSE, (dir / "marker.ans").string()}, 80, 25, kStoppedAndCleared,
                        false, true);
  ASSERT_GT(sh.pid, 0);
  Terminal terminal(80, 25);
  std::string output, status;
  const std::string image = "\x1b]1337;File=";
  auto images_since = [&output, &image](std::size_t from) {
    return output.find(image, from) != std::string::npos;
  };
  // The full view, as an image.
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] {
    return images_since(0) && terminal.Find("pixels iTerm2").has_value();
  })) << terminal.Dump();
  std::size_t mark = output.size();
  (void)!write(sh.master, "\x1a", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status) == "s"; }));
  const std::size_t left = output.find("\x1b[?1049l", mark);
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(output.rfind("\x1b[2J", left), std::string::npos);
  EXPECT_GE(output.rfind("\x1b[2J", left), mark) << "the pictures were not cleared before the stop";
  mark = output.size();
  (void)!write(sh.control_write, "c", 1);
  ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] {
    return ReadStatus(sh, status) == "sr" && images_since(mark);
  })) << "no picture after the continue";
  // A resize: the screen cleared and the picture drawn at the new size.
  mark = output.size();
  winsize bigger{};
  bigger.ws_col = 100;
  bigger.ws_row = 30;
  bigger.ws_xpixel = 800;
  bigger.ws_ypixel = 480;
  ASSERT_EQ(ioctl(sh.master, TIOCSWINSZ, &bigger), 0);
  // What it draws from here on, read by a terminal of the new size.
  Terminal now(100, 30);
  ASSERT_TRUE(PumpUntil(sh, now, output, [&] {
    return output.find("\x1b[2J", mark) != std::string::npos && images_since(mark) &&
           now.RowText(30).find("pixels iTerm2") != std::string::npos;
  })) << now.Dump();
  // Esc, q: the list, then out; the last pictures go with the screen.
  (void)!write(sh.master, "\x1b", 1);
  ASSERT_TRUE(PumpUntil(sh, now, output, [&] {
    return now.Find("Shown    pixels iTerm2").has_value();  // the list's info panel
  })) << now.Dump();
  mark = output.size();
  (void)!write(sh.master, "q", 1);
  ASSERT_TRUE(PumpUntil(sh, now, output, [&] { return ReadStatus(sh, status).size() >= 4; }));
  EXPECT_EQ(status, std::string("srx\0", 4));
  PumpUntil(sh, now, output, [&] { return output.find("\x1b[?1049l", mark) != std::string::npos; });
  const std::size_t out = output.find("\x1b[?1049l", mark);
  ASSERT_NE(out, std::string::npos);
  EXPECT_GE(output.rfind("\x1b[2J", out), mark) << "the pictures were not cleared at the end";

  waitpid(sh.pid, nullptr, 0);
  for (int fd : {sh.master, sh.slave, sh.status_read, sh.control_write}) close(fd);
  fs::remove_all(dir);
}

// A job brought to the foreground while it runs in the background gets no continue (bash's fg
// sends none then): idle, the viewer and the browser notice that the terminal is theirs again,
// take it back and draw everything again, at the terminal's size of now (a background job is not
// told of a resize). Stopped with Ctrl-Z and sent on with bg, or started with `&`.
TEST(JobControl, AJobBroughtToTheForegroundWithoutAContinueComesBack) {
  const fs::path dir = fs::temp_directory_path() / ("quire-fg-only-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path art = dir / "marker.ans";
  ASSERT_EQ(std::system(("printf '\\033[1;33mMARKER\\r\\n' > " + art.string()).c_str()), 0);
  struct Case {
    const char* what;
    const char* program;
    fs::path path;
    std::string shown;  // what it shows once it owns the terminal
    bool started_in_background;
    int cols_at_fg;  // the terminal resized to this many columns while in the background
  } cases[] = {
      {"the viewer, Ctrl-Z, bg, fg", QUIRE_OS2, art, "MARKER", false, 80},
      {"the browser, Ctrl-Z, bg, fg", QUIRE_BROWSE, dir, "marker.ans", false, 80},
      {"the viewer started with &, fg", QUIRE_OS2, art, "MARKER", true, 80},
      {"the browser started with &, fg", QUIRE_BROWSE, dir, "marker.ans", true, 80},
      {"the viewer, Ctrl-Z, bg, resized, fg", QUIRE_OS2, art, "MARKER", false, 100},
      {"the browser, Ctrl-Z, bg, resized, fg", QUIRE_BROWSE, dir, "marker.ans", false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shell sh = StartShell({c.program, c.path.string()}, 80, 25, kStoppedAndCleared,
                          c.started_in_background);
    ASSERT_GT(sh.pid, 0);
    Terminal terminal(80, 25);
    std::string output, status;
    if (c.started_in_background) {
      // In the background it leaves the shell's terminal alone: idle in its loop, it has written
      // nothing and changed no mode.
      ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] {
        const pid_t job = JobOf(sh);
        return job > 0 && IdleInPoll(job, c.program);
      }));
      EXPECT_EQ(output, "");
      EXPECT_FALSE(Raw(sh.slave));
    } else {
      ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] {
        return terminal.Find(c.shown).has_value();
      })) << terminal.Dump();
      (void)!write(sh.master, "\x1a", 1);
      ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status) == "s"; }));
      (void)!write(sh.control_write, "b", 1);
      ASSERT_TRUE(PumpUntil(sh, terminal, output, [&] { return ReadStatus(sh, status) == "sb"; }));
      status.clear();
    }
    const int rows = 25;
    if (c.cols_at_fg != 80) {
      winsize size{};
      size.ws_col = static_cast<unsigned short>(c.cols_at_fg);
      size.ws_row = rows;
      ASSERT_EQ(ioctl(sh.master, TIOCSWINSZ, &size), 0);
    }
    // What it draws from here on, read by a terminal of the new size.
    Terminal now(c.cols_at_fg, rows);
    std::string after;
    (void)!write(sh.control_write, "f", 1);
    ASSERT_TRUE(PumpUntil(sh, now, after, [&] {
      return ReadStatus(sh, status) == "r" && Raw(sh.slave);
    })) << status;
    ASSERT_TRUE(PumpUntil(sh, now, after, [&] { return now.Find(c.shown).has_value(); }))
        << now.Dump();
    if (c.cols_at_fg > 80) {
      // Drawn across the whole width: something stands beyond the 80th column.
      EXPECT_TRUE(PumpUntil(sh, now, after, [&] {
        for (int r = 1; r <= rows; ++r)
          for (int col = 81; col <= c.cols_at_fg; ++col)
            if (now.Char(col, r) != U' ' || !now.Bg(col, r).is_default) return true;
        return false;
      })) << now.Dump();
    }
    // Keys work again.
    (void)!write(sh.master, "\x1b", 1);
    ASSERT_TRUE(PumpUntil(sh, now, after, [&] { return ReadStatus(sh, status).size() >= 3; }));
    EXPECT_EQ(status, std::string("rx\0", 3));

    waitpid(sh.pid, nullptr, 0);
    for (int fd : {sh.master, sh.slave, sh.status_read, sh.control_write}) close(fd);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace term
