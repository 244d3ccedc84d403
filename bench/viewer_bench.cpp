// The viewer as a user meets it: quire-os2 in a pseudo-terminal, from start to the first full
// frame of a 1 MB picture, the bytes one Down and one PgDn send, and the processor it takes while
// it waits for a key. QUIRE_VIEWER_BENCH_FILE names a file to open instead of the synthetic art,
// such as real art gathered locally.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pty_spawn.h"
#include "synthetic_art.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchFile {
 public:
  BenchFile() {
    std::string bytes;
    if (const char* other = std::getenv("QUIRE_VIEWER_BENCH_FILE")) {
      std::ifstream in(other, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    } else {
      bytes = bench_art::SyntheticArt(1u << 20);
    }
    char pattern[] = "/tmp/quire-viewer-bench-XXXXXX";
    const int fd = ::mkstemp(pattern);
    path_ = pattern;
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    size_ = bytes.size();
  }
  ~BenchFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }
  std::size_t size() const { return size_; }

 private:
  std::string path_;
  std::size_t size_ = 0;
};

const BenchFile& File() {
  static const BenchFile file;
  return file;
}

// quire-os2 (or another pager) on a cols x rows pty, answering the console's cursor question.
class Viewer {
 public:
  explicit Viewer(const std::string& path, int cols = 80, int rows = 25,
                  const std::string& program = QUIRE_OS2, const std::string& option = "") {
    std::vector<std::string> argv{program};
    if (!option.empty()) argv.push_back(option);
    argv.push_back(path);
    child_ = SpawnInPty(
        argv, {"TERM=xterm-256color", "COLORTERM=truecolor", "LESS=", "PATH=/usr/bin:/bin"}, cols,
        rows);
    started_ = Clock::now();
  }
  pid_t pid() const { return child_.pid; }
  // Nanoseconds the program ran on a processor so far.
  double CpuNs() const {
    std::ifstream in("/proc/" + std::to_string(child_.pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns;
  }
  // Times the program gave up the processor (it slept or was preempted): its wake-ups.
  long Switches() const {
    std::ifstream in("/proc/" + std::to_string(child_.pid) + "/status");
    long total = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find("ctxt_switches:") != std::string::npos)
        total += std::stol(line.substr(line.find(':') + 1));
    return total;
  }
  ~Viewer() {
    if (child_.pid > 0) {
      (void)!::write(child_.master, "\x1b", 1);
      const auto deadline = Clock::now() + std::chrono::seconds(2);
      int status = 0;
      while (::waitpid(child_.pid, &status, WNOHANG) == 0) {
        Read(20);
        if (Clock::now() > deadline) {
          ::kill(child_.pid, SIGKILL);
          ::waitpid(child_.pid, &status, 0);
          break;
        }
      }
    }
    if (child_.master >= 0) ::close(child_.master);
    if (child_.slave >= 0) ::close(child_.slave);
  }
  bool ok() const { return child_.pid > 0; }

  // Bytes read within wait_ms (0 when nothing came).
  std::size_t Read(int wait_ms) {
    pollfd p{child_.master, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return 0;
    char buffer[1 << 16];
    const ssize_t n = ::read(child_.master, buffer, sizeof buffer);
    if (n <= 0) return 0;
    head_.append(buffer, static_cast<std::size_t>(n));
    if (!answered_ && head_.find("\x1b[6n") != std::string::npos) {
      (void)!::write(child_.master, "\x1b[1;1R", 6);
      answered_ = true;
    }
    return static_cast<std::size_t>(n);
  }
  // Reads until quiet_ms pass without output; answers the bytes and when the last came.
  std::size_t ReadUntilQuiet(int quiet_ms, Clock::time_point& last) {
    std::size_t total = 0;
    while (std::size_t n = Read(quiet_ms)) {
      total += n;
      last = Clock::now();
    }
    return total;
  }
  // Waits until text has been written; false after timeout.
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (head_.find(text) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      Read(5);
    }
    return true;
  }
  void Send(const std::string& keys) { (void)!::write(child_.master, keys.data(), keys.size()); }
  // User and system time of the program so far, in clock ticks.
  long CpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(child_.pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
  }
  Clock::time_point started() const { return started_; }

 private:
  PtyChild child_;
  Clock::time_point started_;
  std::string head_;
  bool answered_ = false;
};

// The window's title is the file's name: once it is there, the first frame is on its way, and
// it is whole when the output pauses.
std::string Title() {
  const std::string& p = File().path();
  return p.substr(0, 20);
}

// The viewer on the bench file, once its first frame shows; null, with the benchmark marked
// skipped, when none comes.
std::unique_ptr<Viewer> OpenViewer(benchmark::State& state) {
  auto v = std::make_unique<Viewer>(File().path());
  if (v->ok() && v->WaitForText(Title(), std::chrono::seconds(10))) return v;
  state.SkipWithError("no frame");
  return nullptr;
}

// The same once the first frame is whole: the output has paused.
std::unique_ptr<Viewer> SettledViewer(benchmark::State& state) {
  std::unique_ptr<Viewer> v = OpenViewer(state);
  if (v) {
    Clock::time_point last;
    v->ReadUntilQuiet(100, last);
  }
  return v;
}

void BM_ViewerStartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const std::unique_ptr<Viewer> viewer = OpenViewer(state);
    if (!viewer) break;
    Viewer& v = *viewer;
    Clock::time_point last = Clock::now();
    v.ReadUntilQuiet(5, last);
    state.SetIterationTime(std::chrono::duration<double>(last - v.started()).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().size()));
}
BENCHMARK(BM_ViewerStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The bytes a key's redraw sends: the least of several presses, since a credits frame may fall
// into any one of them.
void KeyBytes(benchmark::State& state, const std::string& key) {
  for (auto _ : state) {
    const std::unique_ptr<Viewer> viewer = SettledViewer(state);
    if (!viewer) break;
    Viewer& v = *viewer;
    Clock::time_point last;
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 8; ++i) {
      v.Send(key);
      sizes.push_back(v.ReadUntilQuiet(40, last));
    }
    state.counters["bytes"] = static_cast<double>(*std::min_element(sizes.begin(), sizes.end()));
  }
}
void BM_ViewerBytesPerDown(benchmark::State& state) {
  KeyBytes(state, "\x1b[B");
}
void BM_ViewerBytesPerPgDn(benchmark::State& state) {
  KeyBytes(state, "\x1b[6~");
}
BENCHMARK(BM_ViewerBytesPerDown)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerBytesPerPgDn)->Iterations(1)->Unit(benchmark::kMillisecond);

