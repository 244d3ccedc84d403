// Bytes sent to the terminal to show the viewer's screen scrolled by one row and by a page: an
// 80 x 25 screen whose rows 2..24 show a picture, through the driver's screen updates, with the
// terminal's scrolling region and without it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/recording_backend.h"
#include "console/screen_updater.h"
#include "player/interpreter.h"
#include "synthetic_art.h"

namespace {

constexpr int kWidth = 80, kHeight = 25, kPictureRows = 400;

// The synthetic art as cells, drawn by the player's interpreter on a window tall enough to hold
// it all.
const std::vector<console::Cell>& PictureCells() {
  static const std::vector<console::Cell> cells = [] {
    console::RecordingBackend backend;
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
  const bool true_color = state.range(0) != 0;
  const int step = static_cast<int>(state.range(1));
  console::ScreenUpdater updater(true_color);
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

}  // namespace
