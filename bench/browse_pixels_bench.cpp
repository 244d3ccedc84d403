// The browser's pictures as images, side by side with its cells: quire-browse in a pseudo-terminal
// that says it draws iTerm2's inline images (TERM_PROGRAM=WezTerm, 8 x 16 pixel cells in the
// window size), against the same terminal without them.
// - One Down in the full view of an 80 x 50 window over a 400-row piece: the program's CPU time
//   (user + system, from /proc) and the bytes it sends, per step, over 100 steps.
// - The thumbnail grid of a 200-piece zip: from t to the first screen of boxes made, one step
//   (Right) to the next name in the footer, and the program's peak memory (VmHWM) after walking
//   the whole grid.
// - In process, what a strip costs each writer: the image layer's frame for one Down (one strip
//   of 640 x 16 pixels) in sixel, kitty and iTerm2, against the cells' frame.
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
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "browse/pixel_source.h"
#include "console/recording_sink.h"
#include "console/terminal.h"
#include "formats/load.h"
#include "proc_status.h"
#include "pty_browser.h"
#include "synthetic_art.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPieces = 200;
constexpr int kTallRows = 400;

// 400 rows of 80 columns, every row its own colours: a Down changes every row of the view.
std::string TallArt() {
  std::string art;
  for (int r = 0; r < kTallRows; ++r) {
    for (int c = 0; c < 80; ++c) {
      art += "\x1b[" + std::to_string(30 + (r + c) % 8) + ";" +
             std::to_string(40 + (r / 3 + c / 9) % 8) + "m";
      art += static_cast<char>(c % 5 == 0 ? 'A' + r % 26 : 0xB0 + (r + c) % 3);
    }
    art += "\x1b[0m\r\n";
  }
  return art;
}

class PixelsPack {
 public:
  PixelsPack() {
    char pattern[] = "/tmp/quire-browse-pixels-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    std::ofstream(dir_ + "/TALL.ANS", std::ios::binary) << TallArt();
    bench_browse::WriteArtPack(dir_ + "/pack.zip", archive_write_set_format_zip, kPieces);
  }
  ~PixelsPack() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

const PixelsPack& Pack() {
  static const PixelsPack pack;
  return pack;
}

// The program's CPU time so far, in milliseconds.
double CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

class Browser : public bench_browse::PtyBrowser {
 public:
  // images: the terminal says it draws iTerm2's images, 8 x 16 pixel cells.
  Browser(const std::string& path, int cols, int rows, bool images)
      : PtyBrowser({QUIRE_BROWSE, path}, Environment(images), cols, rows, Pack().dir(),
                   images ? 8 : 0, images ? 16 : 0) {}
  // Waits, and takes in what else came with it.
  bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (!WaitFor(done, timeout)) return false;
    for (int i = 0; i < 3; ++i) Read(1);
    return true;
  }
  std::string Footer() const { return screen().RowText(screen().Rows()); }

 private:
  static std::vector<std::string> Environment(bool images) {
    std::vector<std::string> env{"TERM=xterm-256color", "COLORTERM=truecolor"};
    if (images) env.push_back("TERM_PROGRAM=WezTerm");
    return env;
  }
};

