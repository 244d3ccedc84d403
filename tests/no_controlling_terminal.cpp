// Every test binary runs without a controlling terminal, whoever starts it: the programs under test
// write to and read from their controlling terminal, so a test that runs one (or the console kit
// in process) must not reach the terminal of the person who typed scripts/test. A test that wants
// a terminal gives the program a pseudo-terminal of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

pid_t detached_child = -1;

void PassOn(int sig) {
  if (detached_child > 0) kill(detached_child, sig);
}

// The tests run in a child in a session of its own (a process group leader, as a binary started
// from a shell is, cannot leave its session itself); the parent stays where it was started, so
// Ctrl-C there and a runner's timeout still reach the tests, and ends as the child ended.
void LeaveTheTerminal() {
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    setsid();
    return;
  }
  detached_child = child;
  struct sigaction sa {};
  sa.sa_handler = PassOn;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

[[maybe_unused]] const bool kLeft = (LeaveTheTerminal(), true);

TEST(TestProcess, HasNoControllingTerminal) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (fd >= 0) close(fd);
  EXPECT_LT(fd, 0) << "a program run by this test would draw on the caller's terminal";
}

}  // namespace
