// Types keys into a program run in a real terminal under Xvfb, where nobody types: runs the
// program on a pseudo-terminal of its own as large as the terminal it is in (its pixels too),
// passes everything between the two, and sends the script's keys, each after its pause. The
// terminal answers the program's queries through it as it would directly.
//   xvfb-key-proxy DIR SCRIPT -- PROGRAM ARGS...
// SCRIPT: steps "MS:KEYS" joined by ';' (KEYS with \e for ESC), or "MS:!CONT" to continue a
// stopped program (a shell's fg); after step N the file DIR/step-N is made. The program runs as a
// job in the foreground of its pty, as a shell starts one, so Ctrl-Z (\x1a) stops it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Step {
  int pause_ms;
  std::string keys;
};

std::vector<Step> Parse(const std::string& script) {
  std::vector<Step> steps;
  std::size_t at = 0;
  while (at < script.size()) {
    std::size_t end = script.find(';', at);
    if (end == std::string::npos) end = script.size();
    const std::string part = script.substr(at, end - at);
    at = end + 1;
    const std::size_t colon = part.find(':');
    if (colon == std::string::npos) continue;
    std::string keys;
    const std::string raw = part.substr(colon + 1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'e') {
        keys += '\x1b';
        ++i;
      } else {
        keys += raw[i];
      }
    }
    steps.push_back({std::stoi(part.substr(0, colon)), keys});
  }
  return steps;
}

long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t k = write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: xvfb-key-proxy DIR SCRIPT -- PROGRAM ARGS...\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<Step> steps = Parse(argv[2]);
  winsize size{};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return 1;
  if (child == 0) {
    // The session's leader stands for the shell: the program is a job of its own in the
    // foreground (a stopped job is not orphaned, so Ctrl-Z stops it), continued on SIGUSR1.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
      signal(SIGTTOU, SIG_DFL);
      execvp(argv[4], argv + 4);
      _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    for (;;) {
      int status = 0;
      if (waitpid(job, &status, WUNTRACED) < 0) _exit(1);
      if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
      if (WIFSIGNALED(status)) _exit(128 + WTERMSIG(status));
      if (WIFSTOPPED(status)) {
        int sig = 0;
        sigwait(&usr1, &sig);
        tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
      }
    }
  }
  termios raw{};
  if (tcgetattr(STDIN_FILENO, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  std::size_t next = 0;
  long due = NowMs() + (steps.empty() ? 0 : steps[0].pause_ms);
  char buf[1 << 16];
  for (;;) {
    const long now = NowMs();
    const int wait = next < steps.size() ? static_cast<int>(std::max(0L, due - now)) : 1000;
    pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(fds, 2, wait);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP))) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;  // the program ended
      WriteAll(STDOUT_FILENO, buf, static_cast<std::size_t>(n));
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) WriteAll(master, buf, static_cast<std::size_t>(n));
    }
    if (next < steps.size() && NowMs() >= due) {
      const Step& s = steps[next];
      if (s.keys == "!CONT") {
        kill(child, SIGUSR1);
      } else {
        WriteAll(master, s.keys.data(), s.keys.size());
      }
      ++next;
      const std::string mark = dir + "/step-" + std::to_string(next);
      close(open(mark.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
      if (next < steps.size()) due = NowMs() + steps[next].pause_ms;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  return 0;
}