// One Down in the full view of an 80 x 50 window: CPU and bytes a step (arg: 1 pixels, 0 cells).
void BM_BrowseFullViewStep(benchmark::State& state) {
  const bool images = state.range(0) != 0;
  state.SetLabel(images ? "pixels (iTerm2)" : "cells");
  Browser b(Pack().dir() + "/TALL.ANS", 80, 50, images);
  const std::string mode = images ? "pixels iTerm2" : "cells";
  // The full view's footer, not the list's row and the info panel before it opens.
  auto footer_has = [&b](const std::string& text) {
    return b.Footer().rfind(" TALL.ANS", 0) == 0 && b.Footer().find(text) != std::string::npos;
  };
  if (!b.ok() || !b.Until([&] { return footer_has("row 1 ") && footer_has(mode); },
                          std::chrono::seconds(10))) {
    state.SkipWithError("no full view");
    return;
  }
  constexpr int kSteps = 100;
  double cpu = 0, bytes = 0;
  for (auto _ : state) {
    const double cpu_before = CpuMs(b.pid());
    const std::size_t bytes_before = b.received();
    const auto start = Clock::now();
    for (int step = 1; step <= kSteps; ++step) {
      b.Send("\x1b[B");
      // The footer names the picture's top row (a 16-pixel row is one cell here either way).
      const std::string row = "row " + std::to_string(step + 1) + " ";
      if (!b.Until([&] { return footer_has(row); }, std::chrono::seconds(10))) {
        state.SkipWithError(("no step " + std::to_string(step) + ": " + b.Footer()).c_str());
        return;
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kSteps);
    cpu = (CpuMs(b.pid()) - cpu_before) / kSteps;
    bytes = static_cast<double>(b.received() - bytes_before) / kSteps;
  }
  state.counters["cpu_ms/step"] = cpu;
  state.counters["bytes/step"] = bytes;
}
BENCHMARK(BM_BrowseFullViewStep)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The grid of a 200-piece zip at 240 x 70: t to its first screen made, a step, the peak memory.
void BM_BrowseThumbnailGrid(benchmark::State& state) {
  const bool images = state.range(0) != 0;
  state.SetLabel(images ? "pixels (iTerm2)" : "cells");
  double first_ms = 0, step_ms = 0, peak_mb = 0;
  for (auto _ : state) {
    Browser b(Pack().dir() + "/pack.zip", 240, 70, images);
    if (!b.ok() || !b.Until([&] { return b.Shows("ART000"); }, std::chrono::seconds(10))) {
      state.SkipWithError("no list");
      return;
    }
    const auto sent = Clock::now();
    b.Send("t");
    // Every box in view made: no placeholder left.
    if (!b.Until([&] { return b.Shows("200 pictures") && !b.Shows("\u00B7\u00B7\u00B7"); },
                 std::chrono::seconds(30))) {
      state.SkipWithError("no grid");
      return;
    }
    first_ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    const auto step = Clock::now();
    b.Send("\x1b[C");
    b.Until([&] { return b.Shows("2: ART001.ANS"); }, std::chrono::seconds(10));
    step_ms = std::chrono::duration<double, std::milli>(Clock::now() - step).count();
    // Down the whole grid, every thumbnail made once.
    b.Send("\x1b[F");
    b.Until([&] { return b.Shows("200: ART199.ANS") && !b.Shows("\u00B7\u00B7\u00B7"); },
            std::chrono::seconds(60));
    peak_mb = static_cast<double>(StatusKb(b.pid(), "VmHWM")) / 1024.0;
    state.SetIterationTime(first_ms / 1000.0);
  }
  state.counters["first_screen_ms"] = first_ms;
  state.counters["step_ms"] = step_ms;
  state.counters["peak_MB"] = peak_mb;
}
BENCHMARK(BM_BrowseThumbnailGrid)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// In process: the frame of one Down over an 80 x 50 screen, the picture one image (arg: the
// protocol) or its cells scrolled (arg 0), bytes and strips a step.
void BM_ImageLayerDown(benchmark::State& state) {
  const auto protocol = static_cast<console::ImageProtocol>(state.range(0));
  state.SetLabel(console::ProtocolName(protocol));
  const std::string art = TallArt();
  formats::Loaded loaded =
      formats::LoadArt("TALL.ANS", std::vector<std::uint8_t>(art.begin(), art.end()));
  auto canvas = std::make_shared<const formats::Canvas>(std::move(loaded.canvas));
  console::GraphicsSupport g;
  g.protocol = protocol;
  g.cell_width = 8;
  g.cell_height = 16;
  console::RecordingSink sink(true);
  console::Terminal term(sink);
  term.SetGraphics(g);
  const int w = 80, h = 50;
  auto source = std::make_shared<const browse::PixelSource>(
      std::make_shared<const browse::CanvasPixels>(canvas, false, 1), g);
  std::vector<console::Cell> cells(static_cast<std::size_t>(w * h), console::Cell{' ', 0});
  int top = 0;
  auto frame = [&] {
    if (protocol == console::ImageProtocol::kNone) {
      for (int y = 0; y < h - 1; ++y)
        for (int x = 0; x < w; ++x)
          cells[static_cast<std::size_t>(y * w + x)] = {canvas->Char(x, top + y),
                                                        canvas->Attr(x, top + y)};
      term.RowsMoved(1);
    } else {
      console::ImagePlacement p;
      p.source = source;
      p.cols = w;
      p.rows = h - 1;
      p.y = top * 16;
      term.SetImages({p});
    }
    term.Show(cells, w, h, false, 0, 0);
  };
  frame();
  std::size_t bytes = 0, steps = 0;
  for (auto _ : state) {
    top = (top + 1) % (kTallRows - h);
    if (top == 0) {
      state.PauseTiming();
      frame();
      state.ResumeTiming();
      continue;
    }
    sink.Clear();
    frame();
    bytes += sink.Bytes().size();
    ++steps;
  }
  state.counters["bytes/step"] =
      steps ? static_cast<double>(bytes) / static_cast<double>(steps) : 0;
}
BENCHMARK(BM_ImageLayerDown)
    ->Arg(static_cast<int>(console::ImageProtocol::kNone))
    ->Arg(static_cast<int>(console::ImageProtocol::kSixel))
    ->Arg(static_cast<int>(console::ImageProtocol::kKitty))
    ->Arg(static_cast<int>(console::ImageProtocol::kIterm))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
