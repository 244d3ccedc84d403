// Bytes sent to the terminal to show the viewer's screen scrolled by one row and by a page: an
// 80 x 25 screen whose rows 2..24 show a picture, through the driver's screen updates, with the
// terminal's scrolling region and without it.
// The counting operator new below hands out malloc'd memory; GCC, seeing delete expressions
// inlined against it, takes the matching free() for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/recording_sink.h"
#include "console/screen_updater.h"
#include "player/interpreter.h"
#include "synthetic_art.h"

// Allocations counted for the updater's share: once warm, an update allocates nothing.
std::size_t g_allocations = 0;
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr int kWidth = 80, kHeight = 25, kPictureRows = 400;

// The synthetic art as cells, drawn by the player's interpreter on a window tall enough to hold
// it all.
const std::vector<console::Cell>& PictureCells() {
  static const std::vector<console::Cell> cells = [] {
    console::RecordingSink backend;
    console::Console con(backend, kWidth, kPictureRows + 1);
    player::Interpreter interpreter(con);
    const std::string art = bench_art::SyntheticArt(200000, 3);
    int rows = 0;
    for (char b : art) {
      if (b == '\n' && ++rows >= kPictureRows) break;
      interpreter.PlayByte(static_cast<std::uint8_t>(b));
    }
    std::vector<console::Cell> out;
    for (int r = 1; r <= kPictureRows; ++r)
      for (int c = 1; c <= kWidth; ++c) out.push_back(con.CellAt(c, r));
    return out;
  }();
  return cells;
}

// The viewer's screen with the picture from row top: the top line, the frame, the picture.
std::vector<console::Cell> Screen(int top) {
  const std::vector<console::Cell>& picture = PictureCells();
  std::vector<console::Cell> s(kWidth * kHeight, console::Cell{0x20, 0x70});
  for (int c = 0; c < kWidth; ++c) s[static_cast<std::size_t>(kWidth + c)] = {0xCD, 0x1F};
  for (int r = 2; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c)
      s[static_cast<std::size_t>(r * kWidth + c)] =
          picture[static_cast<std::size_t>((top + r - 2) * kWidth + c)];
  return s;
}

// state.range(0): 24-bit colour; range(1): rows per step (1 or a page); range(2): scrolling
// region used.
void BM_ScrollBytes(benchmark::State& state) {
  const bool true_colour = state.range(0) != 0;
  const int step = static_cast<int>(state.range(1));
  console::ScreenUpdater updater(true_colour);
  updater.SetScrolling(state.range(2) != 0);
  const int last_top = kPictureRows - (kHeight - 2);
  int top = 0;
  updater.Update(Screen(top), kWidth, kHeight, false, 0, 0);
  std::size_t bytes = 0, scrolls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (top + step > last_top) {
      top = 0;
      updater.Update(Screen(top), kWidth, kHeight, false, 0, 0);
    }
    top += step;
    const std::vector<console::Cell> screen = Screen(top);
    state.ResumeTiming();
    bytes += updater.Update(screen, kWidth, kHeight, false, 0, 0).size();
    ++scrolls;
  }
  state.counters["bytes_per_scroll"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(scrolls));
}
BENCHMARK(BM_ScrollBytes)
    ->ArgNames({"truecolor", "rows", "region"})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({0, 1, 0})
    ->Args({0, kHeight - 3, 1})
    ->Args({1, kHeight - 3, 1});

// Real art, gathered locally (never part of the repository): QUIRE_CORPUS names the folder
// with its files.tsv; the tall pictures (more rows than kMinRows) are drawn by the player's
// interpreter into cells.
constexpr int kMinRows = 60, kMaxRows = 3000, kCorpusFiles = 39;

std::vector<std::vector<console::Cell>> CorpusPictures() {
  std::vector<std::vector<console::Cell>> pictures;
  const char* root = std::getenv("QUIRE_CORPUS");
  const std::filesystem::path dir = root ? root : "/work/shared/corpus";
  std::ifstream tsv(dir / "files.tsv");
  std::string line;
  std::getline(tsv, line);
  while (std::getline(tsv, line) && static_cast<int>(pictures.size()) < kCorpusFiles) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f.size() < 11 || f[1] != "art" || f[10].empty()) continue;
    const int rows = std::atoi(f[10].c_str());
    if (rows < kMinRows || rows > kMaxRows) continue;
    std::ifstream in(dir / f[0], std::ios::binary);
    const std::string art((std::istreambuf_iterator<char>(in)), {});
    console::RecordingSink backend;
    console::Console con(backend, kWidth, rows + 2);
    player::Interpreter interpreter(con);
    for (char b : art) {
      if (b == 0x1A) break;
      interpreter.PlayByte(static_cast<std::uint8_t>(b));
    }
    std::vector<console::Cell> cells;
    for (int r = 1; r <= rows + 1; ++r)
      for (int c = 1; c <= kWidth; ++c) cells.push_back(con.CellAt(c, r));
    pictures.push_back(std::move(cells));
  }
  return pictures;
}

