/*
 * Puts a program on its own pseudo-terminal, builds its environment, moves bytes through the
 * terminal's side and tells when the program sits idle. SpawnInPty hands back both ends open, and
 * closing them is left to the caller. ReadWhatIsThere needs the master end set non-blocking first,
 * which SpawnInPty does not do. The functions share no state: what links them is the pid and the
 * descriptors in PtyChild.
 */
#include "pty_spawn.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

PtyChild SpawnInPty(const std::vector<std::string>& argv_strings,
                    const std::vector<std::string>& env_strings, int cols, int rows,
                    const std::string& cwd_string, int cell_width_px, int cell_height_px) {
  PtyChild child;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_xpixel = static_cast<unsigned short>(cols * cell_width_px);
  size.ws_ypixel = static_cast<unsigned short>(rows * cell_height_px);
  if (::openpty(&child.master, &child.slave, nullptr, nullptr, &size) != 0) return child;
  ::tcgetattr(child.slave, &child.before);

  // Everything the child needs is built before fork: only async-signal-safe calls after it.
  std::vector<char*> argv, envp;
  // The pointers borrow the caller's strings, which stay alive through the call; execve does not
  // write to them, so the const_cast is harmless.
  for (const std::string& a : argv_strings) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env_strings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const char* cwd = cwd_string.empty() ? nullptr : cwd_string.c_str();
  const int master = child.master, slave = child.slave;

  child.pid = ::fork();
  if (child.pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    // If the slave itself landed on 0, 1 or 2, closing it would take away a standard stream just
    // set up.
    if (slave > 2) ::close(slave);
    ::close(master);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    if (cwd && ::chdir(cwd) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return child;
}

std::vector<std::string> ProgramEnvironment(const std::optional<std::string>& colour_term) {
  std::vector<std::string> env = {"TERM=xterm-256color", "PATH=/usr/local/bin:/usr/bin:/bin"};
  if (colour_term) env.push_back("COLORTERM=" + *colour_term);
  for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "HOME"})
    if (const char* v = std::getenv(pass)) env.push_back(std::string(pass) + "=" + v);
  return env;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string ReadWhatIsThere(int fd) {
  std::string out;
  char buffer[65536];
  // An interrupted read is tried again; end of file or another error, such as EAGAIN once the pty
  // is empty, ends the loop.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

bool IdleInPoll(pid_t pid, const std::string& path) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ignored;
  // Between fork and execve the link still names the caller's own binary, so a child that has not
  // started the program yet is not taken for idle.
  if (std::filesystem::read_symlink(proc + "/exe", ignored) !=
      std::filesystem::canonical(path, ignored))
    return false;
  std::string where;
  std::ifstream(proc + "/wchan") >> where;
  return where.find("poll") != std::string::npos;
}
