// Any bytes as an art file of a kind the first byte picks (ANSI at a width, text, BIN, XBin,
// PCBoard, or a name that says nothing): SAUCE is read within the file, every loader keeps its
// canvas whole and within its most cells, the art reader's 24-bit colours stay beside its cells,
// and the rasterizer draws whatever a loader gives.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/load.h"
#include "formats/rasterizer.h"
#include "formats/sauce.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr std::size_t kMaxCells = std::size_t{1} << 22;

void CheckCanvas(const formats::Canvas& c) {
  Check(c.width >= 0 && c.height >= 0);
  Check(c.cells.size() == static_cast<std::size_t>(c.width) * c.height * 2);
  Check(c.cells.size() / 2 <= kMaxCells);
  Check(c.letter_spacing == 8 || c.letter_spacing == 9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);

  const formats::SauceSplit split = formats::ReadSauce(bytes);
  Check(split.content_size <= bytes.size());
  if (split.sauce) {
    Check(split.content_size + 128 <= bytes.size());
    Check(split.sauce->comments.size() <= 255);
    for (const std::string& line : split.sauce->comments) Check(line.size() <= 64);
    Check(split.sauce->title.size() <= 35 && split.sauce->font_name.size() <= 22);
  }

  static const char* const kNames[] = {"a.ans", "a.nfo", "a.bin", "a.xb", "a.pcb", "noname"};
  static const int kWidths[] = {0, 40, 80, 132, 160, 1};
  formats::LoadOptions options;
  options.width = kWidths[(selector >> 3) % 6];
  options.max_cells = kMaxCells;
  const formats::Loaded loaded = formats::LoadArt(kNames[selector % 6], bytes, options);
  CheckCanvas(loaded.canvas);
  if (!loaded.error.empty()) Check(loaded.canvas.height == 0);
  if (loaded.kind == formats::ArtKind::kOther) Check(!loaded.error.empty());

  const formats::Canvas& canvas = loaded.canvas;
  Check(canvas.rgb.empty() || canvas.rgb.size() == canvas.cells.size());
  // The first rows drawn, both ways (whole pictures would make each run slow).
  const formats::Rasterizer raster(canvas, formats::FontFor(canvas));
  const auto height = static_cast<std::size_t>(raster.CellHeight());
  std::vector<std::uint8_t> packed(raster.PackedStride() * height);
  std::vector<std::uint8_t> rgb(3 * raster.PixelWidth() * height);
  for (int y = 0; y < canvas.height && y < 4; ++y) {
    raster.PackedRows(y, packed);
    raster.RgbRows(y, rgb);
  }
  return 0;
}
