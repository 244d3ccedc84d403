// quire-convert --to auto against a fake terminal on a pseudo-terminal, which answers the query
// burst as a chosen terminal would (or not at all, late, with garbage or keys typed among the
// answers): the picture comes as that terminal's image or as UTF-8 text, the terminal's modes
// come back, keys typed meanwhile go back into its input, and nothing waits for an answer that
// never comes.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "pty_spawn.h"
#include "temp_dir.h"

namespace term {
namespace {

constexpr std::string_view kBurstEnd = "\x1b[c";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Exchange {
  std::string output;  // everything the program wrote
  bool exited = false;
  int status = -1;
  termios after{};
  std::string kept;  // what was left in the terminal's input for whoever reads it next
};

// Runs the program; once it has sent the burst, the fake terminal types keys and sends answer
// (when late, only after the picture started to come). A safety bound ends a hung program.
Exchange Answer(const std::vector<std::string>& argv, std::string_view answer, bool late,
                std::string_view keys) {
  Exchange e;
  PtyChild c = SpawnInPty(argv, ProgramEnvironment(std::nullopt), 80, 25);
  if (c.pid < 0) {
    ADD_FAILURE() << "no pty";
    return e;
  }
  bool answered = false, cursor_answered = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd p{c.master, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char buf[65536];
      const ssize_t n = ::read(c.master, buf, sizeof buf);
      if (n > 0) e.output.append(buf, static_cast<std::size_t>(n));
    }
    // The console's start-up asks where the cursor is first.
    if (!cursor_answered && e.output.find("\x1b[6n") != std::string::npos) {
      WriteAll(c.master, "\x1b[1;1R");
      cursor_answered = true;
    }
    const std::size_t burst = e.output.find(kBurstEnd);
    if (!answered && burst != std::string::npos &&
        (!late || e.output.size() > burst + kBurstEnd.size())) {
      WriteAll(c.master, keys);
      WriteAll(c.master, answer);
      answered = true;
    }
    int status = 0;
    if (::waitpid(c.pid, &status, WNOHANG) == c.pid) {
      e.exited = true;
      e.status = status;
      break;
    }
  }
  if (!e.exited) {
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, nullptr, 0);
  }
  for (;;) {  // what is still on its way
    pollfd p{c.master, POLLIN, 0};
    char buf[65536];
    if (::poll(&p, 1, 0) <= 0) break;
    const ssize_t n = ::read(c.master, buf, sizeof buf);
    if (n <= 0) break;
    e.output.append(buf, static_cast<std::size_t>(n));
  }
  ::tcgetattr(c.slave, &e.after);
  // The input left for the shell: read without waiting for a line.
  termios raw = e.after;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(c.slave, TCSANOW, &raw);
  char buf[256];
  for (ssize_t n; (n = ::read(c.slave, buf, sizeof buf)) > 0;)
    e.kept.append(buf, static_cast<std::size_t>(n));
  ::close(c.master);
  ::close(c.slave);
  return e;
}