// The processor the viewer takes over ten seconds of waiting, credits included, as a
// percentage of one core.
void BM_ViewerIdleCpu(benchmark::State& state) {
  for (auto _ : state) {
    const std::unique_ptr<Viewer> viewer = SettledViewer(state);
    if (!viewer) break;
    Viewer& v = *viewer;
    const long before = v.CpuTicks();
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(10)) v.Read(50);
    const long ticks = v.CpuTicks() - before;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["cpu_percent"] =
        100.0 * static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
  }
}
BENCHMARK(BM_ViewerIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// 500 Downs typed at once at cols x rows: the processor the viewer takes until it is quiet,
// and the same for less -R on the same file (range(2) 1) when it is installed.
void BM_Burst500Downs(benchmark::State& state) {
  const int cols = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  const bool less = state.range(2) != 0;
  if (less && ::access("/usr/bin/less", X_OK) != 0) {
    state.SkipWithError("no less");
    return;
  }
  for (auto _ : state) {
    Viewer v(File().path(), cols, rows, less ? "/usr/bin/less" : QUIRE_OS2, less ? "-R" : "");
    Clock::time_point last;
    // less asks before it shows bytes it takes for binary: see it anyway.
    if (less) v.Send("y");
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(500)) v.ReadUntilQuiet(100, last);
    const double before = v.CpuNs();
    std::string keys;
    for (int i = 0; i < 500; ++i) keys += less ? "j" : "\x1b[B";
    v.Send(keys);
    const std::size_t bytes = v.ReadUntilQuiet(200, last);
    state.counters["cpu_ms"] = (v.CpuNs() - before) / 1e6;
    state.counters["bytes"] = static_cast<double>(bytes);
    if (less) v.Send("q");
  }
}
BENCHMARK(BM_Burst500Downs)
    ->ArgNames({"cols", "rows", "less"})
    ->Args({80, 25, 0})
    ->Args({240, 70, 0})
    ->Args({240, 70, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Wake-ups a second of the waiting viewer (the credits move every 300 ms).
void BM_ViewerIdleWakeups(benchmark::State& state) {
  for (auto _ : state) {
    const std::unique_ptr<Viewer> viewer = SettledViewer(state);
    if (!viewer) break;
    Viewer& v = *viewer;
    const long before = v.Switches();
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(5)) v.Read(50);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["wakeups_per_s"] = static_cast<double>(v.Switches() - before) / seconds;
  }
}
BENCHMARK(BM_ViewerIdleWakeups)->Iterations(1)->Unit(benchmark::kMillisecond);

// From Esc to the process's end on the bench picture (QUIRE_VIEWER_BENCH_FILE for a taller one).
void BM_ViewerExitTime(benchmark::State& state) {
  for (auto _ : state) {
    const std::unique_ptr<Viewer> viewer = SettledViewer(state);
    if (!viewer) break;
    Viewer& v = *viewer;
    const auto start = Clock::now();
    v.Send("\x1b");
    int status = 0;
    while (::waitpid(v.pid(), &status, WNOHANG) == 0) v.Read(1);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_ViewerExitTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
