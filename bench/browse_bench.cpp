// The browser as a user meets it: quire-browse in a pseudo-terminal on a pack of 200 art files
// the bench writes with libarchive, from start to the first preview, the time one Down takes
// to show the next entry's preview, at 80 x 25 and 240 x 70, 199 Downs typed at once, in a
// zip and in a solid 7z, and how often the browser wakes while nothing moves. QUIRE_BROWSE_PROGRAM
// names another quire-browse to measure (an older build, side by side).
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_browser.h"
#include "synthetic_art.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 200;

using bench_browse::EntryName;

// The preview window's title for entry i, between the lines of its frame (the list's rows have
// the same name, but not between frame lines).
std::string PreviewTitle(int i) {
  return "\u2500 " + EntryName(i) + " \u2500";
}

const char* Program() {
  const char* other = std::getenv("QUIRE_BROWSE_PROGRAM");
  return other != nullptr && *other != '\0' ? other : QUIRE_BROWSE;
}

// A folder holding pack.zip and pack.7z: the same 200 synthetic pictures of 8 to 40 KB,
// deflated, and in one solid LZMA block.
class BenchPack {
 public:
  BenchPack() {
    char pattern[] = "/tmp/quire-browse-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    Write("pack.zip", archive_write_set_format_zip);
    Write("pack.7z", archive_write_set_format_7zip);
  }
  ~BenchPack() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& dir() const { return dir_; }

 private:
  void Write(const std::string& name, int (*format)(archive*)) {
    bench_browse::WriteArtPack(dir_ + "/" + name, format, kEntries);
  }

  std::string dir_;
};

const BenchPack& Pack() {
  static const BenchPack pack;
  return pack;
}

class Browser : public bench_browse::PtyBrowser {
 public:
  Browser(int cols, int rows, const std::string& pack = "pack.zip")
      : PtyBrowser({Program(), pack}, {"TERM=xterm-256color", "COLORTERM=truecolor"}, cols, rows,
                   Pack().dir()) {}
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitFor([&] { return Shows(text); }, timeout);
  }
  // Waits until entry i's preview is in: its name in the preview's title, and the info panel no
  // longer saying it loads.
  bool WaitForPreview(int i, std::chrono::milliseconds timeout) {
    return WaitFor([&] { return Shows(PreviewTitle(i)) && !Shows("Loading"); }, timeout);
  }
};

// From start to the preview of the pack's first entry: its name in the preview's title.
void BM_BrowseOpenPackToFirstPreview(benchmark::State& state) {
  Pack();
  for (auto _ : state) {
    Browser b(80, 25);
    // Keys typed before the program reads them would be lost to its start-up.
    if (!b.ok() || !b.WaitForText("pack.zip", std::chrono::seconds(10))) {
      state.SkipWithError("no list");
      break;
    }
    b.Send("\x1b[B");
    if (!b.WaitForPreview(0, std::chrono::seconds(10))) {
      state.SkipWithError("no preview");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - b.started()).count());
  }
}
BENCHMARK(BM_BrowseOpenPackToFirstPreview)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// One Down: from the key to the next entry's preview title.
void BM_BrowseSelectionStep(benchmark::State& state) {
  const int cols = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  Pack();
  Browser b(cols, rows);
  b.WaitForText("pack.zip", std::chrono::seconds(10));
  b.Send("\x1b[B");
  if (!b.ok() || !b.WaitForPreview(0, std::chrono::seconds(10))) {
    state.SkipWithError("no preview");
    return;
  }
  int next = 1;
  for (auto _ : state) {
    if (next >= kEntries) {
      b.Send("\x1b[H\x1b[B");
      b.WaitForPreview(0, std::chrono::seconds(10));
      next = 1;
    }
    const auto sent = Clock::now();
    b.Send("\x1b[B");
    if (!b.WaitForPreview(next, std::chrono::seconds(10))) {
      state.SkipWithError("no preview");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - sent).count());
    ++next;
  }
}
BENCHMARK(BM_BrowseSelectionStep)
    ->Args({80, 25})
    ->Args({240, 70})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// 199 Downs typed at once, from the first entry to the last: from the keys to the last entry's
// preview. Each Down that loads its own preview pays for 199; one load is the aim.
void BM_BrowseBurstOfDowns(benchmark::State& state) {
  const std::string pack = state.range(0) == 0 ? "pack.zip" : "pack.7z";
  state.SetLabel(pack);
  Pack();
  std::string downs;
  for (int i = 1; i < kEntries; ++i) downs += "\x1b[B";
  for (auto _ : state) {
    Browser b(80, 25, pack);
    b.WaitForText("ART000", std::chrono::seconds(10));
    b.Send("\x1b[B");
    if (!b.ok() || !b.WaitForPreview(0, std::chrono::seconds(60))) {
      state.SkipWithError("no first preview");
      break;
    }
    const auto sent = Clock::now();
    b.Send(downs);
    if (!b.WaitForPreview(kEntries - 1, std::chrono::seconds(300))) {
      state.SkipWithError("no preview");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - sent).count());
  }
}
BENCHMARK(BM_BrowseBurstOfDowns)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The context switches of a process's main thread so far (each sleep after a wake-up is one).
long ContextSwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long total = 0;
  while (std::getline(status, line)) {
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      if (line.rfind(key, 0) == 0)
        total += std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    }
  }
  return total;
}

// The interface thread's wake-ups a second while the browser shows a preview and nothing moves.
void BM_BrowseIdleWakeups(benchmark::State& state) {
  Pack();
  Browser b(80, 25);
  b.WaitForText("pack.zip", std::chrono::seconds(10));
  b.Send("\x1b[B");
  if (!b.ok() || !b.WaitForPreview(0, std::chrono::seconds(10))) {
    state.SkipWithError("no preview");
    return;
  }
  double wakeups = 0;
  for (auto _ : state) {
    const long before = ContextSwitches(b.pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    wakeups = static_cast<double>(ContextSwitches(b.pid()) - before) / seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["wakeups/s"] = wakeups;
}
BENCHMARK(BM_BrowseIdleWakeups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
