// Our sixel writer against libsixel's encoder, side by side on the same pixels: one tile of
// 640 x 992 pixels (xterm's largest sixel image, cut at its 13-pixel cells) of synthetic art in
// the 16 VGA colours, libsixel given the palette (no quantizing, no dithering) so both only
// encode.
#include <benchmark/benchmark.h>
#include <sixel.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/art_reader.h"
#include "formats/image_window.h"
#include "formats/rasterizer.h"
#include "formats/sixel_writer.h"
#include "synthetic_art.h"

namespace {

// Both benchmarks draw on one shared canvas through a Rasterizer and a WindowPixels set up before
// the clock runs. OurSixel has the writer take its pixels from that window inside the timed loop,
// while LibsixelEncode first copies them into an index buffer and a palette, so its loop starts
// from plain memory. Each reports the size of its last image as the bytes counter.
constexpr int kWidth = 640, kHeight = 992;

struct Picture {
  formats::Canvas canvas;
  Picture() {
    const std::string art = bench_art::SyntheticArt(1 << 16);
    formats::ReadAnsiArt({reinterpret_cast<const std::uint8_t*>(art.data()), art.size()},
                         {.width = 80}, canvas);
    // The tile must lie within the canvas: 992 / 16 + 1 gives 63 rows, or 1008 pixels.
    if (canvas.height * 16 < kHeight) canvas.Resize(canvas.width, kHeight / 16 + 1);
  }
};

const Picture& Art() {
  static const Picture picture;
  return picture;
}

void OurSixel(benchmark::State& state) {
  const formats::Rasterizer raster(Art().canvas, formats::FontFor(Art().canvas));
  const formats::WindowPixels pixels(raster, {});
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string sixel = formats::SixelImage(pixels, {0, 0, kWidth, kHeight});
    bytes = sixel.size();
    benchmark::DoNotOptimize(sixel.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Receives libsixel's output in pieces; priv points at the caller's running total, and the data
// itself is dropped.
int CountBytes(char* data, int size, void* priv) {
  *static_cast<std::size_t*>(priv) += static_cast<std::size_t>(size);
  benchmark::DoNotOptimize(data);
  return size;
}

void LibsixelEncode(benchmark::State& state) {
  const formats::Rasterizer raster(Art().canvas, formats::FontFor(Art().canvas));
  const formats::WindowPixels pixels(raster, {});
  std::vector<unsigned char> indices(static_cast<std::size_t>(kWidth) * kHeight);
  // One byte per pixel with no padding, so row y starts at y * 640, as PAL8 input needs.
  for (int y = 0; y < kHeight; ++y)
    pixels.IndexRow(y, 0, kWidth, indices.data() + static_cast<std::size_t>(y) * kWidth);
  unsigned char palette[16 * 3];
  // Splits each packed colour into red, green and blue by shifts of 16, 8 and 0: 0xAA5500 becomes
  // AA, 55, 00.
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c)
      palette[3 * i + c] = static_cast<unsigned char>(pixels.Palette()[i] >> (16 - 8 * c));
  sixel_dither_t* dither = nullptr;
  sixel_output_t* output = nullptr;
  std::size_t bytes = 0;
  if (SIXEL_FAILED(sixel_dither_new(&dither, 16, nullptr)) ||
      SIXEL_FAILED(sixel_output_new(&output, CountBytes, &bytes, nullptr))) {
    state.SkipWithError("libsixel cannot start");
    return;
  }
  sixel_dither_set_palette(dither, palette);
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
  for (auto _ : state) {
    // CountBytes only adds, so without this the counter would sum every iteration's image.
    bytes = 0;
    sixel_encode(indices.data(), kWidth, kHeight, 8, dither, output);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  sixel_output_unref(output);
  sixel_dither_unref(dither);
}

}  // namespace

BENCHMARK(OurSixel)->Unit(benchmark::kMillisecond);
BENCHMARK(LibsixelEncode)->Unit(benchmark::kMillisecond);
