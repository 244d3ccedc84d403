// Terminals and surroundings a program meets when a user probes it: a window size set by hand to
// more cells than an int counts, and no controlling terminal with its input at its end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "pty_spawn.h"

namespace term {
namespace {

namespace fs = std::filesystem;

// Reads what the program writes until it ends or the time is up; pid_status gets waitpid's
// status. Answers the cursor query at 1,1 and sends keys once the first output has come.
bool ReadUntilEnd(int master, pid_t pid, const std::string& keys, std::string& tail,
                  int& pid_status) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool answered = false, typed = false;
  std::size_t total = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &pid_status, WNOHANG) == pid) return true;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[65536];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) continue;
    total += static_cast<std::size_t>(n);
    tail.append(buf, static_cast<std::size_t>(n));
    if (!answered && tail.find("\x1b[6n") != std::string::npos) {
      answered = true;
      WriteAll(master, "\x1b[1;1R");
    }
    // The first screen is out once the mouse is on and the drawing quiet: then the keys.
    if (!typed && answered && total > 1000 && tail.find("\x1b[?1006h") != std::string::npos) {
      typed = true;
      WriteAll(master, keys);
    }
    if (tail.size() > 4096) tail.erase(0, tail.size() - 4096);
  }
  return false;
}

struct HugeCase {
  const char* name;
  const char* path;
  const char* keys;
};

// 46341 x 46341 cells is more than 2^31: the sizes are clamped, nothing overflows, and Esc ends
// the viewer as usual; the player plays to the file's end.
TEST(HostileTerminal, AWindowOfMoreThanTwoToTheThirtyFirstCells) {
  const fs::path dir = fs::temp_directory_path() / ("quire-huge-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path art = dir / "art.ans";
  std::ofstream(art) << "\x1b[1;31mRED\r\nTWO\r\n";
  const HugeCase cases[] = {{"quire-os2", QUIRE_OS2, "\x1b"},
                            {"zoetrope-os2", ZOETROPE_OS2, ""},
                            {"quire-play", QUIRE_PLAY, ""}};
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PtyChild child =
        SpawnInPty({c.path, art.string()}, ProgramEnvironment(std::nullopt), 46341, 46341);
    ASSERT_GT(child.pid, 0);
    std::string tail;
    int status = 0;
    const bool ended = ReadUntilEnd(child.master, child.pid, c.keys, tail, status);
    if (!ended) kill(child.pid, SIGKILL), waitpid(child.pid, &status, 0);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(tail.find("terminate called"), std::string::npos) << tail;
    close(child.master);
    close(child.slave);
  }
  fs::remove_all(dir);
}

// No controlling terminal (a new session) and standard input ending after the given keys: nobody
// can type anything more, so the program ends. The end of input is one Esc, which ends the viewer
// as Esc would, with the banner on standard output; where that Esc only goes back a step (the
// browser's full view, a sub-folder, a filter, the help), the end of input still ends it.
TEST(HostileTerminal, WithoutATerminalTheEndOfInputEndsTheProgram) {
  const fs::path dir = fs::temp_directory_path() / ("quire-eof-" + std::to_string(getpid()));
  fs::create_directories(dir / "sub");
  const fs::path art = dir / "art.ans";
  std::ofstream(art) << "ART\r\n";
  std::ofstream(dir / "sub" / "inner.ans") << "INNER\r\n";
  struct Case {
    const char* what;
    const char* program;
    fs::path path;
    std::string keys;
  } cases[] = {
      {"the viewer (32-bit)", QUIRE_OS2, art, ""},
      {"the viewer (16-bit)", QUIRE_DOS, art, ""},
      {"the browser's starting list", QUIRE_BROWSE, dir, ""},
      {"the browser's full view", QUIRE_BROWSE, art, ""},
      {"a sub-folder", QUIRE_BROWSE, dir, "/sub\r\x1b[H\r"},
      {"a filter", QUIRE_BROWSE, dir, "/ar"},
      {"the help", QUIRE_BROWSE, dir, "\x1bOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path keys = dir / "keys";
    std::ofstream(keys, std::ios::binary) << c.keys;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      const int in = open(keys.c_str(), O_RDONLY);
      dup2(in, 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      char* argv[] = {const_cast<char*>(c.program), const_cast<char*>(c.path.c_str()), nullptr};
      char* envp[] = {const_cast<char*>("TERM=xterm"), nullptr};
      execve(argv[0], argv, envp);
      _exit(127);
    }
    close(out[1]);
    std::string got;
    int status = 0;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended && std::chrono::steady_clock::now() < end) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[4096];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
      }
      ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) kill(pid, SIGKILL), waitpid(pid, &status, 0);
    close(out[0]);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace term