// The viewer's w x h screen with picture rows from top (80 columns of it, the rest blank).
std::vector<console::Cell> ViewerScreen(const std::vector<console::Cell>& picture, int w, int h,
                                        int top) {
  const int rows = static_cast<int>(picture.size()) / kWidth;
  std::vector<console::Cell> s(static_cast<std::size_t>(w * h), console::Cell{0x20, 0x07});
  for (int c = 0; c < w; ++c) {
    s[static_cast<std::size_t>(c)] = {0x20, 0x70};
    s[static_cast<std::size_t>(w + c)] = {0xCD, 0x1F};
  }
  for (int r = 2; r < h; ++r)
    for (int c = 0; c < w && c < kWidth; ++c)
      if (top + r - 2 < rows)
        s[static_cast<std::size_t>(r * w + c)] =
            picture[static_cast<std::size_t>((top + r - 2) * kWidth + c)];
  return s;
}

// Per key over the tall pictures: the bytes an update sends against the bytes a repaint of the
// rows that changed sends (an updater for which every cell of those rows changed), the steps where
// the update cost more (must be 0), and the allocations of warm updates (must be 0).
// range(0): screen width, range(1): height, range(2): 0 Down, 1 PgDn, 2 End.
void BM_CorpusStepBytes(benchmark::State& state) {
  static const std::vector<std::vector<console::Cell>> pictures = CorpusPictures();
  if (pictures.empty()) {
    state.SkipWithError("no corpus (QUIRE_CORPUS)");
    return;
  }
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int key = static_cast<int>(state.range(2));
  std::size_t sent = 0, repainted = 0, steps = 0, worse = 0, allocations = 0;
  for (auto _ : state) {
    for (const auto& picture : pictures) {
      const int rows = static_cast<int>(picture.size()) / kWidth;
      const int last_top = std::max(0, rows - (h - 2));
      console::ScreenUpdater smart, repaint;
      repaint.SetScrolling(false);
      int top = 0;
      std::vector<console::Cell> shown = ViewerScreen(picture, w, h, top);
      smart.Update(shown, w, h, false, 0, 0);
      for (int n = 0; n < 40 && top < last_top; ++n) {
        top = key == 0 ? top + 1 : key == 1 ? std::min(last_top, top + h - 3) : last_top;
        const std::vector<console::Cell> next = ViewerScreen(picture, w, h, top);
        // The repaint's terminal shows the old screen with every changed row garbled.
        std::vector<console::Cell> garbled = shown;
        for (int r = 0; r < h; ++r)
          if (!std::equal(next.begin() + r * w, next.begin() + (r + 1) * w, shown.begin() + r * w))
            std::fill(garbled.begin() + r * w, garbled.begin() + (r + 1) * w,
                      console::Cell{0x01, 0x5A});
        repaint.Invalidate();
        repaint.Update(garbled, w, h, false, 0, 0);
        const std::size_t r_bytes = repaint.Update(next, w, h, false, 0, 0).size();
        smart.RowsMoved(key == 0 ? 1 : 0);
        const std::size_t before = g_allocations;
        const std::size_t s_bytes = smart.Update(next, w, h, false, 0, 0).size();
        if (n > 2) allocations += g_allocations - before;
        sent += s_bytes;
        repainted += r_bytes;
        worse += s_bytes > r_bytes;
        ++steps;
        shown = next;
      }
    }
  }
  state.counters["files"] = static_cast<double>(pictures.size());
  state.counters["bytes_per_step"] = static_cast<double>(sent) / static_cast<double>(steps);
  state.counters["repaint_per_step"] = static_cast<double>(repainted) / static_cast<double>(steps);
  state.counters["steps_above_repaint"] = static_cast<double>(worse);
  state.counters["allocations_per_update"] =
      static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(BM_CorpusStepBytes)
    ->ArgNames({"w", "h", "key"})
    ->Args({80, 25, 0})
    ->Args({80, 25, 1})
    ->Args({80, 25, 2})
    ->Args({240, 70, 0})
    ->Args({240, 70, 1})
    ->Args({240, 70, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
