#include "convert/worker_pool.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "support/memory_ceiling.h"
#include "support/terminate.h"

namespace convert {
namespace {

// Tasks handed to a worker ahead of its reports, so it need not wait for the parent between two.
constexpr std::size_t kAhead = 2;

// A report: task number, 1 for done or 0 for failed, the error's and the note's lengths, then
// the error and the note.
constexpr std::size_t kHeader = 4 * sizeof(std::uint32_t);

// Sockets rather than pipes: MSG_NOSIGNAL makes a write to a worker that has ended an error
// instead of a SIGPIPE.
bool SendAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// false at the end of the stream (or on an error) before size bytes came.
bool ReceiveAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The workers running, for the exit procedure: when this process ends on a signal, its workers
// end too (removing what they were writing) before it does. Fixed slots, as the procedure may run
// in a signal handler; a worker inherits the table and must not act on it.
constexpr std::size_t kMostWorkers = 1024;
volatile pid_t worker_pids[kMostWorkers];
volatile pid_t pool_owner = 0;

void EndWorkers() {
  if (pool_owner != ::getpid()) return;
  for (volatile pid_t& pid : worker_pids)
    if (pid > 0) ::kill(pid, SIGTERM);
  for (volatile pid_t& pid : worker_pids) {
    if (pid <= 0) continue;
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
  }
}

void NoteWorker(pid_t pid, pid_t replaced) {
  for (volatile pid_t& slot : worker_pids) {
    if (slot == replaced) {
      slot = pid;
      return;
    }
  }
}

[[noreturn]] void WorkerMain(int fd, const std::function<TaskOutcome(std::size_t)>& work) {
  std::uint32_t task = 0;
  while (ReceiveAll(fd, &task, sizeof task)) {
    const TaskOutcome outcome = work(task);
    const std::uint32_t header[4] = {task, outcome.ok ? 1u : 0u,
                                     static_cast<std::uint32_t>(outcome.error.size()),
                                     static_cast<std::uint32_t>(outcome.note.size())};
    std::string report(reinterpret_cast<const char*>(header), kHeader);
    report += outcome.error;
    report += outcome.note;
    if (!SendAll(fd, report.data(), report.size())) ::_exit(1);
  }
  ::_exit(0);
}

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) return "failed: " + std::string(strsignal(WTERMSIG(status)));
  if (WIFEXITED(status) && WEXITSTATUS(status) == kTooLargeStatus)
    return "too large for the memory it may take (" + std::to_string(MemoryCeiling() >> 20) +
           " MiB)";
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "failed with run-time error " + std::to_string(WEXITSTATUS(status));
  return "failed: its process ended";
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;                       // this process's end of the worker's socket
  std::deque<std::uint32_t> handed;  // sent, not yet reported; the first is the one in hand
  std::string received;              // report bytes not yet whole
  bool told_to_end = false;
};

class Pool {
 public:
  Pool(std::size_t tasks, std::size_t most, const std::function<TaskOutcome(std::size_t)>& work,
       const std::function<void(std::size_t, const TaskOutcome&)>& finished)
      : most_(std::clamp<std::size_t>(most, 1, kMostWorkers)), work_(work), finished_(finished) {
    for (std::size_t i = 0; i < tasks; ++i) to_do_.push_back(static_cast<std::uint32_t>(i));
    if (pool_owner == 0) AddExitProc(EndWorkers);
    pool_owner = ::getpid();
  }

  void Run() {
    while (!to_do_.empty() || !workers_.empty()) {
      StartWorkers();
      if (workers_.empty()) continue;  // none could start: StartWorkers failed a task
      HandOut();
      Wait();
    }
  }

 private:
  void StartWorkers() {
    while (workers_.size() < most_ && workers_.size() < to_do_.size()) {
      std::string error;
      if (!Start(error)) {
        // With workers still running the tasks only wait longer; without any, the next one
        // cannot be done.
        if (workers_.empty()) {
          const std::uint32_t task = to_do_.front();
          to_do_.pop_front();
          finished_(task, TaskOutcome{false, "cannot start: " + error});
        }
        return;
      }
    }
  }

  bool Start(std::string& error) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
      return error = std::strerror(errno), false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Other workers' sockets are none of this one's business.
      for (const Worker& w : workers_) ::close(w.fd);
      ::close(fds[0]);
      WorkerMain(fds[1], work_);
    }
    ::close(fds[1]);
    if (pid < 0) {
      error = std::strerror(errno);
      ::close(fds[0]);
      return false;
    }
    NoteWorker(pid, 0);
    Worker w;
    w.pid = pid;
    w.fd = fds[0];
    workers_.push_back(std::move(w));
    return true;
  }

  void HandOut() {
    for (Worker& w : workers_) {
      while (w.handed.size() < kAhead && !to_do_.empty() && !w.told_to_end) {
        const std::uint32_t task = to_do_.front();
        if (!SendAll(w.fd, &task, sizeof task)) break;  // it has ended: its end of stream says so
        to_do_.pop_front();
        w.handed.push_back(task);
      }
      if (to_do_.empty() && w.handed.empty() && !w.told_to_end) {
        ::shutdown(w.fd, SHUT_WR);
        w.told_to_end = true;
      }
    }
  }

  void Wait() {
    std::vector<pollfd> fds;
    for (const Worker& w : workers_) fds.push_back(pollfd{w.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) return;  // EINTR: round again
    for (std::size_t i = fds.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      if (!Receive(workers_[i])) End(i);
    }
  }

  // Reads what the worker sent and finishes each task it reported; false when it has ended.
  bool Receive(Worker& w) {
    char buffer[4096];
    const ssize_t n = ::recv(w.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    w.received.append(buffer, static_cast<std::size_t>(n));
    std::size_t at = 0;
    while (w.received.size() - at >= kHeader) {
      std::uint32_t header[4];
      std::memcpy(header, w.received.data() + at, kHeader);
      const std::size_t body = std::size_t{header[2]} + header[3];
      if (w.received.size() - at - kHeader < body) break;
      TaskOutcome outcome{header[1] == 1, w.received.substr(at + kHeader, header[2]),
                          w.received.substr(at + kHeader + header[2], header[3])};
      at += kHeader + body;
      // Reports come in the order the tasks were handed.
      if (!w.handed.empty() && w.handed.front() == header[0]) w.handed.pop_front();
      finished_(header[0], outcome);
    }
    w.received.erase(0, at);
    return true;
  }

  // The worker has closed its end: it is gone, and so is the task it was on. The tasks handed
  // after that one go back to the front of the queue, for the next worker.
  void End(std::size_t i) {
    Worker w = std::move(workers_[i]);
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
    ::close(w.fd);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    NoteWorker(0, w.pid);
    if (w.handed.empty()) return;
    const std::uint32_t lost = w.handed.front();
    w.handed.pop_front();
    to_do_.insert(to_do_.begin(), w.handed.begin(), w.handed.end());
    finished_(lost, TaskOutcome{false, HowItEnded(status)});
  }

  const std::size_t most_;
  const std::function<TaskOutcome(std::size_t)>& work_;
  const std::function<void(std::size_t, const TaskOutcome&)>& finished_;
  std::deque<std::uint32_t> to_do_;
  std::vector<Worker> workers_;
};

}  // namespace

void RunInWorkers(std::size_t tasks, std::size_t workers,
                  const std::function<TaskOutcome(std::size_t)>& work,
                  const std::function<void(std::size_t, const TaskOutcome&)>& finished) {
  Pool(tasks, workers, work, finished).Run();
}

}  // namespace convert
