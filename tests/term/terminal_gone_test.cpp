// The terminal goes away under a program: its writes and reads fail for good, and it must end
// instead of spinning on them, however the hang-up signal is handled, in the foreground and idle
// in the background alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_spawn.h"

namespace {

TEST(TerminalGone, ThePlayerEndsWhenItsTerminalCloses) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    // The hang-up stays pending, so only the failing writes can end the program.
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    sigprocmask(SIG_BLOCK, &hup, nullptr);
    char* argv[] = {const_cast<char*>(ZOETROPE_OS2), const_cast<char*>("/dev/zero"), nullptr};
    char* envp[] = {nullptr};
    execve(argv[0], argv, envp);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Let it play the endless input a while (the cursor query goes unanswered), then close the
  // terminal.
  std::size_t got = 0;
  const auto start = std::chrono::steady_clock::now();
  while (got < 100000 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) got += static_cast<std::size_t>(n);
    }
  }
  ASSERT_GE(got, 100000u);
  close(master);
  close(slave);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "still running five seconds after its terminal closed";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 101);
}

// What a program did when its terminal closed under it.
struct Ending {
  bool ended = false;  // within ten seconds
  int status = 0;
  std::string said;  // on standard error
};

// Runs argv as a job of a session on a pty, as `nohup argv` would from a shell (the hang-up
// ignored, standard error to a file of its own), in the foreground or the background; once it
// has started, closes the terminal (the window closed) and tells how the job ended.
Ending CloseTheTerminalUnder(const std::vector<std::string>& argv, bool in_background) {
  Ending e;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int err[2], told[2];
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0 || pipe(err) != 0 || pipe(told) != 0)
    return e;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t shell = fork();
  if (shell == 0) {
    close(master);
    close(err[0]);
    close(told[0]);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    signal(SIGTTOU, SIG_IGN);
    signal(SIGHUP, SIG_IGN);  // the shell stays to tell how the job ended
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      if (!in_background) tcsetpgrp(slave, getpid());
      signal(SIGTTOU, SIG_DFL);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(err[1], 2);
      close(slave);
      close(err[1]);
      close(told[1]);
      char* envp[] = {const_cast<char*>("TERM=xterm"), nullptr};
      execve(args[0], args.data(), envp);
      _exit(127);
    }
    setpgid(job, job);
    if (!in_background) tcsetpgrp(slave, job);
    (void)!write(told[1], &job, sizeof job);
    close(slave);
    close(err[1]);
    int st = 0;
    waitpid(job, &st, 0);
    (void)!write(told[1], &st, sizeof st);
    _exit(0);
  }
  close(slave);
  close(err[1]);
  close(told[1]);
  // Let it start: answer the cursor query of a program in the foreground, and wait until it has
  // drawn (or, in the background, sits idle in its loop).
  pid_t job = -1;
  if (read(told[0], &job, sizeof job) != sizeof job) return e;
  std::string output;
  bool answered = false;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    if (in_background && IdleInPoll(job, argv[0])) break;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) continue;
    output.append(buf, static_cast<std::size_t>(n));
    if (!answered && output.find("\x1b[6n") != std::string::npos) {
      answered = true;
      (void)!write(master, "\x1b[1;1R", 6);
    }
    if (output.find("\x1b[?1006h") != std::string::npos) break;
  }
  close(master);
  pollfd p{told[0], POLLIN, 0};
  if (poll(&p, 1, 10000) > 0 && read(told[0], &e.status, sizeof e.status) == sizeof e.status)
    e.ended = true;
  else
    kill(job, SIGKILL);
  char buf[4096];
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
    e.said.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  close(told[0]);
  waitpid(shell, nullptr, 0);
  return e;
}

// The browser and quire-play end quietly when their terminal goes (nothing of theirs is at fault);
// the viewer ends with its run-time error (100 when a read finds the terminal gone first, 101 when
// a write of its credits does). In the background a program neither reads nor writes
// its terminal, yet it must notice that it has gone.
TEST(TerminalGone, NohupAndTheWindowClosed) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quire-gone-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path art = dir / "art.ans";
  std::ofstream(art) << "ART\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    bool in_background;
    std::vector<int> exit_codes;
    bool reported;
  } cases[] = {
      {"the browser", {QUIRE_BROWSE, dir.string()}, false, {1}, false},
      {"the browser in the background", {QUIRE_BROWSE, dir.string()}, true, {1}, false},
      {"the viewer", {QUIRE_OS2, art.string()}, false, {100, 101}, true},
      {"the viewer in the background", {QUIRE_OS2, art.string()}, true, {100}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ending e = CloseTheTerminalUnder(c.argv, c.in_background);
    ASSERT_TRUE(e.ended) << "still running ten seconds after its terminal closed";
    ASSERT_TRUE(WIFEXITED(e.status)) << "signal " << WTERMSIG(e.status);
    EXPECT_NE(std::find(c.exit_codes.begin(), c.exit_codes.end(), WEXITSTATUS(e.status)),
              c.exit_codes.end())
        << "exit " << WEXITSTATUS(e.status);
    if (c.reported)
      EXPECT_NE(e.said, "");
    else
      EXPECT_EQ(e.said, "");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
