// The terminal goes away under a playing player: its writes fail for good, and it must end
// instead of spinning on them, however the hang-up signal is handled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

}  // namespace
