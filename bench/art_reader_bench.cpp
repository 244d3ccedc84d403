// The art reader against the loader it replaced (the engine's picture copied into a canvas) on
// 10 MB of synthetic art at 80 columns: the companions' ANSI loading must stay about as fast.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/picture.h"
#include "formats/art_reader.h"
#include "formats/canvas.h"
#include "synthetic_art.h"

namespace {

const std::string& TenMegabytes() {
  static const std::string art = bench_art::SyntheticArt(10u << 20);
  return art;
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void ArtReader(benchmark::State& state) {
  for (auto _ : state) {
    formats::Canvas canvas;
    formats::ReadAnsiArt(Bytes(TenMegabytes()), {.width = 80}, canvas);
    benchmark::DoNotOptimize(canvas.cells.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(TenMegabytes().size()));
}

// What loading ANSI took before: the engine's picture, its rows copied into a canvas.
void EngineIntoCanvas(benchmark::State& state) {
  for (auto _ : state) {
    auto parser = std::make_unique<TParserState>();
    auto picture = std::make_unique<TPicture>(*parser);
    picture->LoadBytes(Bytes(TenMegabytes()));
    const TLineCollection& lines = picture->Lines();
    formats::Canvas canvas;
    canvas.Resize(80, static_cast<int>(lines.Count()));
    for (int y = 0; y < canvas.height; ++y) {
      const std::span<const std::uint8_t> row = lines.At(static_cast<profile::Int>(y)).bytes();
      const std::size_t n = std::min<std::size_t>(row.size() & ~std::size_t{1}, 160);
      std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(n),
                canvas.cells.begin() + static_cast<std::ptrdiff_t>(y) * 160);
    }
    benchmark::DoNotOptimize(canvas.cells.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(TenMegabytes().size()));
}

}  // namespace

BENCHMARK(ArtReader)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineIntoCanvas)->Unit(benchmark::kMillisecond);
