/*
 * Runs each way of ending a program in a forked child, since the endings under test take the whole
 * process down. Exit procedures in the child each write a letter to a pipe; the parent gathers the
 * letters and the wait status into an Ending. The tests then compare the order of the letters and
 * how the child ended.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/terminate.h"

namespace {

// Set only in the child after the fork, so the parent's copy stays -1.
int order_pipe = -1;

void Mark(char c) {
  (void)!write(order_pipe, &c, 1);
}
void First() {
  Mark('1');
}
void Second() {
  Mark('2');
}
void Late() {
  Mark('L');
}
void RegistersLate() {
  Mark('R');
  AddExitProc(Late);
}

struct Ending {
  std::string order;
  int status;
};

// Runs body in a child process and reports the order its exit procedures ran in.
template <typename Body>
Ending RunChild(Body body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    order_pipe = fds[1];
    // Fault reports and core files are not what these tests look at.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    body();
    // Reached only if body returns; 99 differs from every exit code the tests expect, and _exit
    // skips the atexit handlers and stdio buffers inherited from the parent.
    _exit(99);
  }
  // The parent must drop its own write end first, or read would never report end of file and the
  // loop below would hang.
  close(fds[1]);
  Ending e{"", 0};
  char buf[64];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) e.order.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(pid, &e.status, 0);
  return e;
}

TEST(Termination, ExitProceduresRunLastRegisteredFirstThenTheExitCode) {
  Ending e = RunChild([] {
    AddExitProc(First);
    AddExitProc(Second);
    Halt(3);
  });
  EXPECT_EQ(e.order, "21");
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), 3);
}

TEST(Termination, AStepMayRegisterAnotherWhichRunsToo) {
  Ending e = RunChild([] {
    AddExitProc(First);
    AddExitProc(RegistersLate);
    Halt(0);
  });
  // RegistersLate, added last, runs first and writes R; the Late it adds runs next, ahead of the
  // older First.
  EXPECT_EQ(e.order, "RL1");
  EXPECT_EQ(WEXITSTATUS(e.status), 0);
}

TEST(Termination, HostFaultsRunTheChainAndEndWithTheirErrorNumber) {
  struct Case {
    int signal;
    int error;
  };
  for (Case c : {Case{SIGSEGV, 216}, Case{SIGFPE, 200}, Case{SIGILL, 217}}) {
    Ending e = RunChild([&] {
      InstallFaultHandlers();
      AddExitProc(First);
      raise(c.signal);
    });
    EXPECT_EQ(e.order, "1") << c.signal;
    ASSERT_TRUE(WIFEXITED(e.status)) << c.signal;
    EXPECT_EQ(WEXITSTATUS(e.status), c.error) << c.signal;
  }
}

// Every signal whose default ends the process cleans up first, then ends it the default way.
TEST(Termination, EndingSignalsCleanUpThenTakeTheDefaultAction) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGABRT, SIGSYS, SIGRTMIN, SIGRTMAX}) {
    Ending e = RunChild([sig] {
      InstallFaultHandlers();
      AddExitProc(First);
      AddExitProc(Second);
      raise(sig);
    });
    EXPECT_EQ(e.order, "21") << strsignal(sig);
    ASSERT_TRUE(WIFSIGNALED(e.status)) << strsignal(sig);
    EXPECT_EQ(WTERMSIG(e.status), sig);
  }
}

// A signal the caller set to be ignored (nohup) stays ignored.
TEST(Termination, IgnoredSignalsStayIgnored) {
  Ending e = RunChild([] {
    signal(SIGHUP, SIG_IGN);
    InstallFaultHandlers();
    AddExitProc(First);
    raise(SIGHUP);
    Mark('-');
    Halt(7);
  });
  // The dash shows that raise returned with no exit procedure run; the 1 comes from Halt.
  EXPECT_EQ(e.order, "-1");
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), 7);
}

}  // namespace
