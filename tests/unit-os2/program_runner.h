// Runs a program of ours with arguments and no shell, collecting its output, errors and status.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct ProgramRun {
  std::string out, err;
  int exit_code = -1;
};

// A stdout_path for a pipe whose reader has gone (as after `| head -c 10`), SIGPIPE at its default.
inline const std::string kClosedPipe = "<closed pipe>";

// stdin_text goes to the program's standard input (closed after it). With stdout_path, standard
// output is that file (e.g. /dev/full) or kClosedPipe instead of a pipe, and run.out stays empty.
inline ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& args,
                             const std::string& stdin_text = "",
                             const std::vector<std::string>& env = {},
                             const std::string& stdout_path = "") {
  ProgramRun run;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    if (stdout_path.empty()) {
      dup2(out[1], 1);
    } else if (stdout_path == kClosedPipe) {
      int closed[2];
      if (pipe(closed) != 0) _exit(126);
      close(closed[0]);
      dup2(closed[1], 1);
      close(closed[1]);
      signal(SIGPIPE, SIG_DFL);
    } else {
      const int fd = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0) _exit(126);
      dup2(fd, 1);
      close(fd);
    }
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Small inputs only: the pipe holds them whole.
  if (!stdin_text.empty() && write(in[1], stdin_text.data(), stdin_text.size()) < 0) {
  }
  close(in[1]);
  // Read both to the end without blocking one on the other.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  bool out_open = true, err_open = true;
  char buffer[65536];
  while (out_open || err_open) {
    fd_set fds;
    FD_ZERO(&fds);
    if (out_open) FD_SET(out[0], &fds);
    if (err_open) FD_SET(err[0], &fds);
    if (select(std::max(out[0], err[0]) + 1, &fds, nullptr, nullptr, nullptr) < 0) continue;
    for (auto [fd, open, text] :
         {std::tuple{out[0], &out_open, &run.out}, std::tuple{err[0], &err_open, &run.err}}) {
      if (!*open || !FD_ISSET(fd, &fds)) continue;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0)
        text->append(buffer, static_cast<std::size_t>(n));
      else if (n == 0)
        *open = false;
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}