TEST(GraphicsDetection, ConvertToAutoShowsWhatTheTerminalSaysItShows) {
  TempDir dir{"quire-graphics-detection"};
  // Two rows of coloured blocks and text.
  const std::string art =
      dir.Write("art.ans", "\x1b[1;31m\xdb\xdb\x1b[44m hi \x1b[0m\r\nok").string();
  enum Kind { kText, kSixel, kKitty };
  struct Case {
    const char* what;
    std::string_view answer;
    bool late;
    Kind kind;
  };
  const Case cases[] = {
      {"no answer", "", false, kText},
      {"DA1 without sixel", "\x1b[?64;1;2;6;9;15;22c", false, kText},
      {"DA1 with sixel", "\x1b[?1;0;1024S\x1b[?2;0;1000;780S\x1b[?63;1;2;4;6c", false, kSixel},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[?62;c", false, kKitty},
      {"answers too late", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", true, kText},
      {"garbage", "\x1b[?\x01\x1b_G;\xff\x1b[6;99999;0t\x1b[?62;c", false, kText},
      {"lies about its cells", "\x1b[6;0;0t\x1b[?62;4c", false, kSixel},
  };
  // The picture's two rows of 16 pixels (or 20) get two lines of room and the line below (each
  // line feed a CR LF on the way out), then the image at the saved cursor; text starts with its
  // first colours.
  const std::string room = "\r\r\n\r\n\x1b[2A\x1b\x37\x1b\x38";
  const std::string sixel = room + "\x1bP0;1;0q\"1;1;640;32#";
  const std::string kitty = room + "\x1b_Ga=T,q=2,C=1,f=100;";
  const std::string text = "\x1b[0;91;40m\xe2\x96\x88\xe2\x96\x88\x1b[44m hi ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exchange e = Answer({QUIRE_CONVERT, "--to", "auto", art}, c.answer, c.late, "");
    ASSERT_TRUE(e.exited) << "still running";
    EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << e.status;
    const std::size_t burst = e.output.find(kBurstEnd);
    ASSERT_NE(burst, std::string::npos) << "no queries: " << testing::PrintToString(e.output);
    const std::string picture = e.output.substr(burst + kBurstEnd.size());
    const std::string& starts = c.kind == kSixel ? sixel : c.kind == kKitty ? kitty : text;
    // Keys given back are echoed before it (garbage among the answers is taken for keys).
    EXPECT_NE(picture.find(starts), std::string::npos)
        << testing::PrintToString(picture.substr(0, 80));
    EXPECT_EQ(picture.find("\x1bP") != std::string::npos, c.kind == kSixel);
    EXPECT_EQ(picture.find("\x1b_G") != std::string::npos, c.kind == kKitty);
    // Echo and line input are back as they were.
    EXPECT_EQ(e.after.c_lflag & (ECHO | ICANON), static_cast<tcflag_t>(ECHO | ICANON));
  }
}

// Keys typed while the program waited for the answers are the shell's afterwards.
TEST(GraphicsDetection, KeysTypedMeanwhileGoBackToTheTerminal) {
  if (ReadFile("/proc/sys/dev/tty/legacy_tiocsti") == "0\n" && ::geteuid() != 0)
    GTEST_SKIP() << "this system lets no program put keys back into a terminal's input (TIOCSTI)";
  TempDir dir{"quire-graphics-keys"};
  const std::string art = dir.Write("art.ans", "\x1b[32mgreen").string();
  const Exchange e =
      Answer({QUIRE_CONVERT, "--to", "sixel", art}, "\x1b[?63;4c", false, "ls\x1b[A");
  ASSERT_TRUE(e.exited);
  EXPECT_NE(e.output.find("\x1bP0;1;0q"), std::string::npos);
  EXPECT_EQ(e.kept, "ls\x1b[A");
}

// quire-browse asks once at start-up through the console: keys typed meanwhile are the
// browser's (q quits the starting list), late answers and garbage are no keys, and a terminal
// whose cell size is not known gets no image.
TEST(GraphicsDetection, TheBrowserKeepsKeysAndShowsNoStrayImage) {
  TempDir dir{"quire-graphics-browse"};
  dir.Write("art.ans", "\x1b[1;31m\xdb\xdb red");
  struct Case {
    const char* what;
    std::string_view keys, answer;
    bool late;
  };
  const Case cases[] = {
      {"q typed before the answers", "q", "\x1b[?63;1;2;4c", false},
      {"q typed and no answer", "q", "", false},
      {"q among the answers", "", "\x1b[?1;0;16Sq\x1b[?63;4c", false},
      {"answers too late, then q", "", "\x1b_Gi=31;OK\x1b\\\x1b[?2;0;1000;1000S\x1b[?62;4cq", true},
      {"garbage, then q", "", "\x1b[?\x1b_G\x1b\\\x1b[6;-1;9t\x1b[?62;4c\x1b_Gi=31;OK\x1b\\q",
       false},
      {"sixel, but no cell size", "q", "\x1b[6;0;0t\x1b[?62;4c", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exchange e = Answer({QUIRE_BROWSE, dir.path().string()}, c.answer, c.late, c.keys);
    ASSERT_TRUE(e.exited) << "still running: " << testing::PrintToString(e.output.substr(0, 200));
    EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << e.status;
    const std::size_t burst = e.output.find(kBurstEnd);
    ASSERT_NE(burst, std::string::npos);
    const std::string after = e.output.substr(burst + kBurstEnd.size());
    EXPECT_EQ(after.find("\x1bP"), std::string::npos) << "a sixel image";
    EXPECT_EQ(after.find("\x1b_G"), std::string::npos) << "a kitty image";
  }
}

// Not a terminal: no query, the environment decides (here: nothing), UTF-8 text.
TEST(GraphicsDetection, WithoutATerminalAutoIsText) {
  TempDir dir{"quire-graphics-pipe"};
  const std::string art = dir.Write("art.ans", "\x1b[32mgreen").string();
  const std::string out = (dir.path() / "out").string();
  const std::string command = std::string("TERM=xterm-kitty KITTY_WINDOW_ID= '") + QUIRE_CONVERT +
                              "' --to auto '" + art + "' > '" + out + "' 2>&1 < /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string written = ReadFile(out);
  // TERM says kitty: a kitty image, with no query sent into the file.
  EXPECT_EQ(written.find("\x1b[c"), std::string::npos);
  EXPECT_NE(written.find("\x1b_Ga=T,q=2,C=1,f=100"), std::string::npos);
  const std::string plain = std::string("TERM=xterm '") + QUIRE_CONVERT + "' --to auto '" + art +
                            "' > '" + out + "' 2>&1 < /dev/null";
  ASSERT_EQ(std::system(plain.c_str()), 0);
  EXPECT_EQ(ReadFile(out), "\x1b[0;32;40mgreen\x1b[0m\n");
}

}  // namespace
}  // namespace term
